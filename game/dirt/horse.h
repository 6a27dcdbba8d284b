// game/dirt/horse.h — the game logic of the horse washing stage: scrubbing, then rinsing.
//
// A plain object owned by the stage that built it (HorseCleaner). In this model the scrubbed
// share of the coat is called mud and the burst share of the foam bubbles foam. Each frame in
// which the level is played and the pointer is held, Wash(sponge, tube) does, in this order:
//   count   the first such frame with MudCleaned at 40 or more (or SkipMud) fixes the bubble
//           count: a ModelCleaner over the sponge's own list of placed bubbles (not a copy);
//   lather  while the sponge is draggable and dragged and MudCleaned is at most 40: the foam
//           mask is scrubbed along the ray from the camera through the sponge's screen point,
//           the sponge may place a bubble (chance 25), the bar shows MudCleaned of 40 and, from
//           MudFinishThreshold on, the next button is offered (its press fades the foam layer out
//           over 1 s, then puts the clear material on the horse, and sets SkipMud at once);
//   flush   while the tube is dragged, once MudCleaned is 40 or more (or SkipMud): the horse
//           wears the clear material, each of the tube's nine rays bursts the bubble it hits, the
//           first also paints the water mask, the bar shows the burst share of 97 and, from
//           FoamFinishThreshold on, the next button is offered (its press sets SkipFoam, bursts
//           every remaining bubble and stops every stink cloud still listed);
//   stink   by a chance of 15 the first stink cloud of the list stops and leaves the list.
// FinalCleaning (the stage's finish) bursts what is left, hides every stink cloud and fades the
// water layer out over 1 s. Every chance uses the game's chance rule (bool_extension.h).
//
// Mended faults, each with one log line where it matters:
//   - no bubble placed before the count was fixed: the counter has nothing to measure and reads
//     100 (model_cleaner.h), so the stage still ends;
//   - FinalCleaning before the count was fixed: the bubbles of the last sponge seen burst all the
//     same, the stink clouds hide and the water layer fades;
//   - a next-button press after the horse is gone does nothing; the foam fade's material swap
//     does nothing once the renderer is gone;
//   - a missing sponge, tube, cleaner, renderer, camera, play screen or tuning data is skipped.
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/layer_mask.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/texture.h"
#include "game/dirt/foam_bubbles.h"
#include "game/dirt/model_cleaner.h"
#include "game/dirt/texture_cleaner.h"
#include "game/dirt/work_frames.h"

class Sponge;
class Tube;

/// The stink clouds around the dirty horse (the stage's own list).
using StinkyList = std::vector<engine::Ref<engine::ParticleSystem>>;

class Horse {
public:
    /// Scrubbing ends above this MudCleaned; the bubble count is fixed from it on.
    static constexpr float kMudThreshold = 40.0f;
    /// The burst share that fills the bar while rinsing (and wins the stage).
    static constexpr float kFoamFull = 97.0f;
    /// Chance (percent) per scrubbing frame that the sponge places a bubble; a frame of scrubbing
    /// is 1/60 s of it (game/dirt/work_frames.h), so the bubbles and the foam painted along a
    /// stroke go with its length, not with the frame rate.
    static constexpr float kLatherChance = 25.0f;
    /// Chance (percent) per held frame that one stink cloud stops.
    static constexpr float kStinkyChance = 15.0f;
    /// Seconds of the foam and water layers' fades.
    static constexpr float kFade = 1.0f;

    /// `meshRenderer`: the horse's body renderer (may be null); `clear`: the material it wears
    /// once scrubbing is over (also the water mask's); `stinky`: the stage's list of stink clouds,
    /// kept by reference (it must outlive the horse; the stage owns both). Takes the main camera.
    Horse(engine::MeshRenderer* meshRenderer, std::shared_ptr<engine::Material> clear, StinkyList& stinky);
    ~Horse();
    Horse(const Horse&) = delete;
    Horse& operator=(const Horse&) = delete;

    /// Builds the scrubbed coat's cleaner (texture_cleaner.h).
    void InitializeFoam(std::shared_ptr<engine::Texture2D> mask,
                        const std::vector<std::shared_ptr<engine::Texture2D>>& brushes,
                        std::shared_ptr<engine::Material> material, engine::LayerMask layerMask);
    /// Builds the rinsed coat's cleaner. Its material also shows the scrub's mask beneath its
    /// dirt layer ("_UnderMask", "_UnderTex" from the foam material's "_DirtTex"), so mud the
    /// sponge never reached stays mud until the water rinses it; call after InitializeFoam.
    void InitializeWater(std::shared_ptr<engine::Texture2D> mask,
                         const std::vector<std::shared_ptr<engine::Texture2D>>& brushes,
                         std::shared_ptr<engine::Material> material, engine::LayerMask layerMask);

    /// The object whose destruction ends the coat's fades (the stage that owns this horse): the
    /// coat's materials belong to the level's data, which every copy of the level shares. Without
    /// one the fades run to their end.
    void SetOwner(const engine::Object* owner) { owner_.Reset(owner); }

    /// The stage's per-frame work (see the file comment); either tool may be null.
    void Wash(Sponge* sponge, Tube* tube);
    /// The finish: bursts every remaining bubble, hides the stink clouds, fades the water layer.
    void FinalCleaning();

    /// Set when the player skipped the rest of the scrubbing (or rinsing) with the next button.
    bool SkipMud() const { return skipMud_; }
    void SetSkipMud(bool value) { skipMud_ = value; }
    bool SkipFoam() const { return skipFoam_; }
    void SetSkipFoam(bool value) { skipFoam_ = value; }

    /// The constant 40.
    float MudThreshold() const { return kMudThreshold; }
    /// Percentage of the coat scrubbed (0..100); 0 before InitializeFoam.
    float MudCleaned() const;
    /// Percentage of the counted bubbles burst (0..100); 0 until the count is fixed.
    float FoamCleaned() const;
    /// MainData's readiness of dirt × 40: the next button is offered from here while scrubbing.
    float MudFinishThreshold() const;
    /// MainData's readiness of foam × 90: the next button is offered from here while rinsing.
    float FoamFinishThreshold() const;

    TextureCleaner* GetFoamTextureCleaner() const { return _foamTextureCleaner.get(); }
    TextureCleaner* GetWaterTextureCleaner() const { return _waterTextureCleaner.get(); }
    /// The bubble counter; nullptr until the count is fixed.
    ModelCleaner<FoamBubbles>* GetModelCleaner() const { return _modelCleaner.get(); }
    engine::MeshRenderer* GetMeshRenderer() const { return _meshRenderer.Get(); }
    const std::shared_ptr<engine::Material>& ClearMaterial() const { return _clearMaterial; }

private:
    void ShowMudUnderLather();
    void InitializeModelCleaner(Sponge* sponge);
    void Lather(Sponge* sponge);
    void Flush(Tube* tube);
    void RemoveStinky(float probality);
    void PressedSkipMud();
    void PressedSkipFoam();
    engine::Camera* TheCamera();

    bool skipMud_ = false;
    bool skipFoam_ = false;
    std::unique_ptr<TextureCleaner> _foamTextureCleaner;
    std::unique_ptr<TextureCleaner> _waterTextureCleaner;
    std::unique_ptr<ModelCleaner<FoamBubbles>> _modelCleaner;
    engine::Ref<engine::MeshRenderer> _meshRenderer;
    std::shared_ptr<engine::Material> _clearMaterial;
    engine::Ref<engine::Camera> _camera;
    StinkyList* _stinky;
    engine::Ref<const engine::Object> owner_;

    // The sponge's shares of per-frame scrubbing.
    WorkFrames latherWork_;

    // The bubble list of the last sponge seen, for a finish that comes before the count.
    std::shared_ptr<DirtList<FoamBubbles>> lastBubbles_;
    // The next button's actions, built once: they reach this horse through a pointer that the
    // destructor clears, so a press after the stage is gone does nothing.
    std::shared_ptr<Horse*> self_;
    engine::Action<> skipMudAction_;
    engine::Action<> skipFoamAction_;
};
