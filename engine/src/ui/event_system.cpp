// Pointer event dispatch (see event_system.h).
#include "engine/ui/event_system.h"

#include <array>
#include <utility>

#include "engine/core/behaviour.h"
#include "engine/platform/input.h"
#include "engine/ui/graphic.h"
#include "ui_walk.h"

namespace engine {

namespace {

// A component takes events while it is alive and (for behaviours) enabled on an active object.
bool TakesEvents(const Component& c) {
    if (!c.IsAlive()) return false;
    if (c.IsBehaviour()) return static_cast<const Behaviour&>(c).IsActiveAndEnabled();
    return c.gameObject().ActiveInHierarchy();
}

template <class H>
bool HasHandler(const GameObject& go) {
    for (const auto& c : go.Components())
        if (dynamic_cast<H*>(c.get()) && TakesEvents(*c)) return true;
    return false;
}

// The first object at or above `start` with an active handler H.
template <class H>
GameObject* FindHandler(GameObject* start) {
    if (!start || !start->IsAlive()) return nullptr;
    for (Transform* t = &start->transform(); t; t = t->Parent())
        if (HasHandler<H>(t->gameObject())) return &t->gameObject();
    return nullptr;
}

// Calls `call` on every active H of `go`, in component order. The list is taken first and every
// entry checked again before its call: a handler may destroy or deactivate the others. An object
// rarely has more than a few handlers of one kind; those are listed without allocating, so a drag
// event every frame costs no heap work.
template <class H, class F>
void Execute(GameObject* go, F&& call) {
    if (!go || !go->IsAlive()) return;
    constexpr std::size_t kInline = 4;
    std::array<Ref<Component>, kInline> inlineTargets;
    std::vector<Ref<Component>> moreTargets;
    std::size_t count = 0;
    for (const auto& c : go->Components()) {
        if (!dynamic_cast<H*>(c.get())) continue;
        if (count < kInline)
            inlineTargets[count].Reset(c.get());
        else
            moreTargets.emplace_back(c.get());
        ++count;
    }
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = (i < kInline ? inlineTargets[i] : moreTargets[i - kInline]).Get();
        if (!c || !TakesEvents(*c)) continue;
        if (H* h = dynamic_cast<H*>(c)) call(*h);
    }
}

}  // namespace

EventSystem::EventSystem(World& world) : world_(world), walk_(std::make_unique<ui_detail::UiWalkBuffers>()) {
    world_.Service<InputService>();
    hook_ = world_.AddHook(
        FramePhase::UIEvents, [this] { Process(); }, kHookOrder);
}

EventSystem::~EventSystem() {
    world_.RemoveHook(hook_);
}

EventSystem* EventSystem::Current() {
    World* w = World::Current();
    return w ? &w->Service<EventSystem>() : nullptr;
}

void EventSystem::SetEnabled(bool on) {
    enabled_ = on;
    if (!on) EndQuietly();
}

void EventSystem::EndQuietly() {
    pressing_ = false;
    data_ = PointerEventData{};
}

void EventSystem::Process() {
    if (!enabled_) return;
    const InputService& in = world_.Service<InputService>();
    const Vector2 pos = in.Position();
    if (in.Pressed()) {
        if (pressing_) EndQuietly();  // a release this system never saw
        Press(pos);
        return;
    }
    if (!pressing_) return;
    Move(pos);
    if (pressing_ && (in.Released() || !in.Held())) Release(pos);
}

void EventSystem::Press(const Vector2& position) {
    pressing_ = true;
    data_ = PointerEventData{};
    data_.position = position;
    data_.pressPosition = position;
    lastEventPosition_ = position;

    // Every target is chosen before any handler runs: handlers may change the hierarchy.
    GameObject* hit = Raycast(position);
    GameObject* down = FindHandler<IPointerDownHandler>(hit);
    GameObject* click = FindHandler<IPointerClickHandler>(hit);
    data_.pointerOver = hit;
    data_.rawPointerPress = hit;
    data_.pointerPress = down ? down : click;
    data_.pointerDrag = FindHandler<IDragHandler>(hit);
    data_.eligibleForClick = true;
    const Ref<GameObject> downRef(down);
    if (down)
        Execute<IPointerDownHandler>(downRef.Get(),
                                     [this](IPointerDownHandler& h) { h.OnPointerDown(data_); });
}

void EventSystem::Move(const Vector2& position) {
    const bool moved = position != data_.position;
    data_.position = position;
    if (moved) data_.pointerOver = Raycast(position);

    if (!data_.dragging) {
        GameObject* drag = data_.pointerDrag.Get();
        if (!drag || !HasHandler<IDragHandler>(*drag)) return;
        const Vector2 fromPress = position - data_.pressPosition;
        if (glm::dot(fromPress, fromPress) < dragThreshold_ * dragThreshold_) return;
        data_.dragging = true;
        data_.delta = position - lastEventPosition_;
        lastEventPosition_ = position;
        const Ref<GameObject> dragRef(drag);
        Execute<IBeginDragHandler>(dragRef.Get(), [this](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
        if (!pressing_) return;
        // The drag takes the press over: the pressed object lets go and cannot be clicked.
        if (data_.pointerPress.Get() != dragRef.Get()) {
            const Ref<GameObject> press = data_.pointerPress;
            data_.pointerPress.Reset();
            data_.eligibleForClick = false;
            Execute<IPointerUpHandler>(press.Get(), [this](IPointerUpHandler& h) { h.OnPointerUp(data_); });
            if (!pressing_) return;
        }
        Execute<IDragHandler>(data_.pointerDrag.Get(), [this](IDragHandler& h) { h.OnDrag(data_); });
        return;
    }
    if (position == lastEventPosition_) return;
    data_.delta = position - lastEventPosition_;
    lastEventPosition_ = position;
    Execute<IDragHandler>(data_.pointerDrag.Get(), [this](IDragHandler& h) { h.OnDrag(data_); });
}

void EventSystem::Release(const Vector2& position) {
    data_.position = position;
    data_.delta = position - lastEventPosition_;
    lastEventPosition_ = position;
    const Ref<GameObject> over(Raycast(position));
    data_.pointerOver = over;
    const Ref<GameObject> press = data_.pointerPress;
    const Ref<GameObject> drag = data_.pointerDrag;
    const bool wasDragging = data_.dragging;

    Execute<IPointerUpHandler>(press.Get(), [this](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    if (!pressing_) return;
    // The click handler under the pointer is looked up after the up handlers ran, so a button they
    // deactivated is not clicked.
    GameObject* clickUnder = FindHandler<IPointerClickHandler>(over.Get());
    if (data_.eligibleForClick && press && press.Get() == clickUnder)
        Execute<IPointerClickHandler>(clickUnder,
                                      [this](IPointerClickHandler& h) { h.OnPointerClick(data_); });
    if (!pressing_) return;
    if (wasDragging) Execute<IEndDragHandler>(drag.Get(), [this](IEndDragHandler& h) { h.OnEndDrag(data_); });
    if (!pressing_) return;
    pressing_ = false;
    data_.dragging = false;
    data_.eligibleForClick = false;
    data_.pointerPress.Reset();
    data_.pointerDrag.Reset();
}

std::vector<UiRaycastHit> EventSystem::RaycastAll(const Vector2& screen) const {
    std::vector<UiRaycastHit> hits;
    const std::vector<ui_detail::UiElement>& elements = ui_detail::CollectUiElements(world_, *walk_);
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!it->blocksRaycasts || !it->graphic->RaycastTarget()) continue;
        if (!it->placement.Contains(screen)) continue;
        hits.push_back(UiRaycastHit{Ref<Graphic>(it->graphic), Ref<GameObject>(&it->graphic->gameObject()),
                                    it->sortingOrder});
    }
    return hits;
}

GameObject* EventSystem::Raycast(const Vector2& screen) const {
    // The walk's buffers are kept between calls: a ray cast on every frame the pointer moves
    // allocates nothing. Nothing runs between the walk and the return, so a handler that casts
    // again (re-entering through IsPointerOverUI) cannot disturb a walk in use.
    const std::vector<ui_detail::UiElement>& elements = ui_detail::CollectUiElements(world_, *walk_);
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (it->blocksRaycasts && it->graphic->RaycastTarget() && it->placement.Contains(screen))
            return &it->graphic->gameObject();
    return nullptr;
}

bool EventSystem::IsPointerOverUI() const {
    return IsPointerOverUI(world_.Service<InputService>().Position());
}

}  // namespace engine
