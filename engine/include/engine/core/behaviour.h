// engine/core/behaviour.h — a component with an enabled flag and per-frame calls.
//
// Start runs once, at the start of the first frame after the behaviour was first enabled on an
// active object, before its first FixedUpdate/Update. FixedUpdate runs once per fixed step,
// Update and LateUpdate once per frame, only while the behaviour is enabled and its object active
// in hierarchy. Disabling a behaviour does not stop its routines; deactivating its object does.
#pragma once

#include <cstdint>

#include "engine/core/component.h"

namespace engine {

class Behaviour : public Component {
public:
    bool IsBehaviour() const final { return true; }

    bool Enabled() const { return enabled_; }
    /// Runs OnEnable/OnDisable when the change takes effect on an active object.
    void SetEnabled(bool enabled);
    /// Enabled, and its object active in hierarchy.
    bool IsActiveAndEnabled() const;
    bool Started() const { return started_; }

    /// Stops every routine started on this behaviour (routines read RoutineEpoch()).
    void StopAllRoutines() { ++routineEpoch_; }
    /// Changes whenever this behaviour's routines must stop: StopAllRoutines, deactivation, death.
    std::uint64_t RoutineEpoch() const { return routineEpoch_; }

protected:
    Behaviour() = default;

    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    /// The application is quitting (World::Quit).
    virtual void OnApplicationQuit() {}

private:
    friend class Scene;
    friend class World;
    bool enabled_ = true;
    bool started_ = false;
    bool startQueued_ = false;
    std::size_t updateSlot_ = static_cast<std::size_t>(-1);
    std::uint64_t routineEpoch_ = 0;
};

}  // namespace engine
