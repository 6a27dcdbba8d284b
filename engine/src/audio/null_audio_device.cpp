/*
 * Plays voices in silence by keeping a position for each one and moving it by elapsed clock time
 * multiplied by pitch. Starting, updating and stopping edit one shared voice list, while Advance
 * moves the voices, wraps the loops and removes those that reached their clip's end. The recording
 * variant turns starts, stops and natural ends into a list of events, relying on the two hooks
 * that the base calls as a voice leaves the list.
 */
#include "engine/audio/null_audio_device.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// A voice this close to its clip's end counts as at the end: the world clock is a sum of frame
// times and would otherwise leave some clips a hair short of ending on their last frame.
constexpr double kEndTolerance = 1e-6;

// Moves `v` through its clip up to `now` at its current pitch (no end handling).
void Bring(NullAudioDevice::Voice& v, double now) {
    // A clock that stands still or runs backwards changes nothing, so no stretch of time is
    // counted twice. At pitch 2, going from clock 1.0 to 1.5 moves the position by 1.0 second.
    if (now > v.clock) {
        v.position += (now - v.clock) * static_cast<double>(v.params.pitch);
        v.clock = now;
    }
}
}  // namespace

NullAudioDevice::Voice* NullAudioDevice::Find(VoiceId voice) {
    for (auto& v : voices_)
        if (v.start.id == voice) return &v;
    return nullptr;
}

const NullAudioDevice::Voice* NullAudioDevice::FindVoice(VoiceId voice) const {
    for (auto& v : voices_)
        if (v.start.id == voice) return &v;
    return nullptr;
}

void NullAudioDevice::StartVoice(const VoiceStart& start, const AudioClock& now) {
    // Ids must be unique among live voices, and Advance and Log dereference the clip without a
    // check, so a null one must not get in.
    if (start.id == kNoVoice || !start.clip || Find(start.id)) return;
    Voice v;
    v.start = start;
    v.params = start.params;
    v.clock = now.time;
    voices_.push_back(std::move(v));
}

void NullAudioDevice::UpdateVoice(VoiceId voice, const VoiceParams& params, const AudioClock& now) {
    Voice* v = Find(voice);
    if (!v) return;
    Bring(*v, now.time);  // the old pitch holds until this moment
    v->params = params;
}

void NullAudioDevice::StopVoice(VoiceId voice, const AudioClock& now) {
    auto it =
        std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.start.id == voice; });
    if (it == voices_.end()) return;
    // The hook takes a reference into the list, so it has to run before the erase.
    OnVoiceStopped(*it, now);
    voices_.erase(it);
}

void NullAudioDevice::Advance(const AudioClock& now) {
    // Ended voices are copied out and announced after the removal, so a hook that looks one up no
    // longer finds it.
    std::vector<Voice> ended;
    for (auto& v : voices_) Bring(v, now.time);
    auto done = [&](Voice& v) {
        const double length = v.start.clip->LengthSeconds();
        if (v.position + kEndTolerance < length) {
            // VoicePosition returns this value, so callers see the position as of the last Advance
            // even if UpdateVoice has moved the voice since.
            v.reported = v.position;
            return false;
        }
        // With length 2, a position of 5 wraps to 1. A looping clip of zero length ends instead,
        // as fmod by zero gives NaN.
        if (v.params.loop && length > 0) {
            v.position = std::fmod(v.position, length);
            // A position a hair short of the end survives fmod unchanged; it counts as the start
            // of the next round.
            if (length - v.position <= kEndTolerance) v.position = 0;
            v.reported = v.position;
            return false;
        }
        ended.push_back(v);
        return true;
    };
    std::erase_if(voices_, done);
    for (auto& v : ended) OnVoiceEnded(v, now);
}

bool NullAudioDevice::IsVoicePlaying(VoiceId voice) const {
    return FindVoice(voice) != nullptr;
}

double NullAudioDevice::VoicePosition(VoiceId voice) const {
    const Voice* v = FindVoice(voice);
    return v ? v->reported : 0.0;
}

// --- recording ------------------------------------------------------------------------------------

const char* AudioEventKindName(AudioEvent::Kind kind) {
    switch (kind) {
        case AudioEvent::Kind::Start:
            return "Start";
        case AudioEvent::Kind::Stop:
            return "Stop";
        case AudioEvent::Kind::End:
            return "End";
    }
    return "?";
}

void RecordingAudioDevice::StartVoice(const VoiceStart& start, const AudioClock& now) {
    // The base returns no result, so a grown count is the sign that the voice was accepted.
    const std::size_t before = VoiceCount();
    NullAudioDevice::StartVoice(start, now);
    if (VoiceCount() == before) return;  // refused (no clip, or a known id)
    if (const Voice* v = FindVoice(start.id)) Log(AudioEvent::Kind::Start, *v, now);
}

void RecordingAudioDevice::OnVoiceEnded(const Voice& voice, const AudioClock& now) {
    Log(AudioEvent::Kind::End, voice, now);
}

void RecordingAudioDevice::OnVoiceStopped(const Voice& voice, const AudioClock& now) {
    Log(AudioEvent::Kind::Stop, voice, now);
}

void RecordingAudioDevice::Log(AudioEvent::Kind kind, const Voice& voice, const AudioClock& now) {
    AudioEvent e;
    e.kind = kind;
    e.voice = voice.start.id;
    e.clock = now;
    e.clip = voice.start.clip;
    e.clipName = voice.start.clip->Name();
    e.sourceId = voice.start.sourceId;
    e.sourceName = voice.start.sourceName;
    e.params = voice.params;
    e.oneShot = voice.start.oneShot;
    events_.push_back(std::move(e));
}

std::vector<AudioEvent> RecordingAudioDevice::Starts() const {
    std::vector<AudioEvent> out;
    for (auto& e : events_)
        if (e.kind == AudioEvent::Kind::Start) out.push_back(e);
    return out;
}

int RecordingAudioDevice::StartCount(std::string_view clipName) const {
    int n = 0;
    // An empty name matches all clips, giving the total number of starts.
    for (auto& e : events_)
        if (e.kind == AudioEvent::Kind::Start && (clipName.empty() || e.clipName == clipName)) ++n;
    return n;
}

}  // namespace engine
