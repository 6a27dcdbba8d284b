/*
 * Drives an AudioSource frame by frame in a test world and reads the result from two places: the
 * source's own state (playing, voice count, time) and the event log and live voices of a recording
 * device. The clips are silent, so what counts is their length, chosen to end on whole frames at
 * 60 fps: 0.5 s is 30 frames. Starts and explicit stops are logged at the moment of the call,
 * while a natural end is logged by a later frame step. A test builds its own AudioWorld, so its
 * log, voice ids and frame count begin afresh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio_fixture.h"
#include "engine/core/time.h"

using namespace engine;
using namespace engine::testing;

namespace {

using Kind = AudioEvent::Kind;

// Reduces the log to its event kinds in order, so one comparison with a literal list checks count
// and order together and fails on an unexpected extra event.
std::vector<Kind> Kinds(const RecordingAudioDevice& rec) {
    std::vector<Kind> out;
    for (auto& e : rec.Events()) out.push_back(e.kind);
    return out;
}

// --- playing state -------------------------------------------------------------------------------

TEST(AudioSource, OneShotsCountAsPlayingUntilTheLastEnds) {
    AudioWorld w;
    AudioSource* src = w.NewSource();
    ASSERT_EQ(src->Clip(), nullptr);
    EXPECT_FALSE(src->IsPlaying());

    src->PlayOneShot(SilentClip("a", 0.5));  // t = 0, ends at 0.5 s (frame 30)
    EXPECT_TRUE(src->IsPlaying());           // at once, before any audio pass
    w.Step(15);
    src->PlayOneShot(SilentClip("b", 0.5));  // t = 0.25, ends at 0.75 s (frame 45)
    EXPECT_EQ(src->VoiceCount(), 2);
    w.Step(15);
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_EQ(src->VoiceCount(), 1);  // "a" has ended, "b" goes on
    // Frame 44, one short of the end of "b", so the single step below pins the end to an exact
    // frame.
    w.Step(14);
    EXPECT_TRUE(src->IsPlaying());
    w.Step(1);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(src->VoiceCount(), 0);

    const auto& ev = w.recorder().Events();
    ASSERT_EQ(Kinds(w.recorder()), (std::vector<Kind>{Kind::Start, Kind::Start, Kind::End, Kind::End}));
    EXPECT_EQ(ev[2].clipName, "a");
    EXPECT_EQ(ev[2].clock.frame, 30);
    EXPECT_EQ(ev[3].clipName, "b");
    EXPECT_EQ(ev[3].clock.frame, 45);
}

TEST(AudioSource, ClipAndOneShotsPlayIndependently) {
    // The log runs: start music, start cue, end music at frame 15, start music, then stop and
    // start music at frame 21. That makes three starts of "music" against one of "cue", which is
    // still sounding at the end.
    AudioWorld w;
    AudioSource* src = w.NewSource();
    src->SetClip(SilentClip("music", 0.25));
    src->Play();
    src->PlayOneShot(SilentClip("cue", 0.5));
    w.Step(15);  // the clip has ended, the one-shot has not
    EXPECT_FLOAT_EQ(src->Time(), 0.0f);
    EXPECT_TRUE(src->IsPlaying());
    // Playing the clip again leaves the one-shot alone; a second Play restarts the clip only.
    src->Play();
    w.Step(6);
    src->Play();
    EXPECT_EQ(src->VoiceCount(), 2);
    EXPECT_EQ(w.recorder().StartCount("music"), 3);
    EXPECT_EQ(w.recorder().StartCount("cue"), 1);
    // Restarting logs the stop of the old voice before the start of the new one, so the last two
    // entries are Stop, Start.
    EXPECT_EQ(Kinds(w.recorder()).back(), Kind::Start);
    EXPECT_EQ(w.recorder().Events()[w.recorder().Events().size() - 2].kind, Kind::Stop);
}

struct PitchCase {
    const char* name;
    float pitch;
    double clipSeconds;
    bool oneShot;
    int frames;  // frames at 60 fps until the source reads not playing
};

class AudioSourcePitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(AudioSourcePitch, PlaysForLengthOverPitch) {
    const PitchCase c = GetParam();
    AudioWorld w;
    AudioSource* src = w.NewSource();
    src->SetPitch(c.pitch);
    auto clip = SilentClip("clip", c.clipSeconds);
    if (c.oneShot) {
        src->PlayOneShot(clip);
    } else {
        src->SetClip(clip);
        src->Play();
    }
    // Checked before the first step because FramesUntilSilent never returns less than 1: a source
    // that failed to start would also give 1 and pass the empty-clip row.
    ASSERT_TRUE(src->IsPlaying());
    EXPECT_EQ(w.FramesUntilSilent(*src), c.frames);
}

// Clip and one-shot rows both go above and below normal pitch or speed, as one formula must hold
// for both. The empty clip is the exception: 0 s would be 0 frames, yet the source counts as
// playing until the next audio pass, hence 1.
INSTANTIATE_TEST_SUITE_P(Cases, AudioSourcePitch,
                         ::testing::Values(PitchCase{"Normal", 1.0f, 0.5, false, 30},
                                           PitchCase{"Double", 2.0f, 0.5, false, 15},
                                           PitchCase{"Half", 0.5f, 0.25, false, 30},
                                           PitchCase{"OneAndAHalf", 1.5f, 0.5, false, 20},
                                           PitchCase{"OneShotDouble", 2.0f, 1.0, true, 30},
                                           PitchCase{"OneShotSlow", 0.75f, 0.25, true, 20},
                                           PitchCase{"EmptyClipEndsAtNextPass", 1.0f, 0.0, false, 1}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(AudioSource, PitchChangeDuringPlaybackChangesTheRateOfEveryVoice) {
    AudioWorld w;
    AudioSource* src = w.NewSource();
    src->SetClip(SilentClip("clip", 1.0));
    src->Play();
    src->PlayOneShot(SilentClip("shot", 1.0));
    w.Step(30);  // half of both clips played
    EXPECT_NEAR(src->Time(), 0.5f, 1e-4f);
    src->SetPitch(2.0f);  // the other half now takes 0.25 s
    // Six frames are 0.1 s, which at pitch 2 moves the clip on by 0.2 s, from 0.5 to 0.7. The 0.3
    // s left then take 0.15 s, or 9 frames, so both voices end at frame 30 + 6 + 9 = 45.
    w.Step(6);
    EXPECT_NEAR(src->Time(), 0.7f, 1e-4f);
    EXPECT_EQ(src->VoiceCount(), 2);
    w.Step(8);
    EXPECT_TRUE(src->IsPlaying());
    w.Step(1);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(w.recorder().Events().back().clock.frame, 45);
}

TEST(AudioSource, LoopingClipKeepsPlayingAndWraps) {
    AudioWorld w;
    AudioSource* src = w.NewSource();
    src->SetClip(SilentClip("loop", 0.5));
    src->SetLoop(true);
    src->Play();
    w.Step(135);  // 2.25 s: four and a half passes
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_NEAR(src->Time(), 0.25f, 1e-4f);
    EXPECT_EQ(Kinds(w.recorder()), (std::vector<Kind>{Kind::Start}));
    // Turning the loop off lets the current pass finish.
    src->SetLoop(false);
    // The loop stood at 0.25 s of 0.5, so 15 frames remain. The voice then closes with End, not
    // Stop, and the wraps before it left no event.
    EXPECT_EQ(w.FramesUntilSilent(*src), 15);
    EXPECT_EQ(Kinds(w.recorder()), (std::vector<Kind>{Kind::Start, Kind::End}));
}

TEST(AudioSource, StopSilencesClipAndOneShotsAtOnce) {
    AudioWorld w;
    AudioSource* src = w.NewSource();
    src->SetClip(SilentClip("loop", 0.5));
    src->SetLoop(true);
    src->Play();
    src->PlayOneShot(SilentClip("a", 2.0));
    src->PlayOneShot(SilentClip("b", 2.0));
    w.Step(10);
    src->Stop();
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(src->VoiceCount(), 0);
    EXPECT_EQ(w.recorder().VoiceCount(), 0u);
    EXPECT_EQ(Kinds(w.recorder()),
              (std::vector<Kind>{Kind::Start, Kind::Start, Kind::Start, Kind::Stop, Kind::Stop, Kind::Stop}));
    // 200 frames are over 3.3 s, longer than the 2 s one-shots would have lasted, so a late End
    // for a stopped voice would show up in the log.
    w.Step(200);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(w.recorder().Events().size(), 6u);  // nothing ends later: it was all stopped
}

TEST(AudioSource, PlaybackRunsOnRealTimeEvenWhenTheGameIsPaused) {
    AudioWorld w;
    // Scale 0 freezes game time while real time goes on, which separates the two clocks stamped on
    // an event.
    Time::SetTimeScale(0.0f);
    AudioSource* src = w.NewSource();
    src->PlayOneShot(SilentClip("shot", 0.5));
    EXPECT_EQ(w.FramesUntilSilent(*src), 30);
    const AudioEvent& end = w.recorder().Events().back();
    EXPECT_EQ(end.kind, Kind::End);
    EXPECT_NEAR(end.clock.time, 0.5, 1e-9);
    EXPECT_EQ(end.clock.gameTime, 0.0);
}

// --- properties ----------------------------------------------------------------------------------

struct ClampCase {
    float in;
    float volume;
    float pitch;
};

class AudioSourceClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(AudioSourceClamp, VolumeAndPitchStayInRange) {
    const ClampCase c = GetParam();
    AudioWorld w;
    AudioSource* src = w.NewSource();
    src->SetVolume(c.in);
    src->SetPitch(c.in);
    // Exact comparison is meant: values in range must come back untouched. It also catches a
    // stored NaN, which equals nothing, not even itself.
    EXPECT_EQ(src->Volume(), c.volume);
    EXPECT_EQ(src->Pitch(), c.pitch);
}

// Volume is held to 0..1 and pitch to 0..3, so 1.7 is cut to 1 as a volume but kept as a pitch,
// and 5 becomes 1 and 3. NaN falls back to 0 for volume but to normal speed, 1, for pitch.
INSTANTIATE_TEST_SUITE_P(Cases, AudioSourceClamp,
                         ::testing::Values(ClampCase{-0.5f, 0.0f, 0.0f}, ClampCase{0.0f, 0.0f, 0.0f},
                                           ClampCase{0.25f, 0.25f, 0.25f}, ClampCase{1.0f, 1.0f, 1.0f},
                                           ClampCase{1.7f, 1.0f, 1.7f}, ClampCase{5.0f, 1.0f, 3.0f},
                                           ClampCase{std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f}));

TEST(AudioSource, DefaultsAreFullVolumeNormalPitchNoLoopNoPlayOnAwake) {
    AudioWorld w;
    AudioSource* src = w.NewSource();
    EXPECT_EQ(src->Volume(), 1.0f);
    EXPECT_EQ(src->Pitch(), 1.0f);
    EXPECT_FALSE(src->Loop());
    EXPECT_FALSE(src->Mute());
    EXPECT_FALSE(src->PlayOnAwake());
}

TEST(AudioSource, VolumePitchAndMuteReachTheSoundingVoices) {
    AudioWorld w;
    AudioSource* src = w.NewSource();
    src->SetVolume(0.8f);
    src->SetClip(SilentClip("clip", 2.0));
    src->Play();
    src->PlayOneShot(SilentClip("shot", 2.0), 0.5f);
    const auto starts = w.recorder().Starts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_FLOAT_EQ(starts[0].params.gain, 0.8f);
    EXPECT_FLOAT_EQ(starts[1].params.gain, 0.4f);
    const VoiceId clipVoice = starts[0].voice, shotVoice = starts[1].voice;

    src->SetVolume(0.2f);  // as a fade-down does: what already sounds gets quieter
    src->SetPitch(1.25f);
    // FindVoice gives a voice's current parameters. The one-shot keeps its own scale through the
    // change: it began at 0.8 * 0.5 = 0.4 and is now at 0.2 * 0.5 = 0.1.
    EXPECT_FLOAT_EQ(w.recorder().FindVoice(clipVoice)->params.gain, 0.2f);
    EXPECT_FLOAT_EQ(w.recorder().FindVoice(shotVoice)->params.gain, 0.1f);
    EXPECT_FLOAT_EQ(w.recorder().FindVoice(shotVoice)->params.pitch, 1.25f);
    EXPECT_FALSE(w.recorder().FindVoice(shotVoice)->params.loop);

    src->SetMute(true);
    EXPECT_EQ(w.recorder().FindVoice(clipVoice)->params.gain, 0.0f);
    EXPECT_EQ(w.recorder().FindVoice(shotVoice)->params.gain, 0.0f);
    EXPECT_TRUE(src->IsPlaying());  // muted sources still play
    src->SetMute(false);
    // Back to 0.1, so muting overrides the gain without losing the volume or the shot's own scale.
    EXPECT_FLOAT_EQ(w.recorder().FindVoice(shotVoice)->params.gain, 0.1f);
}

TEST(AudioSource, ChangingTheClipStopsItButNotTheOneShots) {
    AudioWorld w;
    AudioSource* src = w.NewSource();
    src->SetClip(SilentClip("first", 1.0));
    src->Play();
    src->PlayOneShot(SilentClip("shot", 1.0));
    src->SetClip(SilentClip("second", 1.0));
    EXPECT_EQ(src->VoiceCount(), 1);
    EXPECT_EQ(w.recorder().Events().back().kind, Kind::Stop);
    EXPECT_EQ(w.recorder().Events().back().clipName, "first");
}

// --- the recording device's log ---------------------------------------------------------------

TEST(RecordingAudioDevice, LogsWhichClipStartedOnWhichSourceWhenAndHow) {
    AudioWorld w;
    Time::SetTimeScale(0.5f);
    AudioSource* left = w.NewSource("Left");
    AudioSource* right = w.NewSource("Right");
    right->SetVolume(0.5f);
    right->SetPitch(1.2f);
    right->SetClip(SilentClip("hum", 1.0));
    right->SetLoop(true);
    w.Step(3);
    left->PlayOneShot(SilentClip("click", 0.1), 0.75f);  // between frames 3 and 4
    w.Step(1);
    right->Play();

    const auto starts = w.recorder().Starts();
    ASSERT_EQ(starts.size(), 2u);
    const AudioEvent& click = starts[0];
    EXPECT_EQ(click.clipName, "click");
    EXPECT_EQ(click.sourceName, "Left");
    EXPECT_EQ(click.sourceId, left->InstanceId());
    // A start between frames carries the clock of the last frame stepped, 3, not of the audio pass
    // that follows. With the time scale at 0.5, those three frames are 3/60 s of real time but
    // 1.5/60 s of game time.
    EXPECT_EQ(click.clock.frame, 3);
    EXPECT_NEAR(click.clock.time, 3.0 / 60.0, 1e-9);
    EXPECT_NEAR(click.clock.gameTime, 1.5 / 60.0, 1e-9);
    EXPECT_FLOAT_EQ(click.params.gain, 0.75f);
    EXPECT_FLOAT_EQ(click.params.pitch, 1.0f);
    EXPECT_TRUE(click.oneShot);
    EXPECT_FALSE(click.params.loop);

    const AudioEvent& hum = starts[1];
    EXPECT_EQ(hum.clipName, "hum");
    EXPECT_EQ(hum.sourceName, "Right");
    EXPECT_EQ(hum.clock.frame, 4);
    EXPECT_FLOAT_EQ(hum.params.gain, 0.5f);
    EXPECT_FLOAT_EQ(hum.params.pitch, 1.2f);
    EXPECT_TRUE(hum.params.loop);
    EXPECT_FALSE(hum.oneShot);
    EXPECT_NE(hum.voice, click.voice);

    EXPECT_EQ(w.recorder().StartCount(), 2);
    EXPECT_EQ(w.recorder().StartCount("hum"), 1);
    EXPECT_EQ(w.recorder().StartCount("nothing"), 0);
}

TEST(RecordingAudioDevice, ReplacedDeviceLeavesNoVoiceBehind) {
    AudioWorld w;
    AudioSource* src = w.NewSource();
    src->PlayOneShot(SilentClip("shot", 1.0));
    // w.recorder() refers to the device installed by the AudioWorld constructor, so from here on
    // the log is read through the reference that SetDevice returns.
    auto& fresh = w.world().Service<AudioSystem>().SetDevice(std::make_unique<RecordingAudioDevice>());
    EXPECT_FALSE(src->IsPlaying());
    src->PlayOneShot(SilentClip("next", 1.0));
    EXPECT_EQ(fresh.StartCount("next"), 1);
    EXPECT_EQ(fresh.Starts()[0].voice, 2u);  // ids are the world's, not the device's
}

// --- life cycle ---------------------------------------------------------------------------------

TEST(AudioSource, DestroyingOrDeactivatingStopsEveryVoice) {
    struct Case {
        const char* name;
        void (*act)(GameObject&, AudioSource&);
    };
    const Case cases[] = {
        {"DestroyImmediate object", [](GameObject& go, AudioSource&) { DestroyImmediate(&go); }},
        {"DestroyImmediate component", [](GameObject&, AudioSource& s) { DestroyImmediate(&s); }},
        {"Deactivate", [](GameObject& go, AudioSource&) { go.SetActive(false); }},
        {"Disable", [](GameObject&, AudioSource& s) { s.SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioWorld w;
        GameObject* go = w.scene().CreateGameObject("Speaker");
        AudioSource* src = go->AddComponent<AudioSource>();
        src->SetClip(SilentClip("loop", 1.0));
        src->SetLoop(true);
        src->Play();
        src->PlayOneShot(SilentClip("shot", 1.0));
        w.Step(2);
        c.act(*go, *src);
        // The recorder is asked, not the source, since the DestroyImmediate rows leave no source
        // to ask.
        EXPECT_EQ(w.recorder().VoiceCount(), 0u);
        EXPECT_EQ(Kinds(w.recorder()), (std::vector<Kind>{Kind::Start, Kind::Start, Kind::Stop, Kind::Stop}));
    }
}

TEST(AudioSource, DeferredDestroyKeepsSoundingUntilTheFrameEnds) {
    AudioWorld w;
    GameObject* go = w.scene().CreateGameObject("Player");
    AudioSource* src = go->AddComponent<AudioSource>();
    src->PlayOneShot(SilentClip("shot", 1.0));
    Destroy(go);
    // Destroy does not act at once; the object goes during the next step. The log then shows Stop
    // at frame 1, not End, as the clip would have run to frame 60.
    EXPECT_TRUE(src->IsPlaying());
    w.Step();
    EXPECT_EQ(Kinds(w.recorder()), (std::vector<Kind>{Kind::Start, Kind::Stop}));
    EXPECT_EQ(w.recorder().Events()[1].clock.frame, 1);
}

TEST(AudioSource, InactiveSourceDoesNotPlayAndWarnsOnce) {
    AudioWorld w;
    GameObject* go = w.scene().CreateGameObject("Hidden");
    AudioSource* src = go->AddComponent<AudioSource>();
    src->SetClip(SilentClip("clip", 1.0));
    go->SetActive(false);
    // Three refused calls give one warning between them, whichever of the two methods was called.
    src->Play();
    src->PlayOneShot(SilentClip("shot", 1.0));
    src->PlayOneShot(SilentClip("shot", 1.0));
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(w.recorder().StartCount(), 0);
    EXPECT_EQ(w.log().Count("'Hidden'"), 1);
    go->SetActive(true);  // active again: plays, and would warn afresh next time
    src->PlayOneShot(SilentClip("shot", 1.0));
    EXPECT_EQ(w.recorder().StartCount(), 1);
    go->SetActive(false);
    src->Play();
    EXPECT_EQ(w.log().Count("'Hidden'"), 2);
}

TEST(AudioSource, PlayOnAwakeIsOffByDefaultAndPlaysOnEachEnable) {
    AudioWorld w;
    GameObject* go = w.scene().CreateGameObject("Speaker");
    AudioSource* src = go->AddComponent<AudioSource>();
    src->SetClip(SilentClip("clip", 1.0));
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(w.recorder().StartCount(), 0);

    // Setting the flag on an enabled source starts nothing by itself: the total of 1 comes from
    // SetActive(true) below. Had the setter played as well, the count would be 2.
    src->SetPlayOnAwake(true);
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(w.recorder().StartCount(), 1);
    EXPECT_TRUE(src->IsPlaying());
}

TEST(AudioSource, PlayOnAwakeInABuiltTreeStartsWhenTheTreeComesAlive) {
    AudioWorld w;
    AudioSource* src = nullptr;
    {
        // While the scope is open the tree is built but not awake, so the clip and flag set after
        // AddComponent are in place when the source first wakes. The closing brace, through the
        // scope's destructor, brings the tree alive; AddRoot alone starts nothing.
        CreationScope scope(w.scene());
        GameObject* root = w.scene().CreateGameObject("Level");
        GameObject* child = w.scene().CreateGameObject("Ambience", &root->transform());
        src = child->AddComponent<AudioSource>();
        src->SetClip(SilentClip("wind", 1.0));
        src->SetPlayOnAwake(true);
        scope.AddRoot(root);
        EXPECT_EQ(w.recorder().StartCount(), 0);
    }
    EXPECT_EQ(w.recorder().StartCount("wind"), 1);
    EXPECT_EQ(w.recorder().Starts()[0].sourceName, "Ambience");
    EXPECT_TRUE(src->IsPlaying());
}

TEST(AudioSource, PlayWithoutAClipDoesNothingAndOneShotWithoutAClipWarns) {
    AudioWorld w;
    AudioSource* src = w.NewSource();
    src->Play();
    src->PlayOneShot(nullptr);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(w.recorder().StartCount(), 0);
    EXPECT_EQ(w.log().Count("PlayOneShot without a clip"), 1);
}

}  // namespace

// --- the world's switches ------------------------------------------------------------------------

TEST(AudioSystem, MutedStopsWhatSoundsAndStartsNothingUntilUnmuted) {
    AudioWorld w;
    AudioSystem& audio = w.world().Service<AudioSystem>();
    AudioSource* src = w.NewSource();
    src->SetClip(SilentClip("loop", 0.5));
    src->SetLoop(true);
    src->Play();
    w.Step(3);
    audio.SetMuted(true);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(w.recorder().VoiceCount(), 0u);
    w.recorder().Clear();
    src->Play();
    src->PlayOneShot(SilentClip("shot", 0.2));
    w.Step(5);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_TRUE(w.recorder().Events().empty());  // nothing reached the device while muted
    audio.SetMuted(false);
    src->PlayOneShot(SilentClip("shot", 0.2));
    // One, not two: the shot asked for while muted was dropped, not queued until now.
    EXPECT_EQ(w.recorder().StartCount("shot"), 1);
}

TEST(AudioSystem, PausedHoldsEveryVoiceWhereItIsAndResumesFromThere) {
    AudioWorld w;
    AudioSystem& audio = w.world().Service<AudioSystem>();
    AudioSource* src = w.NewSource();
    src->PlayOneShot(SilentClip("long", 0.5));
    w.Step(15);  // 0.25 s in
    audio.SetPaused(true);
    src->PlayOneShot(SilentClip("late", 0.1));  // started while paused: waits at its beginning
    w.Step(120);
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_EQ(w.recorder().VoiceCount(), 2u);
    audio.SetPaused(false);
    // The held voices go on with the pitch they had: 0.1 s and 0.25 s are left.
    EXPECT_EQ(w.FramesUntilSilent(*src), 15);
    // Resuming continues the two voices and starts no new ones. "late" needs 6 frames and "long"
    // 15, so "long" decides when the source falls silent.
    EXPECT_EQ(w.recorder().StartCount(), 2);
    for (const AudioEvent& e : w.recorder().Events()) {
        if (e.kind == Kind::End) {
            EXPECT_EQ(e.params.pitch, 1.0f);
        }
    }
}

TEST(AudioSystem, MasterGainScalesEveryVoiceSoundingOrNew) {
    AudioWorld w;
    AudioSystem& audio = w.world().Service<AudioSystem>();
    AudioSource* src = w.NewSource();
    src->SetVolume(0.8f);
    src->PlayOneShot(SilentClip("before", 1.0));
    // Set between the two shots: "before" must be turned down while it sounds, and "after" must
    // start at the product, 0.8 * 0.5 = 0.4.
    audio.SetMasterGain(0.5f);
    src->PlayOneShot(SilentClip("after", 1.0));
    const auto starts = w.recorder().Starts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_FLOAT_EQ(starts[1].params.gain, 0.4f);
    // Looks each voice up by id for its present gain, which for "before" is no longer the one it
    // started with.
    for (const AudioEvent& s : starts) EXPECT_FLOAT_EQ(w.recorder().FindVoice(s.voice)->params.gain, 0.4f);
}
