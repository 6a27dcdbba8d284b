// The animator: named states, switching between them, normalized time, unknown states, and a
// panel's show/hide pattern (play, deactivate, reactivate).
#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "engine/core/transform.h"

namespace engine::testing {
namespace {

// One panel with two half-second states that scale it linearly: "Panel In" from 0 to 1 and "Panel
// Out" from 1 to 0. At 0.125 s a frame, each frame moves normalized time by 0.25, and the scale
// alone tells which clip was written and how far it got.
class AnimatorTest : public AnimTest {
protected:
    void SetUp() override {
        panel_ = Make("PanelWin");
        animator_ = panel_->AddComponent<Animator>();
        auto in = std::make_shared<AnimationClip>("PanelIn", 0.5f);
        in->AddLocalScale("", {{0, Vector3(0)}, {0.5f, Vector3(1)}}, CurveShape::Linear);
        auto out = std::make_shared<AnimationClip>("PanelOut", 0.5f);
        out->AddLocalScale("", {{0, Vector3(1)}, {0.5f, Vector3(0)}}, CurveShape::Linear);
        // State names differ from the clip names ("Panel In" against "PanelIn"), so a lookup that
        // used the clip's name would fail these tests.
        animator_->AddState({"Panel In", in});
        animator_->AddState({"Panel Out", out});
    }
    float Scale() const { return panel_->transform().LocalScale().x; }

    GameObject* panel_ = nullptr;
    Animator* animator_ = nullptr;
};

TEST_F(AnimatorTest, SwitchesStatesAndHoldsTheEndOfANonLoopingOne) {
    EXPECT_EQ(animator_->CurrentStateName(), "");
    EXPECT_EQ(animator_->NormalizedTime(), 0);

    struct Move {
        const char* play;  // nullptr: just run frames
        int frames;
        const char* state;
        float normalized, scale;
    };
    // The rows run in order on the same animator, each starting from what the one before left. Two
    // frames are 0.25 s of a 0.5 s clip, hence normalized 0.5.
    const Move steps[] = {
        {"Panel In", 0, "Panel In", 0, 1},  // nothing written before the frame's pass
        {nullptr, 2, "Panel In", 0.5f, 0.5f},
        {nullptr, 2, "Panel In", 1, 1},
        {nullptr, 6, "Panel In", 1, 1},  // held, still in the state
        {"Panel Out", 1, "Panel Out", 0.25f, 0.75f},
        {"Panel In", 1, "Panel In", 0.25f, 0.25f},  // from the start of its clip, not where Out left off
        {"Panel In", 1, "Panel In", 0.25f, 0.25f},  // playing the current state restarts it
    };
    for (const Move& s : steps) {
        SCOPED_TRACE(std::string(s.play ? s.play : "-") + " then " + std::to_string(s.frames));
        if (s.play) {
            EXPECT_TRUE(animator_->Play(s.play));
        }
        Step(s.frames);
        EXPECT_EQ(animator_->CurrentStateName(), s.state);
        EXPECT_TRUE(animator_->IsInState(s.state));
        EXPECT_FLOAT_EQ(animator_->NormalizedTime(), s.normalized);
        EXPECT_FLOAT_EQ(Scale(), s.scale);
    }
    EXPECT_FALSE(animator_->IsInState("Panel Out"));
}

// A refused Play or CrossFade returns false and leaves the running state alone. "Panel In" has run
// two frames before the calls and one after them, so it ends at 0.375 / 0.5 = 0.75.
TEST_F(AnimatorTest, UnknownStateLogsOneLineAndChangesNothing) {
    animator_->Play("Panel In");
    Step(2);
    EXPECT_FALSE(animator_->Play("Panel Inn"));
    EXPECT_FALSE(animator_->CrossFade("Closing", 0.5f));
    EXPECT_EQ(tw_.log().Lines().size(), 2u);
    EXPECT_EQ(tw_.log().Count("no state named 'Panel Inn'"), 1);
    EXPECT_EQ(tw_.log().Count("no state named 'Closing'"), 1);
    EXPECT_EQ(animator_->CurrentStateName(), "Panel In");
    Step(1);
    EXPECT_FLOAT_EQ(animator_->NormalizedTime(), 0.75f);
    EXPECT_FLOAT_EQ(Scale(), 0.75f);
}

// Both states share one clip and differ in the last two values, speed and looping, so these belong
// to the state and not to the clip.
TEST_F(AnimatorTest, LoopingStatesCountPastOneAndSpeedScalesTime) {
    auto spin = std::make_shared<AnimationClip>("spin", 1.0f);
    spin->AddCurve("", "Transform", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 1));
    animator_->AddState({"Idle", spin, 1, true});
    animator_->AddState({"Fast", spin, 2, false});
    animator_->Play("Idle");
    Step(12);
    // Twelve frames are 1.5 s of a 1 s clip: normalized time keeps the full lap, while the pose
    // wraps to 0.5.
    EXPECT_FLOAT_EQ(animator_->NormalizedTime(), 1.5f);
    EXPECT_FLOAT_EQ(panel_->transform().LocalPosition().x, 0.5f);

    // At speed 2, three frames give 0.375 * 2 = 0.75. Five more would reach 2, but a state that
    // does not loop stops at 1.
    animator_->Play("Fast");
    Step(3);
    EXPECT_FLOAT_EQ(animator_->NormalizedTime(), 0.75f);
    Step(5);
    EXPECT_FLOAT_EQ(animator_->NormalizedTime(), 1);

    // The start offset is in normalized time, and one frame adds 0.125 to it.
    animator_->Play("Idle", 0.5f);  // start halfway
    Step(1);
    EXPECT_FLOAT_EQ(animator_->NormalizedTime(), 0.625f);
    EXPECT_FLOAT_EQ(panel_->transform().LocalPosition().x, 0.625f);
}

// The state's name and normalized time switch to the new state at the call, while the pose still
// blends from the old one until the fade ends.
TEST_F(AnimatorTest, CrossFadeMakesTheNewStateCurrentAtOnce) {
    animator_->Play("Panel In");
    Step(4);
    ASSERT_FLOAT_EQ(Scale(), 1);
    EXPECT_TRUE(animator_->CrossFade("Panel Out", 0.5f));
    EXPECT_EQ(animator_->CurrentStateName(), "Panel Out");
    EXPECT_TRUE(animator_->IsInTransition());
    Step(2);  // f = 0.5; Out is at 0.25 s (scale 0.5), In holds 1
    EXPECT_FLOAT_EQ(Scale(), 0.75f);
    EXPECT_FLOAT_EQ(animator_->NormalizedTime(), 0.5f);
    // The fade and the "Panel Out" clip both last 0.5 s, so they end together and the scale is the
    // clip's last value alone.
    Step(2);
    EXPECT_FALSE(animator_->IsInTransition());
    EXPECT_FLOAT_EQ(Scale(), 0);
}

TEST_F(AnimatorTest, PanelHiddenThenShownAgain) {
    // Hidden before the first frame and switched off at once.
    animator_->Play("Panel Out");
    panel_->SetActive(false);
    // Four frames would finish the clip if time were running.
    Step(4);
    EXPECT_TRUE(animator_->IsInState("Panel Out"));
    EXPECT_FLOAT_EQ(animator_->NormalizedTime(), 0);  // no time passes while inactive

    // Shown: reactivated, then told to play "Panel In".
    panel_->SetActive(true);
    animator_->Play("Panel In");
    Step(1);
    EXPECT_FLOAT_EQ(Scale(), 0.25f);
    Step(3);
    EXPECT_FLOAT_EQ(Scale(), 1);
}

// The object is inactive while its states and default are set, so that its first enabling already
// finds them.
TEST_F(AnimatorTest, DefaultStatePlaysOnFirstEnable) {
    GameObject* other = Make("PanelLose");
    other->SetActive(false);
    auto* a = other->AddComponent<Animator>();
    a->SetStates(animator_->States());
    a->SetDefaultState("Panel Out");
    other->SetActive(true);
    EXPECT_TRUE(a->IsInState("Panel Out"));
    a->Play("Panel In");
    other->SetActive(false);
    other->SetActive(true);
    EXPECT_TRUE(a->IsInState("Panel In"));  // re-enabling keeps the current state

    auto* empty = Make("Plain")->AddComponent<Animator>();
    // A state without a clip can be played and reads as finished after a frame, so code waiting
    // for normalized time 1 does not hang on it.
    empty->AddState({"Nothing", nullptr});
    EXPECT_TRUE(empty->Play("Nothing"));
    Step(1);
    EXPECT_EQ(empty->NormalizedTime(), 1);
}

}  // namespace
}  // namespace engine::testing
