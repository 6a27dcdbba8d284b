/*
 * Lets a game object play one main clip and any number of overlapping one-shots. The source holds
 * only settings and voice ids; the AudioSystem, found through the object's world, does the
 * playing. Play and PlayOneShot create that service when needed, while the other methods do
 * nothing or report silence without it. Setters push changed values to running voices. Ids of
 * finished one-shots stay in the list until Prune, which the methods that read or extend it call
 * first.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace engine {
namespace {
constexpr float kMaxPitch = 3.0f;
}

AudioSource::~AudioSource() = default;

AudioSystem* AudioSource::System() const {
    // The service is made on first play; before that the source has no voices to ask about.
    return gameObject().scene().world().FindService<AudioSystem>();
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    // The running voice belongs to the old clip, so it is stopped rather than left to play on. The
    // new clip waits for Play.
    if (clipVoice_ != kNoVoice) {
        if (AudioSystem* sys = System()) sys->StopVoice(clipVoice_);
        clipVoice_ = kNoVoice;
    }
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    // std::clamp lets NaN through, and NaN never equals the stored value, so it is replaced first.
    volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (volume == volume_) return;
    volume_ = volume;
    PushParams();
}

void AudioSource::SetPitch(float pitch) {
    pitch = std::isnan(pitch) ? 1.0f : std::clamp(pitch, 0.0f, kMaxPitch);
    if (pitch == pitch_) return;
    pitch_ = pitch;
    PushParams();
}

void AudioSource::SetLoop(bool loop) {
    if (loop == loop_) return;
    loop_ = loop;
    PushParams();
}

void AudioSource::SetMute(bool mute) {
    if (mute == mute_) return;
    mute_ = mute;
    PushParams();
}

// Muting sends gain 0 instead of stopping, so the voice keeps its position and is heard again from
// there after unmuting.
VoiceParams AudioSource::ClipParams() const {
    return VoiceParams{mute_ ? 0.0f : volume_, pitch_, loop_};
}

VoiceParams AudioSource::OneShotParams(float scale) const {
    return VoiceParams{mute_ ? 0.0f : volume_ * scale, pitch_, false};
}

void AudioSource::PushParams() {
    AudioSystem* sys = System();
    if (!sys) return;
    Prune();
    if (clipVoice_ != kNoVoice) sys->UpdateVoice(clipVoice_, ClipParams());
    for (const OneShot& s : oneShots_) sys->UpdateVoice(s.voice, OneShotParams(s.scale));
}

bool AudioSource::CanPlay(const char* what) {
    if (IsAlive() && IsActiveAndEnabled()) return true;
    // Once per stretch of inactivity: a tool that asks every frame should not flood the log.
    if (!warned_) {
        warned_ = true;
        Log::Warning(std::string("AudioSource on '") + gameObject().Name() + "': " + what +
                     " ignored, the source is disabled or its object inactive.");
    }
    return false;
}

void AudioSource::Play() {
    if (!clip_ || !CanPlay("Play")) return;
    AudioSystem& sys = gameObject().scene().world().Service<AudioSystem>();
    // Play restarts: the previous main voice ends first, while one-shots go on. With kNoVoice the
    // call does nothing.
    sys.StopVoice(clipVoice_);
    VoiceStart start;
    start.clip = clip_;
    start.params = ClipParams();
    start.oneShot = false;
    start.sourceId = InstanceId();
    start.sourceName = gameObject().Name();
    clipVoice_ = sys.StartVoice(std::move(start));
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip) {
        Log::Warning(std::string("AudioSource on '") + gameObject().Name() +
                     "': PlayOneShot without a clip.");
        return;
    }
    if (!CanPlay("PlayOneShot")) return;
    // Has no upper limit, unlike the volume: volume 0.5 with scale 3 gives gain 1.5.
    const float scale = std::isnan(volumeScale) ? 0.0f : std::max(volumeScale, 0.0f);
    AudioSystem& sys = gameObject().scene().world().Service<AudioSystem>();
    Prune();
    VoiceStart start;
    start.clip = clip;
    start.params = OneShotParams(scale);
    start.oneShot = true;
    start.sourceId = InstanceId();
    start.sourceName = gameObject().Name();
    const VoiceId id = sys.StartVoice(std::move(start));
    // A muted system returns kNoVoice, and there is then nothing to track. The scale is kept so
    // that PushParams can work out the gain again when the volume changes.
    if (id != kNoVoice) oneShots_.push_back({id, scale});
}

void AudioSource::Stop() {
    StopAll();
}

void AudioSource::StopAll() {
    AudioSystem* sys = System();
    if (sys) {
        sys->StopVoice(clipVoice_);
        for (const OneShot& s : oneShots_) sys->StopVoice(s.voice);
    }
    clipVoice_ = kNoVoice;
    oneShots_.clear();
}

// Const because the const queries call it.
void AudioSource::Prune() const {
    AudioSystem* sys = System();
    if (!sys) {
        oneShots_.clear();
        return;
    }
    std::erase_if(oneShots_, [&](const OneShot& s) { return !sys->IsVoicePlaying(s.voice); });
}

bool AudioSource::IsPlaying() const {
    AudioSystem* sys = System();
    if (!sys) return false;
    if (sys->IsVoicePlaying(clipVoice_)) return true;
    Prune();
    return !oneShots_.empty();
}

float AudioSource::Time() const {
    AudioSystem* sys = System();
    return sys ? static_cast<float>(sys->VoicePosition(clipVoice_)) : 0.0f;
}

int AudioSource::VoiceCount() const {
    AudioSystem* sys = System();
    if (!sys) return 0;
    Prune();
    return static_cast<int>(oneShots_.size()) + (sys->IsVoicePlaying(clipVoice_) ? 1 : 0);
}

void AudioSource::OnEnable() {
    // Cleared so that the next stretch of inactivity can warn once again.
    warned_ = false;
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() {
    StopAll();
}

void AudioSource::OnDestroy() {
    StopAll();
}

}  // namespace engine
