/*
 * Washes a coat in two parts from one per-frame call: scrubbing paints a mask and lets the sponge
 * leave bubbles, then rinsing bursts those bubbles and paints a second mask. The scrubbed
 * percentage, or the skip flag, opens the rinse, after which the bubble counter's percentage
 * drives the bar. Foam is set up before water, because the water material borrows textures from
 * the foam material. Button presses and fade endings arrive outside the per-frame call, so they
 * reach their targets through references that may have become empty.
 */
#include "game/dirt/horse.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/tween/material_tweens.h"
#include "game/framework/level_manager.h"
#include "game/framework/main_data.h"
#include "game/tools/bool_extension.h"
#include "game/tools/sponge.h"
#include "game/tools/tube.h"
#include "game/ui/panel_play.h"

namespace {

constexpr const char* kMaskOpacity = "_MaskOpacity";
constexpr const char* kUnderMask = "_UnderMask";
constexpr const char* kUnderMaskOpacity = "_UnderMaskOpacity";
// The next button's thresholds are these shares of the readiness values.
constexpr float kMudFinishScale = 40.0f;
// A readiness of 0.5 offers the button at 20 while scrubbing and at 45 while rinsing. At 1 the
// rinse button appears at 90, still short of the 97 that fills the bar.
constexpr float kFoamFinishScale = 90.0f;

ProgressBar* Bar() {
    PanelPlay* play = PanelPlay::Default();
    return play ? play->ProgressBar() : nullptr;
}

bool IsPlayed() {
    const LevelManager* levels = LevelManager::Default();
    return levels && levels->Played();
}

}  // namespace

Horse::Horse(engine::MeshRenderer* meshRenderer, std::shared_ptr<engine::Material> clear, StinkyList& stinky)
    : _meshRenderer(meshRenderer),
      _clearMaterial(std::move(clear)),
      _camera(engine::Camera::Main()),
      _stinky(&stinky),
      self_(std::make_shared<Horse*>(this)) {
    // Both actions hold the horse only through self_, which the destructor clears.
    const std::weak_ptr<Horse*> self = self_;
    // The capture is weak, so an action copied elsewhere does not keep the shared pointer alive. A
    // press has to pass both tests: the lock, and the pointer not having been cleared.
    skipMudAction_ = engine::Action<>([self] {
        if (const std::shared_ptr<Horse*> horse = self.lock(); horse && *horse) (*horse)->PressedSkipMud();
    });
    skipFoamAction_ = engine::Action<>([self] {
        if (const std::shared_ptr<Horse*> horse = self.lock(); horse && *horse) (*horse)->PressedSkipFoam();
    });
}

Horse::~Horse() {
    *self_ = nullptr;
}

void Horse::InitializeFoam(std::shared_ptr<engine::Texture2D> mask,
                           const std::vector<std::shared_ptr<engine::Texture2D>>& brushes,
                           std::shared_ptr<engine::Material> material, engine::LayerMask layerMask) {
    _foamTextureCleaner =
        std::make_unique<TextureCleaner>(std::move(mask), brushes, std::move(material), layerMask);
}

void Horse::InitializeWater(std::shared_ptr<engine::Texture2D> mask,
                            const std::vector<std::shared_ptr<engine::Texture2D>>& brushes,
                            std::shared_ptr<engine::Material> material, engine::LayerMask layerMask) {
    _waterTextureCleaner =
        std::make_unique<TextureCleaner>(std::move(mask), brushes, std::move(material), layerMask);
    // Links the two materials only if the foam cleaner already exists; InitializeFoam does not
    // make the link itself.
    ShowMudUnderLather();
}

void Horse::ShowMudUnderLather() {
    // The rinse's coat keeps the scrub's mud beneath its lather: where the sponge never went the
    // jet finds mud, not foam, and washes it straight to the clean coat.
    if (!_waterTextureCleaner || !_foamTextureCleaner) return;
    const std::shared_ptr<engine::Material>& clear = _waterTextureCleaner->Material();
    const std::shared_ptr<engine::Material>& foam = _foamTextureCleaner->Material();
    if (!clear || !foam) return;
    clear->SetTexture(kUnderMask, foam->GetTexture("Mask"));
    clear->SetTexture("_UnderTex", foam->GetTexture("_DirtTex"));
    // The skip's fade ends by setting this opacity to 0 on the clear material, which outlives the
    // horse, so a new wash has to raise it again.
    clear->SetFloat(kUnderMaskOpacity, 1.0f);
}

float Horse::MudCleaned() const {
    return _foamTextureCleaner ? _foamTextureCleaner->GetDirtCleaned() : 0.0f;
}

float Horse::FoamCleaned() const {
    return _modelCleaner ? _modelCleaner->GetDirtCleaned() : 0.0f;
}

float Horse::MudFinishThreshold() const {
    const MainData* data = MainData::Data();
    return (data ? data->ReadinessOfDirt() : 1.0f) * kMudFinishScale;
}

float Horse::FoamFinishThreshold() const {
    const MainData* data = MainData::Data();
    return (data ? data->ReadinessOfFoam() : 1.0f) * kFoamFinishScale;
}

engine::Camera* Horse::TheCamera() {
    // Taken at construction; a horse built before the scene had its camera looks again.
    if (!_camera) _camera.Reset(engine::Camera::Main());
    return _camera.Get();
}

// --- per frame ---------------------------------------------------------------------------------

void Horse::Wash(Sponge* sponge, Tube* tube) {
    if (!IsPlayed() || !engine::Input::GetMouseButton(0)) return;
    if (sponge) lastBubbles_ = sponge->FoamBubbles();
    // The count comes before the scrubbing. If Lather takes MudCleaned from 39.8 to 40.3, Flush
    // finds no counter in that frame; the next held frame builds it and can rinse at once.
    InitializeModelCleaner(sponge);
    Lather(sponge);
    Flush(tube);
    RemoveStinky(kStinkyChance);
}

void Horse::InitializeModelCleaner(Sponge* sponge) {
    // The counter is built once and then kept, so its total is not reset halfway through the
    // rinse.
    if (_modelCleaner || (MudCleaned() < kMudThreshold && !skipMud_)) return;
    _modelCleaner = std::make_unique<ModelCleaner<FoamBubbles>>(sponge ? sponge->FoamBubbles() : nullptr);
    if (_modelCleaner->TotalDirt() == 0)
        engine::Log::Info("Horse: no foam bubble was placed before rinsing; there is nothing to rinse");
}

void Horse::Lather(Sponge* sponge) {
    if (!sponge || !sponge->CanDragged() || !sponge->Dragged()) {
        latherWork_.Stop();
        return;
    }
    if (MudCleaned() > kMudThreshold) return;  // exactly 40 still scrubs
    const engine::Vector3 now = sponge->transform().Position();
    const int shares = latherWork_.Begin(now, engine::Time::DeltaTime());
    // A null camera here also stands for a missing foam cleaner, so one test in the loop covers
    // both. The sponge may still place bubbles without either.
    engine::Camera* camera = _foamTextureCleaner ? TheCamera() : nullptr;
    for (int i = 1; i <= shares; ++i) {
        const engine::Vector3 at = now + latherWork_.Offset(i);
        // The sponge's world point is projected to the screen and back to get the camera ray
        // through it, so painting follows what the player sees under the sponge.
        if (camera) _foamTextureCleaner->Clean(camera->ScreenPointToRay(camera->WorldToScreenPoint(at)));
        sponge->Lather(kLatherChance, at);
    }
    // The bar and button are refreshed once after all shares, so a long frame with several shares
    // updates them a single time. A MudCleaned of 10 shows as 10 of 40.
    if (ProgressBar* bar = Bar()) bar->Update(MudCleaned(), kMudThreshold);
    if (MudCleaned() >= MudFinishThreshold())
        if (PanelPlay* play = PanelPlay::Default()) play->Next(skipMudAction_);
}

void Horse::Flush(Tube* tube) {
    if (!tube || !tube->Dragged()) return;
    if (MudCleaned() < kMudThreshold && !skipMud_) return;
    // Lather may have crossed 40 in this very frame, after the count: it is fixed next frame.
    if (!_modelCleaner) return;
    if (engine::MeshRenderer* renderer = _meshRenderer.Get(); renderer && _clearMaterial) {
        // Materials are compared by name, so a different instance with the same name counts as
        // already worn and is not replaced on each rinsing frame.
        const engine::Material* worn = renderer->SharedMaterial().get();
        if (!worn || worn->name != _clearMaterial->name) renderer->SetMaterial(_clearMaterial);
    }
    const std::array<engine::Ray, 9> rays = tube->Rays();
    const engine::LayerMask layers = tube->Settings() ? tube->Settings()->LayerMask() : engine::LayerMask();
    for (const engine::Ray& ray : rays) _modelCleaner->Clean(ray, layers);
    if (_waterTextureCleaner) _waterTextureCleaner->Clean(rays[0]);
    // The bar is full at 97, not 100, so a few missed bubbles do not hold it back.
    if (ProgressBar* bar = Bar()) bar->Update(_modelCleaner->GetDirtCleaned(), kFoamFull);
    if (FoamCleaned() >= FoamFinishThreshold())
        if (PanelPlay* play = PanelPlay::Default()) play->Next(skipFoamAction_);
}

void Horse::RemoveStinky(float probality) {
    if (_stinky->empty() || !BoolExtension::Probability(probality)) return;
    // A cloud that no longer exists is still taken off the list, otherwise it would block the ones
    // behind it.
    if (engine::ParticleSystem* cloud = _stinky->front().Get()) cloud->Stop();
    _stinky->erase(_stinky->begin());
}

// --- the next button ---------------------------------------------------------------------------

void Horse::PressedSkipMud() {
    // The fade's end captures these copies instead of the horse, so it can run after the horse is
    // destroyed. The renderer is held by reference only and is checked again at that point.
    const engine::Ref<engine::MeshRenderer> renderer(_meshRenderer.Get());
    const std::shared_ptr<engine::Material> clear = _clearMaterial;
    const std::shared_ptr<engine::Material> foam =
        _foamTextureCleaner ? _foamTextureCleaner->Material() : std::shared_ptr<engine::Material>();
    // The coat's materials are the level data's, shared by every copy of this level: the fades
    // end with the owner, so that a fresh copy made meanwhile keeps its own coat.
    engine::tween::MaterialFloat(foam, kMaskOpacity, 0.0f, kFade)
        .SetLink(owner_.Get())
        .OnComplete([renderer, clear] {
            // The skipped mud went with the fade: the rinse starts on lather everywhere.
            if (clear) clear->SetFloat(kUnderMaskOpacity, 0.0f);
            if (engine::MeshRenderer* r = renderer.Get(); r && clear) r->SetMaterial(clear);
        });
    // Set without waiting for the fade, so the next held frame can fix the bubble count and let
    // the tube rinse while the foam layer is still fading.
    skipMud_ = true;
}

void Horse::PressedSkipFoam() {
    skipFoam_ = true;
    if (_modelCleaner) _modelCleaner->CleanAll();
    // These clouds are stopped but stay listed, so FinalCleaning can still hide them.
    for (const engine::Ref<engine::ParticleSystem>& cloud : *_stinky)
        if (engine::ParticleSystem* ps = cloud.Get()) ps->Stop();
}

// --- finish ------------------------------------------------------------------------------------

void Horse::FinalCleaning() {
    if (_modelCleaner) {
        _modelCleaner->CleanAll();
    } else {
        engine::Log::Info(
            "Horse: the rinse ends before the bubbles were counted; every bubble placed bursts");
        // A temporary counter over the same bubble list does the bursting. The member stays null,
        // so FoamCleaned still reads 0 afterwards. The list is null if Wash never ran with a
        // sponge on a played, held frame.
        if (lastBubbles_) ModelCleaner<FoamBubbles>(lastBubbles_).CleanAll();
    }
    for (const engine::Ref<engine::ParticleSystem>& cloud : *_stinky)
        if (engine::ParticleSystem* ps = cloud.Get()) ps->gameObject().SetActive(false);
    if (_waterTextureCleaner)
        engine::tween::MaterialFloat(_waterTextureCleaner->Material(), kMaskOpacity, 0.0f, kFade)
            .SetLink(owner_.Get());
}
