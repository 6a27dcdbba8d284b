// engine/physics/mesh_bvh.h — a bounding-volume hierarchy over a mesh's triangles, and the
// watertight ray/triangle test it uses.
//
// Built once per mesh (and data version) with binned surface-area splits, then collapsed to four
// children per node and four triangles per leaf packet, tested side by side (SSE where the target
// has it). Read-only afterwards, so one tree is shared by every collider on the mesh (ForMesh
// keeps a cache of the live ones). Casts run in the mesh's local space, visit the nearest child
// first and skip every node beyond the nearest hit so far.
//
// Watertight: the ray/triangle test shears and permutes space so that the ray runs along the
// dominant axis, and decides inside/outside with 2D edge functions that are evaluated identically
// for the two triangles sharing an edge (and recomputed in double precision when one is exactly
// 0); box tests widen their far distance by the float rounding bound and the boxes by the triangle
// test's own rounding. A ray aimed exactly at a vertex or an edge of a closed mesh therefore
// always hits a triangle there. Corners meant to be one vertex but computed separately (the tips
// of a fan closing a sphere's pole land an ulp apart) would leave a gap no triangle covers: the
// tree is built on the mesh's positions with every vertex within a few ulps of the mesh's largest
// coordinate moved onto the first such vertex, so those triangles share the corner bit for bit.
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
    Vector3 direction{0, 0, 1};    // need not be unit length; distances come in its units
    int kx = 0, ky = 1, kz = 2;    // permutation: kz is the dominant axis of the direction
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
    float t = 0;                 // along the ray's direction, units of its length
    std::uint32_t triangle = 0;  // index into the mesh's triangles
    float u = 0, v = 0, w = 0;   // weights of the triangle's vertices a, b, c
    Vector3 faceNormal{0};       // cross(b - a, c - a) in mesh space, not normalised
};

class MeshBvh {
public:
    MeshBvh();
    ~MeshBvh();
    MeshBvh(const MeshBvh&) = delete;
    MeshBvh& operator=(const MeshBvh&) = delete;

    /// Builds a tree over the triangles of `mesh` (positions and indices); triangles with an index
    /// out of range are left out.
    static std::shared_ptr<const MeshBvh> Build(const Mesh& mesh);
    /// The shared tree of `mesh` at its current Version(): built on first request and reused while
    /// any holder keeps it alive. nullptr for a null mesh.
    static std::shared_ptr<const MeshBvh> ForMesh(const std::shared_ptr<const Mesh>& mesh);

    /// Box around the triangles in mesh space (zero at the origin when there are none).
    const Bounds& LocalBounds() const { return bounds_; }
    std::size_t TriangleCount() const { return triangleCount_; }
    /// Nodes of the tree (each holds up to four children).
    std::size_t NodeCount() const;
    /// Deepest node level (root = 0).
    int Depth() const;
    /// Version() of the mesh the tree was built from.
    std::uint64_t MeshVersion() const { return meshVersion_; }

    /// Nearest front-face hit with 0 <= t <= tMax; `hit` is written only on a hit.
    bool Raycast(const WatertightRay& ray, float tMax, MeshHit& hit) const;
    /// The same answer by testing every triangle one by one (reference for tests and benchmarks).
    bool RaycastBruteForce(const WatertightRay& ray, float tMax, MeshHit& hit) const;

private:
    struct Data;  // the tree and the triangles in leaf order (mesh_bvh.cpp)
    std::unique_ptr<Data> data_;
    Bounds bounds_;
    std::size_t triangleCount_ = 0;
    std::uint64_t meshVersion_ = 0;
};

}  // namespace engine
