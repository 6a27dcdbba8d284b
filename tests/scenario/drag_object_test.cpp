// The `drag-object` command: it carries a dragged object onto another one by steering on where
// the object actually is (whatever the slide ratios), waits for an object still making its
// entrance, and fails clearly; and a shoeing level played with it and `taps` to its win.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "game/stages/shoe_fixture.h"
#include "game/tools/touch_manager.h"
#include "host/drag_object.h"
#include "host/script.h"
#include "scenario/scripted_world.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using shoe_test::ShoeOptions;
using shoe_test::ShoeWorld;
using State = UIManager::State;
using Outcome = app::ScriptRunner::Outcome;

// Each test runs a script against a shoe fixture stepped frame by frame, then checks where the
// shoe really ended up, whether the pointer is still held, or the failure text. The tests that
// expect a loose shoe to move switch the stage off and put a driver in the scene to pass the
// pointer on to the shoe; the whole-level tests leave the stage on and need no driver. A callback
// given to Drive samples or changes the world while a script is running, so it has to be
// registered before Run. The parser test needs no world at all.
struct ScriptedShoe : scenario_test::Scripted<ShoeWorld> {
    explicit ScriptedShoe(const ShoeOptions& o) : Scripted(o, "drag.txt") {}
    static Vector2 ScreenOf(const Vector3& p) { return ShoeWorld::ScreenOf(p); }
};

// A shoe made from these options does not follow the pointer by itself, so a test that expects it
// to move must also construct a Driven before its first Run.
ShoeOptions Loose(float slideRatio) {
    ShoeOptions o;
    o.stage = false;  // the shoe is shown and draggable, and nothing fits it
    o.slideRatio = slideRatio;
    return o;
}

struct Driven {
    // Drives the shoe from the pointer in every physics step, as a stage does.
    explicit Driven(ScriptedShoe& s) {
        // Driven itself stores nothing: the driver sits on a new scene object, and constructing
        // Driven is all a test has to do.
        s.w.tw.scene().CreateGameObject("Detector")->AddComponent<stage_test::ToolDriver>()->tool = s.w.shoe;
    }
};

// The parameter is the slide ratio handed to Loose.
class DragObjectSteers : public ::testing::TestWithParam<float> {};

TEST_P(DragObjectSteers, PutsTheObjectOnTheTargetsScreenPointInTheGivenTimeThenReleases) {
    ScriptedShoe s(Loose(GetParam()));
    Driven driven(s);
    float slide = 0;  // the largest slide seen: the finger's travel does reach the shoe's target
    s.w.Drive([&] {
        // Default() may be null, and such a frame adds nothing. The maximum is kept because the
        // slide may be small again by the end of the drag.
        if (const TouchManager* touch = TouchManager::Default())
            slide = std::max(slide, std::abs(touch->DeltaX()) + std::abs(touch->DeltaY()));
    });
    // The world has already run its first frame, so the duration must be taken as a difference.
    const double started = s.Elapsed();
    ASSERT_EQ(s.Run("drag-object Horseshoe HorseshoeGhost 1.5\n"), Outcome::Done) << s.runner->Failure();
    const double took = s.Elapsed() - started;
    // The command lasts its 1.5 s plus the hold at the end; the tolerance of 0.1 s is six frames.
    EXPECT_NEAR(took, 1.5 + app::kDragObjectHoldSeconds, 0.1);
    const Vector2 shoe = s.ScreenOf(s.w.shoe->transform().Position());
    const Vector2 ghost = s.ScreenOf(s.w.ghost->Position());
    EXPECT_LT(engine::math::Distance(Vector3(shoe, 0), Vector3(ghost, 0)), 3.0f) << "pixels";
    // The pixel check alone would pass a shoe that covers the ghost on screen at another depth, so
    // the world distance is limited too.
    EXPECT_LT(engine::math::Distance(s.w.shoe->transform().Position(), s.w.ghost->Position()), 0.05f);
    EXPECT_FALSE(s.w.Input().Held()) << "released";
    // The slide must show exactly when the ratio is above 0. This proves that the runs at 1 and 3
    // really had a slide to steer against.
    EXPECT_EQ(slide > 0.05f, GetParam() > 0);
    s.w.tw.Step(2);  // the drag ends in the next physics step
    EXPECT_FALSE(s.w.shoe->Dragged());
}

INSTANTIATE_TEST_SUITE_P(SlideRatios, DragObjectSteers, ::testing::Values(0.0f, 1.0f, 3.0f));

TEST(DragObject, TheDefaultIsOneSecondAndTheTargetIsFollowedAlongAStraightLine) {
    ScriptedShoe s(Loose(0));
    Driven driven(s);
    // The start has to be read before the run, because the script moves the shoe.
    const Vector2 from = s.ScreenOf(s.w.shoe->transform().Position());
    const Vector2 to = s.ScreenOf(s.w.ghost->Position());
    double worst = 0;
    int frames = 0;
    s.w.Drive([&] {
        // How far off the straight line from the start to the target the shoe is, in pixels.
        const Vector2 p = s.ScreenOf(s.w.shoe->transform().Position());
        const Vector2 d = to - from;
        // The cross product divided by the line's length gives the sideways distance, so progress
        // along the line does not count. With d = (100, 0) and the shoe at from + (30, 5), it is
        // |100 * 5 - 0 * 30| / 100 = 5 pixels.
        const double off = std::abs(static_cast<double>(d.x * (p.y - from.y) - d.y * (p.x - from.x))) /
                           static_cast<double>(engine::math::Magnitude(Vector3(d, 0)));
        worst = std::max(worst, off);
        ++frames;
    });
    ASSERT_EQ(s.Run("drag-object Horseshoe HorseshoeGhost\n"), Outcome::Done) << s.runner->Failure();
    // The callback counts frames of 1/60 s, so dividing by 60 gives the seconds the script took.
    EXPECT_NEAR(frames / 60.0, 1.0 + app::kDragObjectHoldSeconds, 0.1);
    EXPECT_LT(worst, 20.0) << "pixels off the line";
}

TEST(DragObject, WaitsOnTheObjectUntilItsDragBegins) {
    ScriptedShoe s(Loose(0));
    Driven driven(s);
    // The command finds the shoe at once but cannot drag it until the callback below allows it,
    // about half a second into the game.
    s.w.shoe->SetCanDragged(false);
    const Vector3 at = s.w.shoe->transform().Position();
    s.w.Drive([&] {
        if (s.Elapsed() > 0.5) s.w.shoe->SetCanDragged(true);
    });
    ASSERT_EQ(s.Run("drag-object Horseshoe HorseshoeGhost 1\n"), Outcome::Done) << s.runner->Failure();
    // This rules out a shoe that never moved and merely started close to the ghost.
    EXPECT_NE(s.w.shoe->transform().Position(), at);
    EXPECT_LT(engine::math::Distance(s.w.shoe->transform().Position(), s.w.ghost->Position()), 0.05f)
        << "the line starts when the drag does, so the whole second is spent on it";
}

TEST(DragObject, FailsWithoutEitherObjectAndPressesNothing) {
    ScriptedShoe s(Loose(0));
    // No driver is needed, since every run here must fail before it touches the pointer. Each Run
    // parses its own text, so the reported line is 1 every time.
    EXPECT_EQ(s.Run("drag-object Nothing HorseshoeGhost\n"), Outcome::Failed);
    EXPECT_EQ(s.runner->Failure(), "drag.txt: line 1: drag-object: no active object named \"Nothing\"");
    EXPECT_EQ(s.Run("drag-object Horseshoe Nowhere\n"), Outcome::Failed);
    EXPECT_EQ(s.runner->Failure(), "drag.txt: line 1: drag-object: no active object named \"Nowhere\"");
    // The camera stays moved for the rest of the test, so this case comes last. Both objects are
    // now behind it, and the message names the dragged one.
    s.w.Find("Main Camera")->transform().SetPosition(Vector3(0, 0, 10));  // everything behind it
    EXPECT_EQ(s.Run("drag-object Horseshoe HorseshoeGhost\n"), Outcome::Failed);
    EXPECT_EQ(s.runner->Failure(), "drag.txt: line 1: drag-object: \"Horseshoe\" is behind the camera");
    EXPECT_FALSE(s.w.Input().RawHeld());
}

TEST(DragObjectParse, TakesTwoObjectsAndOptionalSeconds) {
    auto r = app::ParseScript("drag-object Horseshoe Hoof/HorseshoeGhost\ndrag-object A B 2.5\n", "s.txt");
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.script.commands.size(), 2u);
    const app::ScriptCommand& c = r.script.commands[0];
    EXPECT_EQ(c.kind, app::CommandKind::DragObject);
    EXPECT_EQ(c.name, "Horseshoe");
    EXPECT_EQ(c.target, "Hoof/HorseshoeGhost");
    EXPECT_FALSE(c.hasSeconds);
    // The default is filled in even when hasSeconds is false, so `seconds` can be read without
    // testing the flag.
    EXPECT_DOUBLE_EQ(c.seconds, app::kDragObjectDefaultSeconds);
    EXPECT_TRUE(r.script.commands[1].hasSeconds);
    EXPECT_DOUBLE_EQ(r.script.commands[1].seconds, 2.5);
    // Too few arguments, too many, and a bad number each have their own message.
    for (const auto& [line, message] :
         {std::pair{"drag-object Horseshoe", "drag-object expects A B [S], got 1 argument"},
          std::pair{"drag-object A B 1 2", "drag-object expects A B [S], got 4 arguments"},
          std::pair{"drag-object A B soon", "S must be a number of seconds from 0, got 'soon'"}}) {
        auto bad = app::ParseScript(line, "s.txt");
        EXPECT_EQ(bad.error, std::string("s.txt: line 1: ") + message) << line;
    }
}

// --- a whole shoeing level ------------------------------------------------------------------------

class ShoePlays : public ::testing::TestWithParam<float> {};

TEST_P(ShoePlays, DraggedOntoItsOutlineThenNineTapsAtTheCentreWin) {
    ShoeOptions o;
    o.slideRatio = GetParam();
    // Unlike Loose, these options leave the stage setting at its default, so no Driven is created.
    ScriptedShoe s(o);
    ASSERT_EQ(s.Run("tap-ui PanelStart/StartButton\n"
                    "wait 2.6\n"
                    "drag-object Horseshoe HorseshoeGhost 1\n"
                    "wait 0.5\n"),
              Outcome::Done)
        << s.runner->Failure();
    EXPECT_TRUE(s.w.shoe->Fixed()) << "the fitting move ends at most 0.5 s after the drag";
    // A level that is not won makes until-state give up after 3 s, so the test fails with a reason
    // instead of running on.
    ASSERT_EQ(s.Run("wait 1\n"
                    "taps 9 0.6\n"
                    "until-state Win 3\n"),
              Outcome::Done)
        << s.runner->Failure();
    EXPECT_EQ(s.w.shoe->HammeringCount(), 9);
    EXPECT_EQ(s.w.shoe->CurrentNailIndex(), 2);
}

INSTANTIATE_TEST_SUITE_P(SlideRatios, ShoePlays, ::testing::Values(0.0f, 2.0f));

}  // namespace
