/*
 * Turns a tween's linear progress, normally 0 to 1, into eased progress. Evaluate selects the
 * curve by enumerator and returns t unchanged for an unknown one.
 */
#include "engine/tween/ease.h"

#include <cmath>

#include "engine/core/math.h"

namespace engine::tween {

namespace {

// Four parabolas joined end to end, each shifted to its own low point. For t = 0.5 the second
// applies: t becomes about -0.045, giving 0.765625.
float OutBounce(float t) {
    constexpr float k = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return k * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return k * t * t + 0.984375f;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2.0f);
        case Ease::InOutQuad:
            if (t < 0.5f) return 2.0f * t * t;
            return -1.0f + (4.0f - 2.0f * t) * t;
        case Ease::InOutSine:
            return -(std::cos(math::kPi * t) - 1.0f) * 0.5f;
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InBounce:
            // OutBounce run backwards and flipped, so the bounces come first.
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBack: {
            constexpr float s = 1.70158f;
            const float u = t - 1.0f;
            // Overshoots on purpose, peaking near 1.1 around t = 0.58 before settling at 1.
            return u * u * ((s + 1.0f) * u + s) + 1.0f;
        }
    }
    return t;
}

}  // namespace engine::tween
