// engine/core/scene.h — the objects of a world and their life cycle.
//
// The Scene owns every GameObject (and through it every Component), keeps the root objects in
// order, runs the life-cycle calls (see behaviour.h, component.h) and destruction:
//   Destroy(obj)         at the end of the current frame (the object works until then);
//   Destroy(obj, t)      at the end of the first frame after t seconds of game time;
//   DestroyImmediate(obj) at once, children first.
// Every walk tolerates destruction in its middle. Memory is reclaimed at the end of the frame.
//
// Building a tree (a scene file, a template): inside a CreationScope no life-cycle call runs;
// when the scope closes, every built object that is active in hierarchy gets Awake then OnEnable
// on each of its components, children before their parent, siblings in order.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"

namespace engine {

class World;

class Scene {
public:
    explicit Scene(World& world);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    World& world() const { return world_; }

    /// A new active object under `parent` (nullptr: a new root, last in order).
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    const std::vector<GameObject*>& Roots() const { return roots_; }
    /// Number of live objects.
    std::size_t ObjectCount() const { return objects_.size(); }

    /// The first component of type T on an object active in hierarchy, in scene order (roots in
    /// order, each depth first, parents before children, components in order).
    template <class T>
    T* FindFirstObjectOfType() const {
        for (GameObject* root : roots_)
            if (T* t = root->GetComponentInChildren<T>(false)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (GameObject* root : roots_)
            for (T* t : root->GetComponentsInChildren<T>(false)) out.push_back(t);
        return out;
    }
    /// An active object by name (first match, depth first) or by a '/'-separated path: a path
    /// matches an object whose own name and nearest ancestors' names end the path.
    GameObject* Find(std::string_view nameOrPath) const;

    void Destroy(Object* object, float delaySeconds = 0.0f);
    void DestroyImmediate(Object* object);

    /// Runs deferred destruction whose time has come and frees dead objects (the frame's end).
    void EndOfFrame();
    /// Destroys every object, as if the scene were unloaded.
    void Clear();

    // --- engine internal: life cycle ---
    void BeginCreation() { ++creationDepth_; }
    /// Closes a creation scope and runs the creation walk over `roots`.
    void EndCreation(const std::vector<GameObject*>& roots);
    bool InCreation() const { return creationDepth_ > 0; }
    /// Brings the cached active-in-hierarchy state of `root`'s subtree up to date, running the
    /// life-cycle calls of every object whose state changes.
    void RefreshActivation(GameObject& root);
    void OnComponentAttached(Component& c);
    void OnBehaviourEnabledChanged(Behaviour& b);

    // --- engine internal: frame passes, called by World ---
    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    /// Calls `fn` on every awoken behaviour in scene order (application quit).
    template <class F>
    void ForEachAwokenBehaviour(F&& fn) {
        std::vector<Ref<Behaviour>> all;
        for (GameObject* root : roots_)
            for (Behaviour* b : root->GetComponentsInChildren<Behaviour>(true))
                if (b->awoken_) all.emplace_back(b);
        for (auto& r : all)
            if (Behaviour* b = r.Get()) fn(*b);
    }

private:
    friend class GameObject;
    friend class Transform;
    void Enable(Component& c);
    void Disable(Component& c);
    void DestroyObjectNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    void AddRoot(GameObject& go);
    void RemoveRoot(GameObject& go);
    void CompactUpdatables();
    template <class F>
    void ForEachUpdatable(F&& fn);

    World& world_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<std::unique_ptr<Object>> graveyard_;
    std::vector<Ref<Behaviour>> startQueue_;
    std::vector<Ref<Behaviour>> startBatch_;  // the queue RunStarts is working through
    // Shared by activation walks, nested ones included (each keeps to its own index range).
    std::vector<Ref<GameObject>> walkObjects_;
    std::vector<Ref<Component>> walkComponents_;
    std::vector<Behaviour*> updatables_;
    bool updatablesHaveHoles_ = false;
    int passDepth_ = 0;
    int creationDepth_ = 0;
    std::vector<Ref<GameObject>> pendingCreationRoots_;  // built in nested scopes, walked by the outermost
    struct PendingDestroy {
        Ref<Object> object;
        double dueTime;
    };
    std::vector<PendingDestroy> pendingDestroy_;
};

/// Destroys `object` (a GameObject or a Component) at the end of the frame, or after `delay`
/// seconds of game time. Null or already destroyed objects are ignored.
void Destroy(Object* object, float delaySeconds = 0.0f);
/// Destroys `object` at once (children first). Null or already destroyed objects are ignored.
void DestroyImmediate(Object* object);

/// Opens a creation scope on a scene for as long as it lives; see Scene.
class CreationScope {
public:
    explicit CreationScope(Scene& scene) : scene_(scene) { scene_.BeginCreation(); }
    ~CreationScope() { scene_.EndCreation(roots_); }
    CreationScope(const CreationScope&) = delete;
    CreationScope& operator=(const CreationScope&) = delete;
    /// Adds a built tree whose creation walk runs when the scope closes.
    void AddRoot(GameObject* root) { roots_.push_back(root); }

private:
    Scene& scene_;
    std::vector<GameObject*> roots_;
};

}  // namespace engine
