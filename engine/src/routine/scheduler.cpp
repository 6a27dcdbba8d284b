#include "engine/routine/scheduler.h"

#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "routine_state.h"

namespace engine {

namespace {

// Elapsed time is a sum of per-frame float steps, so a wait of whole frames can land a hair short
// of its due time; this keeps such a wait from slipping by a frame. Far below any frame time.
constexpr double kDueTolerance = 1e-5;

// Whether nothing has ended the routine yet (see the overview in scheduler.h).
bool Bound(const detail::RoutineControl& c) {
    if (c.finished || c.stopRequested) return false;
    Behaviour* owner = c.owner.Get();
    if (!owner) return false;
    if (c.detached) return true;
    return owner->RoutineEpoch() == c.epoch && owner->gameObject().ActiveInHierarchy();
}

bool IsDue(detail::RoutineState& s) {
    const TimeState& time = s.world->time();
    if (time.frameCount <= s.waitFrame) return false;
    switch (s.wait) {
        case detail::WaitKind::None:
        case detail::WaitKind::NextFrame:
            return true;
        case detail::WaitKind::Seconds:
            return time.elapsed + kDueTolerance >= s.due;
        case detail::WaitKind::RealSeconds:
            return time.unscaledElapsed + kDueTolerance >= s.due;
        case detail::WaitKind::Until:
            return !s.predicate || s.predicate();
        case detail::WaitKind::While:
            return !s.predicate || !s.predicate();
    }
    return true;
}

std::string OwnerName(const detail::RoutineControl& c) {
    if (Behaviour* owner = c.owner.Get()) return "'" + owner->gameObject().Name() + "'";
    return "a destroyed object";
}

}  // namespace

namespace detail {

bool BeginWait(RoutineState* state, WaitKind kind, float seconds, std::function<bool()> predicate) {
    if (!state) return false;
    const TimeState& time = state->world->time();
    state->wait = kind;
    state->waitFrame = time.frameCount;
    state->due =
        (kind == WaitKind::RealSeconds ? time.unscaledElapsed : time.elapsed) + static_cast<double>(seconds);
    state->predicate = std::move(predicate);
    return true;
}

bool PushChild(RoutineState* state, Routine::Handle child) {
    if (!state || !child) return false;
    child.promise().state = state;
    state->stack.push_back(child);
    return true;
}

}  // namespace detail

// --- RoutineHandle ---------------------------------------------------------------------------

bool RoutineHandle::IsRunning() const {
    return control_ && Bound(*control_);
}

void RoutineHandle::Stop() {
    if (control_) control_->stopRequested = true;
}

// --- RoutineScheduler ------------------------------------------------------------------------

RoutineScheduler::RoutineScheduler(World& world) : world_(world) {
    hook_ = world_.AddHook(FramePhase::Routines, [this] { ResumeDue(); });
}

RoutineScheduler::~RoutineScheduler() {
    closing_ = true;
    world_.RemoveHook(hook_);
    // Freeing a frame runs its locals' destructors, which may touch the list; take it out first.
    while (!entries_.empty()) {
        std::vector<std::unique_ptr<detail::RoutineState>> all = std::move(entries_);
        entries_.clear();
        for (auto& s : all) FreeFrames(*s);
    }
}

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine routine, bool detached) {
    if (closing_ || !owner.IsAlive()) return {};
    if (!detached && !owner.gameObject().ActiveInHierarchy()) {
        Log::Warning("StartRoutine: '" + owner.gameObject().Name() +
                     "' is inactive; the routine does not run");
        return {};
    }
    Routine::Handle root = routine.Release();
    if (!root) return {};

    auto state = std::make_unique<detail::RoutineState>();
    state->control = std::make_shared<detail::RoutineControl>();
    state->control->owner.Reset(&owner);
    state->control->epoch = owner.RoutineEpoch();
    state->control->detached = detached;
    state->world = &world_;
    root.promise().state = state.get();
    state->stack.push_back(root);

    detail::RoutineState& s = *state;
    entries_.push_back(std::move(state));
    RoutineHandle handle(s.control);
    Drive(s);
    return handle;
}

std::size_t RoutineScheduler::RunningCount() const {
    std::size_t n = 0;
    for (const auto& s : entries_)
        if (!s->dead && Bound(*s->control)) ++n;
    return n;
}

void RoutineScheduler::ResumeDue() {
    // Routines started during this pass are appended past `count` and wait for a later frame.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        detail::RoutineState& s = *entries_[i];
        if (s.dead || s.running) continue;
        if (!Bound(*s.control)) {
            s.dead = true;
            continue;
        }
        bool due = false;
        try {
            due = IsDue(s);
        } catch (...) {
            Report(s, std::current_exception());
            s.dead = true;
            continue;
        }
        // The check itself may have ended the routine (a predicate destroying the owner).
        if (due && Bound(*s.control)) Drive(s);
    }
    Sweep();
}

void RoutineScheduler::Drive(detail::RoutineState& s) {
    if (s.running || s.dead) return;
    s.running = true;
    s.wait = detail::WaitKind::None;
    s.predicate = nullptr;
    for (;;) {
        Routine::Handle leaf = s.stack.back();
        leaf.resume();
        if (leaf.done()) {
            // A finished frame sits at its final suspension point: freeing it here is safe.
            std::exception_ptr error = std::exchange(leaf.promise().exception, nullptr);
            s.stack.pop_back();
            leaf.destroy();
            if (s.stack.empty()) {
                if (error) Report(s, error);
                s.dead = true;
                break;
            }
            // The awaiting routine goes on in the same segment; its co_await rethrows the error.
            s.stack.back().promise().childException = std::move(error);
            continue;
        }
        if (s.stack.back() != leaf) continue;  // it awaited a child routine: run the child's first segment
        break;                                 // it is waiting
    }
    s.running = false;
    if (!Bound(*s.control)) s.dead = true;
    if (s.dead) s.control->finished = true;
}

void RoutineScheduler::Sweep() {
    if (sweeping_) return;
    sweeping_ = true;
    std::vector<std::unique_ptr<detail::RoutineState>> freed;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        auto& s = entries_[i];
        if (!s->running && (s->dead || !Bound(*s->control)))
            freed.push_back(std::move(s));
        else
            entries_[kept++] = std::move(s);
    }
    entries_.resize(kept);
    // Frames are freed after the list is consistent again: their locals' destructors may start routines.
    for (auto& s : freed) FreeFrames(*s);
    sweeping_ = false;
}

void RoutineScheduler::FreeFrames(detail::RoutineState& s) {
    s.dead = true;
    s.control->finished = true;
    s.predicate = nullptr;
    while (!s.stack.empty()) {
        Routine::Handle h = s.stack.back();
        s.stack.pop_back();
        h.destroy();
    }
}

void RoutineScheduler::Report(const detail::RoutineState& s, const std::exception_ptr& error) {
    std::string what = "unknown exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Log::Error("Routine on " + OwnerName(*s.control) + " stopped by an exception: " + what);
}

// --- free functions --------------------------------------------------------------------------

RoutineHandle StartRoutine(Behaviour& owner, Routine routine) {
    if (!owner.IsAlive()) {
        Log::Warning("StartRoutine: the behaviour is destroyed; the routine does not run");
        return {};
    }
    return owner.gameObject().scene().world().Service<RoutineScheduler>().Start(owner, std::move(routine));
}

void StopAllRoutines(Behaviour& owner) {
    owner.StopAllRoutines();
}

}  // namespace engine
