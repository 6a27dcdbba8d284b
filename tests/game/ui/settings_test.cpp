// The player's sound and vibration switches: stored choices take effect as the scene is created
// (before any sound plays), and flipping a switch acts at once on every sound and vibration.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/services/haptics.h"
#include "engine/services/key_value_store.h"
#include "game/ui/game_settings.h"
#include "game/ui/panel_settings.h"
#include "support/test_world.h"

namespace {

// The clip holds 200 samples at 1000 per second, so it lasts 0.2 s. A sound played and checked
// with no step between cannot have ended by itself.
std::shared_ptr<engine::AudioClip> Clip() {
    return engine::AudioClip::Create("beep", std::vector<float>(200, 0.0f), 1000);
}

struct SettingsWorld {
    engine::testing::TestWorld tw;
    // The audio system owns the device and this reference only borrows it. tw must stay declared
    // first, since this initializer and the next one use it.
    engine::RecordingAudioDevice& audio =
        tw.world().Service<engine::AudioSystem>().SetDevice(std::make_unique<engine::RecordingAudioDevice>());
    engine::AudioSource* source = tw.scene().CreateGameObject("Speaker")->AddComponent<engine::AudioSource>();

    /// The settings screen is created, as the scene's loading does at every start.
    void CreateSettingsScreen() {
        tw.scene().CreateGameObject("PanelSettings")->AddComponent<PanelSettings>();
    }
};

TEST(GameSettings, StoredSwitchesOffMuteAndStillTheDevicesFromTheStart) {
    SettingsWorld w;
    // Both switches must be stored before CreateSettingsScreen, because creating the screen is
    // what makes them take effect.
    engine::Prefs::SetInt(GameSettings::PREFS_KEY_SOUND_ON, 0);
    engine::Prefs::SetInt(GameSettings::PREFS_KEY_VIBRATION_ON, 0);
    w.CreateSettingsScreen();
    w.source->PlayOneShot(Clip());
    engine::Haptics::Play(engine::HapticPreset::HeavyImpact);
    // Three frames run so that a start or a vibration delivered later than its call would still be
    // caught.
    w.tw.Step(3);
    EXPECT_TRUE(w.audio.Events().empty());
    EXPECT_EQ(w.tw.haptics().PlayCount(engine::HapticPreset::HeavyImpact), 0);
}

TEST(GameSettings, AbsentSwitchesReadOnAndFlippingActsAtOnce) {
    SettingsWorld w;
    w.CreateSettingsScreen();
    EXPECT_TRUE(GameSettings::SoundOn());
    EXPECT_TRUE(GameSettings::VibrationOn());
    w.source->PlayOneShot(Clip());
    // No frame has run yet, so a start reaches the device within the PlayOneShot call itself.
    EXPECT_EQ(w.audio.StartCount("beep"), 1);

    GameSettings::SetSoundOn(false);
    EXPECT_FALSE(w.source->IsPlaying());  // what sounded stops
    w.source->PlayOneShot(Clip());
    EXPECT_EQ(w.audio.StartCount("beep"), 1);
    GameSettings::SetVibrationOn(false);
    engine::Haptics::Play(engine::HapticPreset::LightImpact);
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(engine::Prefs::GetInt(GameSettings::PREFS_KEY_SOUND_ON, -1), 0);
    EXPECT_EQ(engine::Prefs::GetInt(GameSettings::PREFS_KEY_VIBRATION_ON, -1), 0);

    GameSettings::SetSoundOn(true);
    GameSettings::SetVibrationOn(true);
    w.source->PlayOneShot(Clip());
    engine::Haptics::Play(engine::HapticPreset::LightImpact);
    EXPECT_EQ(w.audio.StartCount("beep"), 2);
    // LightImpact was asked for twice, once while off. A count of 1 shows that the muted request
    // was dropped, not kept until the switch came back on.
    EXPECT_EQ(w.tw.haptics().PlayCount(engine::HapticPreset::LightImpact), 1);
}

}  // namespace
