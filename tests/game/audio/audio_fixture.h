// A test world with a recording audio device, silent clips and the main camera.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/core/game_object.h"
#include "support/test_world.h"

namespace audio_test {

/// A silent mono clip of `seconds` at 1000 Hz (lengths in milliseconds are exact).
inline std::shared_ptr<engine::AudioClip> Clip(const std::string& name, double seconds = 0.5) {
    return engine::AudioClip::Create(
        name, std::vector<float>(static_cast<std::size_t>(seconds * 1000 + 0.5), 0.0f), 1000);
}

class AudioTest : public ::testing::Test {
protected:
    AudioTest()
        : recorder_(tw_.world().Service<engine::AudioSystem>().SetDevice(
              std::make_unique<engine::RecordingAudioDevice>())) {}

    engine::RecordingAudioDevice& recorder() { return recorder_; }
    engine::MemoryLogSink& log() { return tw_.log(); }
    void Step(int frames = 1) { tw_.Step(frames); }

    /// Names of the clips started so far, in order.
    std::vector<std::string> Started() const {
        std::vector<std::string> names;
        for (const engine::AudioEvent& e : recorder_.Starts()) names.push_back(e.clipName);
        return names;
    }

    engine::testing::TestWorld tw_;

private:
    engine::RecordingAudioDevice& recorder_;
};

}  // namespace audio_test
