// engine/tween/ease.h — easing curves for tweens.
//
// An ease maps the linear progress t of a tween (0 at its start, 1 at its end) to the fraction of
// the way from the start value to the end value. Pure functions, no state; OutQuad is the default
// of every tween. Back eases overshoot (values above 1); bounce eases stay inside 0..1.
#pragma once

namespace engine {

enum class Ease {
    Linear,     // t
    InQuad,     // t^2
    OutQuad,    // -t(t - 2); the default
    InOutQuad,  // InQuad over the first half, OutQuad over the second
    InOutSine,  // -(cos(pi t) - 1) / 2
    OutBounce,  // four parabolas meeting 1 at t = 1/2.75, 2/2.75, 2.5/2.75 and 1
    InBounce,   // 1 - OutBounce(1 - t)
    OutBack,    // overshoots and settles, overshoot constant 1.70158
};

namespace tween {

/// The eased fraction for linear progress `t` (expected in 0..1; values outside follow the curve's
/// formula unclamped).
float Evaluate(Ease ease, float t);

}  // namespace tween
}  // namespace engine
