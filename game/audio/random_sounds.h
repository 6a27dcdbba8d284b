// game/audio/random_sounds.h — an endless sequence of clips with random pauses, and clips on
// request after a delay.
//
// RandomSounds sits on a scene object with an audio source (found at creation). Before its first
// frame it starts its sequence, which runs as long as the object: the clips in list order,
// wrapping after the last, each followed by a pause of its own length plus a random float in
// [_minDelay, _maxDelay]. Play(index, delay) is a routine that the caller starts on its own object
// (the stages' finish sequences use clip 0 after 2.1 s); it does nothing if this component is
// gone by then. Clips are played as one-shots, so they overlap each other.
//
// An empty list, an index outside it or a missing audio source play nothing, each with one log
// line; an empty list ends the sequence at once.
#pragma once

#include <memory>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "game/audio/sounds.h"
#include "game/framework/singleton.h"

class RandomSounds : public Singleton<RandomSounds> {
public:
    /// Waits `delay` seconds of game time, then plays clip `index` once. Start it on the caller's
    /// own object: StartRoutine(*this, RandomSounds::Default()->Play(0, 2.1f)).
    engine::Routine Play(int index, float delay);

    const AudioClipList& Clips() const { return _clips; }
    /// Authoring in code (content sets "_clips", "_minDelay", "_maxDelay"). Takes effect from the
    /// sequence's next clip.
    void SetClips(AudioClipList clips) { _clips = std::move(clips); }
    void SetDelayRange(float minDelay, float maxDelay) {
        _minDelay = minDelay;
        _maxDelay = maxDelay;
    }
    /// The audio source found at creation; nullptr without one.
    engine::AudioSource* Source() const { return _audioSource.Get(); }

    static void Describe(engine::TypeInfo<RandomSounds>& t);

protected:
    void Awake() override;
    void Start() override;

private:
    /// The endless sequence (see the file comment).
    engine::Routine Play();
    /// Plays clip `index` once; false (and one log line) when there is no such clip.
    bool PlayAt(int index);

    AudioClipList _clips;
    float _minDelay = 0.0f;
    float _maxDelay = 0.0f;
    engine::Ref<engine::AudioSource> _audioSource;
    bool warnedNoSource_ = false;
    bool warnedIndex_ = false;
};
