// engine/render/mesh_renderer.h — draws a mesh with a material at its object's pose.
//
// A MeshRenderer holds the mesh (shared), the material (shared, or this renderer's own copy once
// Material() is asked for) and an enabled flag. It is a plain component, not a Behaviour: it has no
// per-frame calls, and switching behaviours on and off leaves it alone. The render device draws every
// enabled renderer on an object active in hierarchy; WorldBounds() is what culling and visibility
// tests use. Renderers that take part are listed by the world's RenderRegistry, so the device
// never searches the scene for them.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

template <class T>
class TypeInfo;
class RenderRegistry;
class SkinnedMeshRenderer;

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    ~MeshRenderer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    /// Enabled, and its object active in hierarchy: the renderer is drawn.
    bool IsVisible() const;

    const std::shared_ptr<engine::Mesh>& Mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<engine::Mesh> mesh) { mesh_ = std::move(mesh); }

    /// The material as assigned, possibly shared with other renderers.
    const std::shared_ptr<engine::Material>& SharedMaterial() const { return material_; }
    /// Assigns a material (shared; this renderer no longer has a copy of its own).
    void SetSharedMaterial(std::shared_ptr<engine::Material> material);
    /// This renderer's own material: on the first call after a material was assigned, the shared one
    /// is copied (Material::Clone) and the copy replaces it here, so changes affect this renderer
    /// only. Null when no material is assigned.
    std::shared_ptr<engine::Material> Material();
    /// Same as SetSharedMaterial (the material swap).
    void SetMaterial(std::shared_ptr<engine::Material> material) { SetSharedMaterial(std::move(material)); }

    /// The mesh's bounds carried through the object's local-to-world matrix: the box around the
    /// transformed box. Without a mesh, an empty box at the object's position. (A skinned
    /// renderer's box follows its pose.)
    virtual Bounds WorldBounds() const;
    /// This renderer as a skinned one, or nullptr (the device draws skinned renderers apart).
    virtual const SkinnedMeshRenderer* AsSkinned() const { return nullptr; }

    /// Content fields "mesh", "material": asset references (render/content_types.cpp).
    static void Describe(TypeInfo<MeshRenderer>& t);

protected:
    /// Joins and leaves the world's RenderRegistry (render_registry.h).
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderRegistry;
    RenderRegistry* registry_ = nullptr;  // the registry listing this renderer, if any
    std::shared_ptr<engine::Mesh> mesh_;
    std::shared_ptr<engine::Material> material_;
    bool enabled_ = true;
    bool ownsMaterial_ = false;
};

}  // namespace engine
