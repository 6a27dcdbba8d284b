// game/dirt/mud.h — one lump of mud stuck on the hoof, knocked off by the spatula's rays.
//
// Stuck while its rigid body is kinematic (set before the first frame). OnHighlighted releases it
// once: the body becomes dynamic and falls, gets an impulse of 0.5 along the pointer's screen
// direction (read from the lump's own pointer reader, which has no earlier sample, so it measures
// from the screen origin), shrinks to nothing from 2.5 s to 3.5 s after release and is then
// destroyed; with the chance 10 (11 in 101) the spatula's haptic preset plays. Later calls do
// nothing. A lump authored without a rigid body gets one at creation (one log line).
#pragma once

#include <memory>

#include "engine/assets/fields.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/physics/rigidbody.h"
#include "game/tools/i_interactive.h"
#include "game/tools/mouse_input.h"

class Mud : public engine::Behaviour, public IInteractive {
public:
    /// Impulse along the pointer direction at release, N·s.
    static constexpr float kImpulse = 0.5f;
    /// Delay before the shrink, and its duration, seconds.
    static constexpr float kShrinkDelay = 2.5f;
    static constexpr float kShrinkDuration = 1.0f;
    /// Chance (the game's chance rule) that the release plays the spatula's haptic.
    static constexpr float kHapticChance = 10.0f;

    /// Releases the lump (once).
    void OnHighlighted() override;
    /// Nothing.
    void OnPressed() override {}

    /// True once released.
    bool Released() const { return released_; }
    /// The lump's rigid body (found or added at creation).
    engine::Rigidbody* Body() const { return _rigidbody.Get(); }

    /// No content fields of its own.
    static void Describe(engine::TypeInfo<Mud>& t);

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Ref<engine::Rigidbody> _rigidbody;
    std::unique_ptr<MouseInput> _mouseInput;
    bool released_ = false;
};
