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

AudioSystem::~AudioSystem() { world_.RemoveHook(hook_); }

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

void AudioSystem::SetMuted(bool muted) {
    if (muted == muted_) return;
    muted_ = muted;
    if (!muted_) return;
    const AudioClock now = Now();
    for (const auto& v : live_) device_->StopVoice(v.id, now);
    live_.clear();
}

void AudioSystem::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    PruneLive();
    const AudioClock now = Now();
    for (const auto& v : live_) {
        VoiceParams held = v.params;
        if (paused_) held.pitch = 0;
        device_->UpdateVoice(v.id, held, now);
    }
}

VoiceId AudioSystem::StartVoice(VoiceStart start) {
    if (!start.clip || muted_) return kNoVoice;
    start.id = nextVoice_++;
    live_.push_back({start.id, start.params});
    if (paused_) start.params.pitch = 0;
    device_->StartVoice(start, Now());
    return start.id;
}

void AudioSystem::UpdateVoice(VoiceId voice, const VoiceParams& params) {
    if (voice == kNoVoice) return;
    VoiceParams sent = params;
    if (Live* v = FindLive(voice)) v->params = params;
    if (paused_) sent.pitch = 0;
    device_->UpdateVoice(voice, sent, Now());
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
