// engine/platform/input.h — the pointer and key state that game code reads each frame.
//
// Hosts (desktop window, web page, headless runner, tests) feed raw events at any time:
// PointerDown / PointerMove / PointerUp with a position in screen pixels from the bottom-left
// corner, and KeyDown. The world's InputService latches them into the frame state in its
// FramePhase::Input hook, so the state is constant for the whole frame: every fixed step, UI event
// pass and Update of one frame sees the same values.
//
// Latching rule: a frame shows at most one edge of the button (a press or a release) and at most
// one key-down per key. Events are applied in the order they arrived until a second edge (or a
// second down of the same key) would be needed; that event and everything after it wait for the
// next frame. So a tap whose press and release both arrive between two frames reads as pressed and
// held in the first frame and released (not held) in the next: no press is lost, a frame never
// reads pressed and released at once, and "pressed this frame" always implies "held". Moves are
// applied up to the first waiting event, so a frame's position is the last one reported before
// its edge. A duplicate press while the host's button is already down (or release while up) only
// moves the pointer. The touch of a phone is the primary button (button 0).
//
// The Input facade reads the current world's state (World::Current()); with no world it reads
// "nothing pressed" at (0, 0).
#pragma once

#include <array>
#include <deque>
#include <functional>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace engine {

/// Keys the game reads. Hosts map their own key codes onto these.
enum class Key { Space, Count };

/// One world's pointer and key state; created on first use (world.Service<InputService>()).
class InputService : public WorldService {
public:
    /// Order of the latch among the FramePhase::Input hooks: after hosts' event pumps at order 0,
    /// so that events they deliver in that phase are seen in the same frame.
    static constexpr int kLatchHookOrder = 1000;

    explicit InputService(World& world);
    ~InputService() override;
    InputService(const InputService&) = delete;
    InputService& operator=(const InputService&) = delete;

    // --- raw events from the host (any time, main thread) ---
    /// The primary button (or the touch) went down at `position` (pixels from the bottom-left).
    void PointerDown(const Vector2& position);
    /// The pointer moved to `position`, held or not.
    void PointerMove(const Vector2& position);
    /// The primary button went up at `position`.
    void PointerUp(const Vector2& position);
    /// `key` went down (hosts send the first press only, not keyboard auto-repeat).
    void KeyDown(Key key);
    /// The raw events as they are fed, for a host that records the session (one observer; an
    /// empty function removes it). It is told before the event is queued.
    enum class RawEvent { Down, Move, Up, KeySpace };
    using RawEventObserver = std::function<void(RawEvent, const Vector2&)>;
    void SetRawEventObserver(RawEventObserver observer) { observer_ = std::move(observer); }

    /// True while the host's button is down as of the last event fed (not the frame state).
    bool RawHeld() const { return rawHeld_; }

    /// Moves waiting events into the frame state; the FramePhase::Input hook calls it once a frame.
    void Latch();

    // --- frame state (constant between two latches) ---
    /// The primary button is down in this frame.
    bool Held() const { return held_; }
    /// The primary button went down in this frame.
    bool Pressed() const { return pressed_; }
    /// The primary button went up in this frame.
    bool Released() const { return released_; }
    /// Pointer position in this frame, pixels from the bottom-left; (0, 0) before any event.
    Vector2 Position() const { return position_; }
    /// `key` went down in this frame.
    bool KeyPressed(Key key) const;
    /// Events fed but not yet visible in the frame state.
    int PendingEvents() const { return static_cast<int>(pending_.size()); }

private:
    void QueueMove(const Vector2& position);

    enum class Kind { Down, Move, Up, Key };
    struct QueuedEvent {
        Kind kind;
        Vector2 position;
        Key key;
    };

    World& world_;
    World::HookId hook_ = 0;
    std::deque<QueuedEvent> pending_;
    RawEventObserver observer_;
    bool rawHeld_ = false;
    bool held_ = false;
    bool pressed_ = false;
    bool released_ = false;
    Vector2 position_{0.0f, 0.0f};
    std::array<bool, static_cast<int>(Key::Count)> keysPressed_{};
};

/// Static facade over the current world's InputService, in the names game code uses.
class Input {
public:
    /// Button `button` is held this frame; only button 0 (primary / touch) exists, others read false.
    static bool GetMouseButton(int button);
    /// Button `button` went down this frame.
    static bool GetMouseButtonDown(int button);
    /// Button `button` went up this frame.
    static bool GetMouseButtonUp(int button);
    /// Pointer position this frame: (x, y) in pixels from the bottom-left, z = 0.
    static Vector3 MousePosition();
    /// `key` went down this frame.
    static bool GetKeyDown(Key key);
};

}  // namespace engine
