// game/audio/sounds.h — the base of the sound sets kept in data assets.
//
// A Sounds asset holds a volume range and, once Initialize(transform) has run, an audio source of
// its own on a child object "Audio Source" of `transform` (run-time state, not authored). Volume
// fades that source within the range; the clip pickers choose from a list. The asset is shared
// content but its source belongs to whichever object initialised it last: the tool that owns the
// set calls Initialize before its first frame, and the source goes with the tool's level.
//
// Missing pieces do not crash: before Initialize (or once the source is gone) the fades do
// nothing and report 0; an empty list or an index outside it gives no clip. Each of these says so
// in one log line per asset.
#pragma once

#include <memory>
#include <vector>

#include "engine/assets/data_asset.h"
#include "engine/assets/fields.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

/// A list of clips as authored (entries may be empty).
using AudioClipList = std::vector<std::shared_ptr<engine::AudioClip>>;

class Sounds : public engine::DataAsset {
public:
    ~Sounds() override = default;

    /// Creates "Audio Source" under `transform` with an audio source (play on creation and looping
    /// off) and keeps that source. A null transform does nothing but log.
    virtual void Initialize(engine::Transform* transform);

    /// With `value` >= 0, tweens the source's volume from where it is to `value` clamped to
    /// MinVolume()..MaxVolume() over `duration` seconds, then calls `callback` (may be empty). A
    /// negative `value` changes nothing. Returns the volume at the call, before any change.
    float Volume(float value, float duration, engine::Action<> callback = {});

    /// A uniformly chosen element of `clips`; nullptr for an empty list.
    std::shared_ptr<engine::AudioClip> GetRandomClip(const AudioClipList& clips);
    /// The element at `index`; nullptr when `index` is outside the list.
    std::shared_ptr<engine::AudioClip> GetClipByIndex(const AudioClipList& clips, int index);

    /// The source made by Initialize; nullptr before it (or once destroyed).
    engine::AudioSource* Source() const { return _audioSource.Get(); }

    /// Authoring in code (content sets the fields "_minVolume", "_maxVolume").
    void SetVolumeRange(float minVolume, float maxVolume) {
        _minVolume = minVolume;
        _maxVolume = maxVolume;
    }

    /// Content fields "_minVolume", "_maxVolume", "_minPitch", "_maxPitch".
    static void Describe(engine::TypeInfo<Sounds>& t);

protected:
    Sounds() = default;

    /// The source, or nullptr with one log line per asset (`what` names the caller).
    engine::AudioSource* SourceOrWarn(const char* what);
    /// Plays `clip` once on the source, overlapping whatever sounds; nothing for a null clip.
    void PlayOnce(const std::shared_ptr<engine::AudioClip>& clip);

    float _minVolume = 0.0f;
    float _maxVolume = 1.0f;
    float _minPitch = 1.0f;
    float _maxPitch = 1.0f;
    engine::Ref<engine::AudioSource> _audioSource;

private:
    bool warnedNoSource_ = false;
    bool warnedEmpty_ = false;
    bool warnedIndex_ = false;
};
