// Private to the routine module: the scheduler's record of one started routine.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/routine/routine.h"
#include "engine/routine/scheduler.h"

namespace engine::detail {

enum class WaitKind { None, NextFrame, Seconds, RealSeconds, Until, While };

struct RoutineState {
    std::shared_ptr<RoutineControl> control;
    World* world = nullptr;
    // The outermost routine first, then each routine it awaits; the last one is the one to resume.
    std::vector<Routine::Handle> stack;
    WaitKind wait = WaitKind::None;
    int waitFrame = 0;  // the frame in which the wait began; it ends in a later frame
    double due = 0;     // seconds on the wait's clock
    std::function<bool()> predicate;
    bool running = false;  // a segment is executing: its frames must not be freed
    bool dead = false;
};

/// Records the wait of the suspending routine; false (do not suspend) without a scheduler.
bool BeginWait(RoutineState* state, WaitKind kind, float seconds, std::function<bool()> predicate);
/// Makes `child` the frame to resume next; the scheduler runs its first segment at once.
bool PushChild(RoutineState* state, Routine::Handle child);

}  // namespace engine::detail
