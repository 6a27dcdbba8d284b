/*
 * Holds decoded samples with their rate and channel count, and gives each clip a process-wide id
 * from an atomic counter starting at 1.
 */
#include "engine/audio/audio_clip.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<std::uint64_t> g_nextClipId{1};
}

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate, int channels)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      sampleRate_(sampleRate < 1 ? 1 : sampleRate),
      channels_(channels < 1 ? 1 : channels),
      id_(g_nextClipId.fetch_add(1)) {
    // Makes the buffer exactly whole frames.
    samples_.resize(FrameCount() * static_cast<std::size_t>(channels_));
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int sampleRate,
                                             int channels) {
    return std::make_shared<AudioClip>(std::move(name), std::move(samples), sampleRate, channels);
}

double AudioClip::LengthSeconds() const {
    return static_cast<double>(FrameCount()) / sampleRate_;
}

float AudioClip::Length() const {
    return static_cast<float>(LengthSeconds());
}

}  // namespace engine
