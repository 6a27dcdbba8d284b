// engine/assets/component_registry.h — the component types that content may name.
//
// A template's component entry {"type": "Spatula", ...} is made by the factory registered under
// that name, and its fields are read through the class's field descriptions (fields.h).
// Registration is explicit (registry.Register<Spatula>("Spatula")), done by the host at start-up
// through one function per module (game and engine modules alike); nothing registers itself.
// The Transform is implicit on every object and is not registered.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/assets/component_type.h"
#include "engine/assets/fields.h"
#include "engine/core/behaviour.h"
#include "engine/core/component.h"

namespace engine {

class ComponentRegistry {
public:
    ComponentRegistry();

    /// Registers T under `name`. T must be default-constructible. When T has SetEnabled(bool),
    /// content may write "enabled": false on it. Registering the same type under
    /// the same name again does nothing; a name taken by another type is a programming error
    /// (asserted; ignored in release).
    template <class T>
    void Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T>, "Register<T>: T must be a Component");
        static_assert(!std::is_abstract_v<T>, "Register<T>: T must not be abstract");
        static_assert(std::is_default_constructible_v<T>, "Register<T>: T needs a default constructor");
        auto t = std::make_shared<ComponentType>();
        t->name = std::move(name);
        t->type = &typeid(T);
        t->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        t->description = &DescriptionOf<T>();
        t->self = [](Component* c) -> void* { return static_cast<T*>(c); };
        t->throwPointer = [] { throw static_cast<T*>(nullptr); };
        t->isBehaviour = std::is_base_of_v<Behaviour, T>;
        // Behaviours, and plain components with a flag of their own (Collider, MeshRenderer).
        if constexpr (requires(T & c) { c.SetEnabled(true); })
            t->setEnabled = [](Component* c, bool on) { static_cast<T*>(c)->SetEnabled(on); };
        Add(std::move(t));
    }

    /// The type registered under `name`, or nullptr.
    const ComponentType* Find(std::string_view name) const;
    /// The type registered for a C++ class, or nullptr.
    const ComponentType* Find(const std::type_info& type) const;
    /// Shared ownership of a registered type (templates keep what they were compiled with).
    std::shared_ptr<const ComponentType> Share(std::string_view name) const;
    /// The registered names, sorted.
    std::vector<std::string> Names() const;

    /// The implicit Transform (not in the registry; index 0 of every object's components).
    static const ComponentType& TransformType();

private:
    void Add(std::shared_ptr<ComponentType> type);
    std::map<std::string, std::shared_ptr<ComponentType>, std::less<>> byName_;
    std::map<std::type_index, std::shared_ptr<ComponentType>> byType_;
};

}  // namespace engine
