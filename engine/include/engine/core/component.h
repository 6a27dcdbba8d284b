// engine/core/component.h — a part of a GameObject.
//
// A Component belongs to exactly one GameObject for its whole life and is destroyed with it.
// The life-cycle hooks here are shared by every kind of component: Awake once, when its object is
// first active in hierarchy; OnEnable/OnDisable as it starts and stops taking part in the scene;
// OnDestroy once, only if Awake ran. Behaviour (behaviour.h) adds the enabled flag and the per-frame
// calls.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class GameObject;
class Transform;
class Behaviour;

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;

    /// Component look-ups on this component's object (see GameObject).
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    /// Behaviours override this; plain components are always enabled.
    virtual bool IsBehaviour() const { return false; }

protected:
    Component();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Scene;
    friend class Behaviour;
    GameObject* gameObject_ = nullptr;
    bool awoken_ = false;       // Awake has run
    bool enabledLive_ = false;  // OnEnable has run without a matching OnDisable
};

}  // namespace engine
