/*
 * Checks punch tweens, which swing a transform's scale or rotation around its start value in
 * shrinking steps and come back to it. The first test examines the computed path alone, as
 * waypoints and segment durations; the others play tweens frame by frame and compare the transform
 * at known times. The exact comparisons at the end matter most, since repeated punches would
 * otherwise let a value drift.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tween_fixture.h"

namespace engine::testing {
namespace {

struct PathCase {
    const char* name;
    Vector3 punch;
    float duration;
    int vibrato;
    float elasticity;
    std::vector<Vector3> waypoints;
    std::vector<float> durations;
};

// The count is vibrato times duration, at least 2: 10 over 0.5 s gives 5 waypoints. Strength falls
// by one part in that count per step, signs alternate, and the last waypoint is zero. With punch 2
// and elasticity 0.5 the second is -(2 * 4/5) * 0.5 = -0.8. Segment lengths grow as 1, 2, 3 and so
// on, scaled to the duration: 0.5 / 15 = 1/30 s for the first.
const PathCase kPathCases[] = {
    {"ten waypoints alternating, shrinking by a tenth",
     {1, 0, 0},
     1.0f,
     10,
     1.0f,
     {{1, 0, 0},
      {-0.9f, 0, 0},
      {0.8f, 0, 0},
      {-0.7f, 0, 0},
      {0.6f, 0, 0},
      {-0.5f, 0, 0},
      {0.4f, 0, 0},
      {-0.3f, 0, 0},
      {0.2f, 0, 0},
      {0, 0, 0}},
     {1 / 55.0f, 2 / 55.0f, 3 / 55.0f, 4 / 55.0f, 5 / 55.0f, 6 / 55.0f, 7 / 55.0f, 8 / 55.0f, 9 / 55.0f,
      10 / 55.0f}},
    {"elasticity scales only the backward swings",
     {0, 2, 0},
     0.5f,
     10,
     0.5f,
     {{0, 2, 0}, {0, -0.8f, 0}, {0, 1.2f, 0}, {0, -0.4f, 0}, {0, 0, 0}},
     {1 / 30.0f, 2 / 30.0f, 3 / 30.0f, 4 / 30.0f, 5 / 30.0f}},
    {"an oblique punch keeps its direction",
     {3, 4, 0},
     1.0f,
     4,
     1.0f,
     {{3, 4, 0}, {-2.25f, -3, 0}, {1.5f, 2, 0}, {0, 0, 0}},
     {0.1f, 0.2f, 0.3f, 0.4f}},
    {"at least two waypoints", {3, 4, 0}, 1.0f, 1, 1.0f, {{3, 4, 0}, {0, 0, 0}}, {1 / 3.0f, 2 / 3.0f}},
    {"no elasticity, no backward swing",
     {1, 0, 0},
     1.0f,
     4,
     0.0f,
     {{1, 0, 0}, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0}},
     {0.1f, 0.2f, 0.3f, 0.4f}},
};

TEST(PunchPath, WaypointsAndSegmentDurations) {
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(c.name);
        tween::PunchPath path = tween::MakePunchPath(c.punch, c.duration, c.vibrato, c.elasticity);
        ASSERT_EQ(path.waypoints.size(), c.waypoints.size());
        ASSERT_EQ(path.durations.size(), c.durations.size());
        float total = 0;
        // Both expected lists are indexed by the waypoint count, so a table row needs as many
        // durations as waypoints.
        for (std::size_t i = 0; i < c.waypoints.size(); ++i) {
            EXPECT_NEAR(path.waypoints[i].x, c.waypoints[i].x, 1e-5f) << "waypoint " << i;
            EXPECT_NEAR(path.waypoints[i].y, c.waypoints[i].y, 1e-5f) << "waypoint " << i;
            EXPECT_NEAR(path.waypoints[i].z, c.waypoints[i].z, 1e-5f) << "waypoint " << i;
            EXPECT_NEAR(path.durations[i], c.durations[i], 1e-6f) << "segment " << i;
            total += path.durations[i];
        }
        EXPECT_NEAR(total, c.duration, 1e-5f);
        EXPECT_EQ(path.waypoints.back(), Vector3(0));
    }
}

// Three segments of 0.125, 0.25 and 0.375 s (vibrato 4 over 0.75 s): frames of 1/16 s land on the
// segment ends and in their middles.
TEST_F(TweenTest, PunchScaleFollowsSegmentsEasedOutQuad) {
    Transform* t = MakeTransform();
    t->SetLocalScale(Vector3(2));
    tween::PunchScale(t, Vector3(0.3f, 0, 0), 0.75f, 4, 1.0f);
    // waypoints: +0.3, -0.2, 0
    struct Sample {
        int frame;
        float x;
    };
    // Frame 4 is at 0.25 s, halfway through segment 1, which runs from 0.125 to 0.375 s and from
    // 2.3 down to 1.8; the easing has covered 0.75 of that 0.5.
    const Sample samples[] = {
        {1, 2.0f + 0.3f * 0.75f},  // middle of segment 0: OutQuad(0.5) = 0.75
        {2, 2.3f},                 // end of segment 0
        {4, 2.3f - 0.5f * 0.75f},  // middle of segment 1
        {6, 1.8f},                 // end of segment 1
        {9, 1.8f + 0.2f * 0.75f},  // middle of segment 2
    };
    int frame = 0;
    for (const Sample& s : samples) {
        // Frames in the table are absolute, so just the difference is stepped. A sixteenth of a
        // second is exact in binary, so the sums do not drift off the segment ends.
        Step(s.frame - frame, 0.0625);
        frame = s.frame;
        EXPECT_NEAR(t->LocalScale().x, s.x, 1e-5f) << "frame " << s.frame;
        EXPECT_EQ(t->LocalScale().y, 2.0f);
        EXPECT_EQ(t->LocalScale().z, 2.0f);
    }
}

struct EndCase {
    const char* name;
    Vector3 punch;
    float duration;
    int vibrato;
    float elasticity;
};

const EndCase kEndCases[] = {
    {"the progress bar's punch", {0.25f, 0.25f, 0.25f}, 1.0f, 10, 1.0f},
    {"a long soft punch", {0.5f, 0, 0.2f}, 1.5f, 10, 0.3f},
    {"a short punch", {0, 1, 0}, 0.1f, 10, 1.0f},
};

TEST_F(TweenTest, PunchScaleEndsExactlyOnTheStartValue) {
    for (const EndCase& c : kEndCases) {
        SCOPED_TRACE(c.name);
        Transform* t = MakeTransform();
        // These components have no exact float form, so adding and removing offsets could leave a
        // rounding error that the equality below would catch.
        const Vector3 start(1.3f, 0.7f, 2.1f);
        t->SetLocalScale(start);
        int completed = 0;
        Vector3 largest(0);
        tween::PunchScale(t, c.punch, c.duration, c.vibrato, c.elasticity)
            .OnUpdate([&] { largest = glm::max(largest, glm::abs(t->LocalScale() - start)); })
            .OnComplete([&] { ++completed; });
        // The extra 0.1 s carries the tween past its end within this pass, which it needs because
        // its callbacks refer to locals of the loop body.
        tw_.RunFor(static_cast<double>(c.duration) + 0.1);
        EXPECT_EQ(t->LocalScale(), start);
        EXPECT_EQ(completed, 1);
        // It did swing on the way, by no more than the punch.
        EXPECT_GT(math::Magnitude(largest), 0.1f * math::Magnitude(c.punch));
        // The first waypoint is the full punch and later ones are smaller, so it bounds each axis.
        EXPECT_LE(largest.x, std::abs(c.punch.x) + 1e-5f);
        EXPECT_LE(largest.y, std::abs(c.punch.y) + 1e-5f);
        EXPECT_LE(largest.z, std::abs(c.punch.z) + 1e-5f);
    }
}

TEST_F(TweenTest, PunchRotationSwingsAboutTheStartAndRestoresItExactly) {
    Transform* t = MakeTransform();
    t->SetLocalRotation(math::Euler(10, 20, 30));
    const Quaternion start = t->LocalRotation();
    tween::PunchRotation(t, Vector3(0, 0, 15), 0.75f, 4, 1.0f);  // waypoints: +15, -10, 0 degrees on z
    // Frames 2, 6 and 12 are the segment ends at 0.125, 0.375 and 0.75 s, giving z angles of 30 +
    // 15, 30 - 10 and 30.
    Step(2, 0.0625);
    EXPECT_LT(AngleBetween(t->LocalRotation(), math::Euler(10, 20, 45)), 0.01f);
    Step(4, 0.0625);
    EXPECT_LT(AngleBetween(t->LocalRotation(), math::Euler(10, 20, 20)), 0.01f);
    Step(6, 0.0625);
    EXPECT_EQ(t->LocalRotation(), start);
    EXPECT_EQ(ActiveTweens(), 0);
}

TEST_F(TweenTest, PunchReadsItsStartValueWhenItStarts) {
    Transform* t = MakeTransform();
    tween::PunchScale(t, Vector3(1, 0, 0), 0.75f, 4, 1.0f).SetDelay(0.5f);
    Step(2, 0.125);
    t->SetLocalScale(Vector3(3));  // changed during the delay
    // Stops at 1.5 s, past the end at 0.5 + 0.75 = 1.25 s. A start value read at creation would
    // have brought back the earlier scale instead of 3.
    Step(10, 0.125);
    EXPECT_EQ(t->LocalScale(), Vector3(3));
}

}  // namespace
}  // namespace engine::testing
