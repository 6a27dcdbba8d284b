#include "engine/tween/tween.h"

#include <algorithm>
#include <utility>

#include "tween/tween_state.h"

namespace engine {

// --- handle ---

Tween Tween::SetDelay(float seconds) const {
    if (IsActive() && !state_->started) state_->delay = std::max(0.0f, seconds);
    return *this;
}

Tween Tween::SetEase(Ease ease) const {
    if (IsActive()) state_->ease = ease;
    return *this;
}

Tween Tween::SetRelative(bool relative) const {
    if (IsActive() && !state_->started) state_->relative = relative;
    return *this;
}

Tween Tween::SetLink(const Object* lifetime) const {
    if (!IsActive() || !lifetime) return *this;
    if (!lifetime->IsAlive()) {
        state_->active = false;
        return *this;
    }
    state_->link = lifetime->LifeToken();
    return *this;
}

Tween Tween::OnStart(std::function<void()> callback) const {
    if (IsActive()) state_->onStart = std::move(callback);
    return *this;
}

Tween Tween::OnUpdate(std::function<void()> callback) const {
    if (IsActive()) state_->onUpdate = std::move(callback);
    return *this;
}

Tween Tween::OnComplete(std::function<void()> callback) const {
    if (IsActive()) state_->onComplete = std::move(callback);
    return *this;
}

Tween Tween::Play() const {
    if (IsActive()) state_->paused = false;
    return *this;
}

Tween Tween::Pause() const {
    if (IsActive()) state_->paused = true;
    return *this;
}

void Tween::Kill() const {
    // Only the flag: the callbacks may be running right now; the manager releases them after its pass.
    if (state_) state_->active = false;
}

bool Tween::IsActive() const { return state_ && state_->active; }
bool Tween::IsPlaying() const { return IsActive() && !state_->paused; }
bool Tween::IsStarted() const { return state_ && state_->started; }

// --- manager ---

namespace {

// Breaks the cycles a callback capturing its own handle would make, once nothing can call it.
void Release(detail::TweenState& s) {
    s.active = false;
    s.onStart = nullptr;
    s.onUpdate = nullptr;
    s.onComplete = nullptr;
    s.driver.reset();
    s.link.reset();
}

// Stops the tween silently when its target has gone; true while it may go on.
bool StillRunning(detail::TweenState& s) {
    if (!s.active) return false;
    if (!s.driver->TargetAlive() || (s.link && !s.link->object)) {
        s.active = false;
        return false;
    }
    return true;
}

void Step(detail::TweenState& s, double dt) {
    if (!StillRunning(s) || s.paused) return;
    double time = dt;
    if (!s.started) {
        s.delayElapsed += dt;
        if (s.delayElapsed < static_cast<double>(s.delay)) return;
        time = s.delayElapsed - static_cast<double>(s.delay);
        s.started = true;
        s.driver->Begin(s.relative);
        if (s.onStart) {
            auto callback = s.onStart;  // a copy: the callback may replace itself
            callback();
            if (!StillRunning(s)) return;
        }
    }
    s.elapsed += time;
    const bool done = s.elapsed >= static_cast<double>(s.duration);
    if (done) {
        s.driver->Finish();
    } else {
        s.driver->Apply(static_cast<float>(s.elapsed / static_cast<double>(s.duration)), s.ease);
    }
    if (s.onUpdate) {
        auto callback = s.onUpdate;
        callback();
        if (!StillRunning(s)) return;
    }
    if (done) {
        s.active = false;  // before the callback, so the handle reads complete inside it
        if (s.onComplete) {
            auto callback = s.onComplete;
            callback();
        }
    }
}

}  // namespace

TweenManager::TweenManager(World& world) : world_(world) {
    hook_ = world_.AddHook(FramePhase::Tweens, [this] { Advance(world_.time().deltaTime); });
}

TweenManager::~TweenManager() {
    world_.RemoveHook(hook_);
    for (auto& s : tweens_) Release(*s);
    for (auto& s : added_) Release(*s);
}

Tween TweenManager::Add(std::shared_ptr<detail::TweenState> state) {
    if (!state || !state->driver) return Tween();
    (inPass_ ? added_ : tweens_).push_back(state);
    return Tween(std::move(state));
}

int TweenManager::ActiveCount() const {
    int n = 0;
    for (auto& s : tweens_) n += s->active ? 1 : 0;
    for (auto& s : added_) n += s->active ? 1 : 0;
    return n;
}

void TweenManager::KillAll() {
    for (auto& s : tweens_) s->active = false;
    for (auto& s : added_) s->active = false;
}

void TweenManager::Advance(float deltaSeconds) {
    const double dt = std::max(0.0, static_cast<double>(deltaSeconds));
    inPass_ = true;
    // Index walk over the tweens present at the start; new ones wait in added_.
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        std::shared_ptr<detail::TweenState> s = tweens_[i];
        Step(*s, dt);
    }
    inPass_ = false;
    auto dead = [](const std::shared_ptr<detail::TweenState>& s) {
        if (s->active) return false;
        Release(*s);
        return true;
    };
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), dead), tweens_.end());
    for (auto& s : added_)
        if (!dead(s)) tweens_.push_back(std::move(s));
    added_.clear();
}

namespace detail {

Tween StartTween(World* world, std::unique_ptr<TweenDriver> driver, float duration) {
    if (!world || !driver || !driver->TargetAlive()) return Tween();
    auto state = std::make_shared<TweenState>();
    state->driver = std::move(driver);
    state->duration = std::max(0.0f, duration);
    return world->Service<TweenManager>().Add(std::move(state));
}

}  // namespace detail
}  // namespace engine
