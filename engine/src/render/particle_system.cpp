/*
 * Evaluates keyed curves and colour gradients, and keeps the play state of a particle system. That
 * state is a flag and a start time taken from the world clock; whether a system is playing is
 * worked out from both when asked, so nothing has to tick it. Enabling joins the render registry
 * before an optional start, and disabling or destruction leaves it again.
 */
#include "engine/render/particle_system.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/render/render_registry.h"

namespace engine {

namespace {
// Index of the first key after t, with the keys sorted by time; callers handle the ends.
template <class Keys>
std::size_t UpperKey(const Keys& keys, float t) {
    std::size_t i = 1;
    while (i < keys.size() && keys[i].time <= t) ++i;
    return i;
}
}  // namespace

float ParticleCurve::Evaluate(float t) const {
    if (keys.empty()) return 1.0f;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The checks above leave t strictly between the first and last key times, so there are at
    // least two keys and both i - 1 and i are valid. With two keys at the same time, the later one
    // becomes a at that time, which makes a step.
    const std::size_t i = UpperKey(keys, t);
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    const float span = b.time - a.time;
    return span > 0.0f ? math::LerpUnclamped(a.value, b.value, (t - a.time) / span) : b.value;
}

Color ParticleGradient::Evaluate(float t) const {
    if (keys.empty()) return Color::White();
    if (t <= keys.front().time) return keys.front().color;
    if (t >= keys.back().time) return keys.back().color;
    const std::size_t i = UpperKey(keys, t);
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    const float span = b.time - a.time;
    return span > 0.0f ? Color::LerpUnclamped(a.color, b.color, (t - a.time) / span) : b.color;
}

double ParticleSystem::Now() const {
    return gameObject().scene().world().time().elapsed;
}

void ParticleSystem::PlaySelf() {
    // A system still playing keeps its start time. A one-shot that has run out still has playing_
    // set, but IsPlaying is false, so it can start again.
    if (!gameObject().ActiveInHierarchy() || IsPlaying()) return;
    playing_ = true;
    startTime_ = Now();
}

namespace {
// The systems of `go` and of its descendants, depth first, visited in place rather than collected
// first: effects played by chance run on many frames, and this keeps them off the heap.
template <class F>
void ForEachSystem(GameObject& go, bool includeInactive, const F& f) {
    if (!includeInactive && !go.ActiveInHierarchy()) return;
    for (const auto& c : go.Components())
        if (c->IsAlive())
            if (auto* ps = dynamic_cast<ParticleSystem*>(c.get())) f(*ps);
    for (Transform* child : go.transform().Children()) ForEachSystem(child->gameObject(), includeInactive, f);
}
}  // namespace

void ParticleSystem::Play(bool withChildren) {
    if (!withChildren) {
        PlaySelf();
        return;
    }
    ForEachSystem(gameObject(), false, [](ParticleSystem& ps) { ps.PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren) {
    if (!withChildren) {
        playing_ = false;
        return;
    }
    // Unlike Play, this also reaches inactive objects, so no system below keeps a set flag.
    ForEachSystem(gameObject(), true, [](ParticleSystem& ps) { ps.playing_ = false; });
}

bool ParticleSystem::IsPlaying() const {
    if (!playing_) return false;
    if (looping) return true;
    // A particle born at the very end of the duration still lives out its lifetime: duration 2 and
    // lifetime 1.5 play for 3.5 seconds.
    return Now() - startTime_ < static_cast<double>(duration) + static_cast<double>(startLifetime);
}

float ParticleSystem::PlayTime() const {
    return IsPlaying() ? static_cast<float>(Now() - startTime_) : 0.0f;
}

ParticleSystem::~ParticleSystem() {
    // Null if OnDisable has already removed it or the registry was destroyed first.
    if (registry_) registry_->Remove(*this);
}

void ParticleSystem::OnEnable() {
    gameObject().scene().world().Service<RenderRegistry>().Add(*this);
    if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
    playing_ = false;
    if (registry_) registry_->Remove(*this);
}

}  // namespace engine
