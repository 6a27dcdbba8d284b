/*
 * Controls the hoof stage: the spatula takes off the mud, then the grinder takes off the dust.
 * Initialize and OnAwake prepare the tools and the dust material, and Start builds _hoof, which
 * measures the progress. OnUpdate feeds it the tools and the mouse each played frame and hands
 * over to the grinder once the mud is done. VictoryCondition watches the dust, and Victory fades
 * the material, sends the grinder away and opens the win screen.
 */
#include "game/stages/hoof_cleaner.h"

#include <cstdio>
#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/tween/kinds.h"
#include "engine/tween/material_tweens.h"
#include "game/framework/level_manager.h"

namespace {

constexpr const char* kSmoothness = "Smoothness";
constexpr const char* kMaskOpacity = "_MaskOpacity";

// How far (along its own right axis) and how long the grinder leaves at the finish.
constexpr float kGrinderLeaveDistance = 5.0f;
constexpr float kGrinderLeaveDuration = 1.0f;
// The finish's material fades.
constexpr float kFinishFade = 1.0f;

}  // namespace

void HoofCleaner::Describe(engine::TypeInfo<HoofCleaner>& t) {
    // Brings in the fields that Cleaner describes, _layerMask and _toolPosition, which this
    // stage's content sets too.
    t.Base<Cleaner>();
    t.Field("_data", &HoofCleaner::_data);
    t.Field("_spatula", &HoofCleaner::_spatula);
    t.Field("_grinder", &HoofCleaner::_grinder);
    t.Field("_hoofTransform", &HoofCleaner::_hoofTransform);
    t.Field("_hoofCollider", &HoofCleaner::_hoofCollider);
    t.Field("_startAnimation", &HoofCleaner::_startAnimation);
    t.Field("_finalAnimation", &HoofCleaner::_finalAnimation);
    t.Field("_delay", &HoofCleaner::_delay);
}

// Yields the first material of the list, or nullptr when the data, its texture cleaner part or the
// list is missing. OnAwake, Start and Victory all go through here and so act on the same material.
std::shared_ptr<engine::Material> HoofCleaner::DustMaterial() const {
    const TextureCleanerData* dust = _data ? _data->TextureCleanerData().get() : nullptr;
    if (!dust || dust->Materials().empty()) return nullptr;
    return dust->Materials()[0];
}

// --- creation ----------------------------------------------------------------------------------

void HoofCleaner::Initialize() {
    // Without a spatula this leaves no current tool, which Cleaner::Awake logs right after this
    // method returns.
    _currentTool.Reset(_spatula.Get());
    if (!_data) Warn("the hoof stage has no _data; its tools get no settings");
    if (Spatula* spatula = _spatula.Get()) {
        if (_data) spatula->SetSettings(_data->SpatulaSettings());
    } else {
        Warn("the hoof stage has no _spatula");
    }
    if (Grinder* grinder = _grinder.Get()) {
        if (_data) grinder->SetSettings(_data->GrinderSettings());
        grinder->SetCanDragged(false);
    } else {
        Warn("the hoof stage has no _grinder");
    }
    // The tools are hidden only after they have their settings; SwitchTools activates the grinder
    // again at the hand-over.
    if (Spatula* spatula = _spatula.Get()) spatula->gameObject().SetActive(false);
    if (Grinder* grinder = _grinder.Get()) grinder->gameObject().SetActive(false);
}

void HoofCleaner::OnAwake() {
    _horseAnimator.Reset(GetComponentInChildren<engine::Animation>(true));
    _mouseInput = std::make_unique<MouseInput>();
    // Bound once and kept, so that OnUpdate can pass it along without building a new action.
    switchStart_ = engine::Action<>::Bind(this, &HoofCleaner::OnSwitchStart);
    if (const std::shared_ptr<engine::Material> material = DustMaterial()) {
        // An earlier run's Victory may have left this shared material at smoothness 1 and mask
        // opacity 0, so each new stage sets it back to 0 and 1.
        material->SetFloat(kSmoothness, 0.0f);
        material->SetFloat(kMaskOpacity, 1.0f);
    }
}

void HoofCleaner::Start() {
    engine::Transform* hoofTransform = _hoofTransform.Get();
    // Hoof takes the transform by reference, so it cannot be built without one. _hoof then stays
    // null, OnUpdate does nothing and the dust counts as 0.
    if (!hoofTransform) {
        Warn("the hoof stage has no _hoofTransform; there is no hoof to clean");
        return;
    }
    _hoof = std::make_unique<Hoof>(*hoofTransform, _hoofCollider.Get());
    if (_data) _hoof->SetDustThreshold(_data->DustThreshold());
    const TextureCleanerData* dust = _data ? _data->TextureCleanerData().get() : nullptr;
    // _hoof is kept in this case, so the mud phase still works without the dust data.
    if (!dust) {
        Warn("the hoof stage's data has no _textureCleanerData; the dust cannot be ground off");
        return;
    }
    // A static empty list gives the reference below a lasting object when there is no brush set.
    // Only the first set is used.
    static const std::vector<std::shared_ptr<engine::Texture2D>> kNoBrushes;
    const auto& brushes = dust->BrushesList().empty() ? kNoBrushes : dust->BrushesList()[0].Brushes();
    _hoof->InitializeTextureCleaner(dust->Mask(), brushes, DustMaterial(), dust->LayerMask());
}

// --- play --------------------------------------------------------------------------------------

void HoofCleaner::StartCleaning() {
    if (engine::Animation* horse = _horseAnimator.Get()) {
        // A missing clip is passed over without a log line, and the spatula's start below does not
        // depend on it.
        if (_startAnimation) horse->Play(_startAnimation);
    } else {
        Warn("the hoof stage has no horse animation player");
    }
    if (Spatula* spatula = _spatula.Get()) spatula->OnStartAnimation();
}

void HoofCleaner::OnUpdate() {
    if (!_hoof) return;
    Spatula* spatula = _spatula.Get();
    Grinder* grinder = _grinder.Get();
    // Cleaning comes before the check, so progress made in this frame can trigger the hand-over at
    // once. With a spatula but no grinder the request repeats each frame; SwitchTools refuses it,
    // and Warn logs that only once.
    _hoof->Clean(spatula, grinder, _mouseInput->GetMouseDirection());
    // SwitchTools ignores a hand-over to the current tool; asking only until the grinder is
    // current saves building the call every frame.
    if ((_hoof->MudCleaned() >= _hoof->MudThreshold() || _hoof->SkipMud()) && CurrentTool() != grinder)
        SwitchTools(spatula, grinder, switchStart_, {});
}

void HoofCleaner::OnSwitchStart() {
    // The praise is for mud the player removed; a skipped mud phase passes nullptr, which still
    // restarts the bar.
    BeginHandOver(_hoof && !_hoof->SkipMud() ? "AMAZING!" : nullptr);
}

// The argument is ignored, because the result comes from the measured dust or from the skip.
bool HoofCleaner::VictoryCondition(bool) {
    const float dust = _hoof ? _hoof->DustCleaned() : 0.0f;
    const float threshold = _data ? _data->DustThreshold() : 0.0f;
    // Written every played frame: a debug line, built only when the log shows those.
    if (engine::Log::Enabled(engine::LogLevel::Debug)) {
        // Seven significant digits take at most 13 characters, as in -1.234567e-38, so two
        // numbers, a space and the terminator need 28 of the 64.
        char line[64];
        std::snprintf(line, sizeof line, "%.7g %.7g", static_cast<double>(dust),
                      static_cast<double>(threshold));
        engine::Log::Debug(line);
    }
    // Reaching the threshold exactly is enough: with 0.9, a value of 0.89 goes on and 0.9 wins. A
    // skip wins whatever the amount.
    return threshold <= dust || (_hoof && _hoof->SkipDust());
}

// --- finish ------------------------------------------------------------------------------------

engine::Routine HoofCleaner::Victory() {
    // Must come before the first co_await: it stops the frame loop from asking for victory again.
    if (LevelManager* levels = LevelManager::Default()) levels->SetPlayed(false);
    // With Played off, FixedUpdate no longer drives the tools, so a drag in progress is ended here
    // by hand.
    if (Grinder* grinder = _grinder.Get()) grinder->OnDragEnd();
    if (Spatula* spatula = _spatula.Get()) spatula->OnDragEnd();

    const std::shared_ptr<engine::Material> material = DustMaterial();
    const bool skipped = _hoof && _hoof->SkipDust();
    // The material is the level data's, shared by every copy of this level: the fades end with
    // this stage, so that a fresh copy made meanwhile keeps the dust it set up.
    if (!skipped) {
        engine::tween::MaterialFloat(material, kSmoothness, 1.0f, kFinishFade).SetLink(this);
        FinishPraise("BRILLIANT!");
    }
    // Runs after a skip too, so the remaining dust disappears either way; only the smoothness fade
    // and the praise are kept for a finished job.
    engine::tween::MaterialFloat(material, kMaskOpacity, 0.0f, kFinishFade).SetLink(this);

    if (Grinder* grinder = _grinder.Get()) {
        engine::Transform& t = grinder->transform();
        // A weak reference, since the grinder may be destroyed before its move ends.
        const engine::Ref<engine::GameObject> object(&grinder->gameObject());
        // The move lasts 1 s and the wait below 1.15 s, so the grinder is normally hidden about
        // 0.15 s before the win screen opens.
        engine::tween::MoveLocal(&t, t.LocalPosition() + t.Right() * kGrinderLeaveDistance,
                                 kGrinderLeaveDuration)
            .OnComplete([object] {
                if (engine::GameObject* go = object.Get()) go->SetActive(false);
            });
    }

    co_await engine::WaitForSeconds(kWinDelay);

    OpenWinScreen(true);
    if (_finalAnimation.size() >= 2) {
        // Both clips are started as separate routines and not awaited, so their delays count from
        // the same moment and the sounds below are not held up.
        engine::StartRoutine(*this, HorseAnimation(_finalAnimation[0], 0.0f));
        engine::StartRoutine(*this, HorseAnimation(_finalAnimation[1], kSecondClipDelay));
    } else {
        Warn("the hoof stage has fewer than two _finalAnimation clips; the horse does not play its finish");
    }
    PlayFinishSounds();
}

// Not a coroutine itself: it returns the routine of CrossFadeAfter, which receives its own copy of
// the animator reference.
engine::Routine HoofCleaner::HorseAnimation(std::shared_ptr<engine::AnimationClip> clip, float delay) {
    return CrossFadeAfter(_horseAnimator, std::move(clip), delay);
}

// The clips are taken by value because the list has to survive the start delay before it is moved
// into the loop.
engine::Routine HoofCleaner::HorseAnimation(std::vector<std::shared_ptr<engine::AnimationClip>> clips,
                                            float delay, float startDelay) {
    co_await engine::WaitForSeconds(startDelay);
    // With a non-empty list the loop does not finish, so code placed after this line would not be
    // reached.
    co_await CrossFadeLoop(_horseAnimator, std::move(clips), delay);
}
