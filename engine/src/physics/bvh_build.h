// Binned surface-area-heuristic builder and the robust ray/box test shared by the mesh trees and
// the collider tree. Internal to the physics module.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/math.h"

namespace engine::physics_detail {

/// A node of the binary tree the builder makes.
struct BvhNode {
    float min[3];
    std::uint32_t first;  // leaf: first primitive slot; inner node: index of the left child
    float max[3];
    std::uint32_t count;  // leaf: number of primitives; 0 for an inner node (right = left + 1)
};

struct BvhBuildSettings {
    int maxLeafSize = 4;         // a node with more primitives is always split when it can be
    float traversalCost = 1.0f;  // cost of visiting an inner node, relative to...
    float primitiveCost = 1.0f;  // ...testing one primitive
};

struct BvhBuildResult {
    std::vector<BvhNode> nodes;        // root first; the two children of a node are adjacent
    std::vector<std::uint32_t> order;  // primitive index per leaf slot
    int depth = 0;
};

/// Deepest tree the builder makes; traversal stacks are sized from it.
inline constexpr int kMaxBvhDepth = 60;

/// Builds a tree over primitives given by their boxes (min[i], max[i]).
BvhBuildResult BuildBvh(const std::vector<Vector3>& primMin, const std::vector<Vector3>& primMax,
                        const BvhBuildSettings& settings);

/// Recomputes the inner boxes of `nodes` bottom-up (children always follow their parent).
void RefitInnerNodes(std::vector<BvhNode>& nodes);

/// Sum of the surface areas of the inner nodes over the root's: the tree's traversal cost, used
/// to see when refitting has worn a tree out.
float TreeCost(const std::vector<BvhNode>& nodes);

/// A ray prepared for box tests. Direction components of exactly zero are made +0 so that their
/// inverse is +inf; slabs that the origin of such a ray lies on give NaN, which HitBox ignores.
/// `margin` widens every box by that much on each side (world or mesh units): it covers the
/// rounding of the triangle test, whose decisions can stray from the exact ray by a few float
/// ulps of the coordinates involved.
struct BoxRay {
    float oNear[3];  // origin moved so that the near planes lie `margin` further out
    float oFar[3];   // origin moved so that the far planes lie `margin` further out
    float inv[3];
    int neg[3];  // 1 when the direction component is negative

    BoxRay(const Vector3& origin, const Vector3& direction, float margin) {
        const float d[3] = {direction.x, direction.y, direction.z};
        const float o[3] = {origin.x, origin.y, origin.z};
        for (int i = 0; i < 3; ++i) {
            const float di = d[i] == 0.0f ? 0.0f : d[i];
            inv[i] = 1.0f / di;
            neg[i] = di < 0.0f ? 1 : 0;
            oNear[i] = neg[i] ? o[i] - margin : o[i] + margin;
            oFar[i] = neg[i] ? o[i] + margin : o[i] - margin;
        }
    }
};

// 1 + 2 * gamma(3) for float: widening the far distance by this keeps the slab test conservative
// under its own rounding, so a ray through a box's corner or edge still enters it.
inline constexpr float kFarWiden = 1.0f + 2.0f * (3.0f * 5.96046448e-8f) / (1.0f - 3.0f * 5.96046448e-8f);

/// Entry distance of the ray into `n` within [0, tMax], or false when it misses.
inline bool HitBox(const BvhNode& n, const BoxRay& r, float tMax, float& tEnter) {
    float tNear = 0.0f;
    float tFar = tMax;
    for (int i = 0; i < 3; ++i) {
        const float nearPlane = r.neg[i] ? n.max[i] : n.min[i];
        const float farPlane = r.neg[i] ? n.min[i] : n.max[i];
        const float t0 = (nearPlane - r.oNear[i]) * r.inv[i];
        const float t1 = (farPlane - r.oFar[i]) * r.inv[i];
        // Written so that a NaN candidate changes nothing.
        tNear = t0 > tNear ? t0 : tNear;
        tFar = t1 < tFar ? t1 : tFar;
    }
    tEnter = tNear;
    return tNear <= tFar * kFarWiden;
}

}  // namespace engine::physics_detail
