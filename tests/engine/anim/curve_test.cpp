// Curve evaluation at keys, between keys and outside them, for each way of shaping a curve.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animation_curve.h"

namespace engine {
namespace {

// One row of the table: a curve, the time to read it at and the value expected there.
struct CurveCase {
    std::string what;
    AnimationCurve curve;
    float time;
    float expected;
};

// The curves are built once and copied into the rows. In the formulas s is the position within a
// segment, from 0 at its left key to 1 at its right.
std::vector<CurveCase> Cases() {
    const AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    // Leaves 0 rising at slope 1 and arrives back at 0 with slope 1: 2s^3 - 3s^2 + s.
    const AnimationCurve hermite({Keyframe{0, 0, 0, 1, false}, Keyframe{1, 0, 1, 0, false}});
    // The values go down and up again, so a step that took the wrong neighbour's value would be
    // noticed.
    const AnimationCurve steps = AnimationCurve::FromPoints({{0, 1}, {1, 0}, {2, 1}}, CurveShape::Constant);
    // The middle key's slope comes from its neighbours: (3 - 0) / (3 - 0) = 1; the ends are flat.
    const AnimationCurve smooth = AnimationCurve::FromPoints({{0, 0}, {1, 1}, {3, 3}}, CurveShape::Smooth);
    const AnimationCurve zigzag = AnimationCurve::FromPoints({{0, 0}, {1, 2}, {2, 0}}, CurveShape::Linear);
    // For the smooth curve at 0.5, the first segment starts flat and ends with slope 1: 3s^2 -
    // 2s^3 gives 0.5, and the end slope adds s^3 - s^2 = -0.125, which makes 0.375.
    return {
        {"linear at first key", line, 0, 0},
        {"linear between keys", line, 0.5f, 1},
        {"linear at last key", line, 2, 4},
        {"linear before first key holds first value", line, -1, 0},
        {"linear after last key holds last value", line, 3, 4},
        {"eased at midpoint", ease, 0.5f, 0.5f},
        {"eased at a quarter (3s^2 - 2s^3)", ease, 0.25f, 0.15625f},
        {"explicit tangents at a quarter", hermite, 0.25f, 0.09375f},
        {"explicit tangents at midpoint", hermite, 0.5f, 0.0f},
        {"step holds until the next key", steps, 0.999f, 1},
        {"step takes the key's value at the key", steps, 1, 0},
        {"step between later keys", steps, 1.5f, 0},
        {"step after the last key", steps, 5, 1},
        {"smooth uses the neighbours' slope", smooth, 0.5f, 0.375f},
        {"smooth at an inner key", smooth, 1, 1},
        {"piecewise linear, first segment", zigzag, 0.5f, 1},
        {"piecewise linear, second segment", zigzag, 1.5f, 1},
        {"piecewise linear, inner key", zigzag, 1, 2},
        {"empty curve reads 0", AnimationCurve(), 1, 0},
        {"one key reads its value everywhere", AnimationCurve::Constant(3), -5, 3},
    };
}

TEST(AnimationCurve, EvaluatesAtKeysBetweenThemAndOutside) {
    for (const CurveCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-6f);
    }
}

TEST(AnimationCurve, KeysAreSortedAndLaterDuplicatesWin) {
    // The keys arrive unsorted and with two at time 1; the one given later, with value 7, is kept.
    AnimationCurve curve({Keyframe{1, 5}, Keyframe{0, 1}, Keyframe{1, 7}});
    ASSERT_EQ(curve.KeyCount(), 2);
    EXPECT_EQ(curve.Keys()[0].time, 0);
    EXPECT_EQ(curve.Keys()[1].value, 7);

    // AddKey returns the index where the key ended up, which is 1 for both the insertion and the
    // replacement.
    EXPECT_EQ(curve.AddKey(0.5f, 2), 1);  // inserted in time order
    EXPECT_EQ(curve.AddKey(0.5f, 3), 1);  // same time replaces
    EXPECT_EQ(curve.KeyCount(), 3);
    EXPECT_EQ(curve.Evaluate(0.5f), 3);
    EXPECT_EQ(curve.StartTime(), 0);
    EXPECT_EQ(curve.EndTime(), 1);
    curve.RemoveKey(7);  // out of range: ignored
    curve.RemoveKey(0);
    // With the key at time 0 removed the curve begins at 0.5, so reading before it holds that
    // key's value, 3.
    EXPECT_EQ(curve.Evaluate(0), 3);
}

TEST(AnimationCurve, InfiniteTangentActsAsAStep) {
    const float inf = INFINITY;
    // The infinite slope leaves the first key. Put into the cubic formula it would give an
    // infinite or undefined value, so the segment has to hold 2 until the next key is reached.
    AnimationCurve curve({Keyframe{0, 2, 0, inf}, Keyframe{1, 6, 0, 0}});
    EXPECT_EQ(curve.Evaluate(0.9f), 2);
    EXPECT_EQ(curve.Evaluate(1), 6);
}

TEST(AnimationCurve, OscillationFollowsTheSine) {
    // centre 0.5, amplitude 2, two cycles in one second.
    const AnimationCurve wave = AnimationCurve::Oscillation(1, 0.5f, 2, 2);
    const float pi = 3.14159265f;
    // 1/256 is exact in binary, so t doesn't drift and the loop includes t = 1.
    for (float t = 0; t <= 1.0f; t += 1.0f / 256) {
        SCOPED_TRACE(t);
        // Between keys the curve only approximates the sine, hence a tolerance far wider than the
        // one used at the crest below.
        EXPECT_NEAR(wave.Evaluate(t), 0.5f + 2 * std::sin(4 * pi * t), 0.002f);
    }
    // 4 * pi * 0.125 is a quarter turn, where the sine is 1 and the value is 0.5 + 2 = 2.5.
    EXPECT_NEAR(wave.Evaluate(0.125f), 2.5f, 1e-5f);  // a crest lies on a key
    EXPECT_NEAR(wave.Evaluate(1), 0.5f, 1e-5f);
    EXPECT_EQ(wave.EndTime(), 1);
}

}  // namespace
}  // namespace engine
