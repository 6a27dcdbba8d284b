// game/tools/spatula.h — the first tool of the hoof stage: scrapes the mud lumps off the hoof.
//
// A dragged object (dragged_object.h) whose drag plane follows the surface under its first ray,
// so that it keeps its distance to the hoof while it glides after the finger. It casts three
// cleaning rays from its position (forward, and forward tilted 0.1 to either side along its right
// axis); the hoof model knocks mud off along them and plays Particle. In every drag step it drives
// its sounds with its speed over the surface (0 when its first ray misses), and stops them at
// drag end.
//
// Creation: not draggable; Particle is the first particle system on it or its children. Before
// its first frame the follow rate becomes 50 and the sound set of Settings is initialised on it.
// OnStartAnimation is the entrance at the start of play: 2 s hidden, then it grows in with a
// bounce while spinning two turns (0.5 s), tilts into the working pose (-30, 0, 0) (0.25 s) and is
// draggable from 2.75 s. A drag start delivered during the entrance (by a caller that does not ask
// CanDragged) cuts it short: the entrance tweens are killed, the spatula is put in its working
// pose at full size and grabbed at once. Its rotation does not change during a drag.
//
// Missing pieces do not crash: without Settings the spatula follows no surface, is silent and its
// cleaning chances read 0; without a particle system the hoof plays none. Each says so once.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween.h"
#include "game/tools/dragged_object.h"
#include "game/tools/spatula_settings.h"

class Spatula : public DraggedObject {
public:
    /// Follow rate of the drag (1/s), set before the first frame.
    static constexpr float kFollowRate = 50.0f;
    /// The working pose, local euler angles in degrees.
    static constexpr float kWorkingPitch = -30.0f;
    /// Entrance timings, seconds: hidden, growing and spinning, tilting.
    static constexpr float kEntranceDelay = 2.0f;
    static constexpr float kEntranceDuration = 0.5f;
    static constexpr float kTiltDuration = 0.25f;
    /// Sideways tilt of the second and third rays along the right axis.
    static constexpr float kRaySpread = 0.1f;

    /// The settings assigned by the hoof stage (shared asset); may be null.
    const std::shared_ptr<SpatulaSettings>& Settings() const { return settings_; }
    void SetSettings(std::shared_ptr<SpatulaSettings> settings) { settings_ = std::move(settings); }
    /// The particle effect found at creation; nullptr without one.
    engine::ParticleSystem* Particle() const { return particle_.Get(); }
    /// The three cleaning rays, computed now from the spatula's world pose: forward, forward +
    /// 0.1 right, forward - 0.1 right (each normalised), all from its world position.
    std::array<engine::Ray, 3> Rays() const;
    /// The entrance tweens started so far (only ever appended to).
    const std::vector<engine::Tween>& EntranceTweens() const { return _tweens; }

    /// The entrance (see the file comment); called once by the hoof stage when play starts.
    void OnStartAnimation();

    void OnDragStart() override;
    void OnDrag() override;
    void OnDragEnd() override;

    /// Content fields: those of DraggedObject ("_speed", replaced by 50 before the first frame).
    static void Describe(engine::TypeInfo<Spatula>& t);

protected:
    /// Finds Particle; does not make the spatula draggable.
    void OnAwake() override;
    void Start() override;

private:
    ToolSounds* Sounds() const;
    void WarnNoSettings();

    std::shared_ptr<SpatulaSettings> settings_;
    engine::Ref<engine::ParticleSystem> particle_;
    std::vector<engine::Tween> _tweens;
    bool warnedNoSettings_ = false;
};
