// engine/audio/audio_system.h — the world's audio service: owns the device and runs it each frame.
//
// AudioSystem (world.Service<AudioSystem>()) holds the world's AudioDevice (a NullAudioDevice
// until a host or a test installs another), hands out voice ids, stamps every command with the
// world's clock, and advances the device once per frame in FramePhase::Audio.
//
// Audio runs on real (unscaled) time, as sound output does: a clip keeps playing, and ends on
// time, while the game is paused at time scale 0. Sources (audio_source.h) are its only callers
// in game code; tests and hosts reach the device through Device() and SetDevice().
#pragma once

#include <memory>

#include "engine/audio/audio_device.h"
#include "engine/core/world.h"

namespace engine {

class AudioSystem final : public WorldService {
public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    AudioDevice& Device() { return *device_; }
    /// Installs `device` (owned from now on) and returns it, typed as given. Voices of the previous
    /// device are dropped: their sources read them as ended.
    template <class T>
    T& SetDevice(std::unique_ptr<T> device) {
        T& ref = *device;
        device_ = std::move(device);
        return ref;
    }

    /// The world's clock as commands are stamped with it now.
    AudioClock Now() const;

    /// Starts a voice (the id in `start` is assigned here) and returns its id.
    VoiceId StartVoice(VoiceStart start);
    void UpdateVoice(VoiceId voice, const VoiceParams& params);
    void StopVoice(VoiceId voice);
    bool IsVoicePlaying(VoiceId voice) const;
    /// Seconds into the voice's clip; 0 when it is not sounding.
    double VoicePosition(VoiceId voice) const;

private:
    World& world_;
    World::HookId hook_;
    std::unique_ptr<AudioDevice> device_;
    VoiceId nextVoice_ = 1;
};

}  // namespace engine
