// engine/audio/null_audio_device.h — devices without output: the headless default and the test recorder.
//
// NullAudioDevice keeps the bookkeeping of every sounding voice and moves each one through its
// clip at its pitch as the clock advances (real time: playback does not pause at time scale 0),
// so a clip of L seconds at pitch p ends at the first Advance at least L / p seconds after its
// start. A pitch change takes effect from the moment of the change. Nothing is mixed or output.
//
// RecordingAudioDevice is a NullAudioDevice that also logs, in order, every voice that started,
// was stopped while sounding, or ended by reaching its clip's end: which clip, on which source,
// when (frame, real and game time), at what gain and pitch, one-shot or not.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_device.h"

namespace engine {

class NullAudioDevice : public AudioDevice {
public:
    /// A sounding voice, as the device sees it.
    struct Voice {
        VoiceStart start;     // as given at the start
        VoiceParams params;   // the current ones
        double position = 0;  // seconds into the clip, as of `clock`
        double clock = 0;     // real time `position` was brought up to
        double reported = 0;  // position as of the last Advance
    };

    void StartVoice(const VoiceStart& start, const AudioClock& now) override;
    void UpdateVoice(VoiceId voice, const VoiceParams& params, const AudioClock& now) override;
    void StopVoice(VoiceId voice, const AudioClock& now) override;
    void Advance(const AudioClock& now) override;
    bool IsVoicePlaying(VoiceId voice) const override;
    double VoicePosition(VoiceId voice) const override;

    /// The sounding voice `voice`, or nullptr. Valid until the next command.
    const Voice* FindVoice(VoiceId voice) const;
    /// Number of sounding voices.
    std::size_t VoiceCount() const { return voices_.size(); }

protected:
    /// A voice reached its clip's end and was removed (it is still readable during the call).
    virtual void OnVoiceEnded(const Voice&, const AudioClock&) {}
    /// A sounding voice was stopped and is about to be removed.
    virtual void OnVoiceStopped(const Voice&, const AudioClock&) {}

private:
    Voice* Find(VoiceId voice);
    std::vector<Voice> voices_;  // few at a time: a linear search is the fastest look-up
};

/// One entry of a RecordingAudioDevice's log.
struct AudioEvent {
    enum class Kind { Start, Stop, End };
    Kind kind = Kind::Start;
    VoiceId voice = kNoVoice;
    AudioClock clock;  // when it happened
    std::shared_ptr<const AudioClip> clip;
    std::string clipName;
    std::uint64_t sourceId = 0;  // the AudioSource's InstanceId
    std::string sourceName;      // its GameObject's name
    VoiceParams params;          // for Start: as started; Stop and End: as last set
    bool oneShot = false;
};

/// "Start", "Stop" or "End".
const char* AudioEventKindName(AudioEvent::Kind kind);

class RecordingAudioDevice final : public NullAudioDevice {
public:
    void StartVoice(const VoiceStart& start, const AudioClock& now) override;

    /// Everything logged, oldest first.
    const std::vector<AudioEvent>& Events() const { return events_; }
    /// The Start events only, oldest first.
    std::vector<AudioEvent> Starts() const;
    /// Start events of clips named `clipName` (every clip when empty).
    int StartCount(std::string_view clipName = {}) const;
    void Clear() { events_.clear(); }

private:
    void OnVoiceEnded(const Voice& voice, const AudioClock& now) override;
    void OnVoiceStopped(const Voice& voice, const AudioClock& now) override;
    void Log(AudioEvent::Kind kind, const Voice& voice, const AudioClock& now);

    std::vector<AudioEvent> events_;
};

}  // namespace engine
