// engine/routine/scheduler.h — starting and stopping routines, and the per-world scheduler.
//
// StartRoutine(owner, routine) runs the routine's first segment at once and hands it to the
// owner's world's RoutineScheduler, which resumes waiting routines in the Routines phase of the
// frame (after Update, before tweens), in the order they were started. A routine started during
// that pass waits at least until the next frame.
//
// A routine belongs to its owner behaviour and stops, without running again, when:
//   - StopAllRoutines is called on the owner (the caller's own segment still runs to its next wait),
//   - the owner or its object is destroyed (Destroy takes effect at the end of the frame),
//   - the owner's object is deactivated (or any ancestor); disabling the behaviour does NOT stop it,
//   - its RoutineHandle's Stop() is called.
// A stopped routine's coroutine frames (and their locals) are freed at a safe point after it stops,
// never while it is executing, and at the latest when the world is destroyed. A routine's locals
// should therefore not touch the owner from their destructors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/world.h"
#include "engine/routine/routine.h"

namespace engine {

namespace detail {
// Shared by a running routine and the handles to it; outlives both the routine and the world.
struct RoutineControl {
    Ref<Behaviour> owner;
    std::uint64_t epoch = 0;  // the owner's RoutineEpoch() at the start
    bool detached = false;    // only the owner's destruction (or Stop) ends it
    bool stopRequested = false;
    bool finished = false;  // ended, stopped, or freed
};
}  // namespace detail

/// A weak handle to a started routine; copyable; outliving the routine (or the world) is fine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    /// True until the routine ends or is stopped by any of the causes in the overview.
    bool IsRunning() const;
    /// Stops the routine; it never runs again. Called from inside the routine itself, the current
    /// segment runs on to its next wait. No effect on an ended routine or an empty handle.
    void Stop();

private:
    friend class RoutineScheduler;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineControl> control) : control_(std::move(control)) {}
    std::shared_ptr<detail::RoutineControl> control_;
};

/// The per-world service that owns started routines and resumes them each frame.
class RoutineScheduler final : public WorldService {
public:
    explicit RoutineScheduler(World& world);
    ~RoutineScheduler() override;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// See StartRoutine. `detached`: the routine ignores StopAllRoutines and deactivation and may
    /// start on an inactive object (delayed calls).
    RoutineHandle Start(Behaviour& owner, Routine routine, bool detached = false);

    /// Routines that are still running (started, not ended, not stopped).
    std::size_t RunningCount() const;
    /// Routines whose frames are still held, running or waiting to be freed.
    std::size_t HeldCount() const { return entries_.size(); }

    /// The Routines-phase pass: resumes every routine whose wait is over, in start order, then
    /// frees the frames of stopped ones. Called by the world's frame; public for tests.
    void ResumeDue();

private:
    void Drive(detail::RoutineState& state);
    void Sweep();
    static void FreeFrames(detail::RoutineState& state);
    static void Report(const detail::RoutineState& state, const std::exception_ptr& error);

    World& world_;
    World::HookId hook_ = 0;
    std::vector<std::unique_ptr<detail::RoutineState>> entries_;  // in start order
    bool sweeping_ = false;
    bool closing_ = false;
};

/// Starts `routine` on `owner`: runs its first segment before returning, then resumes it from the
/// owner's world's scheduler. On a destroyed behaviour, or one whose object is inactive in
/// hierarchy, the routine does not run (a warning is logged) and the handle is empty.
RoutineHandle StartRoutine(Behaviour& owner, Routine routine);
/// Stops every routine started on `owner` (same as owner.StopAllRoutines()).
void StopAllRoutines(Behaviour& owner);

}  // namespace engine
