/*
 * Plays a clip, given directly or drawn at random from a named pack, on an audio object made for
 * that one sound. PlayFromSoundPack and PlayClip both end in SpawnSoundSource, which builds the
 * object, sets up its source and schedules its removal. Init has to run before Default() can
 * return this asset.
 */
#include "game/audio/sound_holder.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

void SoundHolder::SoundOption::Describe(engine::TypeInfo<SoundOption>& t) {
    t.Field("clip", &SoundOption::clip);
    t.Field("volume", &SoundOption::volume);
}

void SoundHolder::SoundPack::Describe(engine::TypeInfo<SoundPack>& t) {
    t.Field("key", &SoundPack::key);
    t.Field("sounds", &SoundPack::sounds);
}

void SoundHolder::Describe(engine::TypeInfo<SoundHolder>& t) {
    t.Base<Data>();
    t.Field("soundPacks", &SoundHolder::soundPacks);
}

void SoundHolder::Init() {
    // weak_from_this yields an empty pointer when no shared_ptr owns the asset, where
    // shared_from_this would throw.
    std::shared_ptr<SoundHolder> self = std::static_pointer_cast<SoundHolder>(weak_from_this().lock());
    if (!self) {
        engine::Log::Info("SoundHolder: an asset not held by a shared pointer cannot be published");
        return;
    }
    // The static reference is weak, so publishing does not keep the asset alive. A later Init on
    // another holder replaces it.
    _default = self;
}

const SoundHolder::SoundOption* SoundHolder::GetRandomSound(std::string_view key) const {
    for (const SoundPack& pack : soundPacks) {
        // The first pack with the key decides: a later pack with the same key is not reached, even
        // if the first one is empty.
        if (pack.key != key) continue;
        if (pack.sounds.empty()) return nullptr;
        // The index relies on the integer Range leaving out its upper bound: three sounds give 0,
        // 1 or 2.
        const int pick = engine::Random::Range(0, static_cast<int>(pack.sounds.size()));
        return &pack.sounds[static_cast<std::size_t>(pick)];
    }
    return nullptr;
}

engine::AudioSource* SoundHolder::PlayFromSoundPack(std::string_view packName, bool isLoop) {
    const SoundOption* option = GetRandomSound(packName);
    if (!option || !option->clip) return nullptr;
    return SpawnSoundSource(option->clip, option->volume, isLoop);
}

void SoundHolder::PlayClip(const std::shared_ptr<engine::AudioClip>& clip) {
    if (clip) SpawnSoundSource(clip, 1.0f, false);
}

engine::AudioSource* SoundHolder::SpawnSoundSource(const std::shared_ptr<engine::AudioClip>& clip,
                                                   float volume, bool isLoop) {
    // Callers must therefore expect nullptr without a current world too, even for a valid pack and
    // clip.
    if (!engine::World::Current()) return nullptr;
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) engine::Log::Info("SoundHolder: no main camera; the sound is played from the scene root");
    engine::GameObject* player =
        engine::GameObject::Create("AudioPlayer", camera ? &camera->gameObject().transform() : nullptr);
    // A zero local position puts the object exactly on the camera, or at the origin when it has no
    // parent.
    player->transform().SetLocalPosition(engine::Vector3(0.0f));
    auto* source = player->AddComponent<engine::AudioSource>();
    source->SetClip(clip);
    // The shift is added to the source's own pitch, so a pitch of 1 ends between 0.9 and 1.1.
    source->SetPitch(source->Pitch() + engine::Random::Range(-0.1f, 0.1f));
    source->SetVolume(volume);
    source->SetLoop(isLoop);
    source->Play();
    // Destroyed after the clip's own length, whatever the pitch change made of its playing time.
    if (!isLoop) engine::Destroy(player, clip->Length());
    // Without looping, the source goes away with its object after the clip's length, so a caller
    // must not keep this raw pointer beyond that.
    return source;
}
