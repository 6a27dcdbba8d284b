// A 4-wide bounding-volume tree: every node holds the boxes of up to four children side by side,
// so one pass tests all four (the loops below are written for the compiler to vectorise), and a
// ray takes a quarter of the branching steps of a binary tree. Built by collapsing a binary SAH
// tree. Shared by the mesh trees and the collider tree. Internal to the physics module.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "bvh_build.h"

// SSE where the target has it (x86-64 always; the web build with -msimd128 -msse2); otherwise,
// or with STABLEHAND_PHYSICS_NO_SIMD defined, the portable loops, which give the same answers.
#if defined(__SSE2__) && !defined(STABLEHAND_PHYSICS_NO_SIMD)
#include <emmintrin.h>
#define STABLEHAND_PHYSICS_SSE 1
#else
#define STABLEHAND_PHYSICS_SSE 0
#endif

namespace engine::physics_detail {

struct alignas(16) Bvh4Node {
    float lo[3][4];  // [axis][lane]
    float hi[3][4];
    std::int32_t child[4];   // inner node index, or a leaf's first primitive; -1: empty lane
    std::uint32_t count[4];  // primitives of a leaf lane; 0 for an inner node or an empty lane
};

struct Bvh4 {
    std::vector<Bvh4Node> nodes;  // root first; a child always comes after its parent
    int depth = 0;
};

/// Collapses `binary` (as made by BuildBvh) into a 4-wide tree with the same leaves. The root is
/// always an inner node (an empty tree gives no nodes).
Bvh4 CollapseToBvh4(const std::vector<BvhNode>& binary);

/// Recomputes every box bottom-up; `leafBox(first, count, lo, hi)` gives a leaf's box.
template <class LeafBox>
void RefitBvh4(Bvh4& tree, LeafBox&& leafBox) {
    for (std::size_t i = tree.nodes.size(); i-- > 0;) {
        Bvh4Node& n = tree.nodes[i];
        for (int lane = 0; lane < 4; ++lane) {
            if (n.child[lane] < 0) continue;
            float lo[3], hi[3];
            if (n.count[lane] != 0) {
                leafBox(static_cast<std::uint32_t>(n.child[lane]), n.count[lane], lo, hi);
            } else {
                const Bvh4Node& c = tree.nodes[static_cast<std::size_t>(n.child[lane])];
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::numeric_limits<float>::infinity();
                    hi[k] = -std::numeric_limits<float>::infinity();
                    for (int j = 0; j < 4; ++j) {
                        if (c.child[j] < 0) continue;
                        lo[k] = c.lo[k][j] < lo[k] ? c.lo[k][j] : lo[k];
                        hi[k] = c.hi[k][j] > hi[k] ? c.hi[k][j] : hi[k];
                    }
                }
            }
            for (int k = 0; k < 3; ++k) {
                n.lo[k][lane] = lo[k];
                n.hi[k][lane] = hi[k];
            }
        }
    }
}

/// Traversal cost of the tree (areas of the boxes, leaves weighted by their size, over the
/// root's): a refitted tree whose cost has grown much is worth rebuilding.
float TreeCost(const Bvh4& tree);

/// Entry distances of the ray into the four boxes of `n` within [0, tMax]; bit i of the result is
/// set when lane i is entered. Empty lanes never are. A candidate distance that is NaN (a
/// parallel ray lying on a slab) changes nothing: SSE max/min return their second operand then,
/// and the portable loop is written the same way.
inline unsigned HitBoxes4(const Bvh4Node& n, const BoxRay& r, float tMax, float tEnter[4]) {
    const float* nx = r.neg[0] ? n.hi[0] : n.lo[0];
    const float* fx = r.neg[0] ? n.lo[0] : n.hi[0];
    const float* ny = r.neg[1] ? n.hi[1] : n.lo[1];
    const float* fy = r.neg[1] ? n.lo[1] : n.hi[1];
    const float* nz = r.neg[2] ? n.hi[2] : n.lo[2];
    const float* fz = r.neg[2] ? n.lo[2] : n.hi[2];
#if STABLEHAND_PHYSICS_SSE
    const __m128 t0x =
        _mm_mul_ps(_mm_sub_ps(_mm_load_ps(nx), _mm_set1_ps(r.oNear[0])), _mm_set1_ps(r.inv[0]));
    const __m128 t0y =
        _mm_mul_ps(_mm_sub_ps(_mm_load_ps(ny), _mm_set1_ps(r.oNear[1])), _mm_set1_ps(r.inv[1]));
    const __m128 t0z =
        _mm_mul_ps(_mm_sub_ps(_mm_load_ps(nz), _mm_set1_ps(r.oNear[2])), _mm_set1_ps(r.inv[2]));
    const __m128 t1x = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(fx), _mm_set1_ps(r.oFar[0])), _mm_set1_ps(r.inv[0]));
    const __m128 t1y = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(fy), _mm_set1_ps(r.oFar[1])), _mm_set1_ps(r.inv[1]));
    const __m128 t1z = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(fz), _mm_set1_ps(r.oFar[2])), _mm_set1_ps(r.inv[2]));
    __m128 a = _mm_max_ps(t0x, _mm_setzero_ps());
    a = _mm_max_ps(t0y, a);
    a = _mm_max_ps(t0z, a);
    __m128 b = _mm_min_ps(t1x, _mm_set1_ps(tMax));
    b = _mm_min_ps(t1y, b);
    b = _mm_min_ps(t1z, b);
    b = _mm_mul_ps(b, _mm_set1_ps(kFarWiden));
    _mm_storeu_ps(tEnter, a);
    return static_cast<unsigned>(_mm_movemask_ps(_mm_cmple_ps(a, b)));
#else
    unsigned mask = 0;
    for (int i = 0; i < 4; ++i) {
        const float t0x = (nx[i] - r.oNear[0]) * r.inv[0];
        const float t0y = (ny[i] - r.oNear[1]) * r.inv[1];
        const float t0z = (nz[i] - r.oNear[2]) * r.inv[2];
        const float t1x = (fx[i] - r.oFar[0]) * r.inv[0];
        const float t1y = (fy[i] - r.oFar[1]) * r.inv[1];
        const float t1z = (fz[i] - r.oFar[2]) * r.inv[2];
        float a = 0.0f;
        a = t0x > a ? t0x : a;
        a = t0y > a ? t0y : a;
        a = t0z > a ? t0z : a;
        float b = tMax;
        b = t1x < b ? t1x : b;
        b = t1y < b ? t1y : b;
        b = t1z < b ? t1z : b;
        tEnter[i] = a;
        mask |= (a <= b * kFarWiden ? 1u : 0u) << i;
    }
    return mask;
#endif
}

/// Visits the leaves the ray enters, nearest box first. `leaf(first, count, tMax)` tests a leaf's
/// primitives and may lower tMax (a nearer hit); boxes beyond tMax are then skipped.
template <class Leaf>
void TraverseBvh4(const Bvh4& tree, const BoxRay& ray, float& tMax, Leaf&& leaf) {
    if (tree.nodes.empty()) return;
    struct Pending {
        std::int32_t child;
        std::uint32_t count;
        float t;
    };
    Pending stack[3 * kMaxBvhDepth + 8];
    int sp = 0;
    Pending current{0, 0, 0.0f};
    for (;;) {
        if (current.count != 0) {
            leaf(static_cast<std::uint32_t>(current.child), current.count, tMax);
        } else {
            const Bvh4Node& n = tree.nodes[static_cast<std::size_t>(current.child)];
            float t[4];
            unsigned mask = HitBoxes4(n, ray, tMax, t);
            if (mask != 0) {
                // Take the nearest lane next; the others wait, farthest deepest in the stack.
                int order[4];
                int k = 0;
                while (mask) {
                    const int lane = __builtin_ctz(mask);
                    mask &= mask - 1;
                    int j = k++;
                    while (j > 0 && t[order[j - 1]] < t[lane]) {
                        order[j] = order[j - 1];
                        --j;
                    }
                    order[j] = lane;
                }
                for (int i = 0; i < k - 1; ++i)
                    stack[sp++] = {n.child[order[i]], n.count[order[i]], t[order[i]]};
                const int nearest = order[k - 1];
                current = {n.child[nearest], n.count[nearest], t[nearest]};
                continue;
            }
        }
        // Next waiting entry that may still hold something nearer than the best hit.
        for (;;) {
            if (sp == 0) return;
            current = stack[--sp];
            if (current.t <= tMax * kFarWiden) break;
        }
    }
}

}  // namespace engine::physics_detail
