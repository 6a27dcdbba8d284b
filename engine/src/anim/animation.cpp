/*
 * Maps names to clips for one game object and hands the chosen clip, with that clip's own wrap
 * mode, to playback_, which holds the running states and blends them. Names are unique in clips_,
 * because adding under a taken name replaces the clip. Playing by clip registers it first if
 * needed, while playing by an unknown name only warns and returns false. OnEnable adds the
 * playback to the world's AnimationSystem and OnDisable takes it out again.
 */
#include "engine/anim/animation.h"

#include "engine/anim/animation_system.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

void Animation::AddClip(std::shared_ptr<AnimationClip> clip) {
    if (!clip) return;
    // Copied before the call because the clip is moved in the same argument list, whose evaluation
    // order is not fixed.
    std::string name = clip->Name();
    AddClip(std::move(clip), std::move(name));
}

void Animation::AddClip(std::shared_ptr<AnimationClip> clip, std::string name) {
    if (!clip) return;
    for (Entry& e : clips_)
        if (e.name == name) {
            // The entry keeps its place in the list. A run already started holds its own shared
            // pointer and goes on with the old clip.
            e.clip = std::move(clip);
            return;
        }
    clips_.push_back(Entry{std::move(name), std::move(clip)});
}

void Animation::RemoveClip(std::string_view name) {
    std::erase_if(clips_, [name](const Entry& e) { return e.name == name; });
    playback_.Stop(name);
}

void Animation::SetClips(const std::vector<std::shared_ptr<AnimationClip>>& clips) {
    clips_.clear();
    for (const auto& c : clips) AddClip(c);
    // Puts the default clip back when the new list lacks it; under a shared name it replaces the
    // clip just added.
    if (defaultClip_) Ensure(defaultClip_);
}

std::shared_ptr<AnimationClip> Animation::GetClip(std::string_view name) const {
    const Entry* e = FindEntry(name);
    return e ? e->clip : nullptr;
}

float Animation::Length(std::string_view name) const {
    const Entry* e = FindEntry(name);
    return e ? e->clip->Length() : 0.0f;
}

void Animation::SetClip(std::shared_ptr<AnimationClip> clip) {
    defaultClip_ = std::move(clip);
    if (defaultClip_) Ensure(defaultClip_);
}

const Animation::Entry* Animation::FindEntry(std::string_view name) const {
    for (const Entry& e : clips_)
        if (e.name == name) return &e;
    return nullptr;
}

// Compares pointers, not names, so a clip registered under another name is found under that one.
// The clip must not be null. The reference points into clips_ and is good only until the list
// changes.
const Animation::Entry& Animation::Ensure(const std::shared_ptr<AnimationClip>& clip) {
    for (const Entry& e : clips_)
        if (e.clip == clip) return e;
    AddClip(clip);
    return *FindEntry(clip->Name());
}

bool Animation::Play() {
    return defaultClip_ ? Play(defaultClip_) : false;
}

bool Animation::Play(std::string_view name) {
    const Entry* e = FindEntry(name);
    if (!e) {
        Log::Warning("Animation on '" + gameObject().Name() + "': no clip named '" + std::string(name) + "'");
        return false;
    }
    playback_.Play(gameObject(), e->name, e->clip, e->clip->Wrap());
    return true;
}

bool Animation::Play(const std::shared_ptr<AnimationClip>& clip) {
    if (!clip) return false;
    const Entry& e = Ensure(clip);
    playback_.Play(gameObject(), e.name, e.clip, e.clip->Wrap());
    return true;
}

bool Animation::CrossFade(std::string_view name, float fadeSeconds) {
    const Entry* e = FindEntry(name);
    if (!e) {
        Log::Warning("Animation on '" + gameObject().Name() + "': no clip named '" + std::string(name) + "'");
        return false;
    }
    playback_.CrossFade(gameObject(), e->name, e->clip, e->clip->Wrap(), fadeSeconds);
    return true;
}

bool Animation::CrossFade(const std::shared_ptr<AnimationClip>& clip, float fadeSeconds) {
    if (!clip) return false;
    const Entry& e = Ensure(clip);
    playback_.CrossFade(gameObject(), e.name, e.clip, e.clip->Wrap(), fadeSeconds);
    return true;
}

void Animation::Stop() {
    playback_.Stop();
}
void Animation::Stop(std::string_view name) {
    playback_.Stop(name);
}

// Looping runs report unwrapped time: a 1 second loop can return 2.5. A name that is not playing
// gives 0.
float Animation::Time(std::string_view name) const {
    const AnimationPlayback::State* s = playback_.Find(name);
    return s ? static_cast<float>(s->time) : 0.0f;
}

void Animation::Sample() {
    playback_.Apply(gameObject());
}

void Animation::OnEnable() {
    gameObject().scene().world().Service<AnimationSystem>().Add(*this, playback_);
    // A run still present is left to go on instead of being restarted at 0.
    if (playAutomatically_ && defaultClip_ && !playback_.IsPlaying()) Play(defaultClip_);
}

void Animation::OnDisable() {
    if (auto* system = gameObject().scene().world().FindService<AnimationSystem>()) system->Remove(*this);
}

}  // namespace engine
