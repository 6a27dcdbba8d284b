// engine/physics/mesh_bvh.h — a bounding-volume hierarchy over a mesh's triangles, and the
// watertight ray/triangle test it uses.
//
// Built once per mesh (and data version) with binned surface-area splits; read-only afterwards,
// so one tree is shared by every collider on the mesh (ForMesh keeps a cache of the live ones).
// Casts run in the mesh's local space, visit the nearer child first and stop descending once a
// node lies beyond the nearest hit so far.
//
// Watertight: the ray/triangle test shears and permutes space so that the ray runs along the
// dominant axis, and decides inside/outside with 2D edge functions that are evaluated identically
// for the two triangles sharing an edge (and recomputed in double precision when one is exactly
// 0), while box tests widen their far distance by the float rounding bound. A ray aimed exactly at
// a vertex or an edge of a closed mesh therefore always hits a triangle there.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Mesh;

/// A ray prepared for the watertight triangle test: origin, shear constants and axis order.
struct WatertightRay {
    Vector3 origin{0};
    Vector3 direction{0, 0, 1};  // need not be unit length; distances come in its units
    int kx = 0, ky = 1, kz = 2;   // permutation: kz is the dominant axis of the direction
    float sx = 0, sy = 0, sz = 1;  // shear constants

    WatertightRay() = default;
    /// `direction` must not be zero.
    WatertightRay(const Vector3& origin, const Vector3& direction);
};

/// A hit on one triangle: t along the ray's direction (units of its length), weights u, v, w of
/// the vertices a, b, c (summing to 1).
struct TriangleHit {
    float t = 0;
    float u = 0, v = 0, w = 0;
};

/// Watertight test of the ray against the front face of triangle (a, b, c), for 0 <= t <= tMax.
bool IntersectTriangle(const WatertightRay& ray, const Vector3& a, const Vector3& b, const Vector3& c,
                       float tMax, TriangleHit& hit);

/// The nearest triangle hit by a cast into a MeshBvh.
struct MeshHit {
    float t = 0;                  // along the ray's direction, units of its length
    std::uint32_t triangle = 0;   // index into the mesh's triangles
    float u = 0, v = 0, w = 0;    // weights of the triangle's vertices a, b, c
    Vector3 faceNormal{0};        // cross(b - a, c - a) in mesh space, not normalised
};

class MeshBvh {
public:
    struct Node {
        float min[3];
        std::uint32_t first;  // leaf: first triangle slot; inner node: index of the left child
        float max[3];
        std::uint32_t count;  // leaf: number of triangles; 0 for an inner node (right = left + 1)
    };

    /// Builds a tree over the triangles of `mesh` (positions and indices); triangles with an index
    /// out of range are left out.
    static std::shared_ptr<const MeshBvh> Build(const Mesh& mesh);
    /// The shared tree of `mesh` at its current Version(): built on first request and reused while
    /// any holder keeps it alive. nullptr for a null mesh.
    static std::shared_ptr<const MeshBvh> ForMesh(const std::shared_ptr<const Mesh>& mesh);

    /// Box around the triangles in mesh space (zero at the origin when there are none).
    const Bounds& LocalBounds() const { return bounds_; }
    std::size_t TriangleCount() const { return triangleIds_.size(); }
    std::size_t NodeCount() const { return nodes_.size(); }
    /// Deepest leaf (root = 0).
    int Depth() const { return depth_; }
    /// Version() of the mesh the tree was built from.
    std::uint64_t MeshVersion() const { return meshVersion_; }

    /// Nearest front-face hit with 0 <= t <= tMax; `hit` is written only on a hit.
    bool Raycast(const WatertightRay& ray, float tMax, MeshHit& hit) const;
    /// The same answer by testing every triangle (reference for tests and benchmarks).
    bool RaycastBruteForce(const WatertightRay& ray, float tMax, MeshHit& hit) const;

    const std::vector<Node>& Nodes() const { return nodes_; }

private:
    struct Triangle {
        float v[9];  // a, b, c
    };
    bool LeafHit(const WatertightRay& ray, const Node& leaf, float& tMax, TriangleHit& best,
                 std::uint32_t& bestSlot) const;
    void FillHit(std::uint32_t slot, const TriangleHit& th, MeshHit& hit) const;

    std::vector<Node> nodes_;
    std::vector<Triangle> triangles_;           // in leaf order
    std::vector<std::uint32_t> triangleIds_;    // mesh triangle index of each slot
    Bounds bounds_;
    std::uint64_t meshVersion_ = 0;
    int depth_ = 0;
};

}  // namespace engine
