// game/ui/game_settings.h — the player's sound and vibration switches.
//
// Both are stored in the key-value store as "SoundOn" and "VibrationOn" (1 on, 0 off; absent
// reads on) and applied to the current world at once: sound off mutes the audio service (every
// sound stops and none starts), vibration off gates the haptics service (no preset reaches the
// device, whichever backend it is). Apply() puts the stored values into effect, with the game's
// mix headroom (kMixGain); the settings screen calls it when the scene is created, so a restart
// keeps what the player chose.
#pragma once

class GameSettings {
public:
    static constexpr const char* PREFS_KEY_SOUND_ON = "SoundOn";
    static constexpr const char* PREFS_KEY_VIBRATION_ON = "VibrationOn";
    /// The master gain of the game's mix: the loudest moments (a tool running under the praise,
    /// the fanfare and a neigh) stay below full scale.
    static constexpr float kMixGain = 0.7f;

    static bool SoundOn();
    static bool VibrationOn();
    /// Stores the switch and applies it at once.
    static void SetSoundOn(bool on);
    static void SetVibrationOn(bool on);
    /// Applies both stored switches to the current world.
    static void Apply();
};
