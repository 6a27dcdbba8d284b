/*
 * Keeps a mesh collider's triangle tree matched to its mesh, fetching a new tree lazily once the
 * mesh's version differs from the tree's.
 */
#include "engine/physics/mesh_collider.h"

#include "engine/physics/mesh_bvh.h"
#include "engine/render/mesh.h"

namespace engine {

void MeshCollider::SetSharedMesh(std::shared_ptr<const Mesh> mesh) {
    mesh_ = std::move(mesh);
    bvh_ = MeshBvh::ForMesh(mesh_);
    ShapeChanged();
}

const std::shared_ptr<const MeshBvh>& MeshCollider::Bvh() const {
    RefreshBvh();
    return bvh_;
}

// Returns true when the tree was replaced or dropped; PhysicsWorld's Sync then re-prepares the
// slot.
bool MeshCollider::RefreshBvh() const {
    if (!mesh_) {
        if (!bvh_) return false;
        bvh_.reset();
        return true;
    }
    if (bvh_ && bvh_->MeshVersion() == mesh_->Version()) return false;
    bvh_ = MeshBvh::ForMesh(mesh_);
    return true;
}

}  // namespace engine
