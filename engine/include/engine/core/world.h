// engine/core/world.h — one running game: its scene, its clock, its services, and the frame.
//
// World::Step runs one frame, in this order:
//   Input hooks -> Start for behaviours not yet started -> fixed steps (each: FixedUpdate, then
//   FixedStep hooks such as physics) -> UIEvents hooks -> Update -> Routines hooks -> Tweens
//   hooks -> LateUpdate -> end-of-frame destruction -> Render hooks -> Audio hooks.
// Modules plug into the frame as services (World::Service<T>()), created on first use, which add
// hooks for their phases. The most recently constructed live World is the current one; static
// facades (Time, and the modules' own) act on it.
#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine {

enum class FramePhase { Input, FixedStep, UIEvents, Routines, Tweens, EndOfFrame, Render, Audio, Count };

/// Base of the per-world services that modules provide.
class WorldService {
public:
    virtual ~WorldService() = default;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The current world, or nullptr.
    static World* Current();

    Scene& scene() { return *scene_; }
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }

    /// Runs one frame that took `realDeltaSeconds` of real time.
    void Step(double realDeltaSeconds);

    using HookId = int;
    /// Adds `fn` to `phase`; hooks of a phase run by ascending `order`, then in the order added.
    HookId AddHook(FramePhase phase, std::function<void()> fn, int order = 0);
    void RemoveHook(HookId id);

    /// The service of type T (constructed from this World on first use).
    template <class T>
    T& Service() {
        auto it = services_.find(typeid(T));
        if (it != services_.end()) return static_cast<T&>(*it->second);
        auto owned = std::make_unique<T>(*this);
        T& ref = *owned;
        services_.emplace(typeid(T), std::move(owned));
        serviceOrder_.push_back(typeid(T));
        return ref;
    }
    /// The service of type T if it exists.
    template <class T>
    T* FindService() {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    /// Installs a service built elsewhere (a test's recording device, a platform backend).
    template <class T>
    T& SetService(std::unique_ptr<T> service) {
        T& ref = *service;
        if (!services_.count(typeid(T))) serviceOrder_.push_back(typeid(T));
        services_[typeid(T)] = std::move(service);
        return ref;
    }

    /// The application-quit path: OnApplicationQuit on every awoken behaviour, the Quitting event,
    /// then QuitRequested() reads true. Runs once.
    void Quit();
    /// The quit path's saving without quitting, for a host whose application may be closed while
    /// it is hidden without another word (a browser page): OnApplicationQuit on every awoken
    /// behaviour and the Quitting event, now; the world goes on if it is shown again. Any number of
    /// times, before or after Quit.
    void RunQuitPath();
    bool QuitRequested() const { return quitRequested_; }
    Event<>& Quitting() { return quitting_; }

    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }
    void SetScreenSize(int width, int height);

    /// The frame rate the game asks the host for; 0 or less: the host's default.
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

private:
    void RunHooks(FramePhase phase);

    World* previous_;
    TimeState time_;
    std::unique_ptr<Scene> scene_;
    struct Hook {
        HookId id;
        int order;
        std::function<void()> fn;
    };
    std::vector<Hook> hooks_[static_cast<int>(FramePhase::Count)];
    HookId nextHookId_ = 1;
    std::unordered_map<std::type_index, std::unique_ptr<WorldService>> services_;
    std::vector<std::type_index> serviceOrder_;
    Event<> quitting_;
    bool quitRequested_ = false;
    int targetFrameRate_ = 0;
    int screenWidth_ = 720;
    int screenHeight_ = 1280;
};

}  // namespace engine
