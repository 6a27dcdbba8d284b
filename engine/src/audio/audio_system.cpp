/*
 * Gives each sound an id and forwards its calls to the audio device, stamping starts, updates and
 * stops with the world's current time. A hook in the Audio phase advances the device. The device
 * set at construction is a NullAudioDevice. kNoVoice never reaches the device: updates and stops
 * do nothing, queries answer false or 0.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/null_audio_device.h"

namespace engine {

AudioSystem::AudioSystem(World& world) : world_(world), device_(std::make_unique<NullAudioDevice>()) {
    hook_ = world_.AddHook(FramePhase::Audio, [this] { device_->Advance(Now()); });
}

// The hook captures this, so it must be removed before the object goes away.
AudioSystem::~AudioSystem() { world_.RemoveHook(hook_); }

AudioClock AudioSystem::Now() const {
    const TimeState& t = world_.time();
    return AudioClock{t.frameCount, t.unscaledElapsed, t.elapsed};
}

VoiceId AudioSystem::StartVoice(VoiceStart start) {
    if (!start.clip) return kNoVoice;
    start.id = nextVoice_++;
    device_->StartVoice(start, Now());
    return start.id;
}

void AudioSystem::UpdateVoice(VoiceId voice, const VoiceParams& params) {
    if (voice != kNoVoice) device_->UpdateVoice(voice, params, Now());
}

void AudioSystem::StopVoice(VoiceId voice) {
    if (voice != kNoVoice) device_->StopVoice(voice, Now());
}

bool AudioSystem::IsVoicePlaying(VoiceId voice) const {
    return voice != kNoVoice && device_->IsVoicePlaying(voice);
}

double AudioSystem::VoicePosition(VoiceId voice) const {
    return voice != kNoVoice ? device_->VoicePosition(voice) : 0.0;
}

}  // namespace engine
