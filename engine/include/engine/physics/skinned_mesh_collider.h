// engine/physics/skinned_mesh_collider.h — ray casts on a skinned mesh as its renderer draws it.
//
// Put it on the object of a SkinnedMeshRenderer (or point "renderer" at one): casts then hit the
// mesh in the renderer's current pose and report, like a mesh collider, the triangle, its
// barycentric weights and the texture coordinate, so masks painted through hits line up with what
// is drawn. Front faces only. Template:
//     {"type": "SkinnedMeshRenderer", "mesh": ..., "material": ..., "rootBone": ...},
//     {"type": "SkinnedMeshCollider"}
// on the same object (layer and active flag as for any collider).
//
// How it stays cheap while the pose changes every frame: the mesh's triangles are split by the
// bones that move them (a triangle blended between bones goes to each of them), and each bone's
// share gets its own BVH in the mesh's rest space, shared by every collider on the mesh and kept
// for as long as the mesh lives, so a level made again (or another level on the same body) builds
// nothing. Building it costs several frames' worth of work for a body of a few thousand
// triangles: content that names the mesh on the collider too ("mesh") has it built when the
// content is read, with the level's loading, instead of at the first cast. A cast skips the bones
// whose posed box it misses, moves the ray into each other bone's rest space by the inverse of
// that bone's skin matrix (worked out once per pose) and walks that bone's tree. Nothing is
// re-skinned and no tree is rebuilt or refitted per frame. At rest every skin matrix is the
// root's, so the hits are exactly those on the drawn mesh.
//
// Bent, a triangle whose corners all follow one bone moves exactly as drawn, and a hit on it
// stands. A hit on a copy of a blended triangle (around a joint) is carried onto the drawn
// surface: the triangles around it are skinned as the GPU skins them and crossed with the ray,
// walking on while the crossing moves (a few rings at most); the nearest hit so confirmed wins,
// so point, distance, weights and texture coordinate are those of the drawn triangle. Only where
// no copy the ray meets leads to the drawn triangle (close to a strongly bent joint) does the
// nearest copy stand in, within the blend's deviation of the drawn surface. On a two-bone tube
// bent by 50 to 80 degrees, 99 % of the rays in the test land exactly on the drawn triangle.
//
// Measured against the alternative (bench/physics, bench_raycast "skinned": 12,288 triangles,
// 32 bones, posed every frame, 12 rays a frame): the collider costs about 20 us a frame with the
// posing; skinning every vertex on the CPU and building a tree over them when a cast finds the pose
// changed costs about 12 ms, and the skinning alone (what even a refit in place of the build
// would need) 70 us, more than the whole cast work here.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/collider.h"

namespace engine {

class Mesh;
class MeshBvh;
class SkinnedMeshRenderer;
template <class T>
class TypeInfo;

/// A skinned mesh's triangles split by dominant bone, one tree per bone, in the mesh's rest space.
/// Shared by every collider on the mesh (ForMesh), read-only once built.
class SkinnedMeshBvh {
public:
    /// Builds the split for `mesh` (bones as in Mesh::boneWeights); a mesh without bone weights
    /// gives one tree of every triangle, under bone 0.
    static std::shared_ptr<const SkinnedMeshBvh> Build(const Mesh& mesh);
    /// The shared split of `mesh` at its current Version(), built if there is none yet; nullptr
    /// for a null mesh.
    static std::shared_ptr<const SkinnedMeshBvh> ForMesh(const std::shared_ptr<const Mesh>& mesh);
    /// The split ForMesh would return if it is built already, else nullptr (never builds).
    static std::shared_ptr<const SkinnedMeshBvh> Built(const std::shared_ptr<const Mesh>& mesh);

    struct Part {
        std::uint32_t bone = 0;
        std::shared_ptr<const MeshBvh> tree;   // over a mesh of this bone's triangles
        std::vector<std::uint32_t> triangles;  // tree triangle -> the mesh's triangle
        bool blended = false;                  // some of its triangles are moved by other bones too
    };
    const std::vector<Part>& Parts() const { return parts_; }
    /// The triangles around vertex v: ringTriangles[ringStart[v] .. ringStart[v + 1]).
    const std::vector<std::uint32_t>& RingStart() const { return ringStart_; }
    const std::vector<std::uint32_t>& RingTriangles() const { return ringTriangles_; }
    /// Whether the mesh's triangle `t` is moved by more than one bone.
    bool Blended(std::uint32_t t) const { return t < blended_.size() && blended_[t] != 0; }
    std::uint64_t MeshVersion() const { return meshVersion_; }
    std::size_t TriangleCount() const { return triangleCount_; }

private:
    std::vector<Part> parts_;
    std::vector<std::uint32_t> ringStart_, ringTriangles_;
    std::vector<std::uint8_t> blended_;  // per triangle of the mesh: moved by more than one bone
    std::uint64_t meshVersion_ = 0;
    std::size_t triangleCount_ = 0;
};

class SkinnedMeshCollider final : public Collider {
public:
    ColliderShape Shape() const override { return ColliderShape::SkinnedMesh; }

    /// The renderer whose pose is cast against: the one set, or the SkinnedMeshRenderer on this
    /// object. nullptr: the collider hits nothing.
    SkinnedMeshRenderer* Renderer() const;
    void SetRenderer(SkinnedMeshRenderer* renderer);

    /// The renderer's mesh and its split, built on first use; nullptr without a renderer or mesh.
    std::shared_ptr<const SkinnedMeshBvh> Bvh() const;

    /// A hit on the posed mesh, world space (engine internal: the physics casts use it).
    struct SurfaceHit {
        float t = 0;  // along the unit direction
        std::uint32_t triangle = 0;
        Vector3 barycentric{0};
        Vector3 normal{0};  // unit, world
    };
    /// Nearest front-face hit of the world ray (`d` unit length) with 0 <= t <= tMax.
    bool CastPosed(const Vector3& o, const Vector3& d, float tMax, SurfaceHit& hit) const;

    /// What content gives as "mesh" (optional): the renderer's mesh named again, so that its split
    /// is built when the content is read and held by the content (a level's template) for as long
    /// as it is loaded. Casts always use the renderer's mesh.
    struct ContentMesh {
        std::shared_ptr<const Mesh> mesh;
        std::shared_ptr<const SkinnedMeshBvh> split;
    };
    void SetContentMesh(ContentMesh content) { prepared_ = std::move(content.split); }

    /// Content fields "renderer": a SkinnedMeshRenderer reference, and "mesh" (both optional).
    static void Describe(TypeInfo<SkinnedMeshCollider>& t);

private:
    void PreparePose(const SkinnedMeshBvh& split) const;
    bool WalkDrawnSurface(const SkinnedMeshRenderer& r, const SkinnedMeshBvh& split, const Vector3& o,
                          const Vector3& d, float tMax, bool mirrored, SurfaceHit& hit) const;
    struct Candidate {
        float t;
        const void* part;
        std::uint32_t triangle;  // in the part's tree
        Vector3 barycentric, faceNormal;
    };
    mutable std::vector<Candidate> candidates_;

    Ref<SkinnedMeshRenderer> renderer_;
    std::shared_ptr<const SkinnedMeshBvh> prepared_;  // the split content built for it, if any
    mutable std::shared_ptr<const SkinnedMeshBvh> bvh_;
    mutable const Mesh* bvhMesh_ = nullptr;
    // Per pose: each bone's world -> rest-space matrix and its normal matrix back.
    struct BoneSpace {
        glm::mat3 toRest{1};
        Vector3 toRestOffset{0};
        glm::mat3 normalToWorld{1};
        bool usable = false;
    };
    mutable std::vector<BoneSpace> spaces_;
    mutable std::vector<Bounds> partBoxes_;  // each part's box as posed, world space
    mutable const SkinnedMeshBvh* spacesSplit_ = nullptr;
    mutable std::uint64_t spacesPose_ = ~std::uint64_t{0};
    mutable const SkinnedMeshRenderer* spacesRenderer_ = nullptr;
};

}  // namespace engine
