/*
 * Keeps a list of named states and plays them through an AnimationPlayback, with the state's name
 * as the key. Play and CrossFade look the state up, record it as current and hand over its clip,
 * wrap mode and speed; NormalizedTime reads the time back under that name. From OnEnable to
 * OnDisable the playback is registered with the AnimationSystem.
 */
#include "engine/anim/animator.h"

#include <algorithm>

#include "engine/anim/animation_system.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

void Animator::AddState(AnimatorState state) {
    state.speed = std::max(0.0f, state.speed);
    for (AnimatorState& s : states_)
        if (s.name == state.name) {
            s = std::move(state);
            return;
        }
    states_.push_back(std::move(state));
}

void Animator::SetStates(std::vector<AnimatorState> states) {
    states_.clear();
    for (AnimatorState& s : states) AddState(std::move(s));
}

const AnimatorState* Animator::FindState(std::string_view name) const {
    for (const AnimatorState& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

const AnimatorState* Animator::Lookup(std::string_view state) const {
    const AnimatorState* s = FindState(state);
    if (!s)
        Log::Warning("Animator on '" + gameObject().Name() + "': no state named '" + std::string(state) +
                     "'");
    return s;
}

WrapMode Animator::WrapFor(const AnimatorState& state) {
    if (!state.loop) return WrapMode::ClampForever;
    // Only ping-pong is taken from the clip; with another wrap mode, or no clip, a looping state
    // simply loops.
    return state.clip && state.clip->Wrap() == WrapMode::PingPong ? WrapMode::PingPong : WrapMode::Loop;
}

bool Animator::Play(std::string_view state, float normalizedTime) {
    const AnimatorState* s = Lookup(state);
    if (!s) return false;
    current_ = s->name;
    playback_.Play(gameObject(), s->name, s->clip, WrapFor(*s), s->speed);
    // The time is a fraction of the clip's length: 0.25 on a 2 second clip seeks to 0.5. Zero
    // makes no seek.
    if (normalizedTime != 0 && s->clip)
        playback_.SetTime(s->name,
                          static_cast<double>(normalizedTime) * static_cast<double>(s->clip->Length()));
    return true;
}

bool Animator::CrossFade(std::string_view state, float seconds) {
    const AnimatorState* s = Lookup(state);
    if (!s) return false;
    current_ = s->name;
    playback_.CrossFade(gameObject(), s->name, s->clip, WrapFor(*s), seconds, s->speed);
    return true;
}

float Animator::NormalizedTime() const {
    if (current_.empty()) return 0.0f;
    const AnimationPlayback::State* s = playback_.Find(current_);
    if (!s) return 0.0f;
    const float length = s->clip ? s->clip->Length() : 0.0f;
    // Without a clip or a length there is nothing to divide by, so the state counts as finished.
    if (length <= 0) return 1.0f;
    return static_cast<float>(s->time / static_cast<double>(length));
}

void Animator::Sample() {
    playback_.Apply(gameObject());
}

void Animator::OnEnable() {
    gameObject().scene().world().Service<AnimationSystem>().Add(*this, playback_);
    // Starts the default only if no state was chosen yet, so enabling again does not restart it.
    if (current_.empty() && !defaultState_.empty()) Play(defaultState_);
}

void Animator::OnDisable() {
    if (auto* system = gameObject().scene().world().FindService<AnimationSystem>()) system->Remove(*this);
}

}  // namespace engine
