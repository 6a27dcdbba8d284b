// engine/anim/animation_playback.h — the clip-blending engine shared by Animation and Animator.
//
// A playback holds the states that play on one object tree: each state is one run of a clip
// with its own time, speed and weight. Once per frame (AnimationSystem, animation_system.h) it
// advances every state by the frame's scaled time and writes the blended pose.
//
// Time. A state started (or a fade begun) during frame F shows its time-0 pose in frame F's
// animation pass; from frame F+1 on, each pass adds that frame's scaled time (times the state's
// speed). A Once state that reaches its end writes its last pose and stops; the pose stays. A
// ClampForever state keeps playing, holding its last pose; Loop and PingPong states run on.
//
// Play starts a clip at once: every other state stops, the new one has weight 1.
// CrossFade(seconds) starts a new run of the clip from time 0 with weight 0 and blends it in at a
// fixed rate: at a fraction f of the fade the new state's weight is f and every other state's
// weight is its weight at the fade's start times (1 - f). States whose weight reaches 0 stop when
// the fade ends. Overlapping fades: a new fade takes the weights of the moment as its start, so
// the earlier fade stops where it is and its states fade out together, in proportion; weights
// always sum to at most 1. Cross-fading to a clip that is already playing starts a second run of
// it; the older run fades out like any other state.
//
// Blending, per property group (animated_property.h): every state that animates the group adds
// its values with its weight; what is left of the weight (1 - their sum) goes to the group's base
// pose, the values it had when a state first drove it (re-read at each fade's start for a group
// that was fully driven until then). So a clip fades in from the pose of the moment, and a group
// that only the fading-out clips animate returns linearly to its pose at the fade's start.
// Positions, scales and other linear groups are averaged, rotations slerped, and step groups
// (the active flag) take the value of the contribution with the largest weight (ties: the newer).
//
// Bindings are resolved when a state starts (and again if its clip changes); a target destroyed
// later is skipped. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace engine {

struct AnimatedProperty;

class AnimationPlayback {
public:
    /// One run of a clip.
    struct State {
        std::string name;
        std::shared_ptr<AnimationClip> clip;  // may be empty: a state that drives nothing
        WrapMode wrap = WrapMode::Once;
        float speed = 1;      // time multiplier, 0 or more
        double time = 0;      // seconds into the run (held at the end for clamped modes)
        float weight = 0;     // 0..1
        float fadeStart = 0;  // weight when the current fade began
        int startFrame = 0;   // frame in which the run began
        std::uint64_t serial = 0;
        std::uint64_t clipRevision = 0;
        struct Bound {
            int binding = 0;  // index into clip->Bindings()
            int slot = 0;
            int channel = 0;
        };
        std::vector<Bound> bound;
        std::vector<int> slots;  // distinct slots of `bound`
    };

    AnimationPlayback() = default;
    AnimationPlayback(const AnimationPlayback&) = delete;
    AnimationPlayback& operator=(const AnimationPlayback&) = delete;

    /// Starts `clip` at once on `root`'s tree: stops every other state.
    void Play(GameObject& root, std::string name, std::shared_ptr<AnimationClip> clip, WrapMode wrap,
              float speed = 1);
    /// Starts a new run of `clip` and blends it in over `seconds` (at once when 0 or less).
    void CrossFade(GameObject& root, std::string name, std::shared_ptr<AnimationClip> clip, WrapMode wrap,
                   float seconds, float speed = 1);
    /// Stops every state; the pose stays as it is.
    void Stop();
    /// Stops the states named `name`; the others keep their weights.
    void Stop(std::string_view name);

    bool IsPlaying() const { return !states_.empty(); }
    bool IsPlaying(std::string_view name) const;
    /// Sum of the weights of the states named `name`.
    float Weight(std::string_view name) const;
    /// The newest state named `name`, or nullptr.
    const State* Find(std::string_view name) const;
    /// The newest state, or nullptr.
    const State* Newest() const { return states_.empty() ? nullptr : &states_.back(); }
    /// Oldest first.
    const std::vector<State>& States() const { return states_; }
    bool IsFading() const { return fade_.active; }
    /// Sets the time of the states named `name`, in seconds.
    void SetTime(std::string_view name, double seconds);
    /// Sets the speed of the states named `name` (negative values read as 0).
    void SetSpeed(std::string_view name, float speed);

    /// The frame's pass: advances times and the fade by `dt` scaled seconds, writes the pose
    /// under `root`, and ends finished states and fades.
    void Advance(GameObject& root, float dt);
    /// Writes the pose of the current times and weights without advancing anything.
    void Apply(GameObject& root);

private:
    struct Slot {
        Ref<Object> holder;
        const AnimatedProperty* property = nullptr;
        std::uint64_t holderId = 0;
        std::array<float, 4> base{};
        unsigned mask = 0;     // channels some state drives
        float lastWeight = 0;  // summed weight of the states driving it in the last pass
    };
    struct Fade {
        bool active = false;
        double elapsed = 0;
        float duration = 0;
        int startFrame = 0;
        std::uint64_t target = 0;
    };

    State& AddState(GameObject& root, std::string name, std::shared_ptr<AnimationClip> clip, WrapMode wrap,
                    float speed);
    void Bind(GameObject& root, State& state);
    /// Re-resolves the states whose clip changed since they were bound.
    void Rebind(GameObject& root);
    int SlotFor(Object& holder, const AnimatedProperty& property);
    void Evaluate();
    void DropUnusedSlots();

    std::vector<State> states_;
    std::vector<Slot> slots_;
    Fade fade_;
    std::uint64_t nextSerial_ = 1;
    std::uint64_t generation_ = 0;  // grows on every Play, CrossFade and Stop
};

}  // namespace engine
