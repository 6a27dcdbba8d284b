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
    if (!IsActive()) return *this;
    state_->onUpdate = std::move(callback);
    ++state_->onUpdateSets;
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

bool Tween::IsActive() const {
    return state_ && state_->active;
}
bool Tween::IsPlaying() const {
    return IsActive() && !state_->paused;
}
bool Tween::IsStarted() const {
    return state_ && state_->started;
}

// --- manager ---

namespace {

// Breaks the cycles a callback capturing its own handle would make, once nothing can call it.
void Release(detail::TweenState& s) {
    s.active = false;
    s.onStart = nullptr;
    s.onUpdate = nullptr;
    s.onComplete = nullptr;
    s.ResetDriver();
    s.link.reset();
}

// Readies a recycled state for a new tween (Release has already emptied it).
void Renew(detail::TweenState& s) {
    s.duration = 0;
    s.delay = 0;
    s.ease = Ease::OutQuad;
    s.relative = false;
    s.active = true;
    s.paused = false;
    s.started = false;
    s.delayElapsed = 0;
    s.elapsed = 0;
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

// While a tween's completion callback runs: how far the frame's time ran past its end. A tween
// started by that callback (the next link of a chain) is credited with it, so that a chain takes
// its own length at any frame rate instead of losing the rest of a frame at every link.
double g_completionCarry = 0;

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
            // Moved out: the callback may replace itself, and it fires only once.
            std::function<void()> callback = std::move(s.onStart);
            s.onStart = nullptr;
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
        // Moved out while it runs (it may replace or clear itself), put back unless it did.
        const unsigned sets = s.onUpdateSets;
        std::function<void()> callback = std::move(s.onUpdate);
        s.onUpdate = nullptr;
        callback();
        if (s.onUpdateSets == sets) s.onUpdate = std::move(callback);
        if (!StillRunning(s)) return;
    }
    if (done) {
        s.active = false;  // before the callback, so the handle reads complete inside it
        if (s.onComplete) {
            std::function<void()> callback = std::move(s.onComplete);
            s.onComplete = nullptr;
            const double outer = g_completionCarry;
            g_completionCarry = s.elapsed - static_cast<double>(s.duration);
            callback();
            g_completionCarry = outer;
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

std::shared_ptr<detail::TweenState> TweenManager::NewState() {
    if (free_.empty()) {
        // Reclaim ended states whose last handle has gone since they ended.
        for (std::size_t i = 0; i < held_.size();) {
            if (held_[i].use_count() == 1) {
                free_.push_back(std::move(held_[i]));
                held_[i] = std::move(held_.back());
                held_.pop_back();
            } else {
                ++i;
            }
        }
    }
    if (free_.empty()) return std::make_shared<detail::TweenState>();
    std::shared_ptr<detail::TweenState> state = std::move(free_.back());
    free_.pop_back();
    Renew(*state);
    return state;
}

void TweenManager::Retire(std::shared_ptr<detail::TweenState> state) {
    Release(*state);
    (state.use_count() == 1 ? free_ : held_).push_back(std::move(state));
}

Tween TweenManager::Add(std::shared_ptr<detail::TweenState> state) {
    if (!state || !state->driver) return Tween();
    if (inPass_) state->delayElapsed += g_completionCarry;
    (inPass_ ? added_ : tweens_).push_back(state);
    return Tween(std::move(state));
}

int TweenManager::ActiveCount() const {
    int n = 0;
    for (auto& s : tweens_) n += s->active ? 1 : 0;
    for (auto& s : added_) n += s->active ? 1 : 0;
    return n;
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
    // Stable compaction; ended states go back to the pool.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        if (tweens_[i]->active) {
            if (kept != i) tweens_[kept] = std::move(tweens_[i]);
            ++kept;
        } else {
            Retire(std::move(tweens_[i]));
        }
    }
    tweens_.resize(kept);
    for (auto& s : added_) {
        if (s->active)
            tweens_.push_back(std::move(s));
        else
            Retire(std::move(s));
    }
    added_.clear();
}

namespace detail {

Tween StartTween(World* world, std::unique_ptr<TweenDriver> driver, float duration) {
    if (!world || !driver || !driver->TargetAlive()) return Tween();
    TweenManager& manager = world->Service<TweenManager>();
    std::shared_ptr<TweenState> state = manager.NewState();
    state->SetDriver(std::move(driver));
    state->duration = std::max(0.0f, duration);
    return manager.Add(std::move(state));
}

Tween StartBuiltTween(World& world, std::shared_ptr<TweenState> state, float duration) {
    TweenManager& manager = world.Service<TweenManager>();
    if (!state || !state->driver || !state->driver->TargetAlive()) {
        if (state) manager.Retire(std::move(state));
        return Tween();
    }
    state->duration = std::max(0.0f, duration);
    return manager.Add(std::move(state));
}

}  // namespace detail
}  // namespace engine
