// game/stages/horse_cleaner.h — the horse washing stage: lather the coat with the sponge, then
// rinse the foam off with the water tube.
//
// A Cleaner (cleaner.h) with two tools and the horse model (game/dirt/horse.h).
//   Creation: Initialize makes the sponge the current tool, hands both tools their settings from
//     _data, makes them undraggable, hides them and the tube's hose; OnAwake shows both coat
//     layers fully (material 1, the foam, then material 0, the clear coat: "_MaskOpacity" 1),
//     builds the horse model from _horseRenderer, material 0 and _stinky, gives it the foam
//     cleaner (mask, brush set 0, material 1) and the water cleaner (mask, brush set 1,
//     material 0) on the data's layers, and finds the horse's animation player among the stage's
//     children.
//   StartCleaning: one pause of 1 to 2.5 s is drawn for the level and the idle clips of
//     _onPlayAnimation loop, each cross-faded in over 1 s and followed by its length plus that
//     pause; the sponge makes its entrance.
//   Each played frame: the horse washes under the tools; once more than 40 percent of the coat is
//     scrubbed (or scrubbing is skipped) the stage hands over to the tube (the bar restarts from
//     empty, the next button goes, and "WOW!" shows unless scrubbing was skipped). The stage is
//     won once 97 percent of the counted bubbles are burst or rinsing is skipped.
//   Finish: Played is cleared, both tools' drags end, the horse's final cleaning runs, and unless
//     rinsing was skipped "EXCELLENT!" shows and the bar pulses; 1.15 s later the win screen opens,
//     the finish camera takes over without a path move, the tube's drag ends once more, the idle
//     loop stops, and the finish clips of _finalAnimation loop from 2.1 s later (each followed by
//     _delay seconds), with the first random sound at 2.1 s.
//
// Missing content does not crash: a stage without its data, a tool, the renderer, the animation
// player, clips or enough materials and brush sets skips what needs them, each with one log line.
#pragma once

#include <memory>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/routine/routine.h"
#include "game/dirt/horse.h"
#include "game/stages/cleaner.h"
#include "game/stages/horse_cleaner_data.h"
#include "game/tools/sponge.h"
#include "game/tools/tube.h"

class HorseCleaner : public Cleaner {
public:
    /// Seconds from the win screen to the first finish clip (the first random sound comes with it).
    static constexpr float kFinishClipDelay = kFinishSoundDelay;
    /// Range of the pause after each idle clip, drawn once per level, seconds.
    static constexpr float kMinIdlePause = 1.0f;
    static constexpr float kMaxIdlePause = 2.5f;

    void StartCleaning() override;

    /// The horse model (built at creation; nullptr only if creation has not run).
    Horse* GetHorse() const { return _horse.get(); }
    Sponge* GetSponge() const { return _sponge.Get(); }
    Tube* GetTube() const { return _tube.Get(); }
    engine::Animation* HorseAnimator() const { return _horseAnimator.Get(); }
    const std::shared_ptr<HorseCleanerData>& Data() const { return _data; }
    /// The pause drawn at StartCleaning for the idle loop; 0 before.
    float IdlePause() const { return idlePause_; }

    /// Content fields: those of Cleaner ("_layerMask", "_toolPosition"), then "_data" (a
    /// HorseCleanerData), "_sponge", "_tube", "_horseRenderer" (a MeshRenderer), "_stinky"
    /// (particle systems), "_onPlayAnimation" and "_finalAnimation" (animation clips) and
    /// "_delay" (seconds).
    static void Describe(engine::TypeInfo<HorseCleaner>& t);

protected:
    void Initialize() override;
    void OnAwake() override;
    void OnUpdate() override;
    bool VictoryCondition(bool condition) override;
    engine::Routine Victory() override;

private:
    /// Waits `startDelay` s, then forever: cross-fade to the next clip over 1 s, wait its length
    /// plus `delay`, wrapping after the last clip.
    engine::Routine HorseAnimation(std::vector<std::shared_ptr<engine::AnimationClip>> clips, float delay,
                                   float startDelay);
    /// The hand-over's start: the bar restarts, the next button goes, "WOW!" unless skipped.
    void OnSwitchStart();
    /// Material `index` of the coat's layers, or nullptr.
    std::shared_ptr<engine::Material> CoatMaterial(std::size_t index) const;

    std::shared_ptr<HorseCleanerData> _data;
    engine::Ref<Sponge> _sponge;
    engine::Ref<Tube> _tube;
    engine::Ref<engine::MeshRenderer> _horseRenderer;
    StinkyList _stinky;
    std::vector<std::shared_ptr<engine::AnimationClip>> _onPlayAnimation;
    std::vector<std::shared_ptr<engine::AnimationClip>> _finalAnimation;
    float _delay = 0.0f;
    std::unique_ptr<Horse> _horse;
    engine::Ref<engine::Animation> _horseAnimator;

    float idlePause_ = 0.0f;
    engine::Action<> switchStart_;
};
