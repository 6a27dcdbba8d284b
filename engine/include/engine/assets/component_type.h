// engine/assets/component_type.h — one component class as content sees it.
//
// The registry (component_registry.h) holds one of these per registered class: its name in
// content files, a factory, its field descriptions, a way to test "is a T" for any base T
// without an instance, which references to components use at load time, and, for a class with
// its own enabled flag (every behaviour, and plain components such as colliders and renderers
// that have SetEnabled(bool)), how content's "enabled": false reaches it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/component.h"

namespace engine {

class TypeDescription;

struct ComponentType {
    std::string name;
    const std::type_info* type = nullptr;
    /// A default-constructed instance (empty for the Transform, which every object has).
    std::function<std::unique_ptr<Component>()> create;
    /// The field descriptions (static storage).
    const TypeDescription* description = nullptr;
    /// The object a setter of this class's fields writes to (the component as the class itself).
    void* (*self)(Component*) = nullptr;
    /// Throws a null pointer of the class (see Is()).
    void (*throwPointer)() = nullptr;
    bool isBehaviour = false;
    /// Sets the class's own enabled flag; nullptr when it has none ("enabled" in content is then
    /// an error). Applied after the fields, before the creation walk.
    void (*setEnabled)(Component*, bool) = nullptr;

    /// True when the class is T or derives from it publicly and unambiguously. Uses the
    /// language's own matching of a thrown pointer against a handler of a base pointer type;
    /// load time only.
    template <class T>
    bool Is() const {
        try {
            throwPointer();
        } catch (T*) {
            return true;
        } catch (...) {
        }
        return false;
    }
};

}  // namespace engine
