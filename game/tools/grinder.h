// game/tools/grinder.h — the second tool of the hoof stage: grinds the dust layer off the hoof.
//
// A dragged object (dragged_object.h). In every drag step, after the base's glide, its body
// (_grinder) jitters around its rest position, its disk (_disk) spins about its own x axis at
// 5000 degrees a second, its running sound plays and the grinder's haptic preset (MainData)
// vibrates, whether or not it moves. Its drag end stops the sound and every vibration; the jitter
// is not undone. The hoof model grinds dust along Ray (from _ray's position along the grinder's
// forward axis) and plays Particle.
//
// Creation: not draggable (the stage's hand-over makes it draggable); Particle is the first
// particle system on it or its children. Before its first frame the sound set of Settings is
// initialised on it, the follow rate becomes 75 and the body's local position is kept as the
// centre of the jitter.
//
// Missing pieces do not crash: without Settings it is silent and its cleaning chance reads 0;
// without _grinder or _disk that part does not move; without _ray the ray starts at the grinder's
// own position. Each says so once.
#pragma once

#include <memory>

#include "engine/assets/fields.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "game/tools/dragged_object.h"
#include "game/tools/grinder_settings.h"

class Grinder : public DraggedObject {
public:
    /// Follow rate of the drag (1/s), set before the first frame.
    static constexpr float kFollowRate = 75.0f;
    /// The jitter: follow rate (1/s) and reach (scaled by 0.0085 / the frame's real time).
    static constexpr float kShakeSpeed = 25.0f;
    static constexpr float kShakeDistance = 0.1f;
    static constexpr float kShakeScale = 0.0085f;
    /// Disk spin, degrees per second.
    static constexpr float kDiskSpeed = 5000.0f;

    /// The settings assigned by the hoof stage (shared asset); may be null.
    const std::shared_ptr<GrinderSettings>& Settings() const { return settings_; }
    void SetSettings(std::shared_ptr<GrinderSettings> settings) { settings_ = std::move(settings); }
    /// The particle effect found at creation; nullptr without one.
    engine::ParticleSystem* Particle() const { return particle_.Get(); }
    /// The cleaning ray, computed now: from _ray's world position along the grinder's forward.
    engine::Ray Ray() const;
    /// The body's rest position (its local position before the first frame).
    const engine::Vector3& GrinderStartPosition() const { return _grinderStartPosition; }

    void OnDrag() override;
    void OnDragEnd() override;

    /// Content fields: those of DraggedObject, then "_disk", "_grinder", "_ray" (transforms
    /// inside the grinder's template).
    static void Describe(engine::TypeInfo<Grinder>& t);

protected:
    /// Finds Particle; does not make the grinder draggable.
    void OnAwake() override;
    void Start() override;

private:
    void ShakeGrinder(float speed, float distance);
    void RotateDisk(float speed);
    ToolSounds* Sounds() const;

    std::shared_ptr<GrinderSettings> settings_;
    engine::Ref<engine::ParticleSystem> particle_;
    engine::Ref<engine::Transform> _disk;
    engine::Ref<engine::Transform> _grinder;
    engine::Ref<engine::Transform> _ray;
    engine::Vector3 _grinderStartPosition{0.0f};
    bool warnedNoSettings_ = false;
};
