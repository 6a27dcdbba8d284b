// engine/render/skinned_mesh_renderer.h — draws a skinned mesh bent by the current pose of its bones.
//
// The bones are ordinary objects under a root bone (by default the renderer's own object): the
// mesh names each bone by its path under the root (Mesh::boneNames, "" for the root itself), and
// the renderer finds them when it wakes, so whatever moves those transforms (animation clips,
// tweens, code) bends the mesh. A bone the mesh names but the root does not have is an error
// logged with its name; that bone then stays in its rest pose relative to the root.
//
// The skin matrices (bone local-to-world × bind pose: from the mesh's rest space straight to the
// world) are worked out on demand and kept while no transform changes (Transform::ChangeCount), so
// the render device, the world bounds and the skinned collider share one computation per pose.
// The GPU blends them per vertex in the colour and shadow passes; the mesh itself never changes.
// Skinned renderers are drawn one by one: they are never merged into static batches or instanced.
//
// Ray casts on the drawn surface go through a SkinnedMeshCollider (physics/skinned_mesh_collider.h)
// on the same object.
//
// Template: {"type": "SkinnedMeshRenderer", "mesh": <Mesh>, "material": <Material>,
//            "rootBone": <object reference, optional>}.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

class SkinnedMeshRenderer final : public MeshRenderer {
public:
    SkinnedMeshRenderer() = default;

    const SkinnedMeshRenderer* AsSkinned() const override { return this; }

    /// The transform the bone names are looked up under: the one set, or this object's own.
    Transform& RootBone() const;
    /// Sets the root bone (nullptr: this object) and finds the bones again.
    void SetRootBone(Transform* root);

    /// Finds the mesh's bones under the root bone again (after the mesh or the hierarchy changed;
    /// a new mesh is noticed by itself). Returns "" or an error naming every missing bone, which
    /// is also logged.
    std::string ResolveBones();
    /// The bones found, one per bone of the mesh (empty where a bone is missing).
    const std::vector<Ref<Transform>>& Bones() const;
    /// "" when every bone of the mesh was found, else the error ResolveBones reported.
    const std::string& BoneError() const;

    /// One matrix per bone of the mesh for the current pose: bone local-to-world × bind pose. A
    /// vertex of the mesh goes to the world by the sum of its bones' matrices, weighted.
    const std::vector<Matrix4x4>& SkinMatrices() const;
    /// Grows whenever the skin matrices may have changed (a pose, the mesh or the bones).
    std::uint64_t PoseVersion() const;
    /// Where point `p` of the mesh's rest space, weighted as `w`, is drawn now (world).
    Vector3 SkinPoint(const Vector3& p, const BoneWeights& w) const;

    /// The box around the mesh as posed now: each bone's share of the rest mesh carried by its
    /// matrix, joined. Contains every drawn vertex; what culling, the shadow fit and contact
    /// shadows use.
    Bounds WorldBounds() const override;
    /// The same for the share of the mesh that `bone` moves (one of Bones()); false when it is not
    /// a bone of this renderer or moves no vertex. What a bot or a hint aims at to reach one part
    /// of a body, say the barrel of a horse.
    bool BoneWorldBounds(const Transform& bone, Bounds& out) const;

    /// Content fields "mesh", "material" (as MeshRenderer) and "rootBone".
    static void Describe(TypeInfo<SkinnedMeshRenderer>& t);

protected:
    void Awake() override;

private:
    /// Brings bones, per-bone boxes and skin matrices up to date.
    void Refresh() const;

    Ref<Transform> rootBone_;
    std::vector<Ref<Transform>> bones_;
    std::string boneError_;
    bool resolved_ = false;
    // Caches of the current mesh and pose.
    mutable const engine::Mesh* cachedMesh_ = nullptr;
    mutable std::uint64_t cachedMeshVersion_ = 0;
    mutable std::vector<Bounds> boneBounds_;  // rest-space box of the vertices each bone moves
    mutable std::vector<bool> boneUsed_;
    mutable std::vector<Matrix4x4> skin_;
    mutable std::vector<Matrix4x4> boneWorld_;  // the bones' and then the root's matrices skin_ was made of
    mutable std::uint64_t poseChangeCount_ = ~std::uint64_t{0};
    mutable std::uint64_t poseVersion_ = 0;
    mutable Bounds bounds_;  // WorldBounds of pose boundsPose_
    mutable std::uint64_t boundsPose_ = 0;
    mutable bool poseStale_ = true;
    std::uint64_t bonesVersion_ = 0;
    mutable std::uint64_t cachedBonesVersion_ = ~std::uint64_t{0};
};

}  // namespace engine
