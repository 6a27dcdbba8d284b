/*
 * Keeps one growing buffer of mono samples, which a per-frame hook extends and the const queries
 * and the WAV writer read. Construction registers that hook and destruction removes it, so samples
 * gather only while the object lives. The loopback device is handed over to the world's audio
 * system, and only a reference to it stays here.
 */
#include "host/audio_capture.h"

#include <cmath>
#include <cstdio>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/openal_device.h"
#include "engine/audio/wav.h"

namespace app {
namespace {
// After the audio service's own hook, which advances the device to the frame's clock.
constexpr int kAfterDeviceAdvance = 1000;
}  // namespace

std::unique_ptr<AudioCapture> AudioCapture::Start(engine::World& world, std::string* error) {
    auto device = engine::OpenAlAudioDevice::OpenLoopback(kSampleRate, 1,
                                                          engine::OpenAlAudioDevice::kDefaultVoices, error);
    if (!device) return nullptr;
    engine::OpenAlAudioDevice& installed = world.Service<engine::AudioSystem>().SetDevice(std::move(device));
    return std::unique_ptr<AudioCapture>(new AudioCapture(world, installed));
}

AudioCapture::AudioCapture(engine::World& world, engine::OpenAlAudioDevice& device)
    : world_(world), device_(device) {
    hook_ = world_.AddHook(
        engine::FramePhase::Audio, [this] { Render(); }, kAfterDeviceAdvance);
}

AudioCapture::~AudioCapture() {
    // The hook's lambda holds `this`, so it must not outlive the object.
    world_.RemoveHook(hook_);
}

void AudioCapture::Render() {
    // Sample counts follow the run's real clock as a whole, so rounding never drifts.
    const double elapsed = world_.time().unscaledElapsed;
    // At 44100 Hz, 1/60 s elapsed gives a target of 735; at 2/60 s the target is 1470, so that
    // frame appends 735 more.
    const auto target = static_cast<std::size_t>(std::llround(elapsed * kSampleRate));
    // A clock that has not moved on adds nothing; this also keeps the unsigned subtraction below
    // from wrapping.
    if (target <= samples_.size()) return;
    const std::size_t have = samples_.size();
    samples_.resize(target);
    // `data()` is taken after the resize, which may have moved the buffer.
    device_.RenderSamples(samples_.data() + have, static_cast<int>(target - have));
}

float AudioCapture::Peak() const {
    float peak = 0.0f;
    for (float s : samples_) peak = std::max(peak, std::fabs(s));
    return peak;
}

long AudioCapture::ClippedSamples() const {
    long clipped = 0;
    for (float s : samples_)
        if (std::fabs(s) >= 1.0f) ++clipped;
    return clipped;
}

bool AudioCapture::Write(const std::string& path, std::string* error) const {
    const engine::AudioClip clip("mix", samples_, kSampleRate);
    if (!engine::WriteWav16(path, clip, error)) return false;
    std::printf("audio: %s: %.2f s, peak %.3f, %ld clipped samples\n", path.c_str(),
                static_cast<double>(samples_.size()) / kSampleRate, static_cast<double>(Peak()),
                ClippedSamples());
    std::fflush(stdout);
    return true;
}

}  // namespace app
