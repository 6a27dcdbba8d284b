/*
 * Runs an action once after a delay in scaled or real time, by starting a coroutine on the world's
 * RoutineScheduler that waits and then calls it.
 */
#include "engine/routine/delayed_call.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

namespace {

// Parameters are taken by value so that they live in the coroutine frame across the wait.
Routine DelayedCall(float seconds, bool realtime, std::function<void()> action) {
    if (realtime)
        co_await WaitForSecondsRealtime(seconds);
    else
        co_await WaitForSeconds(seconds);
    if (action) action();
}

RoutineHandle StartDelayedCall(Behaviour& owner, float seconds, bool realtime, std::function<void()> action) {
    if (!owner.IsAlive()) return {};
    // The final true starts it detached: deactivating the owner does not cancel the call, but
    // destroying it does.
    return owner.gameObject().scene().world().Service<RoutineScheduler>().Start(
        owner, DelayedCall(seconds, realtime, std::move(action)), true);
}

}  // namespace

RoutineHandle Invoke(Behaviour& owner, float seconds, std::function<void()> action) {
    return StartDelayedCall(owner, seconds, false, std::move(action));
}

RoutineHandle InvokeRealtime(Behaviour& owner, float seconds, std::function<void()> action) {
    return StartDelayedCall(owner, seconds, true, std::move(action));
}

}  // namespace engine
