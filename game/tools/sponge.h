// game/tools/sponge.h — the first tool of the horse washing stage: lathers the coat and leaves
// foam bubbles on it.
//
// A dragged object (dragged_object.h). While dragged it plays Particle, keeps a world height of
// at least 2 (after the base's glide and view clamp) and drives its sounds with its speed. The
// horse model scrubs its foam mask under it and calls Lather(25) in each frame it is dragged:
// Lather places at most one bubble from the pool, where the ray from the camera through the
// sponge's screen point meets a collider on Settings' LayerMask, if the sponge moves faster than
// 0.1 units/s and the chance (the game's chance rule) passes. FoamBubbles() lists the placed
// bubbles in placing order; the horse model counts that very list.
//
// Creation: draggable (its own hook); Particle is the first particle system on it or its
// children; the main camera is kept. Before its first frame the follow rate becomes 50, the pool
// of 750 bubbles made from Settings' FoamBubble as hidden children of the sponge is started, and
// the sound set is initialised on it. The bubbles are made kFillPerFrame a frame from then on
// (all of them well before the entrance lets the sponge be dragged); one that lathering asks for
// sooner is made at once, so the pool always hands out 750.
//
// OnStartAnimation is the entrance at the start of play: it shrinks to nothing, shows itself and
// grows back with a bounce from 2 s to 3.5 s, spins two turns about its world z from 2.5 s to
// 3.5 s, levels out (local rotation 0) by 4.0 s and is draggable from then on. A drag start while
// not draggable (from a caller that does not ask CanDragged) takes the sponge at once if its
// object is active: draggable, dragged and grabbed, without the particle; the entrance goes on.
//
// Missing pieces do not crash: without Settings (or its bubble template) there is no pool and
// the sponge is silent; without a particle system none plays. Each says so once.
#pragma once

#include <memory>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween.h"
#include "game/dirt/foam_bubble_pool.h"
#include "game/dirt/foam_bubbles.h"
#include "game/dirt/model_cleaner.h"
#include "game/tools/dragged_object.h"
#include "game/tools/sponge_settings.h"

class Sponge : public DraggedObject {
public:
    /// Follow rate of the drag (1/s), set before the first frame.
    static constexpr float kFollowRate = 50.0f;
    /// Bubbles in the pool.
    static constexpr int kPoolSize = 750;
    /// Bubbles made per frame until the pool holds all of them.
    static constexpr int kFillPerFrame = 16;
    /// The lowest and highest world height of the sponge while dragged.
    static constexpr float kMinHeight = 2.0f;
    static constexpr float kMaxHeight = 1000.0f;
    /// Speed (units/s) at or below which the sponge places no bubbles.
    static constexpr float kLatherSpeed = 0.1f;
    /// Entrance timings, seconds: the growth (delay, duration), the spin (delay, duration) and
    /// the levelling out.
    static constexpr float kGrowDelay = 2.0f;
    static constexpr float kGrowDuration = 1.5f;
    static constexpr float kSpinDelay = 2.5f;
    static constexpr float kSpinDuration = 1.0f;
    static constexpr float kLevelDuration = 0.5f;

    /// The settings assigned by the horse stage (shared asset); may be null.
    const std::shared_ptr<SpongeSettings>& Settings() const { return settings_; }
    void SetSettings(std::shared_ptr<SpongeSettings> settings) { settings_ = std::move(settings); }
    /// The particle effect found at creation; nullptr without one.
    engine::ParticleSystem* Particle() const { return particle_.Get(); }
    /// The bubbles placed so far, in placing order (the list itself, shared with its counter).
    const std::shared_ptr<DirtList<::FoamBubbles>>& FoamBubbles() const { return _foamBubbles.Placed(); }
    /// Bubbles still waiting in the pool (made or still to be made).
    int PoolCount() const { return _foamBubbles.Count(); }
    /// The entrance tweens started so far (only ever appended to).
    const std::vector<engine::Tween>& EntranceTweens() const { return _tweens; }

    /// Places one bubble with the chance `probality` (percent), see the file comment.
    void Lather(float probality);
    /// The same where the sponge was at `at` (world), a point of its path since the last frame.
    void Lather(float probality, const engine::Vector3& at);
    /// The entrance (see the file comment); called once by the horse stage when play starts.
    void OnStartAnimation();

    void OnDragStart() override;
    void OnDrag() override;
    void OnDragEnd() override;

    /// Content fields: those of DraggedObject ("_speed", replaced by 50 before the first frame).
    static void Describe(engine::TypeInfo<Sponge>& t);

protected:
    /// Makes the sponge draggable, finds Particle, keeps the main camera.
    void OnAwake() override;
    void Start() override;
    /// Makes the next bubbles of the pool while it is not complete.
    void Update() override;

private:
    ToolSounds* Sounds() const;

    std::shared_ptr<SpongeSettings> settings_;
    engine::Ref<engine::ParticleSystem> particle_;
    FoamBubblePool _foamBubbles;
    engine::Ref<engine::Camera> _camera;
    std::vector<engine::Tween> _tweens;
};
