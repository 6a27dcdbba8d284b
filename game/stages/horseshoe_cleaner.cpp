#include "game/stages/horseshoe_cleaner.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/routine/delayed_call.h"
#include "engine/tween/kinds.h"
#include "game/audio/random_sounds.h"
#include "game/camera/camera_controller.h"
#include "game/framework/level_manager.h"
#include "game/framework/ui_manager.h"
#include "game/ui/panel_play.h"

namespace {

constexpr float kPraiseSeconds = 1.0f;
constexpr float kPraiseVolume = 0.25f;
constexpr float kBarPunch = 0.25f;
constexpr float kBarPunchSeconds = 1.0f;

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

void HorseshoeCleaner::Warn(const char* what) {
    if (std::find(warned_.begin(), warned_.end(), what) != warned_.end()) return;
    warned_.push_back(what);
    engine::Log::Info(gameObject().Name() + ": " + what);
}

// --- creation ----------------------------------------------------------------------------------

void HorseshoeCleaner::Initialize() {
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
    const engine::Vector3 place = t.LocalPosition();
    t.SetPosition(t.Position() - engine::Vector3(0.0f, 1.0f, 0.0f) * kShoeDrop);
    const engine::Ref<Horseshoe> ref(shoe);
    engine::tween::MoveLocal(&t, place, kShoeRise)
        .SetDelay(kShoeDelay)
        .OnStart([ref] {
            if (Horseshoe* s = ref.Get()) s->gameObject().SetActive(true);
        })
        .OnComplete([ref] {
            if (Horseshoe* s = ref.Get()) s->SetCanDragged(true);
        });
}

void HorseshoeCleaner::OnUpdate() {
    Horseshoe* shoe = _horseshoe.Get();
    if (_hoof) _hoof->Strengthening(shoe, _hammer.Get());
    if (shoe && shoe->Fixed()) ActivateHammer();
}

void HorseshoeCleaner::ActivateHammer() {
    Hammer* hammer = _hammer.Get();
    if (!hammer) {
        Warn("the shoe is fixed but there is no hammer to nail it with");
        return;
    }
    if (hammer->gameObject().ActiveSelf()) return;
    hammer->gameObject().SetActive(true);
    if (CameraController* camera = CameraController::Default())
        camera->ChangeFollowOffset(CameraState::Play, kNailingOffset, kOffsetMove, 0.0f);
    if (PanelPlay* play = PanelPlay::Default()) play->ProgressText()->Show("BRILLIANT!", kPraiseSeconds, kPraiseVolume);
    // The rest resumes on the main thread a second later, through a delayed call owned by this
    // stage: if the stage (and its level) is gone by then, nothing runs.
    hammerEntrance_ = engine::InvokeRealtime(*this, kHammerDelay, [this] { HammerReady(); });
}

void HorseshoeCleaner::HammerReady() {
    if (PanelPlay* play = PanelPlay::Default())
        if (engine::Image* fill = play->ProgressBar()->_bar.Get()) fill->SetFillAmount(0.0f);
    if (Horseshoe* shoe = _horseshoe.Get()) {
        engine::Transform& t = shoe->transform();
        const engine::Ref<engine::Transform> shoeTransform(&t);
        const engine::Ref<engine::Transform> hoof(_hoofTransform.Get());
        if (!hoof) Warn("the shoeing stage has no _hoofTransform; the fixed shoe stays where it is");
        engine::tween::Move(&t, t.Position(), kShoeHold).OnComplete([shoeTransform, hoof] {
            engine::Transform* s = shoeTransform.Get();
            engine::Transform* h = hoof.Get();
            if (s && h) s->SetParent(h, true);
        });
    }
    if (Hammer* hammer = _hammer.Get()) hammer->SetCanDragged(true);
}

bool HorseshoeCleaner::VictoryCondition(bool) {
    const Horseshoe* shoe = _horseshoe.Get();
    if (!shoe) return false;
    return shoe->HammeringCount() >= static_cast<int>(shoe->Nails().size()) * Horseshoe::kBlowsPerNail;
}

// --- finish ------------------------------------------------------------------------------------

engine::Routine HorseshoeCleaner::Victory() {
    if (LevelManager* levels = LevelManager::Default()) levels->SetPlayed(false);
    if (Hammer* hammer = _hammer.Get()) {
        hammer->SetCanDragged(false);
        engine::Transform& t = hammer->transform();
        const engine::Ref<engine::GameObject> object(&hammer->gameObject());
        engine::tween::MoveLocalX(&t, t.LocalPosition().x + kHammerLeave, kHammerLeaveSeconds).OnComplete([object] {
            if (engine::GameObject* go = object.Get()) go->SetActive(false);
        });
    }
    if (PanelPlay* play = PanelPlay::Default()) {
        play->ProgressText()->Show("BRILLIANT!", kPraiseSeconds, kPraiseVolume);
        play->ProgressBar()->Scaling(kBarPunch, kBarPunchSeconds);
    }

    co_await engine::WaitForSeconds(kWinDelay);

    if (UIManager* ui = UIManager::Default()) ui->SetCurState(UIManager::State::Win);
    if (CameraController* camera = CameraController::Default()) camera->Camera(CameraState::Finish, true);
    if (_finalAnimation.size() >= 2) {
        engine::StartRoutine(*this, HorseAnimation(_finalAnimation[1], kSecondClipDelay));
    } else {
        Warn("the shoeing stage has fewer than two _finalAnimation clips; the horse does not play its finish");
    }
    if (RandomSounds* sounds = RandomSounds::Default()) {
        engine::StartRoutine(*this, sounds->Play(0, kSecondClipDelay));
    } else {
        Warn("there is no RandomSounds in the scene; the finish plays no random sound");
    }
}

engine::Routine HorseshoeCleaner::HorseAnimation(std::shared_ptr<engine::AnimationClip> clip, float delay) {
    co_await engine::WaitForSeconds(delay);
    if (engine::Animation* horse = _horseAnimator.Get(); horse && clip) horse->CrossFade(clip, kCrossFade);
}

engine::Routine HorseshoeCleaner::HorseAnimation(std::vector<std::shared_ptr<engine::AnimationClip>> clips,
                                                 float delay, float startDelay) {
    co_await engine::WaitForSeconds(startDelay);
    if (clips.empty()) co_return;
    std::size_t index = 0;
    for (;;) {
        const std::shared_ptr<engine::AnimationClip>& clip = clips[index];
        if (engine::Animation* horse = _horseAnimator.Get(); horse && clip) horse->CrossFade(clip, kCrossFade);
        co_await engine::WaitForSeconds((clip ? clip->Length() : 0.0f) + delay);
        index = (index + 1) % clips.size();
    }
}
