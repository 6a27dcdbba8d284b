// engine/anim/animator.h — plays named states, each a clip with a speed and a loop flag.
//
// The interface panels use it with the states "Panel In" and "Panel Out". Play(state) jumps to a
// state (its clip from the given normalized time); CrossFade(state, seconds) blends to it as the
// animation player does (animation_playback.h). A looping state repeats its clip (ping-pong
// if the clip is so made); any other state holds its clip's last pose and stays current. Playing
// an unknown state logs one line and changes nothing. Advanced with the animation players, once
// per frame after the tweens, while enabled and active; a paused animator keeps its state. With a
// default state set, enabling the animator plays it when no state is current yet.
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

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;  // may be empty: a state that drives nothing
    float speed = 1;                      // time multiplier, 0 or more
    bool loop = false;

    /// Content fields "name", "clip" (a clip asset), "speed", "loop".
    static void Describe(TypeInfo<AnimatorState>& t);
};

class Animator : public Behaviour {
public:
    /// Adds a state, replacing one of the same name.
    void AddState(AnimatorState state);
    void SetStates(std::vector<AnimatorState> states);
    const std::vector<AnimatorState>& States() const { return states_; }
    /// The state named `name`, or nullptr.
    const AnimatorState* FindState(std::string_view name) const;

    /// State played on enabling when none is current; empty: none.
    void SetDefaultState(std::string name) { defaultState_ = std::move(name); }

    /// Jumps to `state`, its clip starting at `normalizedTime` (0 = start, 1 = end). An unknown
    /// state logs one line and returns false.
    bool Play(std::string_view state, float normalizedTime = 0);
    /// Blends to `state` over `seconds` of scaled time; the new state is current at once.
    bool CrossFade(std::string_view state, float seconds);

    /// The current state's name; empty before the first Play.
    const std::string& CurrentStateName() const { return current_; }
    bool IsInState(std::string_view name) const { return !current_.empty() && current_ == name; }
    /// Time in the current state over its clip's length: counts up past 1 in a looping state,
    /// holds 1 at the end of any other; 0 with no state, 1 for a state without length.
    float NormalizedTime() const;
    /// True while a cross-fade is blending.
    bool IsInTransition() const { return playback_.IsFading(); }
    /// Writes the current pose at once (without advancing time).
    void Sample();

    const AnimationPlayback& Playback() const { return playback_; }

    /// Content fields "states" and "defaultState", through the setters (anim/content_types.cpp).
    static void Describe(TypeInfo<Animator>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    const AnimatorState* Lookup(std::string_view state) const;
    static WrapMode WrapFor(const AnimatorState& state);

    std::vector<AnimatorState> states_;
    std::string defaultState_;
    std::string current_;
    AnimationPlayback playback_;
};

}  // namespace engine
