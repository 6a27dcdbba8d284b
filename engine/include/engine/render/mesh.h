// engine/render/mesh.h — triangle mesh data on the CPU.
//
// Positions, normals, texture coordinates and 32-bit triangle indices, plus the bounds of the
// positions. A triangle (a, b, c) is clockwise seen from its front; its front normal is
// normalize(cross(b - a, c - a)) in the engine's left-handed world. Meshes are shared assets
// (std::shared_ptr<Mesh>), read-only once built; the physics module builds one BVH per mesh for mesh
// colliders, and the render device uploads a mesh once. Changing the data after use calls for a new Mesh.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Mesh {
public:
    Mesh() = default;

    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;        // empty or one per position
    std::vector<Vector2> uvs;            // empty or one per position
    std::vector<Color> colors;           // empty or one per position
    std::vector<std::uint32_t> indices;  // three per triangle

    std::size_t TriangleCount() const { return indices.size() / 3; }
    const Bounds& GetBounds() const { return bounds_; }
    /// Recomputes the bounds from the positions.
    void RecalculateBounds();
    /// Area-weighted smooth normals from the triangles.
    void RecalculateNormals();
    /// Checks that every index is in range, per-vertex arrays match and positions, normals and uvs
    /// are finite; returns an error or "".
    std::string Validate() const;
    /// Changes whenever the data is declared changed (MarkChanged), so caches can rebuild.
    std::uint64_t Version() const { return version_; }
    void MarkChanged();

private:
    Bounds bounds_;
    std::uint64_t version_ = 1;
};

}  // namespace engine
