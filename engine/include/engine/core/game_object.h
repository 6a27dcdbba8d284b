// engine/core/game_object.h — a named node of the scene with a Transform and components.
//
// A GameObject has a name, a layer (0..31), an own active flag and components in order, the first
// of which is always its Transform. It is active in hierarchy when its own flag and every
// ancestor's are set. It is owned by its Scene; game code holds Ref<GameObject> or raw pointers
// only for the duration of a call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    /// Creates an active object in the current world's scene, under `parent` (nullptr: a root).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

    ~GameObject() override;

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }

    int Layer() const { return layer_; }
    /// Layers outside 0..31 are clamped into range.
    void SetLayer(int layer);

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    /// Runs the life cycle of every object whose active-in-hierarchy state changes.
    void SetActive(bool active);

    /// Adds a component of type T (default-constructed) and, if this object is active in
    /// hierarchy, runs its Awake and OnEnable at once.
    template <class T>
    T* AddComponent() {
        auto owned = std::make_unique<T>();
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    /// Adds an already constructed component (the template loader's path).
    Component* AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

    /// The first live component of type T (or a subclass) on this object, or nullptr.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (c->IsAlive())
                if (T* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (c->IsAlive())
                if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// Depth first, this object before its children; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_->Children())
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    /// This object, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = transform_; t; t = t->Parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class Scene;
    friend class Transform;
    explicit GameObject(Scene& scene, std::string name);
    Component* Attach(std::unique_ptr<Component> component);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (c->IsAlive())
                if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* child : transform_->Children())
            child->gameObject().CollectInChildren(out, includeInactive);
    }

    Scene* scene_;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // cached; kept true to the life cycle by Scene
    bool everActive_ = false;
    bool beingDestroyed_ = false;
    std::size_t storageIndex_ = 0;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

}  // namespace engine
