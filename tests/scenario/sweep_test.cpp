// The `sweep` command: the zigzag, the on-screen bounds, the closed loop on where the tool is,
// and whole phases of a hoof level played with it (whatever the slide ratios).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "engine/core/math.h"
#include "game/dirt/hoof_fixture.h"
#include "host/pointer_driver.h"
#include "host/script.h"
#include "host/sweep.h"
#include "scenario/scripted_world.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using hoof_test::HoofWorld;
using hoof_test::Options;
using State = UIManager::State;

// --- the zigzag ---------------------------------------------------------------------------------

TEST(SweepZigzag, VerticalStrokesThatCrossTheInsetBoundsAndBounce) {
    const engine::Rect r{100, 200, 400, 300};
    // The rect spans x 100 to 500 and y 200 to 500. The zigzag stays inside it by the same
    // fraction of the width and of the height, so the margins in pixels differ between the axes.
    const float x0 = 100 + 400 * app::kSweepInset, x1 = 500 - 400 * app::kSweepInset;
    const float y0 = 200 + 300 * app::kSweepInset, y1 = 500 - 300 * app::kSweepInset;
    struct Case {
        double t;
        float x, y;
    };
    const double stroke = app::kSweepStrokeSeconds;
    const double crossing = stroke * app::kSweepStrokesPerCrossing;
    // x advances steadily while y runs up and down, so one stroke moves the point sideways by the
    // inset width divided by the strokes in a crossing.
    const auto column = static_cast<float>(static_cast<double>(x1 - x0) / app::kSweepStrokesPerCrossing);
    const float h = y1 - y0;
    // At whole strokes y sits on an edge: the top after one, the bottom after two. A crossing does
    // not hold a whole number of strokes, so x turns back at x1 while y is a quarter of the way
    // up, and after the round trip y is at half height instead of back at y0.
    for (const Case c : {Case{0, x0, y0}, Case{stroke, x0 + column, y1},
                         Case{2 * stroke, x0 + 2 * column, y0}, Case{crossing, x1, y0 + h / 4},
                         // the next round trip runs half a stroke out of step with the first
                         Case{2 * crossing, x0, y0 + h / 2}}) {
        const Vector2 p = app::ZigzagPoint(r, c.t);
        EXPECT_NEAR(p.x, c.x, 1e-3f) << c.t;
        EXPECT_NEAR(p.y, c.y, 1e-3f) << c.t;
    }
    // The cases above pin single moments; these samples every 10 ms check that no turn overshoots
    // the inset bounds, with a little room for float rounding.
    for (double t = 0; t < 20; t += 0.01) {
        const Vector2 p = app::ZigzagPoint(r, t);
        ASSERT_TRUE(p.x >= x0 - 1e-3f && p.x <= x1 + 1e-3f && p.y >= y0 - 1e-3f && p.y <= y1 + 1e-3f) << t;
    }
}

// --- the closed loop ----------------------------------------------------------------------------

struct PlantCase {
    float gain;    // tool pixels per pointer pixel
    float offset;  // the tool's offset from the pointer, pixels
};
// googletest finds this by argument-dependent lookup and prints a failing parameter with it,
// instead of dumping the struct's bytes.
void PrintTo(const PlantCase& c, std::ostream* os) {
    *os << "gain " << c.gain << ", offset " << c.offset;
}

class SweepSteer : public ::testing::TestWithParam<PlantCase> {};

TEST_P(SweepSteer, PutsTheToolOnTheTargetWhateverTheGainAndOffset) {
    const PlantCase c = GetParam();
    // A simulated tool that answers the pointer linearly. With gain 3 and offset -25, the pointer
    // at (300, 600) puts the tool at (275, 625), so reaching (360, 540) takes a pointer near
    // (328.3, 571.7).
    auto tool = [&](Vector2 p) {
        return Vector2(300 + c.offset, 600 - c.offset) + (p - Vector2(300, 600)) * c.gain;
    };
    app::SweepSteering steering({300, 600});
    Vector2 pointer{300, 600};
    const Vector2 target{360, 540};
    // The steering is told where the tool is, never the gain or offset, so it has to work both out
    // from how the tool answered its earlier moves.
    for (int i = 0; i < 40; ++i) pointer = steering.Next(tool(pointer), target, 720, 1280);
    EXPECT_LT(engine::math::Distance(Vector3(tool(pointer), 0), Vector3(target, 0)), 1.0f);
    // The tolerance is one percent of the gain, so the estimate is held equally tight at 0.5 and
    // at 8.
    EXPECT_NEAR(steering.Gain().x, c.gain, 0.01f * c.gain);
}

INSTANTIATE_TEST_SUITE_P(Table, SweepSteer,
                         ::testing::Values(PlantCase{1, 0}, PlantCase{0.5f, 40}, PlantCase{3, -25},
                                           PlantCase{8, 10}));

TEST(SweepSteering, KeepsThePointerOnTheScreen) {
    // The reported tool position stays at (10, 10), so the error towards the off-screen target
    // never shrinks and keeps driving the pointer outwards. It must stop at the last pixel: x at
    // 0, y at 1280 - 1 = 1279.
    app::SweepSteering steering({10, 10});
    Vector2 p{10, 10};
    for (int i = 0; i < 20; ++i)
        p = steering.Next({10, 10}, {-500, 2000}, 720, 1280);  // the tool never moves
    EXPECT_EQ(p, Vector2(0, 1279));
}

// --- the bounds ---------------------------------------------------------------------------------

TEST(SweepBounds, AnObjectsOwnShapeLeavesOutWhatHangsBelowIt) {
    Options o;
    o.stage = false;
    HoofWorld w(o);
    w.tw.Step();
    const engine::Camera& camera = *engine::Camera::Main();
    auto before = app::ScreenBounds(*w.Find("Hoof"), camera, 720, 1280);
    ASSERT_TRUE(before.has_value());
    // The hoof's own quad, (-2, -0.55) to (2, 1.05) at z = 0.4.
    const Vector2 lo = HoofWorld::ScreenOf(Vector3(-2, -0.55f, 0.4f)),
                  hi = HoofWorld::ScreenOf(Vector3(2, 1.05f, 0.4f));
    EXPECT_NEAR(before->x, lo.x, 0.5f);
    EXPECT_NEAR(before->y, lo.y, 0.5f);
    EXPECT_NEAR(before->width, hi.x - lo.x, 0.5f);
    EXPECT_NEAR(before->height, hi.y - lo.y, 0.5f);

    // Far below the quad's lower edge at -0.55, so the rect would grow downwards if the lump
    // counted. The next check compares the whole rect exactly, without a tolerance.
    w.lumps[0]->transform().SetPosition(Vector3(0, -4, 0));  // a lump falling off
    EXPECT_EQ(app::ScreenBounds(*w.Find("Hoof"), camera, 720, 1280), before);
    // Without a shape of its own the object's descendants count (the lumps' colliders here).
    auto tools = app::ScreenBounds(*w.Find("Tools"), camera, 720, 1280);
    EXPECT_FALSE(tools.has_value()) << "no renderer or collider below Tools";
    auto lump = app::ScreenBounds(*w.Find("Mud1"), camera, 720, 1280);
    ASSERT_TRUE(lump.has_value()) << "a lump's own collider";
    // Mud1 is lumps[1], not the lump moved above, so its collider is still centred on its own
    // transform horizontally.
    EXPECT_NEAR(lump->x + lump->width / 2, HoofWorld::ScreenOf(w.lumps[1]->transform().Position()).x, 2.0f);
}

// --- on a hoof level ----------------------------------------------------------------------------

struct SweepLevel : scenario_test::Scripted<HoofWorld> {
    explicit SweepLevel(const Options& o) : Scripted(o, "sweep.txt") {}
};

Options Level(float slideRatio) {
    Options o = hoof_test::Playable();
    o.slideRatio = slideRatio;
    return o;
}

class SweepPlays : public ::testing::TestWithParam<float> {};

TEST_P(SweepPlays, TheSpatulaPhaseEndsAtTheHandOverAndTheGrinderPhaseAtTheWin) {
    SweepLevel l(Level(GetParam()));
    // A sweep fails in any state but Play, so the start button comes first.
    l.w.start->HandleOnStartClick();
    // The constructor has already run a frame, so the sweep's length is measured as a difference
    // and not from zero.
    const double started = l.Elapsed();
    // The 40 seconds are an upper limit; the elapsed time checked below shows that the sweep ended
    // before using them up.
    ASSERT_EQ(l.Run("sweep Hoof 40\n"), app::ScriptRunner::Outcome::Done) << l.runner->Failure();
    EXPECT_EQ(l.w.stage->CurrentTool(), l.w.grinder) << "ended by the change of tool";
    EXPECT_LT(l.Elapsed() - started, 40.0);
    EXPECT_GE(l.w.stage->GetHoof()->MudCleaned(), 95.0f);
    EXPECT_FALSE(l.w.Input().Held()) << "released at the end";

    // The same command continues in the same world, now with the grinder as the current tool, so
    // this phase depends on the first having finished.
    ASSERT_EQ(l.Run("sweep Hoof 60\n"), app::ScriptRunner::Outcome::Done) << l.runner->Failure();
    EXPECT_EQ(UIManager::Default()->CurState(), State::Win) << "ended by the state leaving Play";
    EXPECT_GE(l.w.stage->GetHoof()->DustCleaned(), 8.0f);
    EXPECT_FALSE(l.w.Input().Held());
}

INSTANTIATE_TEST_SUITE_P(SlideRatios, SweepPlays, ::testing::Values(0.0f, 1.0f, 4.0f));

// A player whose sweeps are cut short again and again (a lifted finger, a change of the clock)
// must still reach the whole hoof: each short sweep takes the zigzag up where the last one left
// it. Started afresh each time, the grinder only ever goes over the dust at the bounds' corner.
TEST(SweepShort, SweepsCutShortGoOnWhereTheLastLeftOff) {
    Options o = Level(1.0f);
    // A high threshold keeps the win out of reach for a grinder that covers just one corner of the
    // bounds.
    o.dustThreshold = 70;
    SweepLevel l(o);
    l.w.start->HandleOnStartClick();
    ASSERT_EQ(l.Run("sweep Hoof 40\n"), app::ScriptRunner::Outcome::Done) << l.runner->Failure();
    ASSERT_EQ(l.w.stage->CurrentTool(), l.w.grinder);

    engine::World& world = l.w.tw.world();
    auto step = [&] {
        l.w.tw.Step();
        return true;
    };
    // The sweeps are driven directly, not by script, because the zigzag's time has to be carried
    // from one call to the next.
    app::PointerDriver driver(world, step);
    double zigzag = 0.0;
    double last = 0.0;
    // At most 300 sweeps of 0.6 s, about 180 s of sweeping; the loop ends sooner once the state
    // leaves Play.
    for (int i = 0; i < 300 && UIManager::Default()->CurState() == State::Play; ++i) {
        std::string why;
        const app::SweepOutcome outcome = app::RunSweep(driver, "Hoof", 0.6, why, &zigzag);
        ASSERT_NE(outcome, app::SweepOutcome::Stopped);
        // A failed sweep is tolerated: six frames, 0.1 s of game time, pass before the next try.
        if (outcome == app::SweepOutcome::Failed)
            for (int f = 0; f < 6; ++f) l.w.tw.Step();
        // Equality is allowed, since a sweep that failed may not have advanced the zigzag.
        ASSERT_GE(zigzag, last) << "the zigzag never runs back";
        last = zigzag;
    }
    EXPECT_EQ(UIManager::Default()->CurState(), State::Win) << "dust " << l.w.stage->GetHoof()->DustCleaned();
}

TEST(SweepFails, WithoutPlayATargetOrItsBoundsAndSaysWhy) {
    // The start button is not pressed yet, so the state is reported first. The later steps then
    // remove one obstacle at a time: Play is reached, then the object exists but has nothing to
    // measure.
    SweepLevel l(Level(0));
    EXPECT_EQ(l.Run("sweep Hoof 1\n"), app::ScriptRunner::Outcome::Failed);
    EXPECT_EQ(l.runner->Failure(), "sweep.txt: line 1: sweep: the state is Start, not Play");
    l.w.start->HandleOnStartClick();
    EXPECT_EQ(l.Run("sweep Nothing 1\n"), app::ScriptRunner::Outcome::Failed);
    EXPECT_EQ(l.runner->Failure(), "sweep.txt: line 1: sweep: no active object named \"Nothing\"");
    EXPECT_EQ(l.Run("sweep ToolPosition 1\n"), app::ScriptRunner::Outcome::Failed);
    EXPECT_EQ(l.runner->Failure(),
              "sweep.txt: line 1: sweep: \"ToolPosition\" has no renderer or collider on the screen");
    EXPECT_FALSE(l.w.Input().RawHeld()) << "a sweep that cannot begin presses nothing";
}

TEST(SweepFails, OnALevelWithoutAStage) {
    Options o = Level(0);
    // The hoof is still there without a stage, so the target is found and the missing tool is what
    // fails the sweep.
    o.stage = false;
    SweepLevel l(o);
    l.w.start->HandleOnStartClick();
    EXPECT_EQ(l.Run("sweep Hoof 1\n"), app::ScriptRunner::Outcome::Failed);
    EXPECT_EQ(l.runner->Failure(), "sweep.txt: line 1: sweep: the level has no stage tool to sweep with");
}

TEST(SweepParse, TakesAnObjectAndSeconds) {
    auto r = app::ParseScript("sweep PanelPlay/Hoof 2.5\n", "s.txt");
    ASSERT_EQ(r.error, "");
    // An assertion and not an expectation, because the lines below index the first command.
    ASSERT_EQ(r.script.commands.size(), 1u);
    EXPECT_EQ(r.script.commands[0].kind, app::CommandKind::Sweep);
    // The path is kept whole, slash included; parsing needs no world and does not look the object
    // up.
    EXPECT_EQ(r.script.commands[0].name, "PanelPlay/Hoof");
    EXPECT_DOUBLE_EQ(r.script.commands[0].seconds, 2.5);
}

}  // namespace
