// Tool sounds: the 0.2 speed threshold of moving and stopping, the fades and their range, the
// per-action sounds, and a set used before it has a source.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "audio_fixture.h"
#include "engine/core/transform.h"
#include "game/audio/tool_sounds.h"

namespace audio_test {
namespace {

class ToolSoundsTest : public AudioTest {
protected:
    ToolSoundsTest() : tool_(engine::GameObject::Create("Spatula")) {
        sounds_->SetVolumeRange(0.1f, 0.8f);
        sounds_->SetClips({Clip("move", 2.0)}, {Clip("stop", 0.2)},
                          {Clip("blow0"), Clip("blow1"), Clip("blow2")});
    }

    /// Initialises the set on the tool, with its source starting silent.
    engine::AudioSource* Ready() {
        sounds_->Initialize(&tool_->transform());
        engine::AudioSource* source = sounds_->Source();
        source->SetVolume(0.0f);
        return source;
    }

    engine::GameObject* tool_;
    std::shared_ptr<ToolSounds> sounds_ = std::make_shared<ToolSounds>();
};

TEST_F(ToolSoundsTest, InitializeMakesAQuietNonLoopingSourceUnderTheTool) {
    sounds_->Initialize(&tool_->transform());
    engine::AudioSource* source = sounds_->Source();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->gameObject().Name(), "Audio Source");
    EXPECT_EQ(source->transform().Parent(), &tool_->transform());
    EXPECT_FALSE(source->Loop());
    EXPECT_FALSE(source->PlayOnAwake());
    EXPECT_FALSE(source->IsPlaying());
}

struct SpeedCase {
    const char* name;
    bool movingBefore;  // the tool was moving (Move(1) and half a second) before the step
    float speed;        // the drag step: Move(speed)
    int movingStarts;   // moving clips started by the step
    int stopStarts;     // stop clips started by the step
    bool movedAfter;
    float volumeAfter;  // one second later
};

void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolSoundsSpeed : public ToolSoundsTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(ToolSoundsSpeed, MovingAboveTwoTenthsStoppingAtOrBelow) {
    const SpeedCase& c = GetParam();
    engine::AudioSource* source = Ready();
    if (c.movingBefore) {
        sounds_->Move(1.0f);
        Step(30);
        ASSERT_FLOAT_EQ(source->Volume(), 0.8f);
        ASSERT_TRUE(source->IsPlaying());
        recorder().Clear();
    }

    sounds_->Move(c.speed);
    EXPECT_EQ(recorder().StartCount("move"), c.movingStarts);
    EXPECT_EQ(recorder().StartCount("stop"), c.stopStarts);
    EXPECT_EQ(sounds_->Moved(), c.movedAfter);
    Step(60);
    EXPECT_NEAR(source->Volume(), c.volumeAfter, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ToolSoundsSpeed,
    ::testing::Values(
        // From rest: only a speed above 0.2 starts the sound (and fades up from silence).
        SpeedCase{"RestAtThreshold", false, 0.2f, 0, 0, false, 0.0f},
        SpeedCase{"RestJustAbove", false, 0.21f, 1, 0, true, 0.8f},
        SpeedCase{"RestStill", false, 0.0f, 0, 0, false, 0.0f},  // a stop without a move does nothing
        // While moving: 0.2 exactly counts as stopped; the moving clip still sounds, so none starts.
        SpeedCase{"MovingAtThreshold", true, 0.2f, 0, 1, false, 0.1f},
        SpeedCase{"MovingFast", true, 0.5f, 0, 0, true, 0.8f},
        SpeedCase{"MovingReleased", true, 0.0f, 0, 1, false, 0.1f}),
    [](const ::testing::TestParamInfo<SpeedCase>& p) { return std::string(p.param.name); });

TEST_F(ToolSoundsTest, StopFadesDownAndLetsTheMovingClipRingOut) {
    engine::AudioSource* source = Ready();
    sounds_->Move(1.0f);
    Step(30);
    sounds_->Stop(0.0f);
    sounds_->Stop(0.0f);  // already stopped: no second stop sound
    EXPECT_EQ(recorder().StartCount("stop"), 1);
    Step(15);
    EXPECT_GT(source->Volume(), 0.1f);  // halfway through the 0.5 s fade
    Step(16);
    EXPECT_FLOAT_EQ(source->Volume(), 0.1f);
    EXPECT_TRUE(source->IsPlaying());  // the 2 s moving clip goes on, quieter
    for (const engine::AudioEvent& e : recorder().Events()) EXPECT_NE(e.kind, engine::AudioEvent::Kind::Stop);
}

TEST_F(ToolSoundsTest, TheMovingSoundStartsAgainOnlyOnceItHasEnded) {
    Ready();
    for (int frame = 0; frame < 100; ++frame) {  // 1.67 s of steady moving
        sounds_->Move(1.0f);
        Step();
    }
    EXPECT_EQ(recorder().StartCount("move"), 1);
    for (int frame = 0; frame < 40; ++frame) {  // past the end of the 2 s clip
        sounds_->Move(1.0f);
        Step();
    }
    EXPECT_EQ(recorder().StartCount("move"), 2);
}

TEST_F(ToolSoundsTest, SpeedIndependentMoveFadesUpQuicklyAndArmsTheStop) {
    engine::AudioSource* source = Ready();
    sounds_->Move();
    sounds_->Move();  // the clip is sounding: not started twice
    EXPECT_EQ(recorder().StartCount("move"), 1);
    EXPECT_TRUE(sounds_->Moved());
    Step(6);  // 0.1 s
    EXPECT_FLOAT_EQ(source->Volume(), 0.8f);
    sounds_->Stop(0.0f);
    EXPECT_EQ(recorder().StartCount("stop"), 1);
    EXPECT_FALSE(sounds_->Moved());
}

TEST_F(ToolSoundsTest, AnEmptyStopListStillFadesDown) {
    sounds_->SetClips({Clip("move", 2.0)}, {}, {});
    engine::AudioSource* source = Ready();
    sounds_->Move(1.0f);
    Step(30);
    recorder().Clear();
    sounds_->Stop(0.0f);
    Step(31);
    EXPECT_TRUE(recorder().Starts().empty());
    EXPECT_FLOAT_EQ(source->Volume(), 0.1f);
    EXPECT_FALSE(sounds_->Moved());
}

struct VolumeCase {
    const char* name;
    float request;
    float end;
};

void PrintTo(const VolumeCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolSoundsVolume : public ToolSoundsTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(ToolSoundsVolume, FadesWithinTheRangeAndReportsTheVolumeAtTheCall) {
    const VolumeCase& c = GetParam();
    engine::AudioSource* source = Ready();
    source->SetVolume(0.5f);
    int completed = 0;
    EXPECT_FLOAT_EQ(sounds_->Volume(c.request, 0.25f, [&completed]() { ++completed; }), 0.5f);
    EXPECT_FLOAT_EQ(source->Volume(), 0.5f);  // nothing changes before the tween runs
    Step(16);
    EXPECT_FLOAT_EQ(source->Volume(), c.end);
    EXPECT_EQ(completed, c.request < 0.0f ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ToolSoundsVolume,
    ::testing::Values(VolumeCase{"AboveTheRange", 1.0f, 0.8f}, VolumeCase{"BelowTheRange", 0.05f, 0.1f},
                      VolumeCase{"InsideTheRange", 0.3f, 0.3f}, VolumeCase{"Negative", -1.0f, 0.5f}),
    [](const ::testing::TestParamInfo<VolumeCase>& p) { return std::string(p.param.name); });

TEST_F(ToolSoundsTest, ActionEndPlaysByIndexOrAtRandomAndNothingOutsideTheList) {
    Ready();
    sounds_->ActionEnd(1, false);
    sounds_->ActionEnd(2, false);
    EXPECT_EQ(Started(), (std::vector<std::string>{"blow1", "blow2"}));

    recorder().Clear();
    sounds_->ActionEnd(3, false);  // the hammer's count ran past the list
    sounds_->ActionEnd(-1, false);
    EXPECT_TRUE(recorder().Starts().empty());
    EXPECT_EQ(log().Count("clip 3 asked of a list of 3"), 1);

    for (int i = 0; i < 20; ++i) sounds_->ActionEnd(99, true);  // random ignores the index
    EXPECT_EQ(recorder().StartCount(), 20);
    for (const std::string& name : Started()) EXPECT_EQ(name.rfind("blow", 0), 0u) << name;
}

TEST_F(ToolSoundsTest, EmptyListsPlayNothingAndSayItOnce) {
    sounds_->SetClips({}, {}, {});
    Ready();
    for (int i = 0; i < 5; ++i) {
        sounds_->Move(1.0f);
        sounds_->ActionEnd(0, true);
        Step();
    }
    EXPECT_TRUE(recorder().Starts().empty());
    EXPECT_TRUE(sounds_->Moved());  // the tool still counts as moving
    EXPECT_EQ(log().Count("empty list"), 1);
}

TEST_F(ToolSoundsTest, BeforeInitializeEverythingIsSilentAndSaidOnce) {
    EXPECT_FLOAT_EQ(sounds_->Volume(0.5f, 0.1f), 0.0f);
    sounds_->Move(1.0f);
    sounds_->Move();
    sounds_->Stop(0.0f);
    sounds_->ActionEnd(0, false);
    Step(10);
    EXPECT_TRUE(recorder().Starts().empty());
    EXPECT_FALSE(sounds_->Moved());
    EXPECT_EQ(log().Count("before Initialize"), 1);
}

TEST_F(ToolSoundsTest, TheSourceGoesWithTheToolAndANewToolMakesItsOwn) {
    Ready();
    engine::DestroyImmediate(tool_);
    EXPECT_EQ(sounds_->Source(), nullptr);
    sounds_->Move(1.0f);  // the next level's tool has not initialised it yet: silent, no crash
    EXPECT_TRUE(recorder().Starts().empty());

    engine::GameObject* next = engine::GameObject::Create("Spatula");
    sounds_->Initialize(&next->transform());
    sounds_->Move(1.0f);
    EXPECT_EQ(recorder().StartCount("move"), 1);
}

}  // namespace
}  // namespace audio_test
