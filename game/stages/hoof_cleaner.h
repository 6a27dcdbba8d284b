// game/stages/hoof_cleaner.h — the hoof stage: scrape the mud off with the spatula, then grind
// the dust off with the grinder.
//
// A Cleaner (cleaner.h) with two tools and the hoof model (game/dirt/hoof.h).
//   Creation: Initialize makes the spatula the current tool, hands both tools their settings
//     from _data, makes the grinder undraggable and hides both; OnAwake finds the horse's
//     animation player among the stage's children, builds the pointer reader and makes the dust
//     material rough ("Smoothness" 0) with its dust fully shown ("_MaskOpacity" 1).
//   Before the first frame: the hoof model is built from _hoofTransform and _hoofCollider, given
//     the dust threshold and the dust layer of the data's TextureCleanerData (its mask, its first
//     brush set, its first material, its layers).
//   StartCleaning: the horse plays _startAnimation at once and the spatula makes its entrance.
//   Each played frame: the hoof works under the tools with the pointer's direction; once the mud
//     is 95 percent off (or skipped) the stage hands over to the grinder (the bar restarts from
//     empty, the next button goes, and "AMAZING!" shows unless the mud was skipped). The victory
//     test logs "<dust cleaned> <dust threshold>" every played frame and holds once the dust
//     threshold is reached or the dust was skipped.
//   Finish: Played is cleared, both tools' drags end, the dust fades out (and, unless skipped,
//     the hoof turns smooth, "BRILLIANT!" shows and the bar pulses), the grinder leaves to the
//     right and is hidden; 1.15 s later the win screen opens, the finish camera moves, the first
//     finish clip cross-fades in, and 2.1 s after that the second clip and the first random sound.
//
// Missing content does not crash: a stage without its data, a tool, the hoof, the animation
// player or enough clips skips what needs them, each with one log line.
#pragma once

#include <memory>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/routine/routine.h"
#include "game/dirt/hoof.h"
#include "game/stages/cleaner.h"
#include "game/stages/hoof_cleaner_data.h"
#include "game/tools/grinder.h"
#include "game/tools/mouse_input.h"
#include "game/tools/spatula.h"

class HoofCleaner : public Cleaner {
public:
    /// Seconds from the win screen to the second finish clip (the first random sound comes with it).
    static constexpr float kSecondClipDelay = kFinishSoundDelay;

    void StartCleaning() override;

    /// The hoof model; nullptr before the first frame.
    Hoof* GetHoof() const { return _hoof.get(); }
    Spatula* GetSpatula() const { return _spatula.Get(); }
    Grinder* GetGrinder() const { return _grinder.Get(); }
    engine::Animation* HorseAnimator() const { return _horseAnimator.Get(); }
    const std::shared_ptr<HoofCleanerData>& Data() const { return _data; }

    /// Content fields: those of Cleaner ("_layerMask", "_toolPosition"), then "_data" (a
    /// HoofCleanerData), "_spatula", "_grinder", "_hoofTransform", "_hoofCollider" (a collider
    /// component), "_startAnimation", "_finalAnimation" (animation clips) and "_delay".
    static void Describe(engine::TypeInfo<HoofCleaner>& t);

protected:
    void Initialize() override;
    void OnAwake() override;
    void Start() override;
    void OnUpdate() override;
    bool VictoryCondition(bool condition) override;
    engine::Routine Victory() override;

private:
    /// Waits `delay` s, then cross-fades the horse to `clip` over 1 s.
    engine::Routine HorseAnimation(std::shared_ptr<engine::AnimationClip> clip, float delay);
    /// Waits `startDelay` s, then forever: cross-fade to the next clip, wait its length + `delay`.
    engine::Routine HorseAnimation(std::vector<std::shared_ptr<engine::AnimationClip>> clips, float delay,
                                   float startDelay);
    /// The hand-over's start: the bar restarts, the next button goes, "AMAZING!" unless skipped.
    void OnSwitchStart();
    /// The dust material (entry 0 of the dust layer's materials), or nullptr.
    std::shared_ptr<engine::Material> DustMaterial() const;

    std::shared_ptr<HoofCleanerData> _data;
    engine::Ref<Spatula> _spatula;
    engine::Ref<Grinder> _grinder;
    engine::Ref<engine::Transform> _hoofTransform;
    engine::Ref<engine::Collider> _hoofCollider;
    std::shared_ptr<engine::AnimationClip> _startAnimation;
    std::vector<std::shared_ptr<engine::AnimationClip>> _finalAnimation;
    float _delay = 0.0f;
    engine::Ref<engine::Animation> _horseAnimator;
    std::unique_ptr<MouseInput> _mouseInput;
    std::unique_ptr<Hoof> _hoof;

    engine::Action<> switchStart_;
};
