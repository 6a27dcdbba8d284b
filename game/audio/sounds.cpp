/*
 * Gives a sound set its own audio source and the common steps for fading its volume, choosing
 * clips and playing them once. Initialize must run first: Volume and PlayOnce fetch the source
 * through SourceOrWarn and do nothing without it. The pickers need no source and return null when
 * they have no clip to give. PlayOnce accepts null, so a picker's result can be passed straight to
 * it.
 */
#include "game/audio/sounds.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/tween/kinds.h"

void Sounds::Describe(engine::TypeInfo<Sounds>& t) {
    t.Field("_minVolume", &Sounds::_minVolume);
    t.Field("_maxVolume", &Sounds::_maxVolume);
    t.Field("_minPitch", &Sounds::_minPitch);
    t.Field("_maxPitch", &Sounds::_maxPitch);
}

void Sounds::Initialize(engine::Transform* transform) {
    if (!transform) {
        engine::Log::Info("Sounds: Initialize without a transform; this sound set stays silent");
        return;
    }
    engine::GameObject* holder = engine::GameObject::Create("Audio Source", transform);
    auto* source = holder->AddComponent<engine::AudioSource>();
    source->SetPlayOnAwake(false);
    source->SetLoop(false);
    // A repeated call points the set at the newest source. The earlier holder object is not
    // destroyed here; the set just stops using it.
    _audioSource.Reset(source);
}

engine::AudioSource* Sounds::SourceOrWarn(const char* what) {
    engine::AudioSource* source = _audioSource.Get();
    // The flag is shared by all callers, so only the first failed call is logged, and a later
    // successful Initialize does not clear it.
    if (!source && !warnedNoSource_) {
        engine::Log::Info(std::string("Sounds: ") + what +
                          " before Initialize (or after its object was destroyed); nothing is played");
        warnedNoSource_ = true;
    }
    return source;
}

float Sounds::Volume(float value, float duration, engine::Action<> callback) {
    engine::AudioSource* source = SourceOrWarn("Volume");
    if (!source) return 0.0f;
    const float current = source->Volume();
    // A negative value makes the call a plain query of the volume: no tween starts and the
    // callback is dropped without being called.
    if (value < 0.0f) return current;
    // The lower bound first, then the upper one, so that a reversed range cannot trap the call.
    float end = value < _minVolume ? _minVolume : value;
    // With a range of 0.2 to 0.8, 0.1 becomes 0.2 and 1 becomes 0.8. With the range reversed, 0.8
    // to 0.2, any value ends at 0.2.
    if (end > _maxVolume) end = _maxVolume;
    engine::Tween fade = engine::tween::To(
        source, [source]() { return source->Volume(); }, [source](float v) { source->SetVolume(v); }, end,
        duration);
    if (callback) fade.OnComplete([callback = std::move(callback)]() { callback(); });
    return current;
}

std::shared_ptr<engine::AudioClip> Sounds::GetRandomClip(const AudioClipList& clips) {
    if (clips.empty()) {
        if (!warnedEmpty_) engine::Log::Info("Sounds: a clip was asked of an empty list; nothing is played");
        warnedEmpty_ = true;
        return nullptr;
    }
    // Entries may be null, so even a list that is not empty can yield a null clip.
    return clips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
}

std::shared_ptr<engine::AudioClip> Sounds::GetClipByIndex(const AudioClipList& clips, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= clips.size()) {
        if (!warnedIndex_) {
            engine::Log::Info("Sounds: clip " + std::to_string(index) + " asked of a list of " +
                              std::to_string(clips.size()) + "; nothing is played");
        }
        warnedIndex_ = true;
        return nullptr;
    }
    return clips[static_cast<std::size_t>(index)];
}

void Sounds::PlayOnce(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!clip) return;
    // The source is looked up only after the null check, so a null clip does not use up the single
    // warning.
    if (engine::AudioSource* source = SourceOrWarn("a clip was played")) source->PlayOneShot(clip);
}
