/*
 * Pins down the frame loop: the order of phases and behaviour calls within a frame, the order of
 * hooks, the number of fixed steps a frame yields, and how scaled and unscaled time differ. The
 * tests advance a TestWorld with Step, then read the Time statics or what hooks and callbacks
 * recorded. When no frame length is given, a step lasts 1/60 s, so 60 frames make one second of
 * unscaled time.
 */
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "support/test_world.h"
#include "trace.h"

using namespace engine;
using namespace engine::testing;

namespace {

TEST(Frame, PhasesRunInOrder) {
    TestWorld tw;
    Trace().clear();
    World& w = tw.world();
    const std::pair<FramePhase, const char*> phases[] = {
        {FramePhase::Input, "Input"},       {FramePhase::FixedStep, "FixedStep"},
        {FramePhase::UIEvents, "UIEvents"}, {FramePhase::Routines, "Routines"},
        {FramePhase::Tweens, "Tweens"},     {FramePhase::EndOfFrame, "EndOfFrame"},
        {FramePhase::Render, "Render"},     {FramePhase::Audio, "Audio"}};
    for (auto& [phase, name] : phases)
        w.AddHook(phase, [n = std::string(name)] { Trace().push_back("hook:" + n); });
    GameObject* go = tw.scene().CreateGameObject("B");
    AddTrace(go, "b");
    // Adding the trace to an active object has already logged Awake and OnEnable; dropping them
    // leaves only what the frame itself does.
    Trace().clear();
    tw.Step(1, 0.02);  // exactly one fixed step
    // Start comes before the first fixed step, and FixedUpdate before the hooks of that step.
    // Update falls between the UIEvents and Routines hooks, LateUpdate between Tweens and
    // EndOfFrame.
    EXPECT_EQ(Trace(),
              (std::vector<std::string>{"hook:Input", "b:Start", "b:FixedUpdate", "hook:FixedStep",
                                        "hook:UIEvents", "b:Update", "hook:Routines", "hook:Tweens",
                                        "b:LateUpdate", "hook:EndOfFrame", "hook:Render", "hook:Audio"}));
}

TEST(Frame, HooksRunByOrderAndCanBeRemoved) {
    TestWorld tw;
    std::vector<int> seen;
    World& w = tw.world();
    w.AddHook(
        FramePhase::Tweens, [&] { seen.push_back(2); }, 5);
    // Added second but run first, because a lower order goes earlier. The hooks pushing 2 and 3
    // share order 5 and keep the order they were added in.
    auto id = w.AddHook(
        FramePhase::Tweens, [&] { seen.push_back(1); }, -5);
    w.AddHook(
        FramePhase::Tweens, [&] { seen.push_back(3); }, 5);
    tw.Step();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    w.RemoveHook(id);
    seen.clear();
    tw.Step();
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
}

// One row of the fixed step table; expectedSteps is the total over all frames, not per frame.
struct FixedCase {
    double frameSeconds;
    float timeScale;
    int frames;
    int expectedSteps;
};

class FixedSteps : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedSteps, OnePerWholeStepOfScaledTimeCappedPerFrame) {
    const FixedCase c = GetParam();
    TestWorld tw;
    int steps = 0;
    // Captured inside the hook because the clock reads fixed step values there, while after Step
    // it shows the frame's own delta.
    float dtInStep = 0;
    double elapsedInStep = 0;
    tw.world().AddHook(FramePhase::FixedStep, [&] {
        ++steps;
        dtInStep = Time::DeltaTime();
        elapsedInStep = Time::Elapsed();
    });
    Time::SetTimeScale(c.timeScale);
    tw.Step(c.frames, c.frameSeconds);
    EXPECT_EQ(steps, c.expectedSteps);
    // The paused case runs no step, so nothing was captured to compare.
    if (steps > 0) {
        EXPECT_FLOAT_EQ(dtInStep, 0.02f);
        // During a step the elapsed time is that of the step itself: after 6 frames of 1/60 s the
        // fifth step reads 0.1.
        EXPECT_NEAR(elapsedInStep, 0.02 * steps, 1e-6);
    }
}

// Time left over is carried to the next frame: two frames of 0.05 s give 2 steps, then 3. The cap
// limits a 1 s frame to 1/3 s, which holds 16 whole steps of 0.02 s.
INSTANTIATE_TEST_SUITE_P(Frame, FixedSteps,
                         ::testing::Values(FixedCase{1.0 / 60, 1.0f, 60, 50},   // 1 s at 60 fps
                                           FixedCase{1.0 / 60, 1.0f, 6, 5},     // 0.1 s
                                           FixedCase{1.0 / 30, 1.0f, 30, 50},   // 1 s at 30 fps
                                           FixedCase{0.02, 1.0f, 10, 10},       // one per frame
                                           FixedCase{0.05, 1.0f, 2, 5},         // 2.5 steps per frame
                                           FixedCase{1.0, 1.0f, 1, 16},         // capped at 1/3 s
                                           FixedCase{1.0 / 60, 0.5f, 60, 25},   // half speed
                                           FixedCase{1.0 / 60, 2.0f, 60, 100},  // double speed
                                           FixedCase{1.0 / 60, 0.0f, 60, 0}));  // paused

TEST(Frame, TimeScaleScalesFrameTimeButNotUnscaledTime) {
    TestWorld tw;
    Time::SetTimeScale(0.5f);
    tw.Step(60);
    EXPECT_NEAR(Time::Elapsed(), 0.5, 1e-6);
    EXPECT_NEAR(Time::UnscaledElapsed(), 1.0, 1e-6);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.5f / 60.0f);
    EXPECT_EQ(Time::FrameCount(), 60);
    // A negative scale is clamped to zero, so game time can pause but not run backwards.
    Time::SetTimeScale(-1.0f);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
}

TEST(Frame, LongFrameIsCappedAtMaximumDeltaTime) {
    TestWorld tw;
    tw.Step(1, 5.0);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 1.0f / 3.0f);
    // The cap applies to game time only; unscaled time keeps the full 5 s.
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 5.0f);
}

TEST(Frame, NestedWorldsRestoreTheCurrentOne) {
    TestWorld outer;
    EXPECT_EQ(World::Current(), &outer.world());
    {
        // Becomes the current world while it lives; leaving the block destroys it and must make
        // the outer one current again.
        TestWorld inner;
        EXPECT_EQ(World::Current(), &inner.world());
    }
    EXPECT_EQ(World::Current(), &outer.world());
}

}  // namespace
