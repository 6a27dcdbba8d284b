// Cross-fades: weights over the fade, how values blend (positions, rotations, the active flag),
// fading from the pose of the moment, overlapping fades, and Play cutting a fade.
#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "engine/core/transform.h"

namespace engine::testing {
namespace {

// A horse with an Animation and one child. Clip paths start at the horse: "Head" drives the child
// and an empty path the horse itself.
class CrossFadeTest : public AnimTest {
protected:
    void SetUp() override {
        horse_ = Make("Horse");
        head_ = Make("Head", horse_);
        anim_ = horse_->AddComponent<Animation>();
    }
    float X() const { return horse_->transform().LocalPosition().x; }

    GameObject* horse_ = nullptr;
    GameObject* head_ = nullptr;
    Animation* anim_ = nullptr;
};

// The new clip's weight is elapsed time over fade length, and the old clip keeps the rest. One
// frame into the 1 s fade b has 0.125, so x is 0.125 * 4 = 0.5.
TEST_F(CrossFadeTest, WeightsAndValueGoLinearlyOverTheFade) {
    anim_->AddClip(HoldX("a", 0));
    anim_->AddClip(HoldX("b", 4));
    anim_->Play("a");
    Step(1);
    ASSERT_TRUE(anim_->CrossFade("b", 1));
    struct Case {
        int frames;  // total since the fade began, of 1/8 s
        float a, b, x;
        bool aPlaying;
    };
    const Case cases[] = {
        {0, 1, 0, 0, true},   {1, 0.875f, 0.125f, 0.5f, true}, {4, 0.5f, 0.5f, 2, true}, {8, 0, 1, 4, false},
        {12, 0, 1, 4, false},
    };
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        // The cases hold running totals, so only the difference is stepped and the totals must not
        // fall. The first case checks the state right after CrossFade.
        Step(c.frames - done);
        done = c.frames;
        EXPECT_FLOAT_EQ(anim_->Weight("a"), c.a);
        EXPECT_FLOAT_EQ(anim_->Weight("b"), c.b);
        EXPECT_FLOAT_EQ(X(), c.x);
        EXPECT_EQ(anim_->IsPlaying("a"), c.aPlaying);
        EXPECT_TRUE(anim_->IsPlaying("b"));
    }
    EXPECT_FALSE(anim_->Playback().IsFading());
}

// Both clips hold constants, so values in between come from the blend: yaw is 90 times b's weight,
// such as 3/8 * 90 = 33.75. A flag can't be mixed, so it is taken whole from the heavier clip.
TEST_F(CrossFadeTest, RotationsSlerpAndTheActiveFlagTakesTheDominantWeight) {
    auto a = std::make_shared<AnimationClip>("a", 1.0f, WrapMode::Loop);
    a->AddLocalEulerAngles("Head", {{0, Vector3(0, 0, 0)}}, CurveShape::Constant);
    a->AddActive("Head", {{0, true}});
    auto b = std::make_shared<AnimationClip>("b", 1.0f, WrapMode::Loop);
    b->AddLocalEulerAngles("Head", {{0, Vector3(0, 90, 0)}}, CurveShape::Constant);
    b->AddActive("Head", {{0, false}});
    anim_->Play(a);
    Step(1);
    anim_->CrossFade(b, 1);
    struct Case {
        int frames;
        float yaw;
        bool active;
    };
    // At exactly half the newer clip wins the tie.
    const Case cases[] = {
        {1, 11.25f, true}, {3, 33.75f, true}, {4, 45, false}, {5, 56.25f, false}, {8, 90, false}};
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        Step(c.frames - done);
        done = c.frames;
        const Quaternion q = head_->transform().LocalRotation();
        // Compared by angle, since q and -q are the same rotation and a check per component could
        // fail on the sign.
        EXPECT_NEAR(math::Angle(q, math::Euler(0, c.yaw, 0)), 0, 0.05f);
        EXPECT_EQ(head_->ActiveSelf(), c.active);
    }
}

TEST_F(CrossFadeTest, FadesInFromThePoseOfTheMoment) {
    // Nothing playing: from where the object stands.
    horse_->transform().SetLocalPosition(Vector3(2, 0, 0));
    anim_->CrossFade(HoldX("b", 4), 1);
    // Halfway: 0.5 * 2 + 0.5 * 4 = 3, with the object's own position as the source.
    Step(4);
    EXPECT_FLOAT_EQ(X(), 3);
    Step(4);
    EXPECT_FLOAT_EQ(X(), 4);

    // From the last pose of a Once clip that has ended.
    anim_->Play(SlideX("lift", 0, 1));
    // Ten frames are 1.25 s, past the end of the 1 s clip, which leaves x at 1. The next fade
    // starts there: 0.5 * 1 + 0.5 * 3 = 2.
    Step(10);
    ASSERT_FALSE(anim_->IsPlaying());
    anim_->CrossFade(HoldX("c", 3), 1);
    Step(4);
    EXPECT_FLOAT_EQ(X(), 2);
}

// b has no curve for x, so its share of x goes to the value x had when the fade began, 0.5, while
// a runs on with a shrinking share. Halfway through, x is 0.25.
TEST_F(CrossFadeTest, GroupsOnlyTheOldClipDrivesReturnToTheirPoseAtTheFadesStart) {
    anim_->Play(SlideX("a", 0, 1, 1, WrapMode::Loop));
    Step(4);  // x = 0.5
    auto b = std::make_shared<AnimationClip>("b", 1.0f, WrapMode::Loop);
    b->AddCurve("", "Transform", "localPosition.y", AnimationCurve::Constant(2));
    anim_->CrossFade(b, 1);
    Step(4);  // a's time 1.0 wraps to 0; f = 0.5
    EXPECT_FLOAT_EQ(X(), 0.5f * 0 + 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(horse_->transform().LocalPosition().y, 1);
    Step(4);
    EXPECT_FLOAT_EQ(X(), 0.5f);
    EXPECT_FLOAT_EQ(horse_->transform().LocalPosition().y, 2);
    // z was never animated and is left alone throughout.
    EXPECT_EQ(horse_->transform().LocalPosition().z, 0);
}

// The second fade freezes the ratio of a to b: both are scaled by what c leaves, and b stops
// growing. After 6 frames c has 0.75, so a and b have 0.5 * 0.25 = 0.125 each, and x is 0.125 * 4
// + 0.75 * 8 = 6.5.
TEST_F(CrossFadeTest, OverlappingFadesShrinkTheEarlierStatesInProportion) {
    anim_->AddClip(HoldX("a", 0));
    anim_->AddClip(HoldX("b", 4));
    anim_->AddClip(HoldX("c", 8));
    anim_->Play("a");
    anim_->CrossFade("b", 1);
    Step(4);
    ASSERT_FLOAT_EQ(anim_->Weight("b"), 0.5f);
    anim_->CrossFade("c", 1);
    struct Case {
        int frames;
        float a, b, c, x;
    };
    const Case cases[] = {
        {0, 0.5f, 0.5f, 0, 2},
        {4, 0.25f, 0.25f, 0.5f, 5},
        {6, 0.125f, 0.125f, 0.75f, 6.5f},
        {8, 0, 0, 1, 8},
    };
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        Step(c.frames - done);
        done = c.frames;
        EXPECT_FLOAT_EQ(anim_->Weight("a"), c.a);
        EXPECT_FLOAT_EQ(anim_->Weight("b"), c.b);
        EXPECT_FLOAT_EQ(anim_->Weight("c"), c.c);
        EXPECT_FLOAT_EQ(X(), c.x);
    }
    EXPECT_FALSE(anim_->IsPlaying("a"));
    EXPECT_FALSE(anim_->IsPlaying("b"));
}

TEST_F(CrossFadeTest, PlayCutsAFade) {
    anim_->AddClip(HoldX("a", 0));
    anim_->AddClip(HoldX("b", 4));
    anim_->AddClip(HoldX("c", 8));
    anim_->Play("a");
    anim_->CrossFade("b", 1);
    Step(3);
    anim_->Play("c");
    // Checked before any step: Play itself must drop both fading clips and give c full weight.
    EXPECT_FALSE(anim_->Playback().IsFading());
    EXPECT_FALSE(anim_->IsPlaying("a"));
    EXPECT_FALSE(anim_->IsPlaying("b"));
    EXPECT_EQ(anim_->Weight("c"), 1);
    Step(1);
    EXPECT_FLOAT_EQ(X(), 8);

    // A fade of no time is a Play.
    anim_->CrossFade("a", 0);
    EXPECT_EQ(anim_->Weight("a"), 1);
    EXPECT_FALSE(anim_->IsPlaying("c"));
}

TEST_F(CrossFadeTest, CrossFadingToAPlayingClipStartsASecondRun) {
    auto lift = SlideX("lift", 0, 1);  // Once, 1 s
    anim_->Play(lift);
    Step(6);  // t = 0.75
    // The running lift is not rewound: a second state of the same clip starts at time 0 beside it.
    // Until the 4-frame fade ends, the weight by name is the sum of both, 0.5 + 0.5.
    anim_->CrossFade(lift, 0.5f);
    ASSERT_EQ(anim_->Playback().States().size(), 2u);
    Step(2);
    // The old run has reached its end and holds it while it fades out; the new one is at 0.25.
    EXPECT_FLOAT_EQ(anim_->Weight("lift"), 1);
    EXPECT_FLOAT_EQ(X(), 0.5f * 1 + 0.5f * 0.25f);
    Step(2);
    EXPECT_EQ(anim_->Playback().States().size(), 1u);
    EXPECT_FLOAT_EQ(X(), 0.5f);
    // Only the new run is left, 4 frames old, so the time is its own.
    EXPECT_FLOAT_EQ(anim_->Time("lift"), 0.5f);
}

TEST_F(CrossFadeTest, RegisteredLinearPropertiesBlendToo) {
    auto a = std::make_shared<AnimationClip>("a", 1.0f, WrapMode::Loop);
    a->AddLocalScale("Head", {{0, Vector3(1)}}, CurveShape::Constant);
    auto b = std::make_shared<AnimationClip>("b", 1.0f, WrapMode::Loop);
    b->AddLocalScale("Head", {{0, Vector3(3, 5, 7)}}, CurveShape::Constant);
    anim_->Play(a);
    anim_->CrossFade(b, 2);
    // Half a second into a 2 s fade gives b 0.25, so the x scale is 0.75 * 1 + 0.25 * 3 = 1.5.
    Step(4);
    EXPECT_TRUE(math::ApproxEqual(head_->transform().LocalScale(), Vector3(1.5f, 2, 2.5f)));
}

}  // namespace
}  // namespace engine::testing
