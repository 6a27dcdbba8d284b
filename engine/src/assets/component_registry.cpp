/*
 * Looks up component types by name or by C++ class. Add stores one shared record in two maps, so
 * both lookups give the same object. Transform is the exception: the lookup by class answers it
 * from a built-in record, while the lookup by name sees only what Add stored.
 */
#include "engine/assets/component_registry.h"

#include <cassert>

#include "engine/core/transform.h"

namespace engine {

ComponentRegistry::ComponentRegistry() = default;

void ComponentRegistry::Add(std::shared_ptr<ComponentType> type) {
    auto byName = byName_.find(type->name);
    if (byName != byName_.end()) {
        // The same class again is harmless (two modules sharing a helper); another class under a
        // taken name would make content ambiguous.
        assert(*byName->second->type == *type->type && "a component name is registered for two classes");
        // The first registration stays, so pointers already handed out by Find remain valid.
        return;
    }
    byType_.emplace(std::type_index(*type->type), type);
    byName_.emplace(type->name, std::move(type));
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::Find(const std::type_info& type) const {
    if (type == typeid(Transform)) return &TransformType();
    auto it = byType_.find(std::type_index(type));
    return it == byType_.end() ? nullptr : it->second.get();
}

// Gives shared ownership, for holders that may outlive the registry; Find returns a bare pointer.
std::shared_ptr<const ComponentType> ComponentRegistry::Share(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    out.reserve(byName_.size());
    for (const auto& [name, type] : byName_) out.push_back(name);
    return out;
}

const ComponentType& ComponentRegistry::TransformType() {
    // Built on first use and shared by all registries.
    static const ComponentType transform = [] {
        ComponentType t;
        t.name = "Transform";
        t.type = &typeid(Transform);
        t.description = &DescriptionOf<Transform>();
        t.self = [](Component* c) -> void* { return static_cast<Transform*>(c); };
        // Throwing a typed null pointer lets a catch of a base class pointer match, which tests
        // inheritance without naming Transform.
        t.throwPointer = [] { throw static_cast<Transform*>(nullptr); };
        return t;
    }();
    return transform;
}

}  // namespace engine
