// engine/render/mesh.h — triangle mesh data on the CPU.
//
// Positions, normals, texture coordinates and 32-bit triangle indices, plus the bounds of the
// positions. A triangle (a, b, c) is clockwise seen from its front; its front normal is
// normalize(cross(b - a, c - a)) in the engine's left-handed world. Meshes are shared assets
// (std::shared_ptr<Mesh>), read-only once built; the physics module builds one BVH per mesh for mesh
// colliders, and the render device uploads a mesh once. Changing the data after use calls for a new Mesh.
//
// A skinned mesh also carries bones: up to four bone weights per vertex, the names of the bones
// (paths of objects under the skinned renderer's root bone) and one bind pose per bone. Its
// vertices are given in the root bone's space in the rest pose; a bone's bind pose is the inverse of
// its local-to-root matrix in that pose, so bone matrix × bind pose is the identity at rest.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// The bones moving one vertex: indices into the mesh's bones, and their weights (summing to 1;
/// unused slots weigh 0).
struct BoneWeights {
    std::array<std::uint8_t, 4> bones{0, 0, 0, 0};
    std::array<float, 4> weights{1.0f, 0.0f, 0.0f, 0.0f};
};

class Mesh {
public:
    Mesh() = default;

    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;        // empty or one per position
    std::vector<Vector2> uvs;            // empty or one per position
    std::vector<Color> colors;           // empty or one per position
    std::vector<std::uint32_t> indices;  // three per triangle
    // Skinning (all empty for a rigid mesh).
    std::vector<BoneWeights> boneWeights;  // empty or one per position
    std::vector<std::string> boneNames;    // paths under the root bone; "" is the root itself
    std::vector<Matrix4x4> bindPoses;      // one per bone: root space -> the bone's space at rest

    /// The largest number of bones a skinned mesh may have (what the GPU's bone array holds).
    static constexpr std::size_t kMaxBones = 64;
    bool IsSkinned() const { return !boneWeights.empty(); }

    std::size_t TriangleCount() const { return indices.size() / 3; }
    const Bounds& GetBounds() const { return bounds_; }
    /// Recomputes the bounds from the positions.
    void RecalculateBounds();
    /// Area-weighted smooth normals from the triangles.
    void RecalculateNormals();
    /// Checks that every index is in range, per-vertex arrays match and positions, normals and uvs
    /// are finite, and of the bones: one name and one finite bind pose per bone (at most
    /// kMaxBones), every bone index in range (unused slots too), weights finite, not negative and summing to
    /// 1 (within 1e-3); returns an error or "".
    std::string Validate() const;
    /// The bone part of Validate: "" for a mesh without bones.
    std::string ValidateBones() const;
    /// Changes whenever the data is declared changed (MarkChanged), so caches can rebuild.
    std::uint64_t Version() const { return version_; }
    void MarkChanged();

private:
    /// Validate's element-by-element walk, which names the first fault.
    std::string ValidateEach() const;

    Bounds bounds_;
    std::uint64_t version_ = 1;
};

}  // namespace engine
