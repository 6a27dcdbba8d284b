// game/tools/tube.h — the second tool of the horse washing stage: the water tube on its hose.
//
// A dragged object (dragged_object.h). The horse model rinses foam bubbles along Rays, nine rays
// from the nozzle (_ray) around the nozzle direction F = _ray's forward − 0.25 × _ray's up (R and
// U being _ray's right and up axes): F; F ± 0.3 R; F ∓ 0.3 U (minus first); F ± 0.15 R;
// F ∓ 0.15 U — a centre ray, an outer cross and an inner cross, each normalised. The first ray
// also paints the horse's water mask.
//
// Each drag step, after the base's glide and view clamp: the world height is kept within
// 2.5..1000, the nozzle is aimed, and the running sound plays. Aiming: with dx, dy the tube's
// world x, y offsets from _pivot, the aim point _point goes to _pivot + _point's up × 3.75 dy +
// _point's right × 3.75 dx (so small moves sweep the jet far), the tube turns a fraction
// clamp(5 Δt, 0, 1) of the way towards looking at it, and its roll (world z euler angle) is set
// to 0. The jet (Particle) and the spray (_waterPlane) play from a drag start to a drag end,
// each only while the tube is draggable; a drag end while it is not leaves them and the sound
// running.
//
// Creation: not draggable (the stage's hand-over makes it draggable); Particle is the first
// particle system on it or its children. Before its first frame the follow rate becomes 50, both
// sprays are stopped and the sound set of Settings is initialised on it. Whenever the tube is
// enabled it shows its hose (_rope's object); DisableRope hides it.
//
// Missing pieces do not crash: without Settings it is silent; without _ray the rays start at the
// tube and use its own axes; without _pivot or _point it does not aim; a missing spray or hose is
// left out. Each says so once.
#pragma once

#include <array>
#include <memory>

#include "engine/assets/fields.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "game/tools/dragged_object.h"
#include "game/tools/tube_settings.h"

class Tube : public DraggedObject {
public:
    /// Follow rate of the drag (1/s), set before the first frame.
    static constexpr float kFollowRate = 50.0f;
    /// The lowest and highest world height of the tube while dragged.
    static constexpr float kMinHeight = 2.5f;
    static constexpr float kMaxHeight = 1000.0f;
    /// How much further than the tube the aim point moves, and the turn rate (1/s) towards it.
    static constexpr float kSweep = 3.75f;
    static constexpr float kTurnSpeed = 5.0f;
    /// The nozzle direction's downward tilt along _ray's up axis, and the spread of the crosses.
    static constexpr float kNozzleDrop = 0.25f;
    static constexpr float kOuterSpread = 0.3f;
    static constexpr float kInnerSpread = 0.3f * 0.5f;

    /// The settings assigned by the horse stage (shared asset); may be null.
    const std::shared_ptr<TubeSettings>& Settings() const { return settings_; }
    void SetSettings(std::shared_ptr<TubeSettings> settings) { settings_ = std::move(settings); }
    /// The water jet found at creation; nullptr without one.
    engine::ParticleSystem* Particle() const { return particle_.Get(); }
    /// The nine rinsing rays, computed now from the nozzle's world pose (see the file comment).
    std::array<engine::Ray, 9> Rays() const;

    /// Hides the hose (its object is shown again whenever the tube is enabled).
    void DisableRope();

    void OnDragStart() override;
    void OnDrag() override;
    void OnDragEnd() override;

    /// Content fields: those of DraggedObject ("_speed", replaced by 50 before the first frame),
    /// then "_waterPlane" (a particle system), "_pivot", "_ray", "_point", "_rope" (objects of the
    /// tube's template).
    static void Describe(engine::TypeInfo<Tube>& t);

protected:
    /// Finds Particle; does not make the tube draggable.
    void OnAwake() override;
    void Start() override;
    void OnEnable() override;

private:
    /// The nozzle direction (not normalised).
    engine::Vector3 _forward() const;
    /// Aims the nozzle (see the file comment).
    void Rotate();
    ToolSounds* Sounds() const;
    void PlaySprays();
    void StopSprays();
    void WarnOnce(bool& warned, const char* what);

    std::shared_ptr<TubeSettings> settings_;
    engine::Ref<engine::ParticleSystem> particle_;
    engine::Ref<engine::ParticleSystem> _waterPlane;
    engine::Ref<engine::Transform> _pivot;
    engine::Ref<engine::Transform> _ray;
    engine::Ref<engine::Transform> _point;
    engine::Ref<engine::Transform> _rope;
    bool warnedNoSettings_ = false;
    bool warnedNoAim_ = false;
    bool warnedNoRope_ = false;
};
