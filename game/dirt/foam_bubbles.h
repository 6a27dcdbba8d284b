// game/dirt/foam_bubbles.h — one foam bubble on the horse's coat, left by the sponge and burst by
// the water.
//
// A bubble is a dirt piece (IInteractive): the horse model counts the placed bubbles with a
// ModelCleaner<FoamBubbles> and a tool ray that touches one bursts it. Its scene object carries a
// collider on the layer the water tube's rays test.
//
// Life: hidden at creation (it waits in the sponge's pool, foam_bubble_pool.h); Initialize places
// it on the coat, where it grows in with a bounce (0.25..0.5 s) to a random size, turned about the
// world x axis by a random angle, and plays the sponge's haptic by a chance of 50; Remove bursts
// it once: the tube's haptic by a chance of 25, then it shrinks away with an in-bounce
// (0.5..1.25 s) and hides when the shrink is over. Bubbles are never destroyed by the game; they
// go with the level. Every chance uses the game's chance rule (bool_extension.h).
//
// Mended: a burst cancels a grow still running, so the two scale tweens never fight; a parent
// whose world x scale is 0 (which would make the size infinite) is treated as absent, with one log
// line; the shrink's end hides the bubble only if it still exists. Main thread only.
#pragma once

#include "engine/assets/fields.h"
#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "game/tools/i_interactive.h"

class FoamBubbles : public engine::Behaviour, public IInteractive {
public:
    /// Size range without a parent; with one the size is divided by the parent's world x scale
    /// and multiplied by kParentScale.
    static constexpr float kMinSize = 0.5f;
    static constexpr float kMaxSize = 1.0f;
    static constexpr float kParentScale = 17.5f;
    /// Grow time range, seconds.
    static constexpr float kMinGrow = 0.25f;
    static constexpr float kMaxGrow = 0.5f;
    /// Shrink time range after a burst, seconds.
    static constexpr float kMinShrink = 0.5f;
    static constexpr float kMaxShrink = 1.25f;
    /// Chances (the game's chance rule) of the sponge's haptic on placing, the tube's on bursting.
    static constexpr float kPlaceHapticChance = 50.0f;
    static constexpr float kBurstHapticChance = 25.0f;

    /// Shows the bubble at the world point `point` as a child of `parent` (may be null: a root),
    /// keeping its world placement, and grows it in from zero.
    void Initialize(const engine::Vector3& point, engine::Transform* parent);
    /// Bursts the bubble; only the first call does anything.
    void Remove();

    /// A tool ray touched the bubble: Remove().
    void OnHighlighted() override { Remove(); }
    /// Nothing.
    void OnPressed() override {}

    /// True once the bubble has burst.
    bool Removed() const { return _removed; }

    /// No content fields of its own.
    static void Describe(engine::TypeInfo<FoamBubbles>& t);

protected:
    void Awake() override;

private:
    bool _removed = false;
    engine::Tween grow_;
};
