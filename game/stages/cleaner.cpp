/*
 * Runs the frame loop that the stages share and the timed hand-over between tools. While the level
 * is played, FixedUpdate feeds the current tool to the drag detector, and Update asks for victory,
 * starts the finish routine and calls the stage's own work. SwitchTools replaces _currentTool at
 * once, then chains tweens that end by making the new tool draggable. The remaining helpers are
 * steps that a stage calls from its hand-over and finish.
 */
#include "game/stages/cleaner.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/tween/kinds.h"
#include "game/audio/random_sounds.h"
#include "game/camera/camera_controller.h"
#include "game/framework/level_manager.h"
#include "game/framework/ui_manager.h"
#include "game/ui/panel_play.h"

namespace {

// The praise texts' volume and times, and the bar's punch at the finish.
constexpr float kPraiseVolume = 0.25f;
constexpr float kHandOverPraiseSeconds = 1.5f;
constexpr float kFinishPraiseSeconds = 1.0f;
constexpr float kBarPunch = 0.25f;
constexpr float kBarPunchSeconds = 1.0f;

}  // namespace

void Cleaner::Describe(engine::TypeInfo<Cleaner>& t) {
    // A property with a setter, because the content holds raw bits while the member is a
    // LayerMask.
    t.Property("_layerMask", &Cleaner::SetLayerMaskBits);
    t.Field("_toolPosition", &Cleaner::_toolPosition);
}

bool Cleaner::IsPlayed() {
    const LevelManager* levels = LevelManager::Default();
    return levels && levels->Played();
}

// The detectors are built first so that a stage's Initialize and OnAwake can already use them. The
// tool is checked after Initialize, where the stage assigns it; a missing one is logged and
// creation goes on.
void Cleaner::Awake() {
    _dragController = std::make_unique<DragController>(_layerMask);
    _freeDragController = std::make_unique<FreeDragController>();
    Initialize();
    if (!_currentTool)
        engine::Log::Info(gameObject().Name() +
                          ": the stage has no current tool; the pointer drives nothing");
    OnAwake();
}

void Cleaner::FixedUpdate() {
    if (!IsPlayed()) return;
    _freeDragController->DetectDraggable(_currentTool.Get());
}

void Cleaner::Update() {
    if (!IsPlayed()) return;
    // Played is read again after the condition, since a stage's override may clear it while it is
    // being asked.
    if (VictoryCondition(false) && IsPlayed()) {
        if (!victoryRoutine_.IsRunning()) {
            // A skip offered for the last phase has nothing left to skip: it goes before the
            // finish, not with the win screen that opens over it.
            if (PanelPlay* play = PanelPlay::Default()) play->DisableNext();
            victoryRoutine_ = engine::StartRoutine(*this, Victory());
        } else {
            Warn("the finish routine left Played set; it is not started again while it runs");
        }
    }
    OnUpdate();
}

// The base condition returns the false it is given, so the frame loop reaches this body only for a
// stage that overrides the condition but not the finish.
engine::Routine Cleaner::Victory() {
    co_await engine::NextFrame();
}

// SwitchTools passes the incoming tool's own position as the fallback, so without a resting place
// the rise and the settle both aim at where it already is.
engine::Vector3 Cleaner::RestingPosition(const engine::Vector3& fallback) {
    if (const engine::Transform* rest = _toolPosition.Get()) return rest->LocalPosition();
    Warn("_toolPosition is not set; the incoming tool rests where it is");
    return fallback;
}

// Both refusals come before onStart, so a rejected call changes nothing and runs no callback. The
// timing adds up as 0.5 s delay plus 0.75 s leaving, then 0.25 s settling: 1.5 s until the tool
// can be dragged.
void Cleaner::SwitchTools(IDraggable* old, IDraggable* to, engine::Action<> onStart, engine::Action<> onEnd) {
    if (_currentTool.Get() == to) return;
    engine::Transform* toTransform = to ? to->Transform() : nullptr;
    if (!toTransform || !toTransform->IsAlive()) {
        Warn("SwitchTools has no tool to hand over to; the current tool stays");
        return;
    }
    // Runs before the tool is replaced, so CurrentTool() still returns the previous one inside
    // this callback.
    if (onStart) onStart();
    // Stored now rather than at the end of the move, so a repeated request for the same tool stops
    // at the first check.
    _currentTool.Reset(to);
    if (old) old->SetCanDragged(false);
    to->SetCanDragged(false);
    toTransform->gameObject().SetActive(true);

    const engine::Vector3 from = toTransform->LocalPosition();
    const engine::Vector3 rest = RestingPosition(from);
    // Only the height changes here. From (2, -3, 1) with a rest of (0, 1, 4) the tool rises to (2,
    // 1, 1) and later settles at (0, 1, 1); the resting place's z is not used.
    engine::tween::MoveLocal(toTransform, engine::Vector3(from.x, rest.y, from.z), kRiseDuration);

    if (engine::Transform* oldTransform = old ? old->Transform() : nullptr) {
        const engine::Vector3 away = oldTransform->LocalPosition() + oldTransform->Right() * kLeaveDistance;
        engine::tween::MoveLocal(oldTransform, away, kLeaveDuration).SetDelay(kLeaveDelay);
    }

    // The settle waits for the outgoing move to end. Its clock is a tween of the same delay and
    // length held by the stage rather than the old tool's own tween, so that an outgoing tool
    // destroyed mid-move does not leave the incoming one undraggable for good.
    auto clock = std::make_shared<float>(0.0f);
    // The callbacks run up to 1.5 s later, so they hold weak references and look the objects up
    // again instead of keeping raw pointers.
    const DraggableRef incoming(to);
    const engine::Ref<engine::Transform> incomingTransform(toTransform);
    const engine::Ref<engine::Transform> restRef(_toolPosition.Get());
    engine::tween::To(this, std::function<float()>([clock] { return *clock; }),
                      std::function<void(float)>([clock](float v) { *clock = v; }), 1.0f, kLeaveDuration)
        .SetDelay(kLeaveDelay)
        .OnComplete([incoming, incomingTransform, restRef, rest, onEnd = std::move(onEnd)] {
            engine::Transform* target = incomingTransform.Get();
            if (!target || !incoming) return;
            // The resting place is read again in case it moved during the hand-over; the position
            // taken at the start serves if it is gone.
            const engine::Vector3 place = restRef ? restRef->LocalPosition() : rest;
            engine::tween::MoveLocal(target, engine::Vector3(place.x, place.y, target->LocalPosition().z),
                                     kSettleDuration)
                .OnComplete([incoming, onEnd] {
                    // Checked once more because the settle took time as well. If the tool is gone,
                    // onEnd does not run, so a stage must not depend on it for cleanup.
                    IDraggable* tool = incoming.Get();
                    if (!tool) return;
                    tool->SetCanDragged(true);
                    if (onEnd) onEnd();
                });
        });
}

// --- what the stages share --------------------------------------------------------------------

void Cleaner::Warn(const char* what) {
    // Compares the text, not the pointer, so equal messages from different places count as one.
    if (std::find(warned_.begin(), warned_.end(), what) != warned_.end()) return;
    warned_.emplace_back(what);
    engine::Log::Info(gameObject().Name() + ": " + what);
}

void Cleaner::ShowPraise(const char* praise, float seconds) {
    if (PanelPlay* play = PanelPlay::Default()) play->ProgressText()->Show(praise, seconds, kPraiseVolume);
}

void Cleaner::RestartBar() {
    if (PanelPlay* play = PanelPlay::Default())
        if (engine::Image* bar = play->ProgressBar()->_bar.Get()) bar->SetFillAmount(0.0f);
}

// Suits the onStart callback of SwitchTools, as HoofCleaner uses it; a null praise still empties
// the bar and hides the button.
void Cleaner::BeginHandOver(const char* praise) {
    PanelPlay* play = PanelPlay::Default();
    if (!play) return;
    RestartBar();
    play->DisableNext();
    if (praise) ShowPraise(praise, kHandOverPraiseSeconds);
}

void Cleaner::FinishPraise(const char* praise) {
    PanelPlay* play = PanelPlay::Default();
    if (!play) return;
    ShowPraise(praise, kFinishPraiseSeconds);
    play->ProgressBar()->Scaling(kBarPunch, kBarPunchSeconds);
}

// The two lookups are independent: a scene without a UIManager still gets the finish camera, and
// the other way round.
void Cleaner::OpenWinScreen(bool pathMove) {
    if (UIManager* ui = UIManager::Default()) ui->SetCurState(UIManager::State::Win);
    if (CameraController* camera = CameraController::Default()) camera->Camera(CameraState::Finish, pathMove);
}

void Cleaner::PlayFinishSounds() {
    if (RandomSounds* sounds = RandomSounds::Default()) {
        // The delay counts from this call. A finish that gets here kWinDelay after the victory has
        // its first sound at about 1.15 + 2.1 = 3.25 s.
        engine::StartRoutine(*this, sounds->Play(0, kFinishSoundDelay));
    } else {
        Warn("there is no RandomSounds in the scene; the finish plays no random sound");
    }
}

// The parameters are taken by value because they must outlive the wait; the animation is looked up
// only afterwards, when it may be gone.
engine::Routine Cleaner::CrossFadeAfter(engine::Ref<engine::Animation> animator,
                                        std::shared_ptr<engine::AnimationClip> clip, float delay) {
    co_await engine::WaitForSeconds(delay);
    if (engine::Animation* horse = animator.Get(); horse && clip) horse->CrossFade(clip, kCrossFade);
}

engine::Routine Cleaner::CrossFadeLoop(engine::Ref<engine::Animation> animator,
                                       std::vector<std::shared_ptr<engine::AnimationClip>> clips,
                                       float delay) {
    // An empty list would make both the indexing and the modulo below invalid.
    if (clips.empty()) co_return;
    std::size_t index = 0;
    for (;;) {
        // The reference may be held across the wait, since the vector belongs to this coroutine
        // and is not modified.
        const std::shared_ptr<engine::AnimationClip>& clip = clips[index];
        if (engine::Animation* horse = animator.Get(); horse && clip) horse->CrossFade(clip, kCrossFade);
        // A 3 s clip with a delay of 0.5 gives a 3.5 s wait; a null clip waits for the delay
        // alone.
        co_await engine::WaitForSeconds((clip ? clip->Length() : 0.0f) + delay);
        index = (index + 1) % clips.size();
    }
}
