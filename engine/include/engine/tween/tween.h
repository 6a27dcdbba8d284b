// engine/tween/tween.h — tween handles and the per-world service that advances them.
//
// A tween moves one value (a position, a rotation, a colour, any float through a setter ...) from
// the value it has when the tween starts to an end value over a duration in scaled game time.
// The kinds are created by the free functions of engine/tween/kinds.h; each returns a Tween, a
// small handle to state owned by the world's TweenManager. Tweens play from their creation.
//
// Timing, per frame in the FramePhase::Tweens hook (after routines, before LateUpdate), with the
// frame's scaled delta time:
//   - the delay is used up first; in the frame it runs out the start value is read, a relative end
//     value is resolved (end = start + given value), OnStart fires, and the time left over after
//     the delay is applied in that same frame;
//   - OnUpdate fires after every frame's value is written;
//   - at the end the exact end value is written, the tween is killed, and OnComplete fires once;
//   - Kill() stops a tween where it is, with no further callback;
//   - a tween whose target is destroyed is killed silently, and so is one linked (SetLink) to an
//     object that is destroyed: a tween of a shared value (a material several copies of a level
//     use, say) ends with the object it was started for rather than with the value;
//   - tweens created during the tween pass (in a tween's callbacks) take their first step in the
//     next frame's pass; tweens created earlier in a frame take theirs in that frame's pass. One
//     created in an OnComplete counts its time from the moment the completed tween ended, not
//     from the frame: it is credited with the part of the frame past that end, so a chain of
//     tweens started one from the other's completion lasts the sum of its parts at any frame rate.
// A handle of a killed or completed tween reads inactive, and its methods do nothing.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/tween/ease.h"

namespace engine {

class Tween;
namespace detail {
struct TweenState;
Tween StartBuiltTween(World& world, std::shared_ptr<TweenState> state, float duration);
}  // namespace detail

/// A handle to one tween. Copies refer to the same tween; a default-constructed handle is inactive.
class Tween {
public:
    Tween() = default;
    /// Engine internal: the kinds in kinds.h create handles.
    explicit Tween(std::shared_ptr<detail::TweenState> state) : state_(std::move(state)) {}

    /// Seconds of scaled time before the tween starts. Only before it has started.
    Tween SetDelay(float seconds) const;
    Tween SetEase(Ease ease) const;
    /// The end value is an offset from the start value read when the tween starts. Only before it
    /// has started.
    Tween SetRelative(bool relative = true) const;
    /// Ties the tween to `lifetime` as well as to its target: once that object is destroyed the
    /// tween is killed silently, with no further callback (one already destroyed kills it now).
    /// Null leaves the tween as it is. The object is held weakly.
    Tween SetLink(const Object* lifetime) const;
    /// Fires once, when the delay has run out and the start value has been read.
    Tween OnStart(std::function<void()> callback) const;
    /// Fires after each frame's value has been written (also the last one).
    Tween OnUpdate(std::function<void()> callback) const;
    /// Fires once, after the end value has been written; not on Kill or when the target dies.
    Tween OnComplete(std::function<void()> callback) const;

    /// Resumes a paused tween (tweens play from creation; playing one that plays does nothing).
    Tween Play() const;
    /// Holds the tween where it is, delay included, until Play.
    Tween Pause() const;
    /// Stops the tween where it is, without OnComplete. The handle reads inactive from now on.
    void Kill() const;

    /// False once the tween has completed, been killed or lost its target.
    bool IsActive() const;
    /// Active and not paused (a tween waiting out its delay is playing).
    bool IsPlaying() const;
    /// True once the delay has run out and OnStart has fired.
    bool IsStarted() const;

    bool operator==(const Tween& other) const { return state_ == other.state_; }

private:
    std::shared_ptr<detail::TweenState> state_;
};

/// The tweens of one world; created on first use by any tween kind (World::Service<TweenManager>()).
class TweenManager final : public WorldService {
public:
    explicit TweenManager(World& world);
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// Takes a new tween into this world (engine internal; the kinds call it). Returns its handle.
    Tween Add(std::shared_ptr<detail::TweenState> state);
    /// A blank state for a new tween, recycled from an ended one no handle refers to any more
    /// (engine internal).
    std::shared_ptr<detail::TweenState> NewState();
    /// Tweens not yet completed or killed, those waiting out their delay included.
    int ActiveCount() const;

private:
    friend Tween detail::StartBuiltTween(World&, std::shared_ptr<detail::TweenState>, float);
    void Advance(float deltaSeconds);
    void Retire(std::shared_ptr<detail::TweenState> state);

    World& world_;
    World::HookId hook_ = 0;
    std::vector<std::shared_ptr<detail::TweenState>> tweens_;
    std::vector<std::shared_ptr<detail::TweenState>> added_;  // created during the pass
    // Ended states ready for reuse, and ended states a handle still points to. A state is reused
    // only once no handle holds it, so an old handle never sees a later tween.
    std::vector<std::shared_ptr<detail::TweenState>> free_;
    std::vector<std::shared_ptr<detail::TweenState>> held_;
    bool inPass_ = false;
};

}  // namespace engine
