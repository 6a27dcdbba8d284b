/*
 * Records activity, enabled and attachment changes on objects and components, then hands the
 * consequences to the owning Scene, which runs the callbacks. A Behaviour reaches that scene
 * through its object, so enabling one that is not yet attached only stores the flag.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene) {
    SetName(std::move(name));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    World* world = World::Current();
    if (!world) return nullptr;
    return world->scene().CreateGameObject(std::move(name), parent);
}

void GameObject::SetLayer(int layer) {
    layer_ = std::clamp(layer, 0, 31);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || !IsAlive()) return;
    activeSelf_ = active;
    // Inside a creation scope only the flag is stored; EndCreation's walk reads it for the roots
    // it is given.
    if (!scene_->InCreation()) scene_->RefreshActivation(*this);
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
    if (!component || !IsAlive()) return nullptr;
    Component* raw = component.get();
    // Set before the scene is told, because OnComponentAttached reaches the object through this
    // pointer.
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    scene_->OnComponentAttached(*raw);
    return raw;
}

Component::Component() = default;
Component::~Component() = default;

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (gameObject_ && IsAlive()) gameObject_->scene().OnBehaviourEnabledChanged(*this);
}

bool Behaviour::IsActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->ActiveInHierarchy() && IsAlive();
}

}  // namespace engine
