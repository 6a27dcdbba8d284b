#include "engine/render/skinned_mesh_renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {

Transform& SkinnedMeshRenderer::RootBone() const {
    Transform* root = rootBone_.Get();
    return root ? *root : transform();
}

void SkinnedMeshRenderer::SetRootBone(Transform* root) {
    rootBone_.Reset(root);
    ResolveBones();
}

void SkinnedMeshRenderer::Awake() {
    ResolveBones();
}

std::string SkinnedMeshRenderer::ResolveBones() {
    resolved_ = true;
    ++bonesVersion_;
    poseStale_ = true;
    bones_.clear();
    boneError_.clear();
    const std::shared_ptr<engine::Mesh>& mesh = Mesh();
    cachedMesh_ = mesh.get();
    cachedMeshVersion_ = mesh ? mesh->Version() : 0;
    if (!mesh) return "";
    Transform& root = RootBone();
    std::string missing;
    for (const std::string& name : mesh->boneNames) {
        Transform* bone = name.empty() ? &root : root.Find(name);
        bones_.emplace_back(bone);
        if (!bone) missing += (missing.empty() ? "'" : ", '") + name + "'";
    }
    if (!missing.empty()) {
        boneError_ = "SkinnedMeshRenderer on '" + gameObject().Name() + "': mesh '" + mesh->name +
                     "' has bones missing under '" + root.gameObject().Name() + "': " + missing;
        Log::Error(boneError_);
    }
    return boneError_;
}

void SkinnedMeshRenderer::Refresh() const {
    const engine::Mesh* mesh = Mesh().get();
    if (!resolved_ || mesh != cachedMesh_ || (mesh && mesh->Version() != cachedMeshVersion_))
        const_cast<SkinnedMeshRenderer*>(this)->ResolveBones();
    if (cachedBonesVersion_ != bonesVersion_) {
        // The rest-space box of the vertices each bone moves: posed by that bone's matrix, it holds
        // every blend of it with the others' (a blend of points lies in the box around them).
        cachedBonesVersion_ = bonesVersion_;
        const std::size_t n = mesh ? mesh->boneNames.size() : 0;
        boneBounds_.assign(n, Bounds());
        boneUsed_.assign(n, false);
        if (mesh && mesh->ValidateBones().empty() && mesh->boneWeights.size() == mesh->positions.size()) {
            for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
                const BoneWeights& w = mesh->boneWeights[i];
                for (std::size_t k = 0; k < 4; ++k) {
                    if (w.weights[k] <= 0.0f) continue;
                    const std::size_t b = w.bones[k];
                    if (!boneUsed_[b])
                        boneBounds_[b] = Bounds(mesh->positions[i], Vector3(0.0f));
                    else
                        boneBounds_[b].Encapsulate(mesh->positions[i]);
                    boneUsed_[b] = true;
                }
            }
        }
        poseStale_ = true;
    }
    const std::uint64_t changes = Transform::ChangeCount();
    if (!poseStale_ && changes == poseChangeCount_) return;
    poseChangeCount_ = changes;
    // Something somewhere moved; the pose changed only if a bone (or the root) did. Comparing the
    // bones' matrices costs a fraction of working the skin out again, and keeps the pose version,
    // so the collider's bone spaces and the bounds stay as they are.
    const std::size_t n = bones_.size();
    const Matrix4x4& rootMatrix = RootBone().LocalToWorldMatrix();
    const auto boneMatrix = [&](std::size_t b) -> const Matrix4x4& {
        const Transform* bone = bones_[b].Get();
        return bone ? bone->LocalToWorldMatrix() : rootMatrix;
    };
    if (!poseStale_ && boneWorld_.size() == n + 1 && boneWorld_[n] == rootMatrix) {
        bool same = true;
        for (std::size_t b = 0; b < n && same; ++b) same = boneWorld_[b] == boneMatrix(b);
        if (same) return;
    }
    poseStale_ = false;
    ++poseVersion_;
    skin_.resize(n);
    boneWorld_.resize(n + 1);
    boneWorld_[n] = rootMatrix;
    for (std::size_t b = 0; b < n; ++b) {
        boneWorld_[b] = boneMatrix(b);
        // A missing (or destroyed) bone keeps its rest pose relative to the root.
        skin_[b] =
            bones_[b].Get() && b < mesh->bindPoses.size() ? boneWorld_[b] * mesh->bindPoses[b] : rootMatrix;
    }
}

const std::vector<Ref<Transform>>& SkinnedMeshRenderer::Bones() const {
    Refresh();
    return bones_;
}

const std::string& SkinnedMeshRenderer::BoneError() const {
    Refresh();
    return boneError_;
}

const std::vector<Matrix4x4>& SkinnedMeshRenderer::SkinMatrices() const {
    Refresh();
    return skin_;
}

std::uint64_t SkinnedMeshRenderer::PoseVersion() const {
    Refresh();
    return poseVersion_;
}

Vector3 SkinnedMeshRenderer::SkinPoint(const Vector3& p, const BoneWeights& w) const {
    Refresh();
    Vector3 out(0.0f);
    float total = 0.0f;
    for (std::size_t k = 0; k < 4; ++k) {
        if (w.weights[k] <= 0.0f || w.bones[k] >= skin_.size()) continue;
        out += w.weights[k] * Vector3(skin_[w.bones[k]] * Vector4(p, 1.0f));
        total += w.weights[k];
    }
    // Not renormalised: the GPU blends the weights as they are (they sum to 1 within rounding).
    if (total <= 0.0f) return math::MultiplyPoint(RootBone().LocalToWorldMatrix(), p);
    return out;
}

Bounds SkinnedMeshRenderer::WorldBounds() const {
    Refresh();
    if (!Mesh()) return Bounds(transform().Position(), Vector3(0.0f));
    // Culling, contact shadows and the collider tree all ask, several times a frame, of one pose.
    if (boundsPose_ == poseVersion_) return bounds_;
    boundsPose_ = poseVersion_;
    bool any = false;
    Bounds out;
    for (std::size_t b = 0; b < skin_.size() && b < boneUsed_.size(); ++b) {
        if (!boneUsed_[b]) continue;
        const Bounds posed = boneBounds_[b].Transformed(skin_[b]);
        if (any)
            out.Encapsulate(posed);
        else
            out = posed;
        any = true;
    }
    // Without usable bones the mesh is drawn rigidly at the root.
    bounds_ = any ? out : Mesh()->GetBounds().Transformed(RootBone().LocalToWorldMatrix());
    return bounds_;
}

bool SkinnedMeshRenderer::BoneWorldBounds(const Transform& bone, Bounds& out) const {
    Refresh();
    for (std::size_t b = 0; b < bones_.size() && b < skin_.size() && b < boneUsed_.size(); ++b) {
        if (bones_[b].Get() != &bone || !boneUsed_[b]) continue;
        out = boneBounds_[b].Transformed(skin_[b]);
        return true;
    }
    return false;
}

}  // namespace engine
