// engine/audio/audio_system.h — the world's audio service: owns the device and runs it each frame.
//
// AudioSystem (world.Service<AudioSystem>()) holds the world's AudioDevice (a NullAudioDevice
// until a host or a test installs another), hands out voice ids, stamps every command with the
// world's clock, and advances the device once per frame in FramePhase::Audio.
//
// Audio runs on real (unscaled) time, as sound output does: a clip keeps playing, and ends on
// time, while the game is paused at time scale 0. Sources (audio_source.h) are its only callers
// in game code; tests and hosts reach the device through Device() and SetDevice().
//
// Two switches act on every sound at once, whoever started it:
// - muted (the player's sound setting): sounding voices stop and new ones never reach the
//   device (StartVoice returns kNoVoice, which every source reads as not playing);
// - paused (the game is hidden or paused by the platform): sounding voices hold where they are
//   and voices started meanwhile wait at their beginning; all go on from there on resume.
//   A held voice still counts as playing. Holding uses the device's pitch 0, so every device
//   supports it.
// A master gain scales every voice's gain on its way to the device (1 by default): the headroom
// that keeps sounds playing together from clipping the mix.
#pragma once

#include <memory>
#include <vector>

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
        live_.clear();
        return ref;
    }

    /// The world's clock as commands are stamped with it now.
    AudioClock Now() const;

    /// Muted: every sounding voice stops and StartVoice starts nothing until unmuted.
    void SetMuted(bool muted);
    /// Scales every voice's gain from now on, sounding ones included; negative reads 0.
    void SetMasterGain(float gain);
    /// Paused: every voice holds still (see the file comment) until unpaused.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }

    /// Starts a voice (the id in `start` is assigned here) and returns its id; kNoVoice when
    /// muted or without a clip.
    VoiceId StartVoice(VoiceStart start);
    void UpdateVoice(VoiceId voice, const VoiceParams& params);
    void StopVoice(VoiceId voice);
    bool IsVoicePlaying(VoiceId voice) const;
    /// Seconds into the voice's clip; 0 when it is not sounding.
    double VoicePosition(VoiceId voice) const;

private:
    struct Live {
        VoiceId id;
        VoiceParams params;  // as last asked for (the device holds pitch 0 while paused)
    };
    Live* FindLive(VoiceId voice);
    /// What the device is told for `params`: the master gain applied, held while paused.
    VoiceParams Sent(const VoiceParams& params) const;
    /// Forgets the voices the device no longer plays.
    void PruneLive();

    World& world_;
    World::HookId hook_;
    std::unique_ptr<AudioDevice> device_;
    VoiceId nextVoice_ = 1;
    std::vector<Live> live_;  // voices started and not yet seen ended; few at a time
    float masterGain_ = 1.0f;
    bool muted_ = false;
    bool paused_ = false;
};

}  // namespace engine
