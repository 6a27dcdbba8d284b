// engine/audio/audio_source.h — the component that plays clips.
//
// An AudioSource has a clip, a volume (0..1), a pitch (0..3), a loop flag, a mute flag and a
// play-on-awake flag (off by default). Play() starts its clip from the beginning (restarting it if
// it was sounding); PlayOneShot(clip, scale) starts an extra, independent voice of `clip` that
// overlaps the source's own clip and other one-shots and never loops. Stop() silences all of them.
//
// The source counts as playing (IsPlaying) while its clip or any of its one-shots is sounding, so
// "play the moving sound when the source is not playing" restarts a sound only once it has ended.
// Volume, pitch and mute apply at once to every voice the source is sounding (a one-shot sounds
// at volume x its scale); a clip of L seconds at a steady pitch p sounds for L / p seconds of
// real time. Playback follows the world's real clock, advanced at the end of every frame
// (FramePhase::Audio): a voice's end is seen from the frame after the audio pass that reached it.
//
// A source plays only while it is enabled on an active object: disabling it, deactivating its
// object or destroying it stops every voice, and Play/PlayOneShot on an inactive source do
// nothing (with a warning). Play-on-awake starts the clip whenever the source becomes enabled.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/core/behaviour.h"

namespace engine {

class AudioSystem;
template <class T>
class TypeInfo;

class AudioSource : public Behaviour {
public:
    AudioSource() = default;
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
    /// Changing the clip stops the source's own clip if it is sounding (one-shots go on).
    void SetClip(std::shared_ptr<AudioClip> clip);

    float Volume() const { return volume_; }
    /// Clamped to 0..1 (NaN reads as 0).
    void SetVolume(float volume);
    float Pitch() const { return pitch_; }
    /// Playback rate, clamped to 0..3 (NaN reads as 1); applies to every sounding voice.
    void SetPitch(float pitch);
    bool Loop() const { return loop_; }
    /// Applies to the source's own clip (even while it sounds); one-shots never loop.
    void SetLoop(bool loop);
    bool Mute() const { return mute_; }
    /// A muted source goes on playing (and counts as playing) at zero gain.
    void SetMute(bool mute);
    bool PlayOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool playOnAwake) { playOnAwake_ = playOnAwake; }

    /// Plays the clip from its beginning; nothing without a clip.
    void Play();
    /// Stops the clip and every one-shot.
    void Stop();
    /// Plays `clip` once more on top of whatever sounds, at Volume() x `volumeScale` (at least 0).
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);

    /// True while the clip or any one-shot is sounding.
    bool IsPlaying() const;
    /// Seconds into the clip (not the one-shots); 0 when the clip is not sounding.
    float Time() const;
    /// Number of voices sounding: the clip (if it sounds) plus the one-shots.
    int VoiceCount() const;

    /// Content fields "clip" (a Sound asset), "volume", "pitch", "loop", "playOnAwake", "mute"
    /// (audio/content_types.cpp).
    static void Describe(TypeInfo<AudioSource>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct OneShot {
        VoiceId voice;
        float scale;
    };
    AudioSystem* System() const;
    bool CanPlay(const char* what);
    VoiceParams ClipParams() const;
    VoiceParams OneShotParams(float scale) const;
    void PushParams();
    void StopAll();
    void Prune() const;

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = false;
    bool warned_ = false;
    VoiceId clipVoice_ = kNoVoice;
    mutable std::vector<OneShot> oneShots_;  // pruned of ended voices when read
};

}  // namespace engine
