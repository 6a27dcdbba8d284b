// game/framework/singleton.h — the base of scene components reached through a static Default().
//
// Singleton<T> caches the first active component of type T (a subclass counts) found in the
// current world's scene, and searches again only when the cache is empty: never filled, nothing
// found last time, or the cached component destroyed (a weak reference reads empty then). Every
// other call is a field read, so Default() may be called every frame. The base does nothing at
// creation, enabling or destruction: a second instance is not rejected, and the first one found
// stays the Default until it is destroyed. T is the deriving class itself:
//     class PanelPlay : public Singleton<PanelPlay> { ... };
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

template <class T>
class Singleton : public engine::Behaviour {
public:
    /// The cached instance, or the first active T in scene order; nullptr when there is none.
    static T* Default() {
        if (!_default) {
            engine::World* world = engine::World::Current();
            _default.Reset(world ? world->scene().template FindFirstObjectOfType<T>() : nullptr);
        }
        return _default.Get();
    }

protected:
    Singleton() = default;

private:
    // One per closed type: Singleton<Cleaner> and Singleton<PanelPlay> keep separate references.
    static inline engine::Ref<T> _default;
};
