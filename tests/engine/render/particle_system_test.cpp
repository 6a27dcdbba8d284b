/*
 * Checks when a particle effect counts as playing: how long a one-shot lasts, what restarts or
 * stops it, and how activation, game time and parent objects affect it. Tests that need a clock
 * step a TestWorld in frames of 1/60 s, so frame counts stand for seconds of game time. Tests that
 * call Play themselves mostly start from the idle system MakeSystem returns; the activation test
 * adds its component directly to see the automatic start. Curves and gradients are evaluated on
 * their own, without a world.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/particle_system.h"
#include "support/test_world.h"

using namespace engine;
using namespace engine::testing;

namespace {

ParticleSystem* MakeSystem(Scene& scene, bool looping, float duration, float lifetime,
                           Transform* parent = nullptr) {
    GameObject* go = scene.CreateGameObject("Effect", parent);
    auto* ps = go->AddComponent<ParticleSystem>();
    // Adding the component to an active object already starts it, so it is stopped before the
    // settings change and the caller gets an idle system.
    ps->Stop();
    ps->looping = looping;
    ps->duration = duration;
    ps->startLifetime = lifetime;
    return ps;
}

struct PlayCase {
    const char* name;
    bool looping;
    float duration, lifetime;
    int frames;  // of 1/60 s after Play
    bool playing;
};

class ParticlePlay : public ::testing::TestWithParam<PlayCase> {};

TEST_P(ParticlePlay, PlaysForDurationPlusLifetimeUnlessLooping) {
    const PlayCase& c = GetParam();
    TestWorld tw;
    tw.Step(5);  // a clock that is not at zero
    ParticleSystem* ps = MakeSystem(tw.scene(), c.looping, c.duration, c.lifetime);
    EXPECT_FALSE(ps->IsPlaying());
    ps->Play();
    EXPECT_TRUE(ps->IsPlaying());
    tw.Step(c.frames);
    EXPECT_EQ(ps->IsPlaying(), c.playing) << c.name;
}

// A one-shot of 1.0 s with a 0.5 s lifetime ends after 1.5 s, which is 90 frames. The cases take
// 89 and 91 because rounding in the summed clock could tip frame 90 either way. In
// lifetime_counts_too the end is at 2.5 s, or 150 frames, so 140 is still playing although the
// duration ran out at frame 30.
INSTANTIATE_TEST_SUITE_P(Cases, ParticlePlay,
                         ::testing::Values(PlayCase{"one_shot_midway", false, 1.0f, 0.5f, 60, true},
                                           PlayCase{"one_shot_just_before_end", false, 1.0f, 0.5f, 89, true},
                                           PlayCase{"one_shot_just_after_end", false, 1.0f, 0.5f, 91, false},
                                           PlayCase{"lifetime_counts_too", false, 0.5f, 2.0f, 140, true},
                                           PlayCase{"looping_keeps_going", true, 0.5f, 0.5f, 600, true}),
                         [](const ::testing::TestParamInfo<PlayCase>& p) {
                             // gtest accepts only letters, digits and underscores here, and each
                             // name must be unique in the suite.
                             return std::string(p.param.name);
                         });

TEST(ParticleSystem, PlayWhilePlayingDoesNotRestartAndPlayAfterTheEndDoes) {
    TestWorld tw;
    ParticleSystem* ps = MakeSystem(tw.scene(), false, 1.0f, 0.0f);
    ps->Play();
    tw.Step(30);
    ps->Play();  // half way: keeps the original start
    EXPECT_NEAR(ps->PlayTime(), 0.5f, 1e-4f);
    // 61 frames since the first Play is just past the 1 s end. Had the second Play restarted the
    // clock, only 31 would have passed and the system would still be playing.
    tw.Step(31);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_FLOAT_EQ(ps->PlayTime(), 0.0f);
    ps->Play();
    EXPECT_TRUE(ps->IsPlaying());
    tw.Step(30);
    EXPECT_TRUE(ps->IsPlaying());
}

TEST(ParticleSystem, StopEndsPlayAtOnce) {
    TestWorld tw;
    // Looping, so the system cannot run out by itself and only Stop explains the end.
    ParticleSystem* ps = MakeSystem(tw.scene(), true, 1.0f, 1.0f);
    ps->Play();
    tw.Step(3);
    ps->Stop();
    EXPECT_FALSE(ps->IsPlaying());
    tw.Step(3);
    EXPECT_FALSE(ps->IsPlaying());
}

TEST(ParticleSystem, GameTimeDrivesTheEndSoPausedTimeKeepsItPlaying) {
    TestWorld tw;
    ParticleSystem* ps = MakeSystem(tw.scene(), false, 0.5f, 0.5f);
    ps->Play();
    Time::SetTimeScale(0.0f);
    // Two seconds of frames, twice the 1 s this effect lasts, yet at scale 0 no game time passes.
    tw.Step(120);
    EXPECT_TRUE(ps->IsPlaying());
    Time::SetTimeScale(1.0f);
    // The full 60 frames are still to run, plus one to get clear of the boundary.
    tw.Step(61);
    EXPECT_FALSE(ps->IsPlaying());
}

TEST(ParticleSystem, PlayOnAwakeFollowsActivation) {
    TestWorld tw;
    GameObject* go = tw.scene().CreateGameObject("Effect");
    auto* ps = go->AddComponent<ParticleSystem>();
    EXPECT_TRUE(ps->IsPlaying()) << "plays as soon as it is on an active object";
    go->SetActive(false);
    EXPECT_FALSE(ps->IsPlaying());
    ps->Play();
    EXPECT_FALSE(ps->IsPlaying()) << "Play is ignored on an inactive object";
    // The ignored Play left nothing behind; it is playOnAwake that starts the system here.
    go->SetActive(true);
    EXPECT_TRUE(ps->IsPlaying());

    // The flag is read at each activation, so changing it after the component was added still
    // counts.
    ps->playOnAwake = false;
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_FALSE(ps->IsPlaying());

    // Added while inactive: nothing until the object is activated.
    GameObject* later = tw.scene().CreateGameObject("Later");
    later->SetActive(false);
    auto* quiet = later->AddComponent<ParticleSystem>();
    EXPECT_FALSE(quiet->IsPlaying());
    later->SetActive(true);
    EXPECT_TRUE(quiet->IsPlaying());
}

TEST(ParticleSystem, PlayAndStopReachChildSystems) {
    TestWorld tw;
    ParticleSystem* root = MakeSystem(tw.scene(), true, 1, 1);
    ParticleSystem* child = MakeSystem(tw.scene(), true, 1, 1, &root->transform());
    ParticleSystem* grandchild = MakeSystem(tw.scene(), true, 1, 1, &child->transform());
    root->Play();
    EXPECT_TRUE(child->IsPlaying());
    EXPECT_TRUE(grandchild->IsPlaying());
    // Stop travels down to the grandchild but not up to the root.
    child->Stop();
    EXPECT_TRUE(root->IsPlaying());
    EXPECT_FALSE(grandchild->IsPlaying());
    root->Stop();
    // With false the call stays on this one system, so neither its child nor its parent starts.
    child->Play(false);
    EXPECT_TRUE(child->IsPlaying());
    EXPECT_FALSE(grandchild->IsPlaying());
    EXPECT_FALSE(root->IsPlaying());
    child->Stop(false);
    root->Play(false);
    EXPECT_FALSE(child->IsPlaying());
}

TEST(ParticleSystem, CurvesAndGradientsInterpolateBetweenKeys) {
    // A curve without keys is a constant 1.
    ParticleCurve flat;
    EXPECT_FLOAT_EQ(flat.Evaluate(0.3f), 1.0f);
    // Between keys the value is linear: 0.4 is halfway from 0.2 to 0.6, giving 2. Outside them the
    // nearest end key holds, so 0.0 gives 1 and 2.0 gives 0.
    ParticleCurve curve{{{0.2f, 1.0f}, {0.6f, 3.0f}, {1.0f, 0.0f}}};
    const struct {
        float t, value;
    } cases[] = {{0.0f, 1.0f}, {0.2f, 1.0f}, {0.4f, 2.0f}, {0.6f, 3.0f},
                 {0.8f, 1.5f}, {1.0f, 0.0f}, {2.0f, 0.0f}};
    for (const auto& c : cases) EXPECT_NEAR(curve.Evaluate(c.t), c.value, 1e-5f) << c.t;

    ParticleGradient white;
    EXPECT_EQ(white.Evaluate(0.5f), Color::White());
    // Alpha is interpolated like the colour channels: a quarter of the way along, red and alpha
    // have dropped to 0.75 and blue has risen to 0.25.
    ParticleGradient fade{{{0.0f, Color(1, 0, 0, 1)}, {1.0f, Color(0, 0, 1, 0)}}};
    const Color mid = fade.Evaluate(0.25f);
    EXPECT_NEAR(mid.r, 0.75f, 1e-6f);
    EXPECT_NEAR(mid.b, 0.25f, 1e-6f);
    EXPECT_NEAR(mid.a, 0.75f, 1e-6f);
}

}  // namespace
