// The grinder: nothing before it can be dragged; held still it shakes, spins, sounds and vibrates
// in every drag step; releasing stops the sound once and the vibration at once; its ray.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/services/haptics.h"
#include "game/dirt/hoof_fixture.h"

// A namespace of this file's own: its helpers share names with those of other test files built
// in the same unit.
namespace grinder_cases {

using engine::HapticPreset;
using engine::Vector3;
using hoof_test::HoofWorld;
using hoof_test::Options;

Options NoLumps() {
    Options o;
    o.stage = false;
    o.lumps = 0;
    return o;
}

engine::Transform& Body(HoofWorld& w) {
    return w.Find("Grinder/Body")->transform();
}
engine::Transform& Disk(HoofWorld& w) {
    return w.Find("Grinder/Body/Disk")->transform();
}

/// Physics steps run by one more frame.
int StepFrame(HoofWorld& w) {
    const double before = w.tw.world().time().fixedElapsed;
    w.tw.Step();
    return static_cast<int>(std::lround((w.tw.world().time().fixedElapsed - before) / 0.02));
}

TEST(GrinderDrag, BeforeTheHandOverEndsADragDoesNothing) {
    HoofWorld w(NoLumps());
    w.driver->tool = w.grinder;
    w.tw.Step();
    const Vector3 body = Body(w).LocalPosition();
    const engine::Quaternion disk = Disk(w).LocalRotation();
    ASSERT_FALSE(w.grinder->CanDragged()) << "not draggable after creation";
    w.Press();
    w.tw.Step(10);
    w.grinder->OnDrag();  // even called directly
    EXPECT_FALSE(w.grinder->Dragged());
    EXPECT_EQ(Body(w).LocalPosition(), body);
    EXPECT_LT(engine::math::Angle(Disk(w).LocalRotation(), disk), 1e-3f);
    EXPECT_TRUE(w.Sounds().empty());
    EXPECT_TRUE(w.tw.haptics().Calls().empty());
}

TEST(GrinderDrag, HeldStillItShakesSpinsSoundsAndVibratesInEveryStep) {
    HoofWorld w(NoLumps());
    w.grinder->SetCanDragged(true);
    w.driver->tool = w.grinder;
    w.tw.Step();
    const Vector3 rest = w.grinder->GrinderStartPosition();
    EXPECT_EQ(rest, Vector3(0, 0.1f, 0)) << "the body's local position before the first frame";
    w.Press();
    while (!w.grinder->Dragged()) w.tw.Step();  // the drag start, in the first physics step
    w.tw.haptics().Clear();

    int steps = 0;
    while (steps == 0) steps = StepFrame(w);
    ASSERT_EQ(steps, 1);
    // One step of 0.02 s: the disk turns 100 degrees; the body closes half the gap to a target
    // within 0.1 x 0.0085 / (1/60) of its rest position on each axis.
    EXPECT_NEAR(engine::math::Angle(Disk(w).LocalRotation(), engine::math::Identity()), 100.0f, 0.01f);
    const Vector3 offset = Body(w).LocalPosition() - rest;
    const float reach = 0.1f * 0.0085f * 60.0f;
    EXPECT_GT(engine::math::Distance(offset, Vector3(0.0f)), 0.0f);
    for (int a = 0; a < 3; ++a) EXPECT_LE(std::fabs(offset[a]), reach * 0.5f + 1e-6f);
    EXPECT_EQ(w.tw.haptics().PlayCount(HapticPreset::MediumImpact), 1) << "the tuning's grinder preset";
    EXPECT_EQ(w.Sounds(), (std::vector<std::string>{"grinder_run"}));

    int total = 1;
    for (int i = 0; i < 30; ++i) total += StepFrame(w);
    EXPECT_EQ(w.tw.haptics().PlayCount(HapticPreset::MediumImpact), total) << "one vibration per drag step";
    for (int a = 0; a < 3; ++a) EXPECT_LE(std::fabs((Body(w).LocalPosition() - rest)[a]), reach + 1e-6f);
    EXPECT_EQ(w.tw.haptics().StopAllCount(), 0);

    w.Release();
    EXPECT_EQ(w.tw.haptics().StopAllCount(), 1) << "release stops the vibration at once";
    EXPECT_EQ(w.Sounds(), (std::vector<std::string>{"grinder_run", "grinder_stop"}));
    const Vector3 left = Body(w).LocalPosition();
    w.tw.Step(10);
    EXPECT_EQ(Body(w).LocalPosition(), left) << "the shake is not undone";
    EXPECT_EQ(w.Sounds().size(), 2u) << "the stop sound plays once";
}

TEST(GrinderRay, StartsAtTheRayOriginAlongTheGrindersForward) {
    HoofWorld w(NoLumps());
    w.grinder->transform().SetEulerAngles(Vector3(0, 90, 0));
    const engine::Ray ray = w.grinder->Ray();
    EXPECT_LT(engine::math::Distance(ray.origin, w.Find("Grinder/RayOrigin")->transform().Position()), 1e-5f);
    EXPECT_LT(engine::math::Distance(ray.direction, w.grinder->transform().Forward()), 1e-5f);
    EXPECT_LT(engine::math::Distance(ray.direction, Vector3(1, 0, 0)), 1e-5f);
}

}  // namespace grinder_cases
