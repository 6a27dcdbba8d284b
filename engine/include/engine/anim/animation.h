// engine/anim/animation.h — the animation player: plays named clips on its object tree.
//
// Holds a list of clips by name. Play starts a clip at once (every other clip stops, the new one
// starts from 0); CrossFade blends to a new run of a clip over a fixed time, linearly from the
// pose of the moment (see animation_playback.h for how fades and weights combine). Clips play in
// scaled game time, advanced once per frame by the AnimationSystem (animation_system.h) after the
// tweens, and only while the component is enabled and its object active; a paused player keeps
// its states. With playAutomatically set, enabling the component plays the default clip unless
// something is playing already (off unless set).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_playback.h"
#include "engine/core/behaviour.h"

namespace engine {

template <class T>
class TypeInfo;

class Animation : public Behaviour {
public:
    struct Entry {
        std::string name;
        std::shared_ptr<AnimationClip> clip;
    };

    /// Adds `clip` under its own name (or `name`); a null clip is ignored. An entry of the same
    /// name is replaced; states already playing keep the clip they started with.
    void AddClip(std::shared_ptr<AnimationClip> clip);
    void AddClip(std::shared_ptr<AnimationClip> clip, std::string name);
    /// Removes the entry `name` and stops its states.
    void RemoveClip(std::string_view name);
    /// Replaces the list by `clips`, each under its own name.
    void SetClips(const std::vector<std::shared_ptr<AnimationClip>>& clips);
    /// The clip named `name`, or empty.
    std::shared_ptr<AnimationClip> GetClip(std::string_view name) const;
    const std::vector<Entry>& Clips() const { return clips_; }
    int ClipCount() const { return static_cast<int>(clips_.size()); }
    /// Length in seconds of the clip named `name`; 0 when there is none.
    float Length(std::string_view name) const;

    /// The default clip (also added to the list when set).
    const std::shared_ptr<AnimationClip>& Clip() const { return defaultClip_; }
    void SetClip(std::shared_ptr<AnimationClip> clip);
    bool PlayAutomatically() const { return playAutomatically_; }
    void SetPlayAutomatically(bool on) { playAutomatically_ = on; }

    /// Plays the default clip at once; false when there is none.
    bool Play();
    /// Plays the clip named `name` at once; an unknown name logs one line and returns false.
    bool Play(std::string_view name);
    /// Plays `clip` at once, adding it to the list under its name if it is not there yet.
    bool Play(const std::shared_ptr<AnimationClip>& clip);
    /// Blends to a new run of the clip named `name` over `fadeSeconds` (scaled); an unknown name
    /// logs one line and returns false.
    bool CrossFade(std::string_view name, float fadeSeconds = 0.3f);
    /// Blends to a new run of `clip`, adding it to the list under its name if needed.
    bool CrossFade(const std::shared_ptr<AnimationClip>& clip, float fadeSeconds = 0.3f);
    /// Stops every clip (or those named `name`); the pose stays as it is.
    void Stop();
    void Stop(std::string_view name);

    /// True while any clip (or a clip named `name`) is playing or fading out.
    bool IsPlaying() const { return playback_.IsPlaying(); }
    bool IsPlaying(std::string_view name) const { return playback_.IsPlaying(name); }
    /// Current blend weight (0..1) of the clip named `name`; 0 when it is not playing.
    float Weight(std::string_view name) const { return playback_.Weight(name); }
    /// Seconds into the newest run of `name`; 0 when it is not playing.
    float Time(std::string_view name) const;
    /// Writes the current pose at once (without advancing time).
    void Sample();

    AnimationPlayback& Playback() { return playback_; }
    const AnimationPlayback& Playback() const { return playback_; }

    /// Content fields "clips" (clip assets), "clip" (the default) and "playAutomatically", through
    /// the setters (anim/content_types.cpp).
    static void Describe(TypeInfo<Animation>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    const Entry* FindEntry(std::string_view name) const;
    const Entry& Ensure(const std::shared_ptr<AnimationClip>& clip);

    std::vector<Entry> clips_;
    std::shared_ptr<AnimationClip> defaultClip_;
    bool playAutomatically_ = false;
    AnimationPlayback playback_;
};

}  // namespace engine
