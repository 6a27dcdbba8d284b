// The shared state behind a Tween handle, and the driver that reads and writes its value.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <utility>

#include "engine/tween/tween.h"

namespace engine::detail {

/// Reads and writes the value of one tween. The manager calls TargetAlive before every other call
/// and stops calling once it reads false.
class TweenDriver {
public:
    virtual ~TweenDriver() = default;
    virtual bool TargetAlive() const = 0;
    /// Reads the start value and resolves the end value.
    virtual void Begin(bool relative) = 0;
    /// Writes the value at linear progress `t` in [0, 1).
    virtual void Apply(float t, Ease ease) = 0;
    /// Writes the exact end value.
    virtual void Finish() = 0;
};

// States are recycled by their TweenManager, so a tween started every frame costs no allocation:
// the driver is built in the state's own storage when it fits (the transform and value kinds do).
struct TweenState {
    TweenState() = default;
    TweenState(const TweenState&) = delete;
    TweenState& operator=(const TweenState&) = delete;
    ~TweenState() { ResetDriver(); }

    template <class D, class... Args>
    void EmplaceDriver(Args&&... args) {
        ResetDriver();
        if constexpr (sizeof(D) <= kDriverStorage && alignof(D) <= alignof(std::max_align_t)) {
            driver = ::new (static_cast<void*>(driverStorage)) D(std::forward<Args>(args)...);
            driverInline = true;
        } else {
            driver = new D(std::forward<Args>(args)...);
        }
    }
    void SetDriver(std::unique_ptr<TweenDriver> d) {
        ResetDriver();
        driver = d.release();
    }
    void ResetDriver() {
        if (!driver) return;
        if (driverInline)
            driver->~TweenDriver();
        else
            delete driver;
        driver = nullptr;
        driverInline = false;
    }

    static constexpr std::size_t kDriverStorage = 256;
    TweenDriver* driver = nullptr;  // in driverStorage when driverInline, else owned on the heap
    bool driverInline = false;
    alignas(std::max_align_t) unsigned char driverStorage[kDriverStorage];
    std::shared_ptr<LifeToken> link;  // SetLink's object, when set
    float duration = 0;
    float delay = 0;
    Ease ease = Ease::OutQuad;
    bool relative = false;
    bool active = true;
    bool paused = false;
    bool started = false;
    double delayElapsed = 0;
    double elapsed = 0;
    std::function<void()> onStart;
    std::function<void()> onUpdate;
    unsigned onUpdateSets = 0;  // counts OnUpdate calls, so a running callback can tell it was replaced
    std::function<void()> onComplete;
};

/// Builds the state of a tween of `duration` seconds around `driver` and gives it to the
/// TweenManager of `world`; an inactive handle when `world` is null.
Tween StartTween(World* world, std::unique_ptr<TweenDriver> driver, float duration);

/// Gives `state` (holding its driver) to the manager of `world`, or recycles it when the driver's
/// target is already gone.
Tween StartBuiltTween(World& world, std::shared_ptr<TweenState> state, float duration);

/// As StartTween, building a driver D from `args` inside a recycled state.
template <class D, class... Args>
Tween StartTweenWith(World* world, float duration, Args&&... args) {
    if (!world) return Tween();
    std::shared_ptr<TweenState> state = world->Service<TweenManager>().NewState();
    state->EmplaceDriver<D>(std::forward<Args>(args)...);
    return StartBuiltTween(*world, std::move(state), duration);
}

}  // namespace engine::detail
