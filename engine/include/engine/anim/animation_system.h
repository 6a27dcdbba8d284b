// engine/anim/animation_system.h — the per-world pass that advances every animation player.
//
// Animation and Animator components register here while they are enabled on an active object.
// Once per frame, in the Tweens phase after the tweens themselves (hook order kHookOrder), the
// system advances each registered player by the frame's scaled time and writes its pose, in the
// order the players were enabled. Running after Update, routines and tweens means a clip started
// by any of them shows in the same frame, and a clip wins over a tween on the same property;
// LateUpdate (the camera brain) and rendering see the animated pose.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

class AnimationPlayback;

class AnimationSystem final : public WorldService {
public:
    /// Order of the hook in FramePhase::Tweens (tweens run at order 0).
    static constexpr int kHookOrder = 100;

    explicit AnimationSystem(World& world);
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    /// Adds a player (engine internal: called by the components when they are enabled).
    /// `playback` must live as long as `player`.
    void Add(Behaviour& player, AnimationPlayback& playback);
    /// Removes a player; safe during the pass.
    void Remove(Behaviour& player);
    /// Players currently registered.
    int PlayerCount() const;

private:
    void Advance(float dt);

    struct Entry {
        Ref<Behaviour> player;
        AnimationPlayback* playback = nullptr;
    };
    World& world_;
    World::HookId hook_ = 0;
    std::vector<Entry> entries_;
    int passDepth_ = 0;
};

}  // namespace engine
