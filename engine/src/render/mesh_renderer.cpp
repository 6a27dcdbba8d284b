/*
 * Keeps a renderer's place in the RenderRegistry in step with its enabled state and hands out its
 * material. The material stays shared until the first non-const access asks for a copy to edit.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/render_registry.h"

namespace engine {

MeshRenderer::~MeshRenderer() {
    if (registry_) registry_->Remove(*this);
}

void MeshRenderer::OnEnable() {
    gameObject().scene().world().Service<RenderRegistry>().Add(*this);
}

void MeshRenderer::OnDisable() {
    if (registry_) registry_->Remove(*this);
}

bool MeshRenderer::IsVisible() const {
    return enabled_ && gameObject().ActiveInHierarchy();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<engine::Material> material) {
    material_ = std::move(material);
    ownsMaterial_ = false;
}

std::shared_ptr<engine::Material> MeshRenderer::Material() {
    // Cloned at most once per assignment: the flag makes later calls return the same copy until
    // SetSharedMaterial clears it. Without a material the result is null.
    if (material_ && !ownsMaterial_) {
        material_ = material_->Clone();
        ownsMaterial_ = true;
    }
    return material_;
}

Bounds MeshRenderer::WorldBounds() const {
    const Transform& t = transform();
    if (!mesh_) return Bounds(t.Position(), Vector3(0.0f));
    return mesh_->GetBounds().Transformed(t.LocalToWorldMatrix());
}

}  // namespace engine
