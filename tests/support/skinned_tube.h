// A small skinned mesh for tests: an open tube along +Y, bent by two bones.
//
// The tube runs from y = 0 to y = 2 around the Y axis. Bone 0 is the root itself (""), bone 1
// the child "Upper" standing at y = 1 in the rest pose; vertices below 0.75 follow the root alone,
// above 1.25 the upper bone alone, and the ring between blends the two. UVs: u around the tube,
// v along it (y / 2).
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/mesh.h"

namespace engine::testing {

inline std::shared_ptr<Mesh> SkinnedTube(float radius = 0.25f, int segments = 16, int rings = 16) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "SkinnedTube";
    mesh->boneNames = {"", "Upper"};
    Matrix4x4 upperBind(1.0f);  // the inverse of the upper bone's rest pose, a lift by 1
    upperBind[3] = Vector4(0.0f, -1.0f, 0.0f, 1.0f);
    mesh->bindPoses = {Matrix4x4(1.0f), upperBind};
    for (int r = 0; r <= rings; ++r) {
        const float y = 2.0f * static_cast<float>(r) / static_cast<float>(rings);
        const float upper = std::clamp((y - 0.75f) / 0.5f, 0.0f, 1.0f);
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
            // Clockwise seen from outside: the front faces look outward.
            mesh->positions.emplace_back(radius * std::cos(a), y, radius * std::sin(a));
            mesh->normals.emplace_back(std::cos(a), 0.0f, std::sin(a));
            mesh->uvs.emplace_back(static_cast<float>(s) / static_cast<float>(segments), y / 2.0f);
            BoneWeights w;
            w.bones = {0, 1, 0, 0};
            w.weights = {1.0f - upper, upper, 0.0f, 0.0f};
            mesh->boneWeights.push_back(w);
        }
    }
    const auto at = [&](int r, int s) { return static_cast<std::uint32_t>(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
            mesh->indices.insert(mesh->indices.end(), {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s),
                                                       at(r + 1, s + 1), at(r, s + 1)});
    mesh->RecalculateBounds();
    return mesh;
}

/// The tube's bones as objects: `root` gets a child "Upper" at (0, 1, 0); returns the child.
inline Transform& AddTubeBones(GameObject& root) {
    GameObject* upper = GameObject::Create("Upper");
    upper->transform().SetParent(&root.transform(), false);
    upper->transform().SetLocalPosition(Vector3(0.0f, 1.0f, 0.0f));
    return upper->transform();
}

}  // namespace engine::testing
