/*
 * Checks tween::Evaluate in two ways: against a table of fixed points, then by sweeping t from 0
 * to 1 for limits that separate points could miss. The table concentrates on the ends, the
 * midpoints and the places where a piecewise curve changes formula. Both tests are plain
 * arithmetic and need no world or frames.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/tween/ease.h"

namespace engine {
namespace {

struct EaseCase {
    Ease ease;
    // Used in the failure message only. It is written out beside the enum value, so the two must
    // be changed together.
    const char* name;
    float t;
    float expected;
};

// Expected values worked out by hand from each curve's definition.
const EaseCase kEaseCases[] = {
    {Ease::Linear, "Linear", 0.0f, 0.0f},
    {Ease::Linear, "Linear", 0.3f, 0.3f},
    {Ease::Linear, "Linear", 1.0f, 1.0f},
    {Ease::InQuad, "InQuad", 0.0f, 0.0f},
    {Ease::InQuad, "InQuad", 0.5f, 0.25f},
    {Ease::InQuad, "InQuad", 1.0f, 1.0f},
    {Ease::OutQuad, "OutQuad", 0.0f, 0.0f},
    {Ease::OutQuad, "OutQuad", 0.25f, 0.4375f},
    {Ease::OutQuad, "OutQuad", 0.5f, 0.75f},
    {Ease::OutQuad, "OutQuad", 1.0f, 1.0f},
    {Ease::InOutQuad, "InOutQuad", 0.0f, 0.0f},
    {Ease::InOutQuad, "InOutQuad", 0.25f, 0.125f},
    {Ease::InOutQuad, "InOutQuad", 0.5f, 0.5f},
    {Ease::InOutQuad, "InOutQuad", 0.75f, 0.875f},
    {Ease::InOutQuad, "InOutQuad", 1.0f, 1.0f},
    {Ease::InOutSine, "InOutSine", 0.0f, 0.0f},
    {Ease::InOutSine, "InOutSine", 0.25f, 0.14644661f},  // (1 - cos(pi/4)) / 2
    {Ease::InOutSine, "InOutSine", 0.5f, 0.5f},
    {Ease::InOutSine, "InOutSine", 1.0f, 1.0f},
    // OutBounce: each parabola reaches 1 at its breakpoint and bottoms out at its offset.
    {Ease::OutBounce, "OutBounce", 0.0f, 0.0f},
    {Ease::OutBounce, "OutBounce", 0.2f, 0.3025f},
    {Ease::OutBounce, "OutBounce", 1.0f / 2.75f, 1.0f},
    {Ease::OutBounce, "OutBounce", 0.5f, 0.765625f},
    {Ease::OutBounce, "OutBounce", 1.5f / 2.75f, 0.75f},
    {Ease::OutBounce, "OutBounce", 2.0f / 2.75f, 1.0f},
    {Ease::OutBounce, "OutBounce", 2.25f / 2.75f, 0.9375f},
    {Ease::OutBounce, "OutBounce", 2.5f / 2.75f, 1.0f},
    {Ease::OutBounce, "OutBounce", 2.625f / 2.75f, 0.984375f},
    {Ease::OutBounce, "OutBounce", 1.0f, 1.0f},
    {Ease::InBounce, "InBounce", 0.0f, 0.0f},
    {Ease::InBounce, "InBounce", 1.0f - 1.0f / 2.75f, 0.0f},
    {Ease::InBounce, "InBounce", 1.0f - 1.5f / 2.75f, 0.25f},
    {Ease::InBounce, "InBounce", 0.5f, 0.234375f},
    {Ease::InBounce, "InBounce", 1.0f - 2.5f / 2.75f, 0.0f},
    {Ease::InBounce, "InBounce", 1.0f, 1.0f},
    {Ease::OutBack, "OutBack", 0.0f, 0.0f},
    {Ease::OutBack, "OutBack", 0.5f, 1.0876975f},  // 0.25 * (-2.70158 / 2 + 1.70158) + 1
    {Ease::OutBack, "OutBack", 1.0f, 1.0f},
};

TEST(Ease, ValuesAtBreakpoints) {
    for (const EaseCase& c : kEaseCases) {
        // Breakpoints such as 1 / 2.75 have no exact float, so t may fall in either neighbouring
        // piece; the pieces meet there, which keeps the result within the tolerance. InBounce is
        // OutBounce turned round: at 0.5 it gives 1 - 0.765625 = 0.234375.
        EXPECT_NEAR(tween::Evaluate(c.ease, c.t), c.expected, 2e-6f) << c.name << " at t = " << c.t;
    }
}

TEST(Ease, BounceStaysInsideAndBackOvershoots) {
    float bounceMin = 1, bounceMax = 0, backMax = 0;
    // Both ends are included, and t comes from the index rather than a running sum, so the last
    // sample is exactly 1.
    for (int i = 0; i <= 1000; ++i) {
        const float t = static_cast<float>(i) / 1000.0f;
        for (Ease e : {Ease::OutBounce, Ease::InBounce}) {
            bounceMin = std::min(bounceMin, tween::Evaluate(e, t));
            bounceMax = std::max(bounceMax, tween::Evaluate(e, t));
        }
        // The peak lies near t = 0.58, between the table's points 0.5 and 1; steps of 0.001 come
        // close enough to it for the tolerance below.
        backMax = std::max(backMax, tween::Evaluate(Ease::OutBack, t));
    }
    EXPECT_GE(bounceMin, -1e-6f);
    EXPECT_LE(bounceMax, 1.0f + 1e-6f);
    // The overshoot of the 1.70158 constant is about 10 percent.
    EXPECT_NEAR(backMax, 1.1f, 1e-3f);
}

}  // namespace
}  // namespace engine
