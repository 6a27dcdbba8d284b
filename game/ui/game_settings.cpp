/*
 * Keeps two on/off switches in Prefs and pushes them into the current world's audio and haptics
 * services. Each setter stores first and then applies, and Apply replays the stored values when a
 * world starts.
 */
#include "game/ui/game_settings.h"

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/services/haptics.h"
#include "engine/services/key_value_store.h"

namespace {

// Any stored value but 0 counts as on: a hand-edited file cannot switch sound off by accident.
bool ReadSwitch(const char* key) {
    return engine::Prefs::GetInt(key, 1) != 0;
}

// The service takes the opposite sense, so on becomes muted = false. Without a current world
// nothing is applied and only the stored value remains, for a later Apply to pick up.
void ApplySound(bool on) {
    if (engine::World* world = engine::World::Current()) world->Service<engine::AudioSystem>().SetMuted(!on);
}

void ApplyVibration(bool on) {
    if (engine::World* world = engine::World::Current())
        world->Service<engine::HapticsService>().SetEnabled(on);
}

}  // namespace

bool GameSettings::SoundOn() {
    return ReadSwitch(PREFS_KEY_SOUND_ON);
}
bool GameSettings::VibrationOn() {
    return ReadSwitch(PREFS_KEY_VIBRATION_ON);
}

void GameSettings::SetSoundOn(bool on) {
    engine::Prefs::SetInt(PREFS_KEY_SOUND_ON, on ? 1 : 0);
    ApplySound(on);
}

void GameSettings::SetVibrationOn(bool on) {
    engine::Prefs::SetInt(PREFS_KEY_VIBRATION_ON, on ? 1 : 0);
    ApplyVibration(on);
}

void GameSettings::Apply() {
    if (engine::World* world = engine::World::Current())
        world->Service<engine::AudioSystem>().SetMasterGain(kMixGain);
    ApplySound(SoundOn());
    ApplyVibration(VibrationOn());
}
