// The water tube: its nine rays, the aiming rule (aim point, turn, zero roll), the height limit,
// the sprays and the running sound over a drag, the hose shown and hidden with the tube, and a
// tube with missing pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "wash_tools_fixture.h"

namespace {

using engine::Vector3;
using wash_test::Options;
using wash_test::WashWorld;

float Roll(const engine::Transform& t) {
    const float z = t.EulerAngles().z;
    return z > 180.0f ? 360.0f - z : z;
}

// --- rays ---------------------------------------------------------------------------------------

TEST(TubeRays, NineFromTheNozzleAroundItsDroppedForwardAxis) {
    WashWorld w;
    // Offsets along the nozzle's right (R) and up (U) axes, in the order the horse reads them.
    const float table[9][2] = {{0, 0},     {0.3f, 0},   {-0.3f, 0},  {0, -0.3f}, {0, 0.3f},
                               {0.15f, 0}, {-0.15f, 0}, {0, -0.15f}, {0, 0.15f}};
    for (const Vector3 euler : {Vector3(0, 0, 0), Vector3(20, -35, 10)}) {
        w.tube->transform().SetEulerAngles(euler);
        w.nozzle->SetLocalEulerAngles(Vector3(-15, 5, 0));  // the nozzle's axes are its own
        const Vector3 f = w.nozzle->Forward() - w.nozzle->Up() * 0.25f;
        const auto rays = w.tube->Rays();
        for (std::size_t i = 0; i < 9; ++i) {
            const Vector3 expected =
                engine::math::Normalized(f + w.nozzle->Right() * table[i][0] + w.nozzle->Up() * table[i][1]);
            EXPECT_LT(engine::math::Distance(rays[i].origin, w.nozzle->Position()), 1e-5f) << "ray " << i;
            EXPECT_LT(engine::math::Distance(rays[i].direction, expected), 1e-5f) << "ray " << i;
        }
    }
}

// --- aiming -------------------------------------------------------------------------------------

struct AimCase {
    const char* name;
    float dx, dy;        // the tube's offset from the pivot in world x and y
    Vector3 pointEuler;  // the aim point's rotation (its axes span the sweep)
};
void PrintTo(const AimCase& c, std::ostream* os) {
    *os << c.name;
}

class TubeAim : public ::testing::TestWithParam<AimCase> {};

TEST_P(TubeAim, ThePointSweepsThreeAndThreeQuarterTimesTheTubesOffsetAlongItsOwnAxes) {
    const AimCase& c = GetParam();
    Options o;
    o.pointEuler = c.pointEuler;
    WashWorld w(o);
    w.tube->SetCanDragged(true);
    w.tube->transform().SetPosition(w.pivot->Position() + Vector3(c.dx, c.dy, -4));
    w.tw.Step();
    w.Grab(*w.tube);
    w.tw.Step(6);  // held still: the tube stays, aims and turns
    const Vector3 up = w.point->Up(), right = w.point->Right();
    const Vector3 expected = w.pivot->Position() + up * (c.dy * 3.75f) + right * (c.dx * 3.75f);
    EXPECT_LT(engine::math::Distance(w.point->Position(), expected), 2e-3f);
    // The same rule read from where the tube actually is.
    const Vector3 offset = w.tube->transform().Position() - w.pivot->Position();
    EXPECT_LT(engine::math::Distance(w.point->Position(), w.pivot->Position() + up * (offset.y * 3.75f) +
                                                              right * (offset.x * 3.75f)),
              1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Table, TubeAim,
                         ::testing::Values(AimCase{"right above the pivot", 0, 0, {0, 0, 0}},
                                           AimCase{"one unit right", 1, 0, {0, 0, 0}},
                                           AimCase{"half a unit up", 0, 0.5f, {0, 0, 0}},
                                           AimCase{
                                               "down and left, point turned", -0.6f, -0.8f, {10, 30, 20}}));

TEST(TubeAimTurn, TurnsTowardsThePointAndNeverRolls) {
    WashWorld w;
    w.tube->SetCanDragged(true);
    w.tube->transform().SetEulerAngles(Vector3(0, 0, 40));  // authored with a roll
    w.tw.Step();
    w.Grab(*w.tube);
    // Circles of the finger: the aim point swings about the pivot.
    for (int i = 0; i < 90; ++i) {
        const float a = static_cast<float>(i) * 0.2f;
        w.Stroke(6.0f * std::cos(a), 6.0f * std::sin(a), 1);
        EXPECT_LT(Roll(w.tube->transform()), 1e-3f) << "frame " << i;
    }
    w.tw.Step(90);  // held still, it comes to look at the point
    const Vector3 toPoint = w.point->Position() - w.tube->transform().Position();
    EXPECT_LT(engine::math::Angle(w.tube->transform().Forward(), toPoint), 0.5f);
    EXPECT_LT(Roll(w.tube->transform()), 1e-3f);
}

TEST(TubeHeight, DraggedDownItStopsAtTwoAndAHalf) {
    WashWorld w;
    w.tube->SetCanDragged(true);
    w.tw.Step();
    w.Grab(*w.tube);
    w.Stroke(0, -60, 30);  // far below the view's lower edge (about 1.8 at the tube's depth)
    EXPECT_FLOAT_EQ(w.tube->transform().Position().y, 2.5f);
    EXPECT_NEAR(w.tube->transform().Position().z, -4.0f, 1e-4f);
}

// --- sprays and sound ---------------------------------------------------------------------------

TEST(TubeSprays, StoppedBeforeTheFirstFrameAndUntouchedWhileNotDraggable) {
    WashWorld w;
    ASSERT_TRUE(w.jet->IsPlaying() && w.spray->IsPlaying()) << "both are authored to play on awake";
    w.tw.Step();
    EXPECT_FALSE(w.jet->IsPlaying());
    EXPECT_FALSE(w.spray->IsPlaying());
    ASSERT_FALSE(w.tube->CanDragged()) << "not draggable after creation";
    w.Grab(*w.tube);
    w.tube->OnDragStart();  // even called directly
    w.tw.Step(5);
    EXPECT_FALSE(w.tube->Dragged());
    EXPECT_FALSE(w.jet->IsPlaying());
    EXPECT_TRUE(w.Sounds().empty());
}

TEST(TubeSprays, AHandOverLongAfterCreationStillStartsItQuiet) {
    WashWorld w;
    w.tube->gameObject().SetActive(false);  // hidden by the stage before its first frame
    w.tw.Step(30);
    w.tube->gameObject().SetActive(true);  // the hand-over
    EXPECT_TRUE(w.jet->IsPlaying()) << "the sprays wake up playing";
    w.tw.Step();
    EXPECT_FALSE(w.jet->IsPlaying());
    EXPECT_FALSE(w.spray->IsPlaying());
    w.tube->SetCanDragged(true);
    w.Grab(*w.tube);
    w.tw.Step(3);
    EXPECT_EQ(w.Sounds(), (std::vector<std::string>{"water_run"}))
        << "its sounds were set up on its first frame";
}

TEST(TubeSprays, PlayFromDragStartToDragEndWithTheRunningSound) {
    WashWorld w;
    w.tube->SetCanDragged(true);
    w.tw.Step();
    w.Grab(*w.tube);
    EXPECT_TRUE(w.jet->IsPlaying());
    EXPECT_TRUE(w.spray->IsPlaying());
    w.tw.Step(3);  // held still: the running sound does not depend on speed
    EXPECT_EQ(w.Sounds(), (std::vector<std::string>{"water_run"}));
    w.Release();
    EXPECT_FALSE(w.jet->IsPlaying());
    EXPECT_FALSE(w.spray->IsPlaying());
    EXPECT_FALSE(w.tube->Dragged());
    EXPECT_EQ(w.Sounds(), (std::vector<std::string>{"water_run", "water_stop"}));
}

TEST(TubeSprays, ADragEndWhileNotDraggableLeavesSpraysAndSoundRunning) {
    WashWorld w;
    w.tube->SetCanDragged(true);
    w.tw.Step();
    w.Grab(*w.tube);
    w.tw.Step(3);
    w.tube->SetCanDragged(false);  // the stage's finish freezes it
    w.Release();
    w.tube->OnDragEnd();
    EXPECT_TRUE(w.jet->IsPlaying());
    EXPECT_TRUE(w.spray->IsPlaying());
    EXPECT_EQ(w.Sounds(), (std::vector<std::string>{"water_run"}));
    EXPECT_TRUE(w.tube->Dragged());
}

// --- hose ---------------------------------------------------------------------------------------

TEST(TubeHose, ShownWheneverTheTubeIsEnabledAndHiddenByDisableRope) {
    WashWorld w;
    engine::GameObject& hose = w.rope->gameObject();
    EXPECT_TRUE(hose.ActiveSelf());
    ASSERT_EQ(w.rope->points.size(), 3u);
    EXPECT_EQ(w.rope->First(), w.Component<Point>("Hose/P0"));
    EXPECT_EQ(w.rope->Last(), w.Component<Point>("Hose/P2"));
    // The stage's initialisation: tube and hose hidden.
    w.tube->gameObject().SetActive(false);
    w.tube->DisableRope();
    w.tw.Step(3);
    EXPECT_FALSE(hose.ActiveSelf());
    EXPECT_FALSE(w.rope->CanSimulate()) << "the hose waits for its first active frame";
    // The hand-over shows the tube, and the hose with it.
    w.tube->gameObject().SetActive(true);
    EXPECT_TRUE(hose.ActiveSelf());
    w.tw.Step();
    EXPECT_TRUE(w.rope->CanSimulate());
    w.tube->DisableRope();
    EXPECT_FALSE(hose.ActiveSelf());
    w.tube->SetEnabled(false);
    w.tube->SetEnabled(true);
    EXPECT_TRUE(hose.ActiveSelf()) << "enabling the component shows it too";
}

// --- missing pieces -----------------------------------------------------------------------------

TEST(TubeMended, MissingPiecesNeitherCrashNorStaySilent) {
    Options o;
    o.settings = false;
    WashWorld w(o);
    w.tube->SetCanDragged(true);
    engine::DestroyImmediate(&w.pivot->gameObject());
    engine::DestroyImmediate(&w.nozzle->gameObject());
    w.tw.Step();
    EXPECT_EQ(w.tw.log().Count("the tube has no settings"), 1);
    const engine::Quaternion before = w.tube->transform().Rotation();
    w.Grab(*w.tube);
    w.Stroke(5, 5, 10);
    w.Release();
    EXPECT_TRUE(w.Sounds().empty());
    EXPECT_EQ(w.tw.log().Count("the tube has no settings"), 1) << "said once";
    EXPECT_EQ(w.tw.log().Count("does not aim"), 1);
    EXPECT_LT(engine::math::Angle(w.tube->transform().Rotation(), before), 1e-3f) << "no aim, no turn";
    // Without its nozzle the rays start at the tube and use its axes.
    const engine::Transform& t = w.tube->transform();
    EXPECT_LT(engine::math::Distance(w.tube->Rays()[0].origin, t.Position()), 1e-6f);
    EXPECT_LT(engine::math::Distance(w.tube->Rays()[0].direction,
                                     engine::math::Normalized(t.Forward() - t.Up() * 0.25f)),
              1e-5f);
    // Without its hose, showing the tube shows nothing.
    engine::DestroyImmediate(&w.rope->gameObject());
    w.tube->gameObject().SetActive(false);
    w.tube->gameObject().SetActive(true);
    w.tube->DisableRope();
    EXPECT_EQ(w.tw.log().Count("has no _rope"), 1);
}

}  // namespace
