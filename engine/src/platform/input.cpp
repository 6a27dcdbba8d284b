// The latch of raw pointer/key events into per-frame state (see input.h for the rule).
#include "engine/platform/input.h"

namespace engine {

// Registers Latch on the world's Input phase. The hook captures this, so the service must stay at
// one address, and the world must outlive it because the destructor still calls it.
InputService::InputService(World& world) : world_(world) {
    hook_ = world_.AddHook(
        FramePhase::Input, [this] { Latch(); }, kLatchHookOrder);
}

InputService::~InputService() {
    // Without this the world would go on calling Latch on a destroyed object.
    world_.RemoveHook(hook_);
}

// A second press while one is held counts only as movement, so the queue always alternates Down
// and Up. The observer still gets the raw event, before any such filtering.
void InputService::PointerDown(const Vector2& position) {
    if (observer_) observer_(RawEvent::Down, position);
    if (rawHeld_) {
        QueueMove(position);
        return;
    }
    // rawHeld_ follows events as they arrive, while held_ changes only in Latch, so the two can
    // differ between frames.
    rawHeld_ = true;
    pending_.push_back({Kind::Down, position, Key::Count});
}

void InputService::PointerMove(const Vector2& position) {
    if (observer_) observer_(RawEvent::Move, position);
    QueueMove(position);
}

void InputService::QueueMove(const Vector2& position) {
    // Only the latest of consecutive moves can ever be seen; keep the queue short.
    if (!pending_.empty() && pending_.back().kind == Kind::Move) {
        pending_.back().position = position;
        return;
    }
    pending_.push_back({Kind::Move, position, Key::Count});
}

// A release with no press before it becomes a move, so Latch never reports an up without a down.
void InputService::PointerUp(const Vector2& position) {
    if (observer_) observer_(RawEvent::Up, position);
    if (!rawHeld_) {
        QueueMove(position);
        return;
    }
    rawHeld_ = false;
    pending_.push_back({Kind::Up, position, Key::Count});
}

void InputService::KeyDown(Key key) {
    // Count is not a real key and would index past the end of keysPressed_.
    if (key == Key::Count) return;
    if (observer_) observer_(RawEvent::KeySpace, Vector2(0.0f));
    pending_.push_back({Kind::Key, Vector2(0.0f), key});
}

// Replays queued events until a second edge, or a repeat of a key already set this frame, and
// leaves the rest queued. With Down, Move, Up waiting, the first frame reports pressed at the
// moved position and the next reports released, so a quick tap is not lost.
void InputService::Latch() {
    pressed_ = false;
    released_ = false;
    keysPressed_.fill(false);
    bool edgeSeen = false;
    while (!pending_.empty()) {
        const QueuedEvent& ev = pending_.front();
        switch (ev.kind) {
            case Kind::Down:
            case Kind::Up:
                if (edgeSeen) return;  // the second edge belongs to the next frame
                edgeSeen = true;
                held_ = ev.kind == Kind::Down;
                pressed_ = held_;
                released_ = !held_;
                position_ = ev.position;
                break;
            case Kind::Move:
                position_ = ev.position;
                break;
            case Kind::Key: {
                bool& down = keysPressed_[static_cast<std::size_t>(ev.key)];
                if (down) return;
                down = true;
                break;
            }
        }
        pending_.pop_front();
    }
}

bool InputService::KeyPressed(Key key) const {
    if (key == Key::Count) return false;
    return keysPressed_[static_cast<std::size_t>(key)];
}

namespace {
// Gives null when no world is current; the static Input queries then answer false or zero.
InputService* CurrentInput() {
    World* world = World::Current();
    return world ? &world->Service<InputService>() : nullptr;
}
}  // namespace

bool Input::GetMouseButton(int button) {
    InputService* in = CurrentInput();
    return button == 0 && in && in->Held();
}

bool Input::GetMouseButtonDown(int button) {
    InputService* in = CurrentInput();
    return button == 0 && in && in->Pressed();
}

bool Input::GetMouseButtonUp(int button) {
    InputService* in = CurrentInput();
    return button == 0 && in && in->Released();
}

Vector3 Input::MousePosition() {
    InputService* in = CurrentInput();
    if (!in) return Vector3(0.0f);
    const Vector2 p = in->Position();
    return Vector3(p.x, p.y, 0.0f);
}

bool Input::GetKeyDown(Key key) {
    InputService* in = CurrentInput();
    return in && in->KeyPressed(key);
}

}  // namespace engine
