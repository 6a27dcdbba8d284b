// app/host/audio_capture.h — --audio-out: the game's final mix, written to a WAV file.
//
// The capture installs an OpenAL loopback device as the world's audio device (no sound card or
// speakers needed, headless or windowed) and, after the device has advanced each frame, mixes
// as many samples as the frame's real time took, so the file runs exactly as long as the run's
// clock. At the end of the run it writes a 16-bit mono WAV and prints one line with the length,
// the loudest sample and how many samples reached full scale (those clip in the file).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace engine {
class OpenAlAudioDevice;
}

namespace app {

class AudioCapture {
public:
    static constexpr int kSampleRate = 44100;

    /// Installs the loopback device on `world`; nullptr (and `error` set) when it cannot be opened.
    static std::unique_ptr<AudioCapture> Start(engine::World& world, std::string* error);
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    /// Writes the mix so far to `path` and prints the summary line on stdout; false (and `error`
    /// set) when the file cannot be written.
    bool Write(const std::string& path, std::string* error) const;

    const std::vector<float>& Samples() const { return samples_; }
    /// The largest magnitude of any sample, and the samples at or beyond full scale.
    float Peak() const;
    long ClippedSamples() const;

private:
    AudioCapture(engine::World& world, engine::OpenAlAudioDevice& device);
    void Render();

    engine::World& world_;
    engine::OpenAlAudioDevice& device_;
    engine::World::HookId hook_;
    std::vector<float> samples_;
};

}  // namespace app
