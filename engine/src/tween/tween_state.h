// The shared state behind a Tween handle, and the driver that reads and writes its value.
#pragma once

#include <functional>
#include <memory>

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

struct TweenState {
    std::unique_ptr<TweenDriver> driver;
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
    std::function<void()> onComplete;
};

/// Builds the state of a tween of `duration` seconds around `driver` and gives it to the
/// TweenManager of `world`; an inactive handle when `world` is null.
Tween StartTween(World* world, std::unique_ptr<TweenDriver> driver, float duration);

}  // namespace engine::detail
