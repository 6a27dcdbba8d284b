/*
 * Connects co_await to the scheduler: a wait is recorded in the suspending routine's RoutineState
 * through BeginWait, and an awaited Routine is pushed on that state's stack to run next. Returning
 * false means no suspension, so the coroutine goes straight on.
 */
#include "engine/routine/routine.h"

#include "routine_state.h"

namespace engine {

bool Routine::await_suspend(Handle parent) {
    Handle child = handle_;
    if (!detail::PushChild(parent.promise().state, child)) return false;
    // The state's stack now owns the child frame and destroys it, so this object gives up its
    // handle.
    handle_ = {};
    parent_ = parent;
    return true;
}

void Routine::await_resume() {
    // parent_ is empty when the push failed, so there is no child result to collect.
    if (!parent_) return;
    std::exception_ptr error = std::exchange(parent_.promise().childException, nullptr);
    parent_ = {};
    if (error) std::rethrow_exception(error);
}

bool NextFrame::await_suspend(Routine::Handle routine) const {
    return detail::BeginWait(routine.promise().state, detail::WaitKind::NextFrame, 0.0f, {});
}

bool WaitForSeconds::await_suspend(Routine::Handle routine) const {
    return detail::BeginWait(routine.promise().state, detail::WaitKind::Seconds, seconds_, {});
}

bool WaitForSecondsRealtime::await_suspend(Routine::Handle routine) const {
    return detail::BeginWait(routine.promise().state, detail::WaitKind::RealSeconds, seconds_, {});
}

bool WaitUntil::await_suspend(Routine::Handle routine) {
    return detail::BeginWait(routine.promise().state, detail::WaitKind::Until, 0.0f, std::move(predicate_));
}

bool WaitWhile::await_suspend(Routine::Handle routine) {
    return detail::BeginWait(routine.promise().state, detail::WaitKind::While, 0.0f, std::move(predicate_));
}

}  // namespace engine
