// engine/render/sky.h — the world's sky: the backdrop drawn behind every mesh.
//
// Sky (world.Service<Sky>()) holds the sky material of the current level, or none. The render
// device draws it first each frame, over the whole screen:
//   - a material with a texture "_MainTex": the texture stretched over the screen (v = 0 at the
//     bottom), tinted by the colour "_Color";
//   - otherwise a vertical gradient from the material's colour "Bottom" (bottom edge) to "Top"
//     (top edge), each falling back to the default gradient's colour when the material lacks it;
//   - no material: the default gradient, a soft sunny sky.
// A level that sets no sky keeps the previous one (the setting simply stays). Nothing runs per
// frame here; the device reads it when it draws.
#pragma once

#include <memory>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/render/material.h"

namespace engine {

class Sky final : public WorldService {
public:
    /// The default gradient's colours, also used for a material's missing "Top" / "Bottom".
    static constexpr Color kDefaultTop{0.38f, 0.64f, 0.91f, 1.0f};
    static constexpr Color kDefaultBottom{0.87f, 0.93f, 0.98f, 1.0f};

    explicit Sky(World&) {}

    /// The sky material, or nullptr (the default gradient). Shared, not copied.
    const std::shared_ptr<Material>& GetMaterial() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }

    /// The colour at the top / bottom edge of the screen (ignored when Texture() is set).
    Color TopColor() const;
    Color BottomColor() const;
    /// The texture stretched over the screen, or nullptr for a gradient.
    std::shared_ptr<Texture2D> Texture() const;
    /// The tint multiplied into Texture() ("_Color", white when unset).
    Color TextureTint() const;

private:
    std::shared_ptr<Material> material_;
};

}  // namespace engine
