/*
 * Runs the shoeing level: the shoe rises into view, is fitted at the ghost, and is then nailed on
 * with the hammer until enough blows are counted. The shoe's own state moves the level on:
 * OnUpdate polls Fixed() to bring in the hammer, and VictoryCondition reads the blow count.
 * Initialize hides and locks both tools, and each is unlocked only later, the shoe when its rise
 * ends and the hammer in HammerReady. Tween callbacks hold engine::Ref handles and test them,
 * since an object may be gone by the time they run.
 */
#include "game/stages/horseshoe_cleaner.h"

#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/routine/delayed_call.h"
#include "engine/tween/kinds.h"
#include "game/camera/camera_controller.h"
#include "game/framework/level_manager.h"

namespace {

// How long the praise shows when the hammer comes in.
constexpr float kHammerPraiseSeconds = 1.0f;

}  // namespace

void HorseshoeCleaner::Describe(engine::TypeInfo<HorseshoeCleaner>& t) {
    t.Base<Cleaner>();
    t.Field("_data", &HorseshoeCleaner::_data);
    t.Field("_horseshoe", &HorseshoeCleaner::_horseshoe);
    t.Field("_hammer", &HorseshoeCleaner::_hammer);
    t.Field("_hoofTransform", &HorseshoeCleaner::_hoofTransform);
    t.Field("_horseshoeGhost", &HorseshoeCleaner::_horseshoeGhost);
    t.Field("_startAnimation", &HorseshoeCleaner::_startAnimation);
    t.Field("_finalAnimation", &HorseshoeCleaner::_finalAnimation);
    t.Field("_delay", &HorseshoeCleaner::_delay);
}

// --- creation ----------------------------------------------------------------------------------

void HorseshoeCleaner::Initialize() {
    // The shoe stays the current tool as far as this class is concerned: the hammer is brought in
    // by ActivateHammer, not by a SwitchTools hand-over.
    _currentTool.Reset(_horseshoe.Get());
    if (Horseshoe* shoe = _horseshoe.Get()) {
        shoe->gameObject().SetActive(false);
    } else {
        Warn("the shoeing stage has no _horseshoe; there is nothing to fit or nail");
    }
    Hammer* hammer = _hammer.Get();
    if (hammer) {
        hammer->gameObject().SetActive(false);
    } else {
        Warn("the shoeing stage has no _hammer; the nails cannot be driven in");
    }
    if (!_data) Warn("the shoeing stage has no _data; the hammer gets no settings");
    if (hammer && _data) hammer->SetSettings(_data->HammerSettings());
    if (Horseshoe* shoe = _horseshoe.Get()) shoe->SetCanDragged(false);
    if (hammer) hammer->SetCanDragged(false);
}

void HorseshoeCleaner::OnAwake() {
    _horseAnimator.Reset(GetComponentInChildren<engine::Animation>(true));
    if (engine::Transform* ghost = _horseshoeGhost.Get()) {
        // The model is built on the ghost, not on _hoofTransform, which serves only as the shoe's
        // later parent. Without a ghost _hoof stays null and OnUpdate skips the fitting.
        _hoof = std::make_unique<Hoof>(*ghost);
    } else {
        Warn("the shoeing stage has no _horseshoeGhost; the shoe has nowhere to go");
    }
}

// --- play --------------------------------------------------------------------------------------

void HorseshoeCleaner::StartCleaning() {
    if (engine::Animation* horse = _horseAnimator.Get()) {
        if (_startAnimation) horse->Play(_startAnimation);
    } else {
        Warn("the shoeing stage has no horse animation player");
    }
    Horseshoe* shoe = _horseshoe.Get();
    if (!shoe) return;
    engine::Transform& t = shoe->transform();
    // Read before the shift below, because it is where the rise ends; read afterwards, it would be
    // the lowered place and the shoe would not rise at all.
    const engine::Vector3 place = t.LocalPosition();
    // The drop is along the world's vertical axis, whatever the parent's rotation, while the way
    // back is a local move. With a drop of 2, a shoe at height 1.5 would start from -0.5.
    t.SetPosition(t.Position() - engine::Vector3(0.0f, 1.0f, 0.0f) * kShoeDrop);
    const engine::Ref<Horseshoe> ref(shoe);
    engine::tween::MoveLocal(&t, place, kShoeRise)
        .SetDelay(kShoeDelay)
        .OnStart([ref] {
            // Shown when the move starts rather than here and now, so the lowered shoe is not seen
            // during kShoeDelay.
            if (Horseshoe* s = ref.Get()) s->gameObject().SetActive(true);
        })
        .OnComplete([ref] {
            // Draggable only now that the rise no longer moves it; a fit already begun is left alone.
            if (Horseshoe* s = ref.Get(); s && !s->FitStarted()) s->SetCanDragged(true);
        });
}

void HorseshoeCleaner::OnUpdate() {
    Horseshoe* shoe = _horseshoe.Get();
    // Runs before the Fixed() test, so a shoe that is fixed by this call brings in the hammer in
    // the same frame.
    if (_hoof) _hoof->Strengthening(shoe, _hammer.Get());
    if (shoe && shoe->Fixed()) ActivateHammer();
}

void HorseshoeCleaner::ActivateHammer() {
    Hammer* hammer = _hammer.Get();
    if (!hammer) {
        Warn("the shoe is fixed but there is no hammer to nail it with");
        return;
    }
    // OnUpdate calls this on every frame in which the shoe is fixed. The hammer's active flag
    // marks the entrance as done, so the camera move, the praise and the delayed call are not
    // repeated while it is active.
    if (hammer->gameObject().ActiveSelf()) return;
    // Visible from now on but still locked by Initialize; HammerReady makes it draggable after
    // kHammerDelay.
    hammer->gameObject().SetActive(true);
    if (CameraController* camera = CameraController::Default())
        camera->ChangeFollowOffset(CameraState::Play, kNailingOffset, kOffsetMove, 0.0f);
    ShowPraise("BRILLIANT!", kHammerPraiseSeconds);
    // The rest resumes on the main thread a second later, through a delayed call owned by this
    // stage: if the stage (and its level) is gone by then, nothing runs.
    hammerEntrance_ = engine::InvokeRealtime(*this, kHammerDelay, [this] { HammerReady(); });
}

void HorseshoeCleaner::HammerReady() {
    RestartBar();
    if (Horseshoe* shoe = _horseshoe.Get()) {
        engine::Transform& t = shoe->transform();
        const engine::Ref<engine::Transform> shoeTransform(&t);
        const engine::Ref<engine::Transform> hoof(_hoofTransform.Get());
        if (!hoof) Warn("the shoeing stage has no _hoofTransform; the fixed shoe stays where it is");
        // The target is the shoe's present position, so the tween holds it in place for kShoeHold
        // seconds and acts as a timer. Only then does the shoe become a child of the hoof and move
        // along with it.
        engine::tween::Move(&t, t.Position(), kShoeHold).OnComplete([shoeTransform, hoof] {
            engine::Transform* s = shoeTransform.Get();
            engine::Transform* h = hoof.Get();
            if (s && h) s->SetParent(h, true);
        });
    }
    // Outside the shoe's block, so the hammer can be used at once, without waiting for the hold to
    // end.
    if (Hammer* hammer = _hammer.Get()) hammer->SetCanDragged(true);
}

bool HorseshoeCleaner::VictoryCondition(bool) {
    const Horseshoe* shoe = _horseshoe.Get();
    if (!shoe) return false;
    // The goal grows with the number of nails: if each took 3 blows, 4 nails would need 12. With
    // an empty nail list the goal is 0, which a count of 0 already meets.
    return shoe->HammeringCount() >= static_cast<int>(shoe->Nails().size()) * Horseshoe::kBlowsPerNail;
}

// --- finish ------------------------------------------------------------------------------------

engine::Routine HorseshoeCleaner::Victory() {
    if (LevelManager* levels = LevelManager::Default()) levels->SetPlayed(false);
    if (Hammer* hammer = _hammer.Get()) {
        // Locked before the exit starts, so that a drag cannot pull against the tween.
        hammer->SetCanDragged(false);
        engine::Transform& t = hammer->transform();
        const engine::Ref<engine::GameObject> object(&hammer->gameObject());
        // The target is relative to where the hammer was left: from x 0.5, a leave distance of 3
        // would end at 3.5. It is hidden only on arrival.
        engine::tween::MoveLocalX(&t, t.LocalPosition().x + kHammerLeave, kHammerLeaveSeconds)
            .OnComplete([object] {
                if (engine::GameObject* go = object.Get()) go->SetActive(false);
            });
    }
    FinishPraise("BRILLIANT!");

    co_await engine::WaitForSeconds(kWinDelay);

    OpenWinScreen(true);
    // Entry 1 is the clip played here, hence the need for two; entry 0 only has to be present.
    if (_finalAnimation.size() >= 2) {
        engine::StartRoutine(*this, HorseAnimation(_finalAnimation[1], kSecondClipDelay));
    } else {
        Warn(
            "the shoeing stage has fewer than two _finalAnimation clips; the horse does not play its finish");
    }
    PlayFinishSounds();
}

engine::Routine HorseshoeCleaner::HorseAnimation(std::shared_ptr<engine::AnimationClip> clip, float delay) {
    // Not a coroutine itself: it hands back the routine CrossFadeAfter makes, and the caller
    // starts that one.
    return CrossFadeAfter(_horseAnimator, std::move(clip), delay);
}

engine::Routine HorseshoeCleaner::HorseAnimation(std::vector<std::shared_ptr<engine::AnimationClip>> clips,
                                                 float delay, float startDelay) {
    co_await engine::WaitForSeconds(startDelay);
    co_await CrossFadeLoop(_horseAnimator, std::move(clips), delay);
}
