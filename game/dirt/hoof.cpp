/*
 * Runs the work on one hoof, cleaning or shoeing, with a constructor for each. Clean handles mud
 * before dust: _modelCleaner tracks the mud lumps, _textureCleaner the dust, and the dust step
 * waits until the mud percentage reaches kMudThreshold. Strengthening snaps a dragged horseshoe
 * onto the ghost marker and has its nails hammered. Progress goes to the play panel's bar, and
 * past a readiness threshold the panel is given an action that calls back into the hoof. Such
 * actions can outlive the hoof, so they reach it through self_.
 */
#include "game/dirt/hoof.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/tween/kinds.h"
#include "game/framework/main_data.h"
#include "game/tools/bool_extension.h"
#include "game/tools/grinder.h"
#include "game/tools/hammer.h"
#include "game/tools/spatula.h"
#include "game/ui/panel_play.h"

namespace {

// Looked up on each use and nullptr while there is no play panel, so callers must test it.
ProgressBar* Bar() {
    PanelPlay* play = PanelPlay::Default();
    return play ? play->ProgressBar() : nullptr;
}

}  // namespace

Hoof::Hoof(engine::Transform& transform, engine::Collider* collider)
    : _collider(collider), self_(std::make_shared<Hoof*>(this)) {
    auto lumps = std::make_shared<DirtList<Mud>>();
    // Lumps are gathered once, here; Mud added under the transform later does not join this list.
    for (Mud* mud : transform.gameObject().GetComponentsInChildren<Mud>()) lumps->emplace_back(mud);
    _modelCleaner = std::make_unique<ModelCleaner<Mud>>(std::move(lumps));

    // Both actions hold the hoof only through self_, which the destructor clears.
    const std::weak_ptr<Hoof*> self = self_;
    skipMudAction_ = engine::Action<>([self] {
        if (const std::shared_ptr<Hoof*> hoof = self.lock(); hoof && *hoof) (*hoof)->PressedSkipMud();
    });
    skipDustAction_ = engine::Action<>([self] {
        if (const std::shared_ptr<Hoof*> hoof = self.lock(); hoof && *hoof) (*hoof)->PressedSkipDust();
    });
}

// Leaves _modelCleaner null, so MudCleaned() answers 0 for a hoof built this way.
Hoof::Hoof(engine::Transform& ghostHorseshoe)
    : _ghostHorseshoe(&ghostHorseshoe), self_(std::make_shared<Hoof*>(this)) {}

// A running action may hold a locked copy of self_ that outlives the member, so the pointer inside
// is cleared too and the action's second test fails.
Hoof::~Hoof() {
    *self_ = nullptr;
}

// Has to run before the first Clean, which otherwise returns early. Calling it again replaces the
// cleaner, and DustCleaned() then reports the new one's progress.
void Hoof::InitializeTextureCleaner(std::shared_ptr<engine::Texture2D> mask,
                                    const std::vector<std::shared_ptr<engine::Texture2D>>& brushes,
                                    std::shared_ptr<engine::Material> material, engine::LayerMask layerMask) {
    _textureCleaner =
        std::make_unique<TextureCleaner>(std::move(mask), brushes, std::move(material), layerMask);
}

float Hoof::MudCleaned() const {
    return _modelCleaner ? _modelCleaner->GetDirtCleaned() : 0.0f;
}

float Hoof::DustCleaned() const {
    return _textureCleaner ? _textureCleaner->GetDirtCleaned() : 0.0f;
}

// Readiness is a fraction and the result a percentage: 0.9 gives 90. Without main data the mud
// must be fully cleaned.
float Hoof::MudFinishThreshold() const {
    const MainData* data = MainData::Data();
    return data ? data->ReadinessOfMud() * 100.0f : 100.0f;
}

// Scales the value that counts as a full bar in DustCleaning: with dustThreshold_ at 80 and a
// readiness of 0.5, the panel gets its action at 40.
float Hoof::DustFinishThreshold() const {
    const MainData* data = MainData::Data();
    return dustThreshold_ * (data ? data->ReadinessOfDust() : 1.0f);
}

void Hoof::Clean(Spatula* spatula, Grinder* grinder, const engine::Vector3& direction) {
    if (!engine::Input::GetMouseButton(0)) return;
    if (!_textureCleaner) {
        if (!warnedNoTextureCleaner_)
            engine::Log::Info("Hoof: Clean before InitializeTextureCleaner; the hoof cannot be cleaned");
        warnedNoTextureCleaner_ = true;
        return;
    }
    // Mud goes first, so the stroke that brings it to kMudThreshold can already open the dust step
    // in the same call.
    MudCleaning(spatula, direction);
    DustCleaning(grinder);
}

void Hoof::MudCleaning(Spatula* tool, const engine::Vector3& direction) {
    // Lumps left over once the threshold is reached are cleared together on the next call, so the
    // player need not hunt for the last ones.
    if (MudCleaned() >= kMudThreshold) {
        _modelCleaner->CleanAll();
        return;
    }
    if (!tool || !tool->Dragged()) {
        mudWork_.Stop();
        return;
    }
    Spatula& spatula = *tool;
    const SpatulaSettings* settings = spatula.Settings().get();
    // Within 60 degrees of straight up (or a still pointer, exactly 1 away from up): the maximum.
    const bool upward = engine::math::Distance(engine::Vector3(0.0f, 1.0f, 0.0f), direction) <= 1.0f;
    // The force is used as a chance, not a strength; without settings the chance passed on is 0.
    const float force =
        settings ? (upward ? settings->MaxCleaningForce() : settings->MinCleaningForce()) : 0.0f;
    // One step is split into shares, each with its own roll and its own offset for the rays.
    const int shares = mudWork_.Begin(spatula.transform().Position(), engine::Time::DeltaTime());
    const engine::LayerMask layers = _textureCleaner->LayerMask();
    bool cleaned = false;
    for (int i = 1; i <= shares; ++i) {
        if (!BoolExtension::Probability(force)) continue;
        // Fetched anew for each share, so the offset is added to the tool's own origins and does
        // not pile up from share to share.
        std::array<engine::Ray, 3> rays = spatula.Rays();
        for (engine::Ray& ray : rays) {
            ray.origin += mudWork_.Offset(i);
            _modelCleaner->Clean(ray, layers);
        }
        // The loop above moved the rays in place, so rays[0] tests the spot this share has just
        // worked on.
        ChanceParticle(kSpatulaParticleChance, spatula.Particle(), rays[0], layers,
                       spatula.Speed() > kParticleSpeed);
        cleaned = true;
    }
    // Without a successful roll nothing was cleaned, so the bar and the panel are left alone.
    if (!cleaned) return;

    if (ProgressBar* bar = Bar()) bar->Update(MudCleaned(), 100.0f);
    if (MudCleaned() >= MudFinishThreshold())
        if (PanelPlay* play = PanelPlay::Default()) play->Next(skipMudAction_);
}

void Hoof::DustCleaning(Grinder* tool) {
    // The same limit that ends the spatula's work in MudCleaning lets the grinder's begin.
    if (MudCleaned() < kMudThreshold) return;
    if (!tool || !tool->Dragged()) {
        dustWork_.Stop();
        return;
    }
    Grinder& grinder = *tool;
    // The collider's object may still be inactive; it is switched on ahead of the raycasts below,
    // and nothing here switches it off again.
    if (engine::Collider* collider = _collider.Get())
        if (!collider->gameObject().ActiveSelf()) collider->gameObject().SetActive(true);
    const GrinderSettings* settings = grinder.Settings().get();
    const int shares = dustWork_.Begin(grinder.transform().Position(), engine::Time::DeltaTime());
    bool cleaned = false;
    for (int i = 1; i <= shares; ++i) {
        if (!BoolExtension::Probability(settings ? settings->CleaningForce() : 0.0f)) continue;
        engine::Ray ray = grinder.Ray();
        ray.origin += dustWork_.Offset(i);
        _textureCleaner->Clean(ray);
        ChanceParticle(kGrinderParticleChance, grinder.Particle(), ray, _textureCleaner->LayerMask(),
                       grinder.Speed() > kParticleSpeed);
        cleaned = true;
    }
    if (!cleaned) return;
    if (ProgressBar* bar = Bar()) bar->Update(DustCleaned(), dustThreshold_);
    if (DustCleaned() >= DustFinishThreshold())
        if (PanelPlay* play = PanelPlay::Default()) play->Next(skipDustAction_);
}

// Plays the effect only when the ray hits something on the given layers, `condition` holds and the
// roll succeeds. Callers pass the speed test as `condition`, so a slow tool still cleans but shows
// no particles.
void Hoof::ChanceParticle(float chance, engine::ParticleSystem* particle, const engine::Ray& ray,
                          engine::LayerMask layerMask, bool condition) {
    if (!engine::Physics::Raycast(ray, engine::Physics::kInfinity, layerMask) || !condition) return;
    if (BoolExtension::Probability(chance) && particle) particle->Play();
}

void Hoof::PressedSkipMud() {
    _modelCleaner->CleanAll();
    skipMud_ = true;
}

void Hoof::PressedSkipDust() {
    skipDust_ = true;
    _modelCleaner->CleanAll();
}

// --- shoeing stage ------------------------------------------------------------------------------

void Hoof::Strengthening(Horseshoe* horseshoe, Hammer* hammer) {
    if (!horseshoe) return;
    InstallingTheHorseshoe(*horseshoe);
    if (hammer) HammerNail(*hammer, *horseshoe);
}

// Starts the snap once the shoe is within kFittingDistance of the marker. It may be called on
// every step of a drag, since FitStarted() lets the move begin only once.
void Hoof::InstallingTheHorseshoe(Horseshoe& horseshoe) {
    engine::Transform* marker = _ghostHorseshoe.Get();
    if (!marker) return;
    // The shoe is dragged in the outline's plane, so that a drag can always bring it within reach.
    if (horseshoe.Outline() != marker) horseshoe.SetOutline(marker);
    const float d = engine::math::Distance(horseshoe.transform().Position(), marker->Position());
    if (d > kFittingDistance || d <= 0.0f) return;
    if (!horseshoe.CanDragged() || horseshoe.FitStarted()) return;
    // Set here and not in OnStart, because CanDragged() stays true until the tween starts and
    // another call could launch a second move.
    horseshoe.SetFitStarted();

    const engine::Ref<Horseshoe> shoe(&horseshoe);
    const engine::Ref<engine::GameObject> markerObject(&marker->gameObject());
    engine::tween::Move(&horseshoe.transform(), marker->Position(), kFittingSeconds)
        .OnStart([shoe, markerObject] {
            if (Horseshoe* s = shoe.Get()) s->SetCanDragged(false);
            if (engine::GameObject* m = markerObject.Get()) m->SetActive(false);
        })
        .OnComplete([shoe] {
            Horseshoe* s = shoe.Get();
            if (!s) return;
            // The shoe counts as fixed only after the move has ended, and the nails appear from
            // then on.
            s->SetFixed(true);
            float delay = 0.0f;
            for (const engine::Ref<engine::Transform>& ref : s->Nails()) {
                engine::Transform* nail = ref.Get();
                const float at = delay;
                // The delay grows before the null test, so a lost nail keeps its slot: were the
                // interval 0.1 and the second of three nails gone, the others would pop at 0 and
                // 0.2.
                delay += kNailPopInterval;
                if (!nail) continue;
                // Shrunk at once but shown only when its own tween starts, so a waiting nail never
                // flashes at full size.
                nail->SetLocalScale(engine::Vector3(0.0f));
                const engine::Ref<engine::GameObject> nailObject(&nail->gameObject());
                engine::tween::Scale(nail, engine::Vector3(1.0f), kNailPopSeconds)
                    .SetDelay(at)
                    .OnStart([nailObject] {
                        if (engine::GameObject* n = nailObject.Get()) n->SetActive(true);
                    });
            }
        });
    // Filled as soon as the fit starts, without waiting for the move; the first counted blow then
    // sets the bar anew from the blow count.
    if (ProgressBar* bar = Bar())
        if (engine::Image* fill = bar->_bar.Get()) fill->SetFillAmount(1.0f);
}

void Hoof::HammerNail(Hammer& hammer, Horseshoe& horseshoe) {
    if (horseshoe.Nails().empty()) {
        if (!warnedNoNails_) {
            warnedNoNails_ = true;
            engine::Log::Info("Hoof: the horseshoe has no nails; there is nothing to hammer");
        }
        return;
    }
    // The action is kept between calls and rebuilt only for the first blow or another shoe. A
    // destroyed shoe reads as null here, so its successor gets a new action as well.
    if (nailedShoe_.Get() != &horseshoe || !blowEnd_) {
        nailedShoe_.Reset(&horseshoe);
        // Counts on this shoe while both it and this hoof live; a blow that ends later does nothing.
        const std::weak_ptr<Hoof*> self = self_;
        const engine::Ref<Horseshoe> shoe(&horseshoe);
        blowEnd_ = engine::Action<>([self, shoe] {
            const std::shared_ptr<Hoof*> hoof = self.lock();
            Horseshoe* s = shoe.Get();
            if (!hoof || !*hoof || !s) return;
            // The count lives on the shoe, and the bar's maximum is nails times blows per nail: 4
            // nails at 3 blows each would make this blow 1 of 12.
            s->SetHammeringCount(s->HammeringCount() + 1);
            if (ProgressBar* bar = Bar())
                bar->Update(
                    static_cast<float>(s->HammeringCount()),
                    static_cast<float>(s->Nails().size()) * static_cast<float>(Horseshoe::kBlowsPerNail));
        });
    }
    // Counting is left to blowEnd_, so asking for a blow adds nothing until the hammer runs that
    // action.
    hammer.DriveIn(horseshoe.CurrentNail(), blowEnd_);
}
