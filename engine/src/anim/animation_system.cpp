/*
 * Advances the registered players' playback from a hook in the Tweens phase, by the world's delta
 * time. Add and Remove edit one entry list, and a pass counter decides whether a removed entry is
 * erased at once or only blanked until the outermost Advance ends. The playback pointers are not
 * owned and are used only while the player's Ref still resolves.
 */
#include "engine/anim/animation_system.h"

#include <algorithm>

#include "engine/anim/animation_playback.h"
#include "engine/core/game_object.h"

namespace engine {

AnimationSystem::AnimationSystem(World& world) : world_(world) {
    hook_ = world_.AddHook(
        FramePhase::Tweens, [this] { Advance(world_.time().deltaTime); }, kHookOrder);
}

AnimationSystem::~AnimationSystem() {
    world_.RemoveHook(hook_);
}

void AnimationSystem::Add(Behaviour& player, AnimationPlayback& playback) {
    for (const Entry& e : entries_)
        if (e.player.Get() == &player) return;
    entries_.push_back(Entry{Ref<Behaviour>(&player), &playback});
}

void AnimationSystem::Remove(Behaviour& player) {
    for (Entry& e : entries_)
        if (e.player.Get() == &player) {
            e.player.Reset();  // compacted after the pass; the list may be walking
            e.playback = nullptr;
        }
    if (passDepth_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.playback == nullptr; });
}

int AnimationSystem::PlayerCount() const {
    int n = 0;
    for (const Entry& e : entries_) n += e.player ? 1 : 0;
    return n;
}

void AnimationSystem::Advance(float dt) {
    ++passDepth_;
    // Players enabled during the pass start in the next one.
    const std::size_t count = entries_.size();
    // Walks by index and copies both pointers, since an Add made during the pass may reallocate
    // the list.
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* player = entries_[i].player.Get();
        AnimationPlayback* playback = entries_[i].playback;
        if (!player || !playback || !player->IsActiveAndEnabled()) continue;
        playback->Advance(player->gameObject(), dt);
    }
    --passDepth_;
    if (passDepth_ == 0)
        std::erase_if(entries_, [](const Entry& e) { return e.playback == nullptr || !e.player; });
}

}  // namespace engine
