// engine/audio/openal_device.h — sound output through OpenAL Soft.
//
// OpenAlAudioDevice plays the world's voices on a fixed pool of OpenAL sources: each voice takes
// a free source for as long as it sounds, with its gain, pitch (0 holds it still) and loop flag,
// unpositioned (no distance or panning). Clips are turned into 16-bit OpenAL buffers once, on
// first play, and shared by every voice of that clip; a buffer is freed once no voice uses it and
// its clip is gone. When every source is busy, a new voice takes the source of the oldest
// one-shot (or, with none sounding, the oldest voice), which ends there.
//
// Mixing runs on OpenAL's own thread; every call here is from the main thread. What the device
// reports (IsVoicePlaying, VoicePosition) is OpenAL's state as of the last Advance, which runs once
// a frame in FramePhase::Audio (see audio_device.h).
//
// Two ways to open one: the system's output device (OpenOutput), or a loopback device that mixes
// into memory only when asked (OpenLoopback, OpenAL's loopback extension) — for tests and captures,
// needing no sound card. CreateAudioOutputDevice is what a windowed host installs: real output,
// or, where no device can be opened (a machine without a sound card), one log line and a
// NullAudioDevice.
//
// Link engine_audio_openal (the only target that sees OpenAL) to use these.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_device.h"

namespace engine {

class OpenAlAudioDevice final : public AudioDevice {
public:
    static constexpr int kDefaultVoices = 32;

    /// Opens the output device named `deviceName` (the system's default when empty) with
    /// `voices` sources; nullptr (and `error` set) when it cannot be opened.
    static std::unique_ptr<OpenAlAudioDevice> OpenOutput(const std::string& deviceName = {},
                                                         int voices = kDefaultVoices,
                                                         std::string* error = nullptr);
    /// A device that mixes `channels` (1 or 2) channels of float samples at `sampleRate` Hz into
    /// memory on RenderSamples; nullptr (and `error` set) without the loopback extension.
    static std::unique_ptr<OpenAlAudioDevice> OpenLoopback(int sampleRate, int channels = 1,
                                                           int voices = kDefaultVoices,
                                                           std::string* error = nullptr);

    ~OpenAlAudioDevice() override;
    OpenAlAudioDevice(const OpenAlAudioDevice&) = delete;
    OpenAlAudioDevice& operator=(const OpenAlAudioDevice&) = delete;

    void StartVoice(const VoiceStart& start, const AudioClock& now) override;
    void UpdateVoice(VoiceId voice, const VoiceParams& params, const AudioClock& now) override;
    void StopVoice(VoiceId voice, const AudioClock& now) override;
    void Advance(const AudioClock& now) override;
    bool IsVoicePlaying(VoiceId voice) const override;
    double VoicePosition(VoiceId voice) const override;

    /// Loopback devices: mixes the next `frames` sample frames (interleaved, Channels() floats
    /// each) into `out`; playback moves on by exactly that much. False on an output device.
    bool RenderSamples(float* out, int frames);
    /// Output sample rate in Hz and channel count (loopback: as opened).
    int SampleRate() const;
    int Channels() const;

    /// Sources in the pool, and voices sounding now.
    int MaxVoices() const;
    int VoiceCount() const;
    /// Clip buffers held (one per clip played and not yet freed).
    int BufferCount() const;
    /// The device's name as OpenAL reports it, for logs.
    std::string Description() const;

private:
    struct Impl;
    explicit OpenAlAudioDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

/// The system's default output, or — when it cannot be opened — a NullAudioDevice, after one
/// information line in the log saying that sound is off and why. `deviceName` picks another
/// output by its OpenAL name.
std::unique_ptr<AudioDevice> CreateAudioOutputDevice(const std::string& deviceName = {});

}  // namespace engine
