/*
 * Plays clips as one-shots on a single audio source, through two routines that share PlayAt. Start
 * launches the endless one, which steps through the list and waits between clips; the other waits
 * once and plays the requested clip. Both look at the clip list again after a wait, so it may be
 * replaced while they are suspended.
 */
#include "game/audio/random_sounds.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/routine/scheduler.h"

void RandomSounds::Describe(engine::TypeInfo<RandomSounds>& t) {
    t.Field("_clips", &RandomSounds::_clips);
    t.Field("_minDelay", &RandomSounds::_minDelay);
    t.Field("_maxDelay", &RandomSounds::_maxDelay);
}

void RandomSounds::Awake() {
    _audioSource.Reset(GetComponent<engine::AudioSource>());
}

void RandomSounds::Start() {
    engine::StartRoutine(*this, Play());
}

engine::Routine RandomSounds::Play() {
    if (_clips.empty()) {
        engine::Log::Info("RandomSounds: no clips; the random sound sequence does not run");
        co_return;
    }
    std::size_t index = 0;
    while (!_clips.empty()) {
        if (index >= _clips.size()) index = 0;  // the list was shortened meanwhile
        const std::shared_ptr<engine::AudioClip> clip = _clips[index];
        // A null entry counts as length 0, so the sequence waits only the random pause before
        // moving on.
        const float length = clip ? clip->Length() : 0.0f;
        PlayAt(static_cast<int>(index));
        // The loop condition has ruled out an empty list, so this never divides by zero. With
        // three clips the index runs 0, 1, 2, 0.
        index = (index + 1) % _clips.size();
        // Adding the length makes the pause count from the clip's end: a 2 s clip with delays from
        // 1 to 3 waits 3 to 5 s.
        co_await engine::WaitForSeconds(length + engine::Random::Range(_minDelay, _maxDelay));
    }
}

engine::Routine RandomSounds::Play(int index, float delay) {
    // The routine runs on the caller's object, which may outlive this component.
    const engine::Ref<RandomSounds> self(this);
    co_await engine::WaitForSeconds(delay);
    // After the wait only `self` may be used, since `this` may point to a destroyed component.
    if (RandomSounds* alive = self.Get()) alive->PlayAt(index);
}

bool RandomSounds::PlayAt(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= _clips.size()) {
        if (!warnedIndex_) {
            engine::Log::Info("RandomSounds: clip " + std::to_string(index) + " asked of a list of " +
                              std::to_string(_clips.size()) + "; nothing is played");
        }
        // Nothing in this class clears the flag, so only the first bad index is logged.
        warnedIndex_ = true;
        return false;
    }
    const std::shared_ptr<engine::AudioClip>& clip = _clips[static_cast<std::size_t>(index)];
    if (!clip) return false;
    engine::AudioSource* source = _audioSource.Get();
    if (!source) {
        if (!warnedNoSource_)
            engine::Log::Info("RandomSounds: no audio source on its object; nothing is played");
        warnedNoSource_ = true;
        return false;
    }
    source->PlayOneShot(clip);
    return true;
}
