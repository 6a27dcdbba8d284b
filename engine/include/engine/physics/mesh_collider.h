// engine/physics/mesh_collider.h — a triangle mesh as a collider.
//
// Hit from the front faces of its triangles only (see render/mesh.h for the winding), also under a
// mirroring (negative) scale, which keeps a closed mesh solid from outside as it is drawn; the hit
// reports the triangle, its barycentric weights and the texture coordinate interpolated from the
// triangle's UVs. The collider holds the shared mesh and the mesh's shared BVH (MeshBvh::ForMesh):
// every collider on the same mesh uses one tree, built once per mesh version, and rays are moved
// into the mesh's local space, so moving the object rebuilds nothing. If the mesh's Version()
// changes, the tree is rebuilt at the next cast.
#pragma once

#include <memory>

#include "engine/physics/collider.h"

namespace engine {

class Mesh;
class MeshBvh;
template <class T>
class TypeInfo;

class MeshCollider final : public Collider {
public:
    ColliderShape Shape() const override { return ColliderShape::Mesh; }

    /// The mesh (shared, read-only); nullptr: the collider hits nothing.
    const std::shared_ptr<const Mesh>& SharedMesh() const { return mesh_; }
    /// Sets the mesh and fetches (or builds) its BVH at once.
    void SetSharedMesh(std::shared_ptr<const Mesh> mesh);
    /// The BVH in use; nullptr without a mesh. Rebuilt first if the mesh's version changed.
    const std::shared_ptr<const MeshBvh>& Bvh() const;

    /// What content gives as "mesh": the mesh and its tree, which is built when the content is
    /// read and kept by the content (a level's template) for as long as it is loaded, so that
    /// making a level finds its colliders' trees ready.
    struct ContentMesh {
        std::shared_ptr<const Mesh> mesh;
        std::shared_ptr<const MeshBvh> tree;
    };
    void SetContentMesh(ContentMesh content) { SetSharedMesh(std::move(content.mesh)); }

    /// Content field "mesh": a Mesh asset (physics/content_types.cpp).
    static void Describe(TypeInfo<MeshCollider>& t);

private:
    friend class PhysicsWorld;
    /// Fetches a fresh tree when the mesh's version moved on; true when the tree changed.
    bool RefreshBvh() const;

    std::shared_ptr<const Mesh> mesh_;
    mutable std::shared_ptr<const MeshBvh> bvh_;
};

}  // namespace engine
