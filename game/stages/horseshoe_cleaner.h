// game/stages/horseshoe_cleaner.h — the shoeing stage: drag the shoe onto its outline, then
// hammer its nails in, three blows per nail.
//
// A Cleaner (cleaner.h) whose current tool is the horseshoe for the whole level; it never hands
// over with SwitchTools. The fitting and nailing are done by a hoof model (game/dirt/hoof.h)
// built around the shoe's outline.
//   Creation: Initialize makes the shoe the current tool, hides the shoe and the hammer, gives the
//     hammer the data's HammerSettings and makes both non-draggable; OnAwake finds the horse's
//     animation player among the stage's children and builds the hoof from _horseshoeGhost.
//   StartCleaning: the horse plays _startAnimation at once; the shoe is put 2 units below its
//     place and, after 2 s, is shown and rises back over 0.5 s, draggable from 2.5 s.
//   Each played frame: the hoof fits the shoe and drives the nails; once the shoe is Fixed the
//     hammer comes in (once): it is shown, the play camera's follow offset moves to the nailing
//     view over 2 s and "BRILLIANT!" shows; 1 s of real time later the bar restarts from empty,
//     the shoe is held where it is for 2 s and then parented to _hoofTransform (keeping its world
//     pose), and the hammer becomes usable.
//   Victory: HammeringCount of at least three blows per nail. The finish clears Played, makes the
//     hammer unusable and slides it 10 to the right over 1 s (then hides it), shows "BRILLIANT!"
//     and pulses the bar; 1.15 s later the win screen opens, the finish camera runs its path
//     move, and 2.1 s after that the second finish clip cross-fades in and the first random sound
//     plays. The first finish clip is not played here. _delay is not read.
//
// The hammer's entrance is the game's one asynchronous step: its second half runs 1 s later on
// the main thread, from the world's scheduler, and does nothing if the stage (and with it the
// level) has been destroyed by then; a shoe or hammer destroyed meanwhile is skipped. Missing
// content does not crash: a stage without its data, shoe, hammer, outline, hoof transform,
// animation player or enough clips skips what needs them, each with one log line.
#pragma once

#include <memory>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/assets/fields.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/routine/routine.h"
#include "engine/routine/scheduler.h"
#include "game/dirt/hoof.h"
#include "game/dirt/horseshoe.h"
#include "game/stages/cleaner.h"
#include "game/stages/horseshoe_cleaner_data.h"
#include "game/tools/hammer.h"

class HorseshoeCleaner : public Cleaner {
public:
    /// The shoe's entrance: how far below its place it waits, the wait, and the rise.
    static constexpr float kShoeDrop = 2.0f;
    static constexpr float kShoeDelay = 2.0f;
    static constexpr float kShoeRise = 0.5f;
    /// The hammer's entrance: the camera's nailing offset and its move, the wait before the
    /// hammer is usable (real seconds), and how long the shoe is held before it joins the hoof.
    static inline const engine::Vector3 kNailingOffset{-1.9f, 0.0f, -1.5f};
    static constexpr float kOffsetMove = 2.0f;
    static constexpr float kHammerDelay = 1.0f;
    static constexpr float kShoeHold = 2.0f;
    /// The finish: the hammer's slide (local x) and its time, and the wait from the win screen
    /// to the second clip (the random sound comes with it; the wait for the win screen is
    /// Cleaner::kWinDelay).
    static constexpr float kHammerLeave = 10.0f;
    static constexpr float kHammerLeaveSeconds = 1.0f;
    static constexpr float kSecondClipDelay = kFinishSoundDelay;

    void StartCleaning() override;

    /// The fitting and nailing model; nullptr without an outline.
    Hoof* GetHoof() const { return _hoof.get(); }
    Horseshoe* GetHorseshoe() const { return _horseshoe.Get(); }
    Hammer* GetHammer() const { return _hammer.Get(); }
    engine::Animation* HorseAnimator() const { return _horseAnimator.Get(); }
    const std::shared_ptr<HorseshoeCleanerData>& Data() const { return _data; }
    /// The delayed second half of the hammer's entrance (empty before the shoe is fixed).
    const engine::RoutineHandle& HammerEntrance() const { return hammerEntrance_; }

    /// Content fields: those of Cleaner ("_layerMask", "_toolPosition"), then "_data" (a
    /// HorseshoeCleanerData), "_horseshoe", "_hammer", "_hoofTransform", "_horseshoeGhost",
    /// "_startAnimation", "_finalAnimation" (animation clips) and "_delay".
    static void Describe(engine::TypeInfo<HorseshoeCleaner>& t);

protected:
    void Initialize() override;
    void OnAwake() override;
    void OnUpdate() override;
    bool VictoryCondition(bool condition) override;
    engine::Routine Victory() override;

private:
    /// The hammer's entrance; called every frame once the shoe is fixed, works once.
    void ActivateHammer();
    /// Its second half, 1 s later.
    void HammerReady();
    /// Waits `delay` s, then cross-fades the horse to `clip` over 1 s.
    engine::Routine HorseAnimation(std::shared_ptr<engine::AnimationClip> clip, float delay);
    /// Waits `startDelay` s, then forever: cross-fade to the next clip, wait its length + `delay`.
    engine::Routine HorseAnimation(std::vector<std::shared_ptr<engine::AnimationClip>> clips, float delay,
                                   float startDelay);

    std::shared_ptr<HorseshoeCleanerData> _data;
    engine::Ref<Horseshoe> _horseshoe;
    engine::Ref<Hammer> _hammer;
    engine::Ref<engine::Transform> _hoofTransform;
    engine::Ref<engine::Transform> _horseshoeGhost;
    std::shared_ptr<engine::AnimationClip> _startAnimation;
    std::vector<std::shared_ptr<engine::AnimationClip>> _finalAnimation;
    float _delay = 0.0f;
    engine::Ref<engine::Animation> _horseAnimator;
    std::unique_ptr<Hoof> _hoof;

    engine::RoutineHandle hammerEntrance_;
};
