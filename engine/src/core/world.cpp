/*
 * Runs a world frame by frame and tracks which world is current. A new world becomes current and
 * remembers the one before it, which its destructor puts back. Step advances the clock, then runs
 * the scene's updates and the hooks of each phase in a fixed order, with zero or more fixed steps
 * before the main update.
 */
#include "engine/core/world.h"

#include <algorithm>

namespace engine {
namespace {
World* g_current = nullptr;
}

World::World() : previous_(g_current), scene_(std::make_unique<Scene>(*this)) {
    g_current = this;
}

World::~World() {
    // The scene goes first: its OnDisable/OnDestroy calls may still use services.
    scene_->Clear();
    scene_.reset();
    // Walks serviceOrder_ backwards, so later entries are destroyed while earlier ones still
    // exist.
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) services_.erase(*it);
    if (g_current == this) g_current = previous_;
}

World* World::Current() {
    return g_current;
}

World::HookId World::AddHook(FramePhase phase, std::function<void()> fn, int order) {
    auto& list = hooks_[static_cast<int>(phase)];
    HookId id = nextHookId_++;
    auto at =
        std::upper_bound(list.begin(), list.end(), order, [](int o, const Hook& h) { return o < h.order; });
    list.insert(at, Hook{id, order, std::move(fn)});
    return id;
}

void World::RemoveHook(HookId id) {
    for (auto& list : hooks_) {
        for (auto& h : list)
            if (h.id == id) h.fn = nullptr;  // removed lazily: the list may be running
    }
}

void World::RunHooks(FramePhase phase) {
    auto& list = hooks_[static_cast<int>(phase)];
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].fn) continue;
        auto fn = list[i].fn;  // the hook may add hooks
        fn();
    }
    std::erase_if(list, [](const Hook& h) { return !h.fn; });
}

void World::Step(double realDeltaSeconds) {
    World* saved = g_current;
    g_current = this;
    if (realDeltaSeconds < 0) realDeltaSeconds = 0;

    TimeState& t = time_;
    ++t.frameCount;
    t.unscaledDeltaTime = static_cast<float>(realDeltaSeconds);
    t.unscaledElapsed += realDeltaSeconds;
    // The cap comes before the scale: 0.5 s real time with a maximum of 0.1 and a scale of 2
    // advances elapsed by 0.2, but unscaledElapsed by 0.5.
    const double capped = std::min(realDeltaSeconds, static_cast<double>(t.maximumDeltaTime));
    const double scaled = capped * static_cast<double>(std::max(t.timeScale, 0.0f));
    t.deltaTime = static_cast<float>(scaled);
    t.elapsed += scaled;

    RunHooks(FramePhase::Input);
    scene_->RunStarts();

    // Fixed steps: one per whole fixed step of accumulated scaled time. The small tolerance keeps
    // 1/60 s frames from losing a step to rounding.
    t.fixedAccumulator += scaled;
    const double step = static_cast<double>(t.fixedDeltaTime);
    // With a step of 0.02 and 0.05 accumulated, two steps run and 0.01 waits for the next frame. A
    // step of zero would never end the loop, hence the first test.
    while (step > 0 && t.fixedAccumulator + 1e-9 >= step) {
        t.fixedAccumulator -= step;
        t.fixedElapsed += step;
        t.inFixedStep = true;
        scene_->RunFixedUpdate();
        RunHooks(FramePhase::FixedStep);
        t.inFixedStep = false;
    }
    // The tolerance can let the last step take slightly more than was there.
    if (t.fixedAccumulator < 0) t.fixedAccumulator = 0;

    RunHooks(FramePhase::UIEvents);
    scene_->RunUpdate();
    RunHooks(FramePhase::Routines);
    RunHooks(FramePhase::Tweens);
    scene_->RunLateUpdate();
    RunHooks(FramePhase::EndOfFrame);
    scene_->EndOfFrame();
    RunHooks(FramePhase::Render);
    RunHooks(FramePhase::Audio);
    g_current = saved ? saved : this;
}

void World::Quit() {
    if (quitRequested_) return;
    // Set before the callbacks run, so a Quit called from one of them returns at once.
    quitRequested_ = true;
    RunQuitPath();
}

void World::RunQuitPath() {
    scene_->ForEachAwokenBehaviour([](Behaviour& b) { b.OnApplicationQuit(); });
    quitting_.Invoke();
}

void World::SetScreenSize(int width, int height) {
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
}

}  // namespace engine
