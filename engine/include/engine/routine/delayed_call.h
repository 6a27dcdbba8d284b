// engine/routine/delayed_call.h — run an action once, some seconds from now, on the main thread.
//
// A delayed call is a small routine on its owner behaviour: it waits (scaled or real seconds, at
// least until the next frame), then runs the action in the Routines phase of the frame. It does
// nothing if the owner has been destroyed by then. Unlike an ordinary routine it is not ended by
// StopAllRoutines or by deactivating the owner's object: it models an asynchronous step that
// resumes later regardless. Cancel it with the returned handle's Stop().
#pragma once

#include <functional>

#include "engine/routine/scheduler.h"

namespace engine {

/// Runs `action` on the first frame by which `seconds` of game (scaled) time have passed.
RoutineHandle Invoke(Behaviour& owner, float seconds, std::function<void()> action);
/// Runs `action` on the first frame by which `seconds` of real (unscaled) time have passed.
RoutineHandle InvokeRealtime(Behaviour& owner, float seconds, std::function<void()> action);

}  // namespace engine
