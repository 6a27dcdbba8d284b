// game/dirt/hoof.h — the game logic of the hoof: which dirt the tool works on, and how much is off.
//
// A plain object owned by the stage that built it. In the hoof stage it holds the two kinds of
// dirt and works them in two phases, every frame in which the pointer is held:
//   mud   (MudCleaned below 95): while the spatula is dragged, a chance per frame (the spatula's
//         maximum force for a stroke within 60 degrees of straight up or a still pointer, its
//         minimum otherwise) lets its three rays knock lumps off (ModelCleaner<Mud>, with the dust
//         mask's layers), plays its particle by a chance of 1, fills the bar with MudCleaned of
//         100 and, from MudFinishThreshold on, offers the next button (which releases every lump
//         and sets SkipMud). The first held frame at 95 or more releases every remaining lump.
//   dust  (MudCleaned 95 or more): while the grinder is dragged, the hoof's collider is switched
//         on, and a chance per frame (the grinder's force) stamps the dust mask along its ray,
//         fills the bar with DustCleaned of DustThreshold, plays its particle by a chance of 10
//         and, from DustFinishThreshold on, offers the next button (which sets SkipDust and
//         releases every lump).
// The bar and the next button are refreshed only on frames whose chance passed. Every chance
// uses the game's chance rule (bool_extension.h).
//
// The shoeing stage builds a hoof of its own kind around the shoe's outline (the marker
// constructor) and calls Strengthening every played frame, which first fits the shoe and then
// drives its nails:
//   fitting  the shoe is handed the marker as its outline, in whose plane it is dragged from
//            then on (horseshoe.h); once the draggable shoe comes within 0.25 of the marker (but
//            not exactly onto it), it moves onto the marker over 0.5 s; as the move starts it can
//            no longer be dragged and the marker is hidden; the bar is filled at once. When the
//            move ends the shoe is Fixed and its nails pop in one after another, 0.15 s apart
//            (scale 0 to 1 in 0.25 s, each shown as its tween starts).
//   nailing  the hammer is handed the shoe's current nail every frame (it does nothing until the
//            stage makes it usable); at the end of each blow the shoe's HammeringCount goes up by
//            one and the bar shows it against three blows per nail.
// Such a hoof has no cleaners: Clean on it does nothing but say so.
//
// Faults mended: Clean before InitializeTextureCleaner does nothing (one log line); a next-button
// press that arrives after the hoof is gone does nothing; a missing tool, play screen or tuning
// data is skipped. A fitting move or a blow that ends after the shoe, its nails or the hoof are
// gone does nothing with what is gone; a shoe without nails gets no blows (one log line).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/texture.h"
#include "game/dirt/horseshoe.h"
#include "game/dirt/model_cleaner.h"
#include "game/dirt/mud.h"
#include "game/dirt/texture_cleaner.h"
#include "game/dirt/work_frames.h"

class Spatula;
class Grinder;
class Hammer;

class Hoof {
public:
    /// MudCleaned at which the mud work ends and every remaining lump is released.
    static constexpr float kMudThreshold = 95.0f;
    /// Chance (percent) of the spatula's and the grinder's particles on a working frame.
    static constexpr float kSpatulaParticleChance = 1.0f;
    static constexpr float kGrinderParticleChance = 10.0f;
    /// Tool speed (world units per second) above which the particles may play.
    static constexpr float kParticleSpeed = 0.1f;

    /// Collects every active Mud on `transform` and its descendants into a new list, counts them,
    /// and keeps `collider` (its object is switched on when grinding begins; may be null).
    Hoof(engine::Transform& transform, engine::Collider* collider);
    /// The shoeing stage's hoof: keeps only the outline marking where the shoe goes; the cleaners
    /// stay empty, and only Strengthening is meant to be called on it.
    explicit Hoof(engine::Transform& ghostHorseshoe);
    ~Hoof();
    Hoof(const Hoof&) = delete;
    Hoof& operator=(const Hoof&) = delete;

    /// Builds the dust cleaner (texture_cleaner.h) from these; call it before the first Clean.
    void InitializeTextureCleaner(std::shared_ptr<engine::Texture2D> mask,
                                  const std::vector<std::shared_ptr<engine::Texture2D>>& brushes,
                                  std::shared_ptr<engine::Material> material, engine::LayerMask layerMask);

    /// The hoof stage's per-frame work; `direction` is the pointer's movement this frame (unit
    /// screen-space vector, or zero). Either tool may be null (that phase then does nothing).
    void Clean(Spatula* spatula, Grinder* grinder, const engine::Vector3& direction);

    /// Dust-cleaned percentage that ends the hoof stage; the bar's full mark during dust work.
    float DustThreshold() const { return dustThreshold_; }
    void SetDustThreshold(float value) { dustThreshold_ = value; }
    /// Set when the player skipped the rest of the mud (or dust) with the next button.
    bool SkipMud() const { return skipMud_; }
    void SetSkipMud(bool value) { skipMud_ = value; }
    bool SkipDust() const { return skipDust_; }
    void SetSkipDust(bool value) { skipDust_ = value; }

    /// The constant 95.
    float MudThreshold() const { return kMudThreshold; }
    /// Percentage of the lumps removed (0..100).
    float MudCleaned() const;
    /// Percentage of the dust removed (0..100); 0 before InitializeTextureCleaner.
    float DustCleaned() const;
    /// MainData's readiness of mud as a percentage: the next button is offered from here (100
    /// without tuning data).
    float MudFinishThreshold() const;
    /// DustThreshold × MainData's readiness of dust (a fraction; 1 without tuning data).
    float DustFinishThreshold() const;

    /// Largest shoe-to-marker distance at which the shoe is fitted (0 itself is not).
    static constexpr float kFittingDistance = 0.25f;
    /// The fitting move, and the nails' pop-in: duration and the delay between two nails.
    static constexpr float kFittingSeconds = 0.5f;
    static constexpr float kNailPopSeconds = 0.25f;
    static constexpr float kNailPopInterval = 0.15f;

    /// The shoeing stage's per-frame work: InstallingTheHorseshoe, then HammerNail. Either may be
    /// null (that half then does nothing).
    void Strengthening(Horseshoe* horseshoe, Hammer* hammer);
    /// The outline marker (nullptr for a hoof-stage hoof, or once destroyed).
    engine::Transform* GhostHorseshoe() const { return _ghostHorseshoe.Get(); }

    /// The dust cleaner (nullptr before InitializeTextureCleaner) and the mud counter.
    TextureCleaner* GetTextureCleaner() const { return _textureCleaner.get(); }
    ModelCleaner<Mud>* GetModelCleaner() const { return _modelCleaner.get(); }

private:
    void MudCleaning(Spatula* spatula, const engine::Vector3& direction);
    void DustCleaning(Grinder* grinder);
    /// Casts `ray`; on a hit with `condition` true, draws `chance` and on success plays `particle`.
    static void ChanceParticle(float chance, engine::ParticleSystem* particle, const engine::Ray& ray,
                               engine::LayerMask layerMask, bool condition);
    void PressedSkipMud();
    void PressedSkipDust();
    void InstallingTheHorseshoe(Horseshoe& horseshoe);
    void HammerNail(Hammer& hammer, Horseshoe& horseshoe);

    std::unique_ptr<TextureCleaner> _textureCleaner;
    std::unique_ptr<ModelCleaner<Mud>> _modelCleaner;
    engine::Ref<engine::Collider> _collider;
    engine::Ref<engine::Transform> _ghostHorseshoe;
    float dustThreshold_ = 0.0f;
    bool skipMud_ = false;
    bool skipDust_ = false;

    // The next button's actions, built once: they reach this hoof through a pointer that the
    // destructor clears, so a press after the stage is gone does nothing.
    std::shared_ptr<Hoof*> self_;
    engine::Action<> skipMudAction_;
    engine::Action<> skipDustAction_;
    bool warnedNoTextureCleaner_ = false;
    // The spatula's and the grinder's shares of per-frame work (game/dirt/work_frames.h).
    WorkFrames mudWork_, dustWork_;

    // The blow's end action, built once per shoe: it counts on the shoe it was built for.
    engine::Ref<Horseshoe> nailedShoe_;
    engine::Action<> blowEnd_;
    bool warnedNoNails_ = false;
};
