// engine/audio/audio_device.h — the narrow interface between audio sources and whatever makes sound.
//
// A device plays voices: one voice is one clip sounding once (or looping) at a gain and a pitch.
// Audio sources never talk to a device directly; they go through the world's AudioSystem
// (audio_system.h), which numbers the voices, stamps every command with the world's clock and
// calls Advance once per frame in FramePhase::Audio, the last phase of the frame.
//
// Devices: NullAudioDevice (no output; advances playback with the clock, the headless default)
// and RecordingAudioDevice (the same plus a log of starts and stops, for tests), both in
// null_audio_device.h; a device that drives real output lives in a backend folder of its own
// (engine/src/audio/<backend>/) and is installed with AudioSystem::SetDevice.
//
// What a device reports (IsVoicePlaying, VoicePosition) is the state as of its last Advance; a
// voice started since then reads playing at position 0. Commands naming a voice the device does
// not know (it ended, or was started on an earlier device) are ignored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"

namespace engine {

/// Identifies a voice for the life of its world; 0 is no voice.
using VoiceId = std::uint64_t;
inline constexpr VoiceId kNoVoice = 0;

/// When a command was given, on the world's clock.
struct AudioClock {
    int frame = 0;        // the world's frame count (frame 1 is the first frame)
    double time = 0;      // real (unscaled) seconds since the world began
    double gameTime = 0;  // scaled seconds since the world began
};

/// What a voice sounds like; may change while it plays.
struct VoiceParams {
    float gain = 1;     // linear, 0 = silent; a source's volume times a one-shot's scale
    float pitch = 1;    // playback rate; 2 plays twice as fast, an octave up; 0 holds the voice still
    bool loop = false;  // at the clip's end, start over instead of ending
    bool operator==(const VoiceParams&) const = default;
};

/// Everything a device is told when a voice starts.
struct VoiceStart {
    VoiceId id = kNoVoice;
    std::shared_ptr<const AudioClip> clip;  // never null; the device may keep it while the voice lives
    VoiceParams params;
    bool oneShot = false;        // started by PlayOneShot rather than Play
    std::uint64_t sourceId = 0;  // the starting AudioSource's InstanceId
    std::string sourceName;      // the name of that source's GameObject
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    /// Starts `start.clip` from its beginning as voice `start.id` (new, never reused).
    virtual void StartVoice(const VoiceStart& start, const AudioClock& now) = 0;
    /// Changes a sounding voice's gain, pitch or loop flag from `now` on.
    virtual void UpdateVoice(VoiceId voice, const VoiceParams& params, const AudioClock& now) = 0;
    /// Silences a voice for good.
    virtual void StopVoice(VoiceId voice, const AudioClock& now) = 0;
    /// Brings playback up to `now`; voices that reached their clip's end (and do not loop) end.
    /// Called once per frame, in FramePhase::Audio.
    virtual void Advance(const AudioClock& now) = 0;

    /// True while `voice` is sounding (started, not stopped, not ended).
    virtual bool IsVoicePlaying(VoiceId voice) const = 0;
    /// Seconds into the clip at the last Advance (wrapped for looping voices); 0 when not sounding.
    virtual double VoicePosition(VoiceId voice) const = 0;
};

}  // namespace engine
