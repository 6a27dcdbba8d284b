// The random-sound sequence: clips in list order with wrap-around and pauses of the clip's length
// plus a random delay; clips on request after a delay; empty lists and missing pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_fixture.h"
#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/routine/scheduler.h"
#include "game/audio/random_sounds.h"

namespace audio_test {
namespace {

class RandomSoundsTest : public AudioTest {
protected:
    /// A RandomSounds with an audio source, its fields set before its creation.
    RandomSounds* Make(AudioClipList clips, float minDelay, float maxDelay, bool withSource = true) {
        engine::GameObject* go = engine::GameObject::Create("RandomSounds");
        go->SetActive(false);
        if (withSource) go->AddComponent<engine::AudioSource>();
        auto* r = go->AddComponent<RandomSounds>();
        r->SetClips(std::move(clips));
        r->SetDelayRange(minDelay, maxDelay);
        go->SetActive(true);
        return r;
    }

    /// A behaviour of its own to start routines on (the stage, in the game).
    engine::Behaviour* Caller() { return engine::GameObject::Create("Stage")->AddComponent<Probe>(); }

    class Probe : public engine::Behaviour {};
};

TEST_F(RandomSoundsTest, PlaysTheClipsInListOrderAndWrapsAround) {
    engine::Random::Seed(7);
    Make({Clip("c0", 0.1), Clip("c1", 0.2), Clip("c2", 0.1)}, 0.1f, 0.3f);
    Step(300);  // 5 s: each clip and its pause take at most 0.5 s
    const std::vector<engine::AudioEvent> starts = recorder().Starts();
    ASSERT_GE(starts.size(), 10u);
    for (std::size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(starts[i].clipName, "c" + std::to_string(i % 3)) << i;

    // Each pause is the clip's length plus a delay within [0.1, 0.3], to the frame.
    for (std::size_t i = 1; i < starts.size(); ++i) {
        const double length = starts[i - 1].clip->LengthSeconds();
        const double gap = starts[i].clock.gameTime - starts[i - 1].clock.gameTime;
        EXPECT_GE(gap, length + 0.1 - 1e-6) << i;
        EXPECT_LE(gap, length + 0.3 + 1.0 / 60.0 + 1e-6) << i;
    }
}

TEST_F(RandomSoundsTest, PlayOnRequestWaitsItsDelayOnTheCallersObject) {
    RandomSounds* r = Make({Clip("c0", 5.0), Clip("finish", 0.5)}, 10.0f, 10.0f);
    Step();
    recorder().Clear();
    engine::StartRoutine(*Caller(), r->Play(1, 2.1f));
    Step(125);  // 2.083 s
    EXPECT_EQ(recorder().StartCount("finish"), 0);
    Step(2);
    EXPECT_EQ(recorder().StartCount("finish"), 1);
}

TEST_F(RandomSoundsTest, ARequestOutlivingTheComponentDoesNothing) {
    RandomSounds* r = Make({Clip("c0", 5.0)}, 10.0f, 10.0f);
    Step();
    engine::StartRoutine(*Caller(), r->Play(0, 0.5f));
    engine::DestroyImmediate(&r->gameObject());
    recorder().Clear();
    Step(60);
    EXPECT_TRUE(recorder().Starts().empty());
}

TEST_F(RandomSoundsTest, MissingClipsAndSourcesPlayNothingAndSaySo) {
    Make({}, 0.0f, 0.0f);  // nothing to play: the sequence ends at once
    RandomSounds* r = Make({Clip("c0", 0.1)}, 0.0f, 0.0f);
    engine::StartRoutine(*Caller(), r->Play(4, 0.0f));
    Make({Clip("mute", 0.1)}, 0.0f, 0.0f, /*withSource=*/false);
    Step(30);
    EXPECT_EQ(log().Count("RandomSounds: no clips"), 1);
    EXPECT_EQ(log().Count("clip 4 asked of a list of 1"), 1);
    EXPECT_EQ(log().Count("RandomSounds: no audio source"), 1);
    EXPECT_EQ(recorder().StartCount("mute"), 0);
    EXPECT_GE(recorder().StartCount("c0"), 2);  // the good one keeps going
}

}  // namespace
}  // namespace audio_test
