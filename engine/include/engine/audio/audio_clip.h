// engine/audio/audio_clip.h — a sound as PCM samples in memory.
//
// An AudioClip holds float samples in [-1, 1], interleaved by channel, with a sample rate. It is
// immutable once made and shared as std::shared_ptr<AudioClip> between the sources that play it
// and the device that may keep a copy in its own format (keyed by Id()). Clips come from the
// synthesiser (synth.h) or from a WAV file (wav.h); nothing in a clip runs per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    /// A clip of `samples` (interleaved, `channels` per frame) at `sampleRate` Hz. A rate below 1
    /// becomes 1, channels below 1 become 1, and a trailing partial frame is dropped.
    AudioClip(std::string name, std::vector<float> samples, int sampleRate, int channels = 1);

    /// The same, shared.
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int sampleRate,
                                             int channels = 1);

    const std::string& Name() const { return name_; }
    /// Interleaved samples, FrameCount() * Channels() of them.
    const std::vector<float>& Samples() const { return samples_; }
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    /// Sample frames (one sample per channel each).
    std::size_t FrameCount() const { return samples_.size() / static_cast<std::size_t>(channels_); }
    /// Seconds of sound at pitch 1.
    float Length() const;
    /// Seconds, in double precision (what playback bookkeeping uses).
    double LengthSeconds() const;
    /// Unique for the life of the process; lets a device cache its own copy of the samples.
    std::uint64_t Id() const { return id_; }

private:
    std::string name_;
    std::vector<float> samples_;
    int sampleRate_;
    int channels_;
    std::uint64_t id_;
};

}  // namespace engine
