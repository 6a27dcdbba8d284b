// game/audio/sound_holder.h — named sound packs that spawn free-standing sources at the camera.
//
// A SoundHolder asset lists packs, each a key and a list of options (a clip and its volume). Once
// initialised with the other data assets at scene start it is SoundHolder::Default(). Nothing in
// the game calls it; it serves events bound to scene objects by authors. Each play spawns a new
// object "AudioPlayer" under the main camera (at its position) with its own source, its pitch
// shifted by a random amount in [-0.1, 0.1]; a source that does not loop destroys its object
// after the clip's length in game seconds, a looping one is left to the caller.
//
// Unknown or empty packs and options without a clip give nothing. Without a main camera the
// object is made at the scene root instead (one log line).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "game/framework/data.h"

class SoundHolder : public Data {
public:
    struct SoundOption {
        std::shared_ptr<engine::AudioClip> clip;
        float volume = 1.0f;
        static void Describe(engine::TypeInfo<SoundOption>& t);
    };
    struct SoundPack {
        std::string key;
        std::vector<SoundOption> sounds;
        static void Describe(engine::TypeInfo<SoundPack>& t);
    };

    std::vector<SoundPack> soundPacks;

    /// The instance published by Init; nullptr before (or once that asset is gone).
    static SoundHolder* Default() { return _default.lock().get(); }
    /// Publishes this asset as Default(). An asset not owned by a std::shared_ptr cannot be held
    /// and is not published (one log line).
    void Init() override;

    /// Spawns a source for a random option of the pack `packName` (exact, case-sensitive key) at
    /// the option's volume; nullptr for an unknown or empty pack or an option without a clip.
    engine::AudioSource* PlayFromSoundPack(std::string_view packName, bool isLoop);
    /// Spawns a source for `clip` at volume 1, not looping; nothing for a null clip.
    void PlayClip(const std::shared_ptr<engine::AudioClip>& clip);
    /// A random option of the pack `key`; nullptr for an unknown or empty pack. Valid while the
    /// asset is unchanged.
    const SoundOption* GetRandomSound(std::string_view key) const;

    /// Content field "soundPacks".
    static void Describe(engine::TypeInfo<SoundHolder>& t);

private:
    engine::AudioSource* SpawnSoundSource(const std::shared_ptr<engine::AudioClip>& clip, float volume,
                                          bool isLoop);

    static inline std::weak_ptr<SoundHolder> _default;
};
