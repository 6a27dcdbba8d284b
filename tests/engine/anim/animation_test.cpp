// The animation player: playing clips at once, time and wrap modes over frames, pausing,
// clip look-up and lengths, and targets that go away while a clip plays.
#include <gtest/gtest.h>

#include <cmath>

#include "anim_fixture.h"
#include "engine/anim/animation_system.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine::testing {
namespace {

class AnimationPlayer : public AnimTest {
protected:
    void SetUp() override {
        horse_ = Make("Horse");
        anim_ = horse_->AddComponent<Animation>();
    }
    float X() const { return horse_->transform().LocalPosition().x; }

    GameObject* horse_ = nullptr;
    Animation* anim_ = nullptr;
};

TEST_F(AnimationPlayer, WrapModesOverFrames) {
    struct Case {
        WrapMode wrap;
        int frames;  // of 1/8 s
        float x;
        bool playing;
    };
    const Case cases[] = {
        {WrapMode::Once, 4, 0.5f, true},   {WrapMode::Once, 8, 1, false},
        {WrapMode::Once, 24, 1, false},    {WrapMode::Loop, 10, 0.25f, true},
        {WrapMode::Loop, 16, 0, true},     {WrapMode::PingPong, 10, 0.75f, true},
        {WrapMode::PingPong, 16, 0, true}, {WrapMode::ClampForever, 24, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(WrapModeName(c.wrap)) + " after " + std::to_string(c.frames) + " frames");
        horse_->transform().SetLocalPosition(Vector3(-5));
        ASSERT_TRUE(anim_->Play(SlideX("slide", 0, 1, 1, c.wrap)));
        Step(c.frames);
        EXPECT_FLOAT_EQ(X(), c.x);
        EXPECT_EQ(anim_->IsPlaying(), c.playing);
        EXPECT_EQ(anim_->IsPlaying("slide"), c.playing);
    }
}

TEST_F(AnimationPlayer, OnceClipHoldsItsLastPoseAfterItStops) {
    anim_->Play(SlideX("slide", 0, 1));
    Step(8);
    ASSERT_FALSE(anim_->IsPlaying());
    horse_->transform().SetLocalPosition(Vector3(0, 3, 0));  // nothing animates it any more
    Step(4);
    EXPECT_EQ(horse_->transform().LocalPosition(), Vector3(0, 3, 0));
}

// Starts a clip from its Update in a chosen frame.
class PlaysInUpdate : public Behaviour {
public:
    Animation* target = nullptr;
    std::shared_ptr<AnimationClip> clip;
    int frame = 0;

protected:
    void Update() override {
        if (Time::FrameCount() == frame) target->Play(clip);
    }
};

TEST_F(AnimationPlayer, ClipStartedDuringAFrameShowsItsFirstPoseInThatFrame) {
    auto* starter = horse_->AddComponent<PlaysInUpdate>();
    starter->target = anim_;
    starter->clip = SlideX("slide", 2, 3);
    starter->frame = 2;
    Step(2);
    EXPECT_FLOAT_EQ(X(), 2);  // time 0, written after Update in frame 2
    Step(1);
    EXPECT_FLOAT_EQ(X(), 2.125f);
    // Called between frames, the next frame advances it.
    anim_->Play("slide");
    Step(1);
    EXPECT_FLOAT_EQ(X(), 2.125f);
}

TEST_F(AnimationPlayer, PausesWithTimeScaleDisablingAndDeactivation) {
    anim_->Play(SlideX("slide", 0, 1, 1, WrapMode::ClampForever));
    Step(2);
    ASSERT_FLOAT_EQ(X(), 0.25f);

    Time::SetTimeScale(0);
    Step(3);
    EXPECT_FLOAT_EQ(X(), 0.25f);
    Time::SetTimeScale(1);

    anim_->SetEnabled(false);
    Step(3);
    EXPECT_FLOAT_EQ(X(), 0.25f);
    anim_->SetEnabled(true);

    horse_->SetActive(false);
    Step(3);
    EXPECT_FLOAT_EQ(X(), 0.25f);
    EXPECT_FLOAT_EQ(anim_->Time("slide"), 0.25f);
    horse_->SetActive(true);

    Step(2);
    EXPECT_FLOAT_EQ(X(), 0.5f);
}

TEST_F(AnimationPlayer, ClipListLookupAndLengths) {
    auto nod = SlideX("nod", 0, 1, 1.25f);
    anim_->AddClip(nod);
    anim_->AddClip(SlideX("swish", 0, 1, 0.5f), "tail swish");
    EXPECT_EQ(anim_->ClipCount(), 2);
    EXPECT_EQ(anim_->GetClip("nod"), nod);
    EXPECT_EQ(anim_->GetClip("swish"), nullptr);  // listed under the name it was given
    EXPECT_EQ(anim_->Length("nod"), 1.25f);
    EXPECT_EQ(anim_->Length("tail swish"), 0.5f);
    EXPECT_EQ(anim_->Length("rear"), 0);

    EXPECT_FALSE(anim_->Play("rear"));
    EXPECT_EQ(tw_.log().Count("no clip named 'rear'"), 1);
    EXPECT_FALSE(anim_->IsPlaying());

    // Playing a clip object that is not listed adds it under its own name.
    auto rear = SlideX("rear", 0, 1, 2);
    EXPECT_TRUE(anim_->Play(rear));
    EXPECT_EQ(anim_->GetClip("rear"), rear);
    EXPECT_EQ(anim_->ClipCount(), 3);
    EXPECT_TRUE(anim_->IsPlaying("rear"));
    EXPECT_FALSE(anim_->IsPlaying("nod"));

    anim_->RemoveClip("rear");
    EXPECT_FALSE(anim_->IsPlaying());
    EXPECT_EQ(anim_->GetClip("rear"), nullptr);
}

TEST_F(AnimationPlayer, PlayAtOnceRestartsAndStopsTheOthers) {
    anim_->AddClip(SlideX("a", 0, 1, 1, WrapMode::Loop));
    anim_->AddClip(SlideX("b", 10, 11, 1, WrapMode::Loop));
    anim_->Play("a");
    Step(3);
    anim_->Play("b");
    Step(1);
    EXPECT_FALSE(anim_->IsPlaying("a"));
    EXPECT_FLOAT_EQ(X(), 10.125f);
    anim_->Play("b");  // again: from the start
    Step(1);
    EXPECT_FLOAT_EQ(X(), 10.125f);
    EXPECT_EQ(anim_->Weight("b"), 1);
    anim_->Stop();
    Step(2);
    EXPECT_FALSE(anim_->IsPlaying());
    EXPECT_FLOAT_EQ(X(), 10.125f);  // stopping leaves the pose
}

TEST_F(AnimationPlayer, PlaysTheDefaultClipAutomaticallyWhenAsked) {
    GameObject* other = Make("Other");
    other->SetActive(false);
    auto* a = other->AddComponent<Animation>();
    a->SetClip(SlideX("idle", 0, 1, 1, WrapMode::Loop));
    EXPECT_EQ(a->ClipCount(), 1);
    other->SetActive(true);
    EXPECT_FALSE(a->IsPlaying());  // off unless set

    auto* b = Make("Third")->AddComponent<Animation>();
    b->SetClip(SlideX("idle", 0, 1, 1, WrapMode::Loop));
    b->SetPlayAutomatically(true);
    b->gameObject().SetActive(false);
    b->gameObject().SetActive(true);
    EXPECT_TRUE(b->IsPlaying("idle"));
}

TEST_F(AnimationPlayer, TargetsDestroyedWhilePlayingAreSkipped) {
    GameObject* leg = Make("Leg", horse_);
    GameObject* hoof = Make("Hoof", leg);
    auto clip = SlideX("lift", 0, 1, 1, WrapMode::Loop);
    clip->AddCurve("Leg", "Transform", "localPosition.y", AnimationCurve::Linear(0, 0, 1, 2));
    clip->AddCurve("Leg/Hoof", "Transform", "localEulerAngles.z", AnimationCurve::Linear(0, 0, 1, 90));
    clip->AddActive("Leg/Hoof", {{0, true}});
    auto other = HoldX("hold", 4, 1, WrapMode::Loop, "Leg");

    anim_->Play(clip);
    Step(2);
    DestroyImmediate(hoof);
    Step(2);
    EXPECT_FLOAT_EQ(X(), 0.5f);
    EXPECT_FLOAT_EQ(leg->transform().LocalPosition().y, 1);

    // During a fade too, and with end-of-frame destruction.
    anim_->CrossFade(other, 1);
    Step(2);
    Destroy(leg);
    Step(3);
    EXPECT_TRUE(anim_->IsPlaying());
    // Only the old clip drives x, so x fades from the clip toward its value at the fade's start
    // (0.5): (1 - f) lift(t) + f 0.5 with f = 5/8 and t = 1.125, which wraps to 0.125.
    EXPECT_FLOAT_EQ(X(), 0.375f * 0.125f + 0.625f * 0.5f);
    EXPECT_EQ(tw_.log().Lines().size(), 0u);

    // The animated object itself.
    DestroyImmediate(horse_);
    Step(2);
    EXPECT_EQ(tw_.world().Service<AnimationSystem>().PlayerCount(), 0);
}

// A leg folded up past 90 degrees on X by a clip that drives only X, at frame rates whose frames
// land on either side of 90: the channels the clip leaves alone must keep their angles, or the
// next write mirrors the fold (75, 180, 180 written back as 75, 0, 0 reads 105 as 75).
TEST_F(AnimationPlayer, AngleDrivenPastNinetyDegreesIsNeverMirrored) {
    GameObject* cannon = Make("Cannon", horse_);
    auto lift = std::make_shared<AnimationClip>("lift", 1.5f, WrapMode::Once);
    lift->AddCurve("Cannon", "Transform", "localEulerAngles.x",
                   AnimationCurve::FromPoints({{0, 0}, {0.15f, 0}, {1.3f, 105}}, CurveShape::Eased));
    const auto fold = [&] {
        const Quaternion q = cannon->transform().LocalRotation();
        // The leg's angle about X from its rotation, sign and all (it turns about X alone).
        return 2.0f * std::atan2(q.x, q.w) * math::kRad2Deg;
    };
    for (double fps : {30.0, 40.0, 45.0, 50.0, 55.0, 60.0, 72.0, 90.0, 120.0, 144.0}) {
        for (bool fade : {false, true}) {
            SCOPED_TRACE(std::to_string(fps) + " fps" + (fade ? ", faded in" : ""));
            cannon->transform().SetLocalRotation(math::Identity());
            if (fade)
                anim_->CrossFade(lift, 0.3f);
            else
                anim_->Play(lift);
            float last = 0;
            for (int frame = 0; frame < static_cast<int>(2.0 * fps); ++frame) {
                tw_.Step(1, 1.0 / fps);
                const float now = fold();
                ASSERT_GE(now, last - 0.01f) << "frame " << frame;  // folds up steadily, no flicker
                last = now;
            }
            EXPECT_NEAR(fold(), 105.0f, 0.01f);
            const Vector3 e = cannon->transform().LocalEulerAngles();
            EXPECT_NEAR(e.x, 105.0f, 0.01f);
            EXPECT_NEAR(std::fmod(e.y + 1.0f, 360.0f), 1.0f, 0.01f);
            EXPECT_NEAR(std::fmod(e.z + 1.0f, 360.0f), 1.0f, 0.01f);
        }
    }
}

TEST_F(AnimationPlayer, ClipEditedWhilePlayingIsReadAgain) {
    auto clip = SlideX("nod", 0, 1, 1, WrapMode::Loop);
    anim_->Play(clip);
    Step(2);
    clip->ClearCurves();
    clip->AddCurve("", "Transform", "localScale.y", AnimationCurve::Linear(0, 1, 1, 2));
    horse_->transform().SetLocalPosition(Vector3(7, 0, 0));
    Step(2);
    EXPECT_FLOAT_EQ(X(), 7);  // no longer driven, not even held at its old pose
    EXPECT_FLOAT_EQ(horse_->transform().LocalScale().y, 1.5f);
}

TEST_F(AnimationPlayer, ClipMaySwitchOffItsOwnObject) {
    auto clip = std::make_shared<AnimationClip>("vanish", 1.0f, WrapMode::Loop);
    clip->AddActive("", {{0, true}, {0.5f, false}});
    clip->AddCurve("", "Transform", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 1));
    anim_->Play(clip);
    Step(4);
    EXPECT_FALSE(horse_->ActiveSelf());
    EXPECT_FLOAT_EQ(X(), 0.5f);
    Step(4);  // paused with its object
    EXPECT_FLOAT_EQ(X(), 0.5f);
    EXPECT_TRUE(anim_->IsPlaying());
}

}  // namespace
}  // namespace engine::testing
