/*
 * Sits between audio sources and the output device, a NullAudioDevice from construction. It hands
 * out voice ids and remembers in live_ what each source asked for, while the device gets those
 * values after master gain and pause are applied. A hook in the audio phase of the frame advances
 * the device and then drops finished voices.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/null_audio_device.h"

namespace engine {

AudioSystem::AudioSystem(World& world) : world_(world), device_(std::make_unique<NullAudioDevice>()) {
    hook_ = world_.AddHook(FramePhase::Audio, [this] {
        device_->Advance(Now());
        PruneLive();
    });
}

AudioSystem::~AudioSystem() {
    // The hook captures this, so it must not outlive the system.
    world_.RemoveHook(hook_);
}

AudioClock AudioSystem::Now() const {
    const TimeState& t = world_.time();
    return AudioClock{t.frameCount, t.unscaledElapsed, t.elapsed};
}

AudioSystem::Live* AudioSystem::FindLive(VoiceId voice) {
    for (auto& v : live_)
        if (v.id == voice) return &v;
    return nullptr;
}

void AudioSystem::PruneLive() {
    std::erase_if(live_, [this](const Live& v) { return !device_->IsVoicePlaying(v.id); });
}

// Muting ends the current voices for good; unmuting does not bring them back.
void AudioSystem::SetMuted(bool muted) {
    if (muted == muted_) return;
    muted_ = muted;
    if (!muted_) return;
    const AudioClock now = Now();
    for (const auto& v : live_) device_->StopVoice(v.id, now);
    live_.clear();
}

// Gain 0.8 with master gain 0.5 is sent as 0.4. Pausing sends pitch 0 and leaves the stored pitch
// for resuming.
VoiceParams AudioSystem::Sent(const VoiceParams& params) const {
    VoiceParams sent = params;
    sent.gain *= masterGain_;
    if (paused_) sent.pitch = 0;
    return sent;
}

void AudioSystem::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    PruneLive();
    const AudioClock now = Now();
    for (const auto& v : live_) device_->UpdateVoice(v.id, Sent(v.params), now);
}

void AudioSystem::SetMasterGain(float gain) {
    // Written so that NaN also becomes 0.
    gain = gain > 0.0f ? gain : 0.0f;
    if (gain == masterGain_) return;
    masterGain_ = gain;
    PruneLive();
    const AudioClock now = Now();
    for (const auto& v : live_) device_->UpdateVoice(v.id, Sent(v.params), now);
}

VoiceId AudioSystem::StartVoice(VoiceStart start) {
    if (!start.clip || muted_) return kNoVoice;
    start.id = nextVoice_++;
    // Stored before Sent is applied; otherwise each later gain change would multiply an already
    // scaled value.
    live_.push_back({start.id, start.params});
    start.params = Sent(start.params);
    device_->StartVoice(start, Now());
    return start.id;
}

void AudioSystem::UpdateVoice(VoiceId voice, const VoiceParams& params) {
    if (voice == kNoVoice) return;
    if (Live* v = FindLive(voice)) v->params = params;
    device_->UpdateVoice(voice, Sent(params), Now());
}

void AudioSystem::StopVoice(VoiceId voice) {
    if (voice == kNoVoice) return;
    device_->StopVoice(voice, Now());
    std::erase_if(live_, [voice](const Live& v) { return v.id == voice; });
}

bool AudioSystem::IsVoicePlaying(VoiceId voice) const {
    return voice != kNoVoice && device_->IsVoicePlaying(voice);
}

double AudioSystem::VoicePosition(VoiceId voice) const {
    return voice != kNoVoice ? device_->VoicePosition(voice) : 0.0;
}

}  // namespace engine
