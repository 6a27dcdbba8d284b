/*
 * Keeps a material's textures, floats and colours in three separate maps keyed by property name,
 * so one name can have a value in each. Setters add or replace through a shared helper, and
 * getters return null or the caller's fallback when a name is absent.
 */
#include "engine/render/material.h"

namespace engine {

namespace {
template <class Map, class Value>
void Put(Map& map, std::string_view key, Value&& value) {
    // Looking up by view first means that replacing a value builds no string; only a new key is
    // copied.
    auto it = map.find(key);
    if (it != map.end())
        it->second = std::forward<Value>(value);
    else
        map.emplace(std::string(key), std::forward<Value>(value));
}
}  // namespace

Material::Material(std::string shader) : shader_(std::move(shader)) {}

std::shared_ptr<Texture2D> Material::GetTexture(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second;
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture) {
    // Null removes the entry, so a null is never stored here and HasTexture stays in step with
    // GetTexture.
    if (!texture) {
        auto it = textures_.find(property);
        if (it != textures_.end()) textures_.erase(it);
        return;
    }
    Put(textures_, property, std::move(texture));
}

bool Material::HasTexture(std::string_view property) const {
    return textures_.find(property) != textures_.end();
}

float Material::GetFloat(std::string_view property, float fallback) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? fallback : it->second;
}

void Material::SetFloat(std::string_view property, float value) {
    Put(floats_, property, value);
}

// Tells a stored value from an absent one, which GetFloat can't do when the value equals the
// fallback.
bool Material::HasFloat(std::string_view property) const {
    return floats_.find(property) != floats_.end();
}

Color Material::GetColor(std::string_view property, Color fallback) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? fallback : it->second;
}

void Material::SetColor(std::string_view property, const Color& value) {
    Put(colors_, property, value);
}

bool Material::HasColor(std::string_view property) const {
    return colors_.find(property) != colors_.end();
}

}  // namespace engine
