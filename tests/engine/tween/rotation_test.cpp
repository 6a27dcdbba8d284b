/*
 * Checks rotation tweens by stepping them in exact frames and comparing the result with the
 * expected Euler angles. A table covers the direction and distance of the turn, a parented pair
 * separates world from local rotation, and a chain starts each relative turn from the previous
 * one's completion. Except in the chain's midpoints, orientations are compared through
 * AngleBetween, so angles a full turn apart count as equal.
 */
#include <gtest/gtest.h>

#include "tween_fixture.h"

namespace engine::testing {
namespace {

struct RotationCase {
    const char* name;
    bool local;
    RotateMode mode;
    bool relative;
    Vector3 start;
    // Target angles, or the offset added to start when relative is set.
    Vector3 end;
    // Euler angles expected after a quarter, half and all of the tween (linear ease).
    Vector3 quarter, half, whole;
};

// Fast takes the shorter arc: 350 to 10 is +20, giving 355 at a quarter. Beyond360 uses the plain
// difference, -340, so a quarter is 350 - 85 = 265. Relative offsets are kept whole: 30 + 720 / 4
// = 210. Expected angles are wrapped into 0 to 360.
const RotationCase kRotationCases[] = {
    {"fast crosses 0/360 the short way",
     false,
     RotateMode::Fast,
     false,
     {0, 0, 350},
     {0, 0, 10},
     {0, 0, 355},
     {0, 0, 0},
     {0, 0, 10}},
    {"beyond 360 goes the long way down",
     false,
     RotateMode::Beyond360,
     false,
     {0, 0, 350},
     {0, 0, 10},
     {0, 0, 265},
     {0, 0, 180},
     {0, 0, 10}},
    {"fast the other way across 0",
     true,
     RotateMode::Fast,
     false,
     {0, 20, 0},
     {0, 300, 0},
     {0, 0, 0},
     {0, 340, 0},
     {0, 300, 0}},
    {"beyond 360 takes end angles above 360 as they are",
     true,
     RotateMode::Beyond360,
     false,
     {0, 0, 0},
     {0, 720, 0},
     {0, 180, 0},
     {0, 0, 0},
     {0, 0, 0}},
    {"fast shortens end angles above 360",
     true,
     RotateMode::Fast,
     false,
     {0, 0, 0},
     {0, 0, 400},
     {0, 0, 10},
     {0, 0, 20},
     {0, 0, 40}},
    {"relative is never shortened, even in fast mode",
     false,
     RotateMode::Fast,
     true,
     {0, 0, 30},
     {0, 0, 720},
     {0, 0, 210},
     {0, 0, 30},
     {0, 0, 30}},
    {"relative beyond 360",
     true,
     RotateMode::Beyond360,
     true,
     {0, 0, 30},
     {0, 0, -300},
     {0, 0, 315},
     {0, 0, 240},
     {0, 0, 90}},
};

TEST_F(TweenTest, RotationModesAcrossZero) {
    for (const RotationCase& c : kRotationCases) {
        SCOPED_TRACE(c.name);
        Transform* t = MakeTransform();
        // The object is a root, so both spaces agree here; the parented test tells them apart.
        auto read = [&] { return c.local ? t->LocalRotation() : t->Rotation(); };
        if (c.local)
            t->SetLocalEulerAngles(c.start);
        else
            t->SetEulerAngles(c.start);
        Tween tw =
            c.local ? tween::RotateLocal(t, c.end, 1.0f, c.mode) : tween::Rotate(t, c.end, 1.0f, c.mode);
        tw.SetEase(Ease::Linear).SetRelative(c.relative);
        // Two frames of 0.125 s make a quarter of the one-second tween; the steps below add up to
        // 1.0 exactly.
        Step(2, 0.125);
        EXPECT_LT(AngleBetween(read(), math::Euler(c.quarter)), 0.01f) << "at a quarter";
        Step(2, 0.125);
        EXPECT_LT(AngleBetween(read(), math::Euler(c.half)), 0.01f) << "at half";
        Step(4, 0.125);
        EXPECT_LT(AngleBetween(read(), math::Euler(c.whole)), 0.01f) << "at the end";
        EXPECT_FALSE(tw.IsActive());
    }
}

// A rotated parent: the world tween drives the world angles, the local one the local angles.
TEST_F(TweenTest, WorldAndLocalRotationUnderARotatedParent) {
    Transform* parent = MakeTransform("parent");
    parent->SetEulerAngles(Vector3(0, 90, 0));
    Transform* world = MakeTransform("world");
    Transform* local = MakeTransform("local");
    world->SetParent(parent, false);
    local->SetParent(parent, false);
    tween::Rotate(world, Vector3(0, 0, 40), 0.5f);
    tween::RotateLocal(local, Vector3(0, 0, 40), 0.5f);
    Step(4, 0.125);
    EXPECT_LT(AngleBetween(world->Rotation(), math::Euler(0, 0, 40)), 0.01f);
    EXPECT_LT(AngleBetween(local->LocalRotation(), math::Euler(0, 0, 40)), 0.01f);
    // The parent's 90 about y still applies on top of the local 40 about z.
    EXPECT_LT(AngleBetween(local->Rotation(), math::Euler(0, 90, 40)), 0.01f);
}

// The hammer's strike: +16 relative, then -24 relative from wherever the first one ended, then
// back to the noted angle the short way.
TEST_F(TweenTest, ChainedRelativeRotationsStartFromTheCurrentAngle) {
    Transform* t = MakeTransform();
    t->SetEulerAngles(Vector3(0, 0, 5));
    const float startZ = t->EulerAngles().z;
    float afterWindUp = 0, afterBlow = 0;
    // The callbacks capture locals by reference, which holds because every step runs before the
    // test body returns.
    tween::Rotate(t, Vector3(0, 0, 16), 0.25f).SetRelative().OnComplete([&] {
        afterWindUp = t->EulerAngles().z;
        tween::Rotate(t, Vector3(0, 0, -24), 0.125f).SetRelative().OnComplete([&] {
            afterBlow = t->EulerAngles().z;
            Vector3 e = t->EulerAngles();
            // From 357 back to 5 is +8 the short way.
            tween::Rotate(t, Vector3(e.x, e.y, startZ), 0.25f);
        });
    });
    // The three links need 0.625 s, or five frames; the rest is slack.
    Step(8, 0.125);
    EXPECT_NEAR(afterWindUp, 21.0f, 1e-3f);
    // 21 - 24 = -3, which reads back as 357.
    EXPECT_NEAR(afterBlow, 357.0f, 1e-3f);
    EXPECT_LT(AngleBetween(t->Rotation(), math::Euler(0, 0, 5)), 0.01f);
    EXPECT_EQ(ActiveTweens(), 0);
}

}  // namespace
}  // namespace engine::testing
