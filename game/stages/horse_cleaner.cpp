/*
 * Runs the washing level in two steps: sponge work raises the horse model's mud figure until the
 * tools are swapped, then the tube raises its foam figure until the level is won. Both figures
 * live in _horse; OnUpdate passes it the tools, while the hand-over and the victory test only read
 * it. Initialize and OnAwake have to come before play, as they give the tools their settings,
 * build _horse and bind switchStart_. The idle clips and the finish clips share one looping
 * routine and one animation player, so Victory ends the first loop before it starts the second.
 */
#include "game/stages/horse_cleaner.h"

#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/render/render_device.h"
#include "game/framework/level_manager.h"

namespace {

constexpr const char* kMaskOpacity = "_MaskOpacity";
// The material and brush set entries of the coat's layers.
constexpr std::size_t kClearEntry = 0;
// These two constants index Materials() only. The brush sets run the other way round: the foam is
// material 1 with brush set 0, the clear coat is material 0 with brush set 1.
constexpr std::size_t kFoamEntry = 1;
const std::vector<std::shared_ptr<engine::Texture2D>>& BrushSet(const TextureCleanerData& coat,
                                                                std::size_t index) {
    // The function returns a reference, so the empty fallback has to outlive the call. A coat with
    // a single brush set gets this list for index 1.
    static const std::vector<std::shared_ptr<engine::Texture2D>> kNoBrushes;
    return index < coat.BrushesList().size() ? coat.BrushesList()[index].Brushes() : kNoBrushes;
}

}  // namespace

// The strings are the keys under which content fills the members; renaming one here means renaming
// it in the content data too.
void HorseCleaner::Describe(engine::TypeInfo<HorseCleaner>& t) {
    t.Base<Cleaner>();
    t.Field("_data", &HorseCleaner::_data);
    t.Field("_sponge", &HorseCleaner::_sponge);
    t.Field("_tube", &HorseCleaner::_tube);
    t.Field("_horseRenderer", &HorseCleaner::_horseRenderer);
    t.Field("_stinky", &HorseCleaner::_stinky);
    t.Field("_onPlayAnimation", &HorseCleaner::_onPlayAnimation);
    t.Field("_finalAnimation", &HorseCleaner::_finalAnimation);
    t.Field("_delay", &HorseCleaner::_delay);
}

std::shared_ptr<engine::Material> HorseCleaner::CoatMaterial(std::size_t index) const {
    const TextureCleanerData* coat = _data ? _data->TextureCleanerData().get() : nullptr;
    if (!coat || index >= coat->Materials().size()) return nullptr;
    return coat->Materials()[index];
}

// --- creation ----------------------------------------------------------------------------------

void HorseCleaner::Initialize() {
    _currentTool.Reset(_sponge.Get());
    if (!_data) Warn("the horse stage has no _data; its tools get no settings");
    Sponge* sponge = _sponge.Get();
    Tube* tube = _tube.Get();
    if (!sponge) Warn("the horse stage has no _sponge");
    if (!tube) Warn("the horse stage has no _tube");
    if (sponge && _data) sponge->SetSettings(_data->SpongeSettings());
    if (tube && _data) tube->SetSettings(_data->TubeSettings());
    if (sponge) sponge->SetCanDragged(false);
    if (tube) tube->SetCanDragged(false);
    if (sponge) sponge->gameObject().SetActive(false);
    if (tube) {
        tube->gameObject().SetActive(false);
        tube->DisableRope();
    }
}

void HorseCleaner::OnAwake() {
    switchStart_ = engine::Action<>::Bind(this, &HorseCleaner::OnSwitchStart);
    const std::shared_ptr<engine::Material> foam = CoatMaterial(kFoamEntry);
    const std::shared_ptr<engine::Material> clear = CoatMaterial(kClearEntry);
    // The materials are the ones the data asset holds, not copies, so this value is seen by every
    // holder of them.
    if (foam) foam->SetFloat(kMaskOpacity, 1.0f);
    if (clear) clear->SetFloat(kMaskOpacity, 1.0f);

    if (!_horseRenderer) Warn("the horse stage has no _horseRenderer; the horse keeps its look");
    // Built even when the renderer or the data is missing, so the later null tests on _horse fail
    // only if OnAwake has not run.
    _horse = std::make_unique<Horse>(_horseRenderer.Get(), clear, _stinky);
    _horse->SetOwner(this);
    if (const TextureCleanerData* coat = _data ? _data->TextureCleanerData().get() : nullptr) {
        // Only logs and goes on: with one material the foam is nullptr, with one brush set the
        // water cleaner gets an empty list.
        if (coat->Materials().size() < 2 || coat->BrushesList().size() < 2)
            Warn(
                "the horse stage's coat needs two materials and two brush sets; what is missing is left out");
        _horse->InitializeFoam(coat->Mask(), BrushSet(*coat, 0), foam, coat->LayerMask());
        _horse->InitializeWater(coat->Mask(), BrushSet(*coat, 1), clear, coat->LayerMask());
        // The rinse's look is put on the horse in the middle of the level: sent with the level.
        if (clear) gameObject().scene().world().Service<engine::RenderSystem>().Prepare(*clear);
    } else {
        Warn("the horse stage's data has no _textureCleanerData; the coat cannot be washed");
    }
    _horseAnimator.Reset(GetComponentInChildren<engine::Animation>(true));
}

// --- play --------------------------------------------------------------------------------------

void HorseCleaner::StartCleaning() {
    // Drawn once and reused after each clip: with 1.8 drawn, a 3 s clip is followed by the next
    // one 4.8 s after it began.
    idlePause_ = engine::Random::Range(kMinIdlePause, kMaxIdlePause);
    engine::StartRoutine(*this, HorseAnimation(_onPlayAnimation, idlePause_, 0.0f));
    if (Sponge* sponge = _sponge.Get()) sponge->OnStartAnimation();
}

void HorseCleaner::OnUpdate() {
    if (!_horse) return;
    Sponge* sponge = _sponge.Get();
    Tube* tube = _tube.Get();
    // Washing comes first, so the test below reads the figures as this frame left them. That test
    // is strict: a figure equal to the threshold keeps the sponge.
    _horse->Wash(sponge, tube);
    // SwitchTools ignores a hand-over to the current tool; asking only until the tube is current
    // saves building the call every frame.
    if ((_horse->MudCleaned() > _horse->MudThreshold() || _horse->SkipMud()) && CurrentTool() != tube)
        SwitchTools(sponge, tube, switchStart_, {});
}

void HorseCleaner::OnSwitchStart() {
    BeginHandOver(_horse && !_horse->SkipMud() ? "WOW!" : nullptr);
}

// The argument is ignored, and so is the current tool. Unlike the mud test, reaching the limit
// exactly is enough here.
bool HorseCleaner::VictoryCondition(bool) {
    return _horse && (_horse->FoamCleaned() >= Horse::kFoamFull || _horse->SkipFoam());
}

// --- finish ------------------------------------------------------------------------------------

engine::Routine HorseCleaner::Victory() {
    if (LevelManager* levels = LevelManager::Default()) levels->SetPlayed(false);
    if (Sponge* sponge = _sponge.Get()) sponge->OnDragEnd();
    if (Tube* tube = _tube.Get()) tube->OnDragEnd();
    if (_horse) _horse->FinalCleaning();
    if (_horse && !_horse->SkipFoam()) FinishPraise("EXCELLENT!");

    co_await engine::WaitForSeconds(kWinDelay);

    OpenWinScreen(false);
    // The tube is fetched again because it may have been destroyed during the wait.
    if (Tube* tube = _tube.Get()) tube->OnDragEnd();
    // Ends the idle loop; this routine's own segment runs on to its end.
    StopAllRoutines();
    // Has to follow StopAllRoutines, which would otherwise end this new loop together with the
    // idle one.
    engine::StartRoutine(*this, HorseAnimation(_finalAnimation, _delay, kFinishClipDelay));
    PlayFinishSounds();
}

// The clips are taken by value: the routine outlives the call that starts it, so it needs its own
// copy across the waits.
engine::Routine HorseCleaner::HorseAnimation(std::vector<std::shared_ptr<engine::AnimationClip>> clips,
                                             float delay, float startDelay) {
    co_await engine::WaitForSeconds(startDelay);
    if (clips.empty()) {
        Warn("the horse stage has an empty clip list; the horse stands still");
        co_return;
    }
    if (!_horseAnimator) Warn("the horse stage has no horse animation player; the horse stands still");
    co_await CrossFadeLoop(_horseAnimator, std::move(clips), delay);
}
