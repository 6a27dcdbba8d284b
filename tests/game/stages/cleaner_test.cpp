// The stage base: gating by Played, the finish routine, the tool hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/platform/input.h"
#include "engine/routine/scheduler.h"
#include "engine/tween/tween.h"
#include "game/framework/level_manager.h"
#include "support/test_world.h"
#include "test_stage.h"

using engine::GameObject;
using engine::Vector3;
using Journal = std::vector<std::string>;

namespace {

// Runs stages derived from Cleaner in a test world and checks when they work, how they finish and
// how one tool replaces another. StageWorld wires a level manager, a stage and two tools that
// write their drag calls into one journal, while the stage keeps a journal and counters of its
// own. Tests set Played through the level manager, hold or release the pointer, step frames and
// then compare journals, counters and positions. Waits are written in seconds and converted to
// frames at 60 per second, so the expected times depend on that default step.
constexpr int kFramesPerSecond = 60;
// Adding 0.5 before the cast rounds to the nearest frame, so a product such as 0.45 * 60 landing
// just under 27 still gives 27. Meant for non-negative times.
int Frames(double seconds) {
    return static_cast<int>(seconds * kFramesPerSecond + 0.5);
}

/// A level manager and a stage with two tools and a resting place, all under identity parents.
class StageWorld {
public:
    // The three positions differ on every axis, so a move that touches the wrong axis or takes the
    // wrong target shows up in the comparison.
    static inline const Vector3 kFirstAt{0, -3, 1};
    static inline const Vector3 kSecondAt{5, -6, 2};
    static inline const Vector3 kRestAt{1, 2, 3};

    explicit StageWorld(bool withLevelManager = true, bool withToolPosition = true) {
        if (withLevelManager)
            levels = tw.scene().CreateGameObject("LevelManager")->AddComponent<LevelManager>();
        GameObject* root = tw.scene().CreateGameObject("Stage");
        root->SetActive(false);  // fields first, then the creation hooks
        first = MakeTool(root, "First", kFirstAt);
        second = MakeTool(root, "Second", kSecondAt);
        GameObject* rest = tw.scene().CreateGameObject("ToolPosition", &root->transform());
        rest->transform().SetLocalPosition(kRestAt);
        stage = root->AddComponent<TestStage>();
        stage->_first.Reset(first);
        stage->_second.Reset(second);
        if (withToolPosition) stage->SetToolPosition(&rest->transform());
        // Activation runs the creation hooks, which read the tools and the resting place, so it
        // has to come after every field is set.
        root->SetActive(true);
    }

    engine::InputService& input() { return tw.world().Service<engine::InputService>(); }
    // Needs the level manager; a world built without one has a null levels and must call
    // StartCleaning directly.
    void Play() {
        levels->SetPlayed(true);
        stage->StartCleaning();
    }
    void Hold() { input().PointerDown({360, 640}); }
    void Release() { input().PointerUp({360, 640}); }
    int Count(const char* entry) const {
        return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
    }

    engine::testing::TestWorld tw;
    LevelManager* levels = nullptr;
    TestStage* stage = nullptr;
    RecordingDraggable* first = nullptr;
    RecordingDraggable* second = nullptr;
    Journal journal;  // the tools' drag calls

private:
    // Both tools share one journal, so the order of calls between them is kept; the label tells
    // them apart, as in "First:start".
    RecordingDraggable* MakeTool(GameObject* root, const char* name, Vector3 at) {
        GameObject* go = tw.scene().CreateGameObject(name, &root->transform());
        go->transform().SetLocalPosition(at);
        auto* tool = go->AddComponent<RecordingDraggable>();
        tool->label = name;
        tool->journal = &journal;
        return tool;
    }
};

void ExpectAt(const engine::Transform& t, Vector3 expected, const std::string& what) {
    EXPECT_NEAR(t.LocalPosition().x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(t.LocalPosition().y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(t.LocalPosition().z, expected.z, 1e-4f) << what;
}

// --- creation -------------------------------------------------------------------------------

TEST(Cleaner, CreationBuildsTheDetectorsThenInitializeThenOnAwake) {
    StageWorld w;
    // No frame has been stepped yet: both hooks ran inside the activation at the end of
    // StageWorld's constructor.
    EXPECT_EQ(w.stage->journal, (Journal{"Initialize", "OnAwake"}));
    EXPECT_TRUE(w.stage->detectorsBuiltBeforeInitialize);
    EXPECT_EQ(w.stage->CurrentTool(), w.first);
    EXPECT_FALSE(w.first->gameObject().ActiveSelf()) << "tools are hidden until the stage starts";
    EXPECT_EQ(Singleton<Cleaner>::Default(), w.stage);
}

// --- gating by Played -----------------------------------------------------------------------

TEST(Cleaner, WhileNotPlayedNothingRunsAndATouchMovesNoTool) {
    StageWorld w;
    w.stage->StartCleaning();  // the tool is out and draggable, but the level is not being played
    // With the condition already met, a single check would start a victory, so the zero counts
    // prove that the check itself was skipped.
    w.stage->won = true;
    w.Hold();
    w.tw.Step(30);
    EXPECT_EQ(w.stage->updates, 0);
    EXPECT_EQ(w.stage->conditionChecks, 0);
    EXPECT_EQ(w.stage->victories, 0);
    EXPECT_TRUE(w.journal.empty());

    // Cleared before play begins, otherwise the first played frame would start the finish and the
    // update count would stop short of 30.
    w.stage->won = false;
    w.levels->SetPlayed(true);
    w.tw.Step(30);
    EXPECT_EQ(w.stage->updates, 30);
    EXPECT_EQ(w.stage->conditionChecks, 30);
    EXPECT_EQ(w.first->starts, 1) << "the held pointer starts the drag once play begins";
    // Drag calls follow physics steps and not frames, so the half second is checked against a
    // lower bound instead of an exact count.
    EXPECT_GT(w.first->drags, 10);
}

TEST(Cleaner, WithoutALevelManagerNothingCountsAsPlayed) {
    StageWorld w(/*withLevelManager=*/false);
    // Play cannot be used here because there is no level manager to set Played on.
    w.stage->StartCleaning();
    w.stage->won = true;
    w.Hold();
    w.tw.Step(30);
    EXPECT_EQ(w.stage->updates, 0);
    EXPECT_EQ(w.stage->victories, 0);
    EXPECT_TRUE(w.journal.empty());
}

struct TapCase {
    const char* name;
    double pressFrameSeconds;  // the press frame's length: shorter than a physics step or not
    Journal expected;
};
void PrintTo(const TapCase& c, std::ostream* os) {
    *os << c.name;
}

// In the first row the 0.005 s press frame is too short to contain a physics step, and by the next
// one the button is up, so the tap leaves no trace. In the second row the 0.02 s frame contains
// one step that sees the button held, which gives the start, and the step after the release gives
// the end.
const TapCase kTaps[] = {
    {"released before any physics step saw it held: no calls", 0.005, {}},
    {"a physics step saw it held: one start, one end", 0.02, {"First:start", "First:end"}},
};

class QuickTap : public ::testing::TestWithParam<TapCase> {};

TEST_P(QuickTap, DragCallsOnlyFromPhysicsStepsThatSawTheButton) {
    const TapCase& c = GetParam();
    StageWorld w;
    w.Play();
    w.Hold();
    w.tw.Step(1, c.pressFrameSeconds);
    w.Release();
    w.tw.Step(1, 0.02);
    // Extra frames after the release would reveal a repeated end or a late start.
    w.tw.Step(5, 0.02);
    EXPECT_EQ(w.journal, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuickTap, ::testing::ValuesIn(kTaps));

// --- the finish routine ---------------------------------------------------------------------

TEST(Cleaner, VictoryInTheFirstPlayedFrameStartsOnceAndOnUpdateStillRuns) {
    StageWorld w;
    w.stage->won = true;
    w.Play();
    w.tw.Step();
    // "victory" stands before "update" because starting the routine runs its first segment at
    // once, inside the frame that found the condition true. That frame still completes its own
    // update although Played is already false.
    EXPECT_EQ(w.stage->journal, (Journal{"Initialize", "OnAwake", "condition", "victory", "update"}));
    EXPECT_FALSE(w.levels->Played()) << "the routine's first segment ran inside the start call";

    // One second is short of the routine's 1.15 s wait, so nothing has finished yet; the 0.2 s
    // stepped below brings the total to 1.2 s and passes it.
    w.tw.Step(Frames(1.0));
    EXPECT_EQ(w.stage->victories, 1) << "the condition keeps holding, Played is false";
    EXPECT_EQ(w.stage->updates, 1);
    EXPECT_EQ(w.stage->finishes, 0);
    w.tw.Step(Frames(0.2));
    EXPECT_EQ(w.stage->finishes, 1) << "the second step follows 1.15 s later";
}

TEST(Cleaner, AFinishRoutineThatLeavesPlayedSetIsNotStartedAgainWhileItRuns) {
    StageWorld w;
    w.stage->won = true;
    // With Played left set, the gate no longer prevents a restart, so the stage itself has to
    // remember that its finish is running.
    w.stage->clearPlayedInVictory = false;
    w.Play();
    w.tw.Step(Frames(1.0));
    EXPECT_EQ(w.stage->victories, 1);
    EXPECT_EQ(w.stage->updates, Frames(1.0)) << "the stage keeps working while its finish runs";
    // Counted over 60 frames in which the condition held, so the message is written once and not
    // per frame.
    EXPECT_EQ(w.tw.log().Count("the finish routine left Played set"), 1);
}

struct BaseCase {
    const char* name;
    bool overridesCondition;
    bool routineRunsAfterAFrame;
};
void PrintTo(const BaseCase& c, std::ostream* os) {
    *os << c.name;
}

class BaseHooks : public ::testing::TestWithParam<BaseCase> {};

TEST_P(BaseHooks, TheBaseConditionNeverWinsAndTheBaseVictoryLastsOneFrame) {
    const BaseCase& c = GetParam();
    engine::testing::TestWorld tw;
    auto* levels = tw.scene().CreateGameObject("LevelManager")->AddComponent<LevelManager>();
    GameObject* go = tw.scene().CreateGameObject("Stage");
    if (c.overridesCondition)
        go->AddComponent<BaseVictoryStage>();
    else
        go->AddComponent<BareStage>();
    levels->SetPlayed(true);
    auto& routines = tw.world().Service<engine::RoutineScheduler>();
    tw.Step();
    // Counting running routines tells whether a finish was started, since the base finish leaves
    // no other mark: Played stays set in both cases.
    EXPECT_EQ(routines.RunningCount(), c.routineRunsAfterAFrame ? 1u : 0u);
    tw.Step(Frames(2.0));
    EXPECT_TRUE(levels->Played()) << "the base finish does not end play";
}

const BaseCase kBaseCases[] = {
    {"a stage without its own condition never finishes", false, false},
    {"a stage that wins with the base finish runs it", true, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, BaseHooks, ::testing::ValuesIn(kBaseCases));

// --- stages without tools -------------------------------------------------------------------

TEST(Cleaner, AStageWithoutToolsPlaysWithoutDrivingAnything) {
    engine::testing::TestWorld tw;
    auto* levels = tw.scene().CreateGameObject("LevelManager")->AddComponent<LevelManager>();
    auto* stage = tw.scene().CreateGameObject("Empty stage")->AddComponent<BareStage>();
    EXPECT_EQ(stage->CurrentTool(), nullptr);
    // Logged during creation, before any frame is stepped.
    EXPECT_EQ(tw.log().Count("Empty stage: the stage has no current tool"), 1);
    levels->SetPlayed(true);
    tw.world().Service<engine::InputService>().PointerDown({10, 10});
    tw.Step(Frames(0.5));
    // With no tool to drive, the press is never registered as a hold, even after half a second.
    EXPECT_EQ(stage->GetFreeDragController()->hasDown, false);
}

// --- the hand-over --------------------------------------------------------------------------

TEST(SwitchTools, MovesInThreeTimedStepsAndHandsOverOnce) {
    // The hand-over as checked below: the incoming tool rises from y -6 to 2 in the first 0.5 s;
    // the outgoing one waits that long, then moves sideways by kLeaveDistance until 1.25 s; last,
    // the incoming tool slides from x 5 to 1 and becomes draggable between 1.45 and 1.55 s.
    StageWorld w;
    w.Play();
    w.tw.Step();
    w.stage->switchNow = true;  // the stage asks every frame from now on
    w.tw.Step();
    EXPECT_EQ(w.stage->switchStarts, 1);
    // The current tool changes at the start of the hand-over, not at its end, and for the whole
    // move neither tool can be dragged.
    EXPECT_EQ(w.stage->CurrentTool(), w.second);
    EXPECT_FALSE(w.first->CanDragged());
    EXPECT_FALSE(w.second->CanDragged());
    EXPECT_TRUE(w.second->gameObject().ActiveSelf());
    const engine::Transform& in = w.second->transform();
    const engine::Transform& out = w.first->transform();

    // The step that asked for the switch counts as the first frame, so 1 + 26 = 27 frames, or 0.45
    // s. The later steps add up from there: 33 frames are 0.55 s, 72 are 1.2 s and 93 are 1.55 s.
    w.tw.Step(Frames(0.45) - 1);  // 0.45 s after the call
    EXPECT_GT(in.LocalPosition().y, StageWorld::kSecondAt.y);
    EXPECT_LT(in.LocalPosition().y, StageWorld::kRestAt.y);
    EXPECT_EQ(in.LocalPosition().x, StageWorld::kSecondAt.x);
    ExpectAt(out, StageWorld::kFirstAt, "the outgoing tool waits 0.5 s");

    w.tw.Step(Frames(0.1));  // 0.55 s
    ExpectAt(in, {StageWorld::kSecondAt.x, StageWorld::kRestAt.y, StageWorld::kSecondAt.z}, "risen at 0.5 s");
    EXPECT_GT(out.LocalPosition().x, StageWorld::kFirstAt.x);

    w.tw.Step(Frames(0.65));  // 1.2 s
    EXPECT_LT(out.LocalPosition().x, StageWorld::kFirstAt.x + Cleaner::kLeaveDistance);
    EXPECT_EQ(in.LocalPosition().x, StageWorld::kSecondAt.x) << "the settle waits for the outgoing move";

    w.tw.Step(Frames(0.1));  // 1.3 s
    ExpectAt(out, StageWorld::kFirstAt + Vector3(Cleaner::kLeaveDistance, 0, 0), "gone sideways at 1.25 s");
    EXPECT_TRUE(out.gameObject().ActiveSelf()) << "the outgoing tool stays active out of view";
    EXPECT_LT(in.LocalPosition().x, StageWorld::kSecondAt.x);

    w.tw.Step(Frames(0.15));  // 1.45 s
    EXPECT_FALSE(w.second->CanDragged());
    EXPECT_EQ(w.stage->switchEnds, 0);

    w.tw.Step(Frames(0.1));  // 1.55 s
    EXPECT_TRUE(w.second->CanDragged());
    EXPECT_FALSE(w.first->CanDragged());
    EXPECT_EQ(w.stage->switchEnds, 1);
    // Only x and y come from the resting place: the tool ends at (1, 2, 2), with z still 2 and not
    // the resting place's 3.
    ExpectAt(in, {StageWorld::kRestAt.x, StageWorld::kRestAt.y, StageWorld::kSecondAt.z},
             "settled, own z kept");

    // switchNow is still set, so these 60 frames keep asking for a tool that is already current,
    // and such a request must not call the callbacks again.
    w.tw.Step(Frames(1.0));
    EXPECT_EQ(w.stage->switchStarts, 1) << "asked every frame, switched once";
    EXPECT_EQ(w.stage->switchEnds, 1);
}

TEST(SwitchTools, ToTheCurrentToolDoesNothing) {
    StageWorld w;
    w.Play();
    int calls = 0;
    // The outgoing tool comes first and the incoming one second. First is already current, so the
    // call returns without running either callback, locking the tools or starting a tween.
    w.stage->SwitchTools(
        w.second, w.first, [&] { ++calls; }, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(w.first->CanDragged());
    EXPECT_EQ(w.tw.world().Service<engine::TweenManager>().ActiveCount(), 0);
}

TEST(SwitchTools, WhileHeldTheIncomingToolGetsTheEndThenANewDrag) {
    StageWorld w;
    w.Play();
    w.Hold();
    w.tw.Step(Frames(0.2));
    ASSERT_EQ(w.first->starts, 1);
    w.stage->switchNow = true;
    w.tw.Step(Frames(1.0));
    // The drag began on First, but Second became current as the switch started, so the end that
    // follows the loss of draggability goes to Second. Code in a tool must therefore cope with an
    // end that had no start.
    EXPECT_EQ(w.first->ends, 0) << "the outgoing tool receives no end";
    EXPECT_EQ(w.second->ends, 1);
    EXPECT_EQ(w.second->starts, 0) << "neither tool can be dragged during the hand-over";
    // This brings the hand-over to 1.6 s, past its end. The pointer was never released, so the
    // drag starts on Second without a new press.
    w.tw.Step(Frames(0.6));
    EXPECT_EQ(w.second->starts, 1) << "still held once the incoming tool is draggable";
    EXPECT_GT(w.second->drags, 0);
    EXPECT_EQ(w.first->starts, 1);
}

struct DestroyCase {
    const char* name;
    bool destroyOutgoing;  // else the incoming tool
    bool incomingBecomesDraggable;
    int onEndCalls;
};
void PrintTo(const DestroyCase& c, std::ostream* os) {
    *os << c.name;
}

const DestroyCase kDestroyCases[] = {
    {"the outgoing tool destroyed mid-move: the incoming one still arrives", true, true, 1},
    {"the incoming tool destroyed mid-move: the callbacks do nothing", false, false, 0},
};

class SwitchDestroyed : public ::testing::TestWithParam<DestroyCase> {};

TEST_P(SwitchDestroyed, TheHandOverOutlivesAToolDestroyedDuringIt) {
    const DestroyCase& c = GetParam();
    StageWorld w;
    w.Play();
    w.Hold();
    w.stage->switchNow = true;
    // At 0.8 s the rise is over and the outgoing tool is moving sideways, so in both cases the
    // destroyed tool still has a part to play in the hand-over.
    w.tw.Step(Frames(0.8));
    engine::Destroy(&(c.destroyOutgoing ? w.first : w.second)->gameObject());
    // 2.0 s in all, well past the normal end, so a callback that has not run by now is not merely
    // late.
    w.tw.Step(Frames(1.2));
    EXPECT_EQ(w.stage->switchEnds, c.onEndCalls);
    EXPECT_EQ(w.stage->switchStarts, 1);
    if (c.incomingBecomesDraggable) {
        EXPECT_TRUE(w.second->CanDragged());
        ExpectAt(w.second->transform(),
                 {StageWorld::kRestAt.x, StageWorld::kRestAt.y, StageWorld::kSecondAt.z}, "settled");
    } else {
        // The stage does not fall back to the outgoing tool; once the incoming one is destroyed,
        // the current tool reads as null.
        EXPECT_EQ(w.stage->CurrentTool(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SwitchDestroyed, ::testing::ValuesIn(kDestroyCases));

TEST(SwitchTools, WithNoIncomingToolKeepsTheCurrentOneAndSaysSo) {
    StageWorld w;
    w.Play();
    int calls = 0;
    // Repeating the call shows that the message is logged once, however often the stage asks.
    for (int i = 0; i < 3; ++i)
        w.stage->SwitchTools(
            w.first, nullptr, [&] { ++calls; }, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(w.stage->CurrentTool(), w.first);
    EXPECT_TRUE(w.first->CanDragged());
    EXPECT_EQ(w.tw.log().Count("SwitchTools has no tool to hand over to"), 1);
}

TEST(SwitchTools, WithoutAToolPositionTheIncomingToolRestsWhereItIsAndOneLineSaysSo) {
    StageWorld w(true, /*withToolPosition=*/false);
    w.Play();
    w.stage->switchNow = true;
    w.tw.Step(Frames(1.6));
    EXPECT_TRUE(w.second->CanDragged());
    EXPECT_EQ(w.stage->switchEnds, 1);
    // The timing and the end callback are unchanged, but with no resting place the moves have
    // nowhere to go and the tool stays at (5, -6, 2).
    ExpectAt(w.second->transform(), StageWorld::kSecondAt, "stays");
    EXPECT_EQ(w.tw.log().Count("_toolPosition is not set"), 1);
}

}  // namespace
