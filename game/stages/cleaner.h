// game/stages/cleaner.h — the base of every stage controller (one per level template).
//
// Cleaner owns what all stages share: the current tool that the pointer drives, the frame loop
// that runs only while LevelManager::Default()->Played() is true, the test of the stage's victory
// condition and the start of its finish routine, and the animated hand-over from one tool to the
// next (SwitchTools). The concrete stage decides its tools, its model, what counts as clean and
// what the finish shows. Reached as Singleton<Cleaner>::Default(); the start screen calls
// StartCleaning on it (and must cope with a level that has no stage: Default() is then nullptr).
//
// Creation (Awake): the drag detectors are built, then Initialize(), then OnAwake().
// Each physics step (FixedUpdate) while played: the FreeDragController drives the current tool.
// Each frame (Update) while played: VictoryCondition(false) is asked; when it holds the play
// screen's next button (the skip of the last phase) is hidden and the routine of Victory() is
// started (its first segment runs at once and clears Played, so it starts once);
// then OnUpdate() runs, in the victory frame too.
// Without a LevelManager nothing counts as played.
// The protected helpers are the steps every stage's hand-over and finish share (praise, progress
// bar, win screen, random sounds, the horse's clips) and its once-per-message log line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/assets/fields.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/layer_mask.h"
#include "engine/routine/routine.h"
#include "engine/routine/scheduler.h"
#include "game/framework/singleton.h"
#include "game/tools/drag_controller.h"
#include "game/tools/free_drag_controller.h"
#include "game/tools/i_draggable.h"

class Cleaner : public Singleton<Cleaner> {
public:
    /// Seconds the incoming tool takes to reach the resting height.
    static constexpr float kRiseDuration = 0.5f;
    /// Delay and duration of the outgoing tool's move out of view.
    static constexpr float kLeaveDelay = 0.5f;
    static constexpr float kLeaveDuration = 0.75f;
    /// How far, along its own right axis, the outgoing tool moves.
    static constexpr float kLeaveDistance = 40.0f;
    /// Seconds of the incoming tool's last move onto the resting place.
    static constexpr float kSettleDuration = 0.25f;
    /// Seconds from the victory to the win screen, in every stage's finish.
    static constexpr float kWinDelay = 1.15f;
    /// Seconds from the win screen to the finish's first random sound.
    static constexpr float kFinishSoundDelay = 2.1f;
    /// Cross-fade time of the horse's clips.
    static constexpr float kCrossFade = 1.0f;

    /// Hands the pointer over from `old` to `to`: neither can be dragged during the move; `to` is
    /// activated, rises to the resting height (0.5 s), `old` leaves sideways (0.5 s delay, 0.75 s),
    /// then `to` settles onto the resting place (0.25 s) and becomes draggable 1.5 s after the
    /// call, when `onEnd` runs. `onStart` runs at once. Nothing happens, no callback runs, when
    /// `to` already is the current tool. A tool destroyed during the move just drops out of it.
    void SwitchTools(IDraggable* old, IDraggable* to, engine::Action<> onStart = {},
                     engine::Action<> onEnd = {});

    /// The player starts the level (the start screen calls it once). Base: nothing.
    virtual void StartCleaning() {}

    /// The tool the pointer drives now; nullptr when there is none (or it was destroyed).
    IDraggable* CurrentTool() const { return _currentTool.Get(); }
    /// The detectors built at creation; they live as long as the stage.
    DragController* GetDragController() const { return _dragController.get(); }
    FreeDragController* GetFreeDragController() const { return _freeDragController.get(); }

    /// Content fields "_layerMask" (raw layer bits, bit n = layer n) and "_toolPosition".
    static void Describe(engine::TypeInfo<Cleaner>& t);

protected:
    Cleaner() = default;

    /// Creation: assign the tools' settings, set _currentTool to the first tool, make the tools
    /// non-draggable and hide them.
    virtual void Initialize() = 0;
    /// The stage's finish routine (started by the frame loop only). Its first segment must clear
    /// Played. Base: waits one frame and ends.
    virtual engine::Routine Victory();
    /// The stage's per-frame work while played. Base: nothing.
    virtual void OnUpdate() {}
    /// Creation hook after Initialize. Base: nothing.
    virtual void OnAwake() {}
    /// The frame loop passes false; a stage returns whether it has won. Base: `condition`.
    virtual bool VictoryCondition(bool condition) { return condition; }

    void Awake() override;
    void FixedUpdate() override;
    void Update() override;

    // --- what the stages share ---
    /// Logs "<object name>: <what>" the first time this stage meets that message.
    void Warn(const char* what);
    /// The start of a hand-over to the second tool: the progress bar restarts from empty, the
    /// next button goes, and `praise` shows for 1.5 s (none when nullptr). Nothing without a
    /// play screen.
    static void BeginHandOver(const char* praise);
    /// The finish's praise: `praise` shows for 1 s and the progress bar is punched.
    static void FinishPraise(const char* praise);
    /// `praise` shows on the play screen for `seconds`, at the praise volume.
    static void ShowPraise(const char* praise, float seconds);
    /// The play screen's progress bar restarts from empty.
    static void RestartBar();
    /// The win screen opens and the finish camera takes over (`pathMove`: along its path).
    static void OpenWinScreen(bool pathMove);
    /// The scene's random sounds start on this stage, the first after kFinishSoundDelay.
    void PlayFinishSounds();
    /// Waits `delay` s, then cross-fades `animator` to `clip` over kCrossFade s.
    static engine::Routine CrossFadeAfter(engine::Ref<engine::Animation> animator,
                                          std::shared_ptr<engine::AnimationClip> clip, float delay);
    /// Forever: cross-fades `animator` to the next of `clips` over kCrossFade s and waits its
    /// length plus `delay`, wrapping after the last clip. Ends at once on an empty list; a
    /// missing animator or clip skips the cross-fade, not the wait.
    static engine::Routine CrossFadeLoop(engine::Ref<engine::Animation> animator,
                                         std::vector<std::shared_ptr<engine::AnimationClip>> clips,
                                         float delay);

    std::unique_ptr<DragController> _dragController;
    std::unique_ptr<FreeDragController> _freeDragController;
    DraggableRef _currentTool;
    engine::LayerMask _layerMask;
    engine::Ref<engine::Transform> _toolPosition;

private:
    static bool IsPlayed();
    void SetLayerMaskBits(std::uint32_t bits) { _layerMask = engine::LayerMask(bits); }
    /// `_toolPosition`'s local position, or `fallback` (and one log line) when it is not set.
    engine::Vector3 RestingPosition(const engine::Vector3& fallback);

    // The last finish routine: a stage whose Victory forgets to clear Played is not finished
    // again every frame while that routine still runs.
    engine::RoutineHandle victoryRoutine_;
    std::vector<std::string> warned_;  // the messages of Warn already written
};
