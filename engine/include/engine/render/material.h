// engine/render/material.h — a shader name and the named values it reads.
//
// A Material names the shader that draws with it ("Lit", "Unlit", "Transparent", "DirtMask", ...)
// and holds named textures, floats and colours ("Mask", "_MaskOpacity", "Smoothness"). Reading a
// property that was never set gives the caller's fallback. Materials are shared assets
// (std::shared_ptr<Material>); a renderer that needs values of its own works on a copy (Clone, or
// MeshRenderer::Material()). A copy has its own property tables but shares the texture objects.
// The render device reads the tables when it draws; nothing here runs in the frame.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine {

class Material {
public:
    /// A material drawn with `shader`.
    explicit Material(std::string shader = "Lit");
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    std::string name;

    const std::string& Shader() const { return shader_; }
    void SetShader(std::string shader) { shader_ = std::move(shader); }

    /// The texture under `property`, or nullptr when none is set.
    std::shared_ptr<Texture2D> GetTexture(std::string_view property) const;
    /// Sets (or, with nullptr, clears) the texture under `property`.
    void SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture);
    bool HasTexture(std::string_view property) const;

    /// The float under `property`, or `fallback` when none is set.
    float GetFloat(std::string_view property, float fallback = 0.0f) const;
    void SetFloat(std::string_view property, float value);
    bool HasFloat(std::string_view property) const;

    /// The colour under `property`, or `fallback` (white, the neutral tint) when none is set.
    Color GetColor(std::string_view property, Color fallback = Color::White()) const;
    void SetColor(std::string_view property, const Color& value);
    bool HasColor(std::string_view property) const;

    /// Every property, by name (for the render device and for copying between materials).
    const std::map<std::string, std::shared_ptr<Texture2D>, std::less<>>& Textures() const {
        return textures_;
    }
    const std::map<std::string, float, std::less<>>& Floats() const { return floats_; }

    /// A new material with this one's shader, name and properties (textures shared, not copied).
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

private:
    std::string shader_;
    std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> textures_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
};

}  // namespace engine
