// tests/engine/audio/audio_fixture.h — a test world with a recording audio device and silent clips.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "support/test_world.h"

namespace engine::testing {

/// A silent mono clip of `seconds` at 1000 Hz (so lengths in milliseconds are exact).
inline std::shared_ptr<AudioClip> SilentClip(const std::string& name, double seconds) {
    return AudioClip::Create(name, std::vector<float>(static_cast<std::size_t>(seconds * 1000 + 0.5), 0.0f),
                             1000);
}

class AudioWorld : public TestWorld {
public:
    AudioWorld()
        : recorder_(world().Service<AudioSystem>().SetDevice(std::make_unique<RecordingAudioDevice>())) {}

    RecordingAudioDevice& recorder() { return recorder_; }

    /// An AudioSource on a new root object named `name`.
    AudioSource* NewSource(const std::string& name = "Speaker") {
        return scene().CreateGameObject(name)->AddComponent<AudioSource>();
    }

    /// Steps one frame at a time until `source` stops playing; the number of frames it took
    /// (`limit` + 1 if it never stopped).
    int FramesUntilSilent(const AudioSource& source, int limit = 1000) {
        for (int frame = 1; frame <= limit; ++frame) {
            Step();
            if (!source.IsPlaying()) return frame;
        }
        return limit + 1;
    }

private:
    RecordingAudioDevice& recorder_;
};

}  // namespace engine::testing
