// Delayed calls: when they run, and that only their owner's destruction (or Stop) cancels them.
#include <string>

#include "engine/routine/delayed_call.h"
#include "routine_fixture.h"

namespace routine_test {
namespace {

// What the driver does to the owner, or to the handle, while the call is still waiting.
enum class Meanwhile {
    Nothing,
    StopAllRoutines,
    DeactivateOwner,
    DestroyOwner,
    DestroyImmediateBehaviour,
    HandleStop
};

// The call is made in frame 1 and 60 steps make one second, so a one-second delay is due in frame
// 61, or in frame 121 at half speed.
struct DelayCase {
    const char* name;
    bool realtime;
    float seconds;
    float timeScale;
    bool ownerInactive;   // the owner's object is inactive when the call is made
    Meanwhile meanwhile;  // done in frame 10's Update
    int expectedFrame;    // -1: never
};

class DelayedCallTest : public RoutineTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayedCallTest, RunsOnceOnTheDueFrameUnlessItsOwnerIsGone) {
    const DelayCase& c = GetParam();
    // The driver is a separate object so that its Update still runs when the owner is inactive or
    // destroyed.
    Host& owner = MakeHost("Owner");
    Host& driver = MakeHost("Driver");
    engine::Time::SetTimeScale(c.timeScale);
    engine::RoutineHandle h;
    driver.onUpdate = [&] {
        const int frame = engine::Time::FrameCount();
        if (frame == 1) {
            // Done before the call is made, so the delay is requested on an owner that is already
            // inactive.
            if (c.ownerInactive) owner.gameObject().SetActive(false);
            auto action = [this] { trace_.Add("called"); };
            h = c.realtime ? engine::InvokeRealtime(owner, c.seconds, action)
                           : engine::Invoke(owner, c.seconds, action);
            trace_.Add("returned");
        }
        if (frame != 10) return;
        switch (c.meanwhile) {
            case Meanwhile::Nothing:
                break;
            case Meanwhile::StopAllRoutines:
                owner.StopAllRoutines();
                break;
            case Meanwhile::DeactivateOwner:
                owner.gameObject().SetActive(false);
                break;
            case Meanwhile::DestroyOwner:
                engine::Destroy(&owner.gameObject());
                break;
            case Meanwhile::DestroyImmediateBehaviour:
                // Removes only the behaviour and leaves its object alive: the call belongs to the
                // behaviour it was made with, not to the object.
                engine::DestroyImmediate(&owner);
                break;
            case Meanwhile::HandleStop:
                h.Stop();
                break;
        }
    };
    // Long enough for the latest due frame, 121, with spare frames in which a second run would
    // show up.
    Step(150);
    EXPECT_EQ(trace_.Lines().front(), "1:returned");  // never inside the call
    EXPECT_EQ(trace_.FrameOf("called"), c.expectedFrame);
    EXPECT_LE(trace_.Count("called"), 1);
    // True only for the paused scaled case, where the clock stands still and the call is neither
    // run nor cancelled.
    EXPECT_EQ(h.IsRunning(), c.expectedFrame == -1 && c.meanwhile == Meanwhile::Nothing);  // still waiting
    // With time paused a scaled call stays held for good, so an empty scheduler is expected only
    // while time moves.
    if (c.timeScale > 0) {
        EXPECT_EQ(Scheduler().HeldCount(), 0u);
    }
}

// Frame 10 comes well before the due frame 61, so the cases that act on the owner do so during the
// wait. Zero seconds still means the next frame, 2, and never the calling one.
INSTANTIATE_TEST_SUITE_P(
    Cases, DelayedCallTest,
    ::testing::Values(
        DelayCase{"OneSecondScaled", false, 1.0f, 1, false, Meanwhile::Nothing, 61},
        DelayCase{"ZeroSecondsNextFrame", false, 0.0f, 1, false, Meanwhile::Nothing, 2},
        DelayCase{"HalfSpeed", false, 1.0f, 0.5f, false, Meanwhile::Nothing, 121},
        DelayCase{"PausedScaledNever", false, 1.0f, 0, false, Meanwhile::Nothing, -1},
        DelayCase{"PausedRealtime", true, 1.0f, 0, false, Meanwhile::Nothing, 61},
        DelayCase{"SurvivesStopAllRoutines", true, 1.0f, 1, false, Meanwhile::StopAllRoutines, 61},
        DelayCase{"SurvivesDeactivation", true, 1.0f, 1, false, Meanwhile::DeactivateOwner, 61},
        DelayCase{"RunsForAnInactiveOwner", true, 1.0f, 1, true, Meanwhile::Nothing, 61},
        DelayCase{"OwnerDestroyed", true, 1.0f, 1, false, Meanwhile::DestroyOwner, -1},
        DelayCase{"OwnerBehaviourDestroyed", false, 1.0f, 1, false, Meanwhile::DestroyImmediateBehaviour, -1},
        DelayCase{"Cancelled", false, 1.0f, 1, false, Meanwhile::HandleStop, -1}),
    CaseName());

// Made before the first step, in frame 0, so half a second ends in frame 30. The action and what
// it captured must outlive the owner until the action returns, which the second trace line shows.
TEST_F(RoutineTest, DelayedCallMayDestroyItsOwner) {
    Host& owner = MakeHost();
    engine::Invoke(owner, 0.5f, [&] {
        trace_.Add("called");
        engine::DestroyImmediate(&owner.gameObject());
        trace_.Add("after destroy");
    });
    // Twice the delay, so a repeated call would add lines to the trace.
    Step(60);
    EXPECT_EQ(trace_.Lines(), (std::vector<std::string>{"30:called", "30:after destroy"}));
    EXPECT_EQ(Scheduler().HeldCount(), 0u);
}

}  // namespace
}  // namespace routine_test
