/*
 * Turns a binary bounding-volume tree into its 4-wide form and measures the cost of such a tree.
 * Each wide node collects up to four binary nodes by repeatedly opening the largest inner one.
 * Binary leaves become leaf lanes directly, while inner nodes that remain are built recursively as
 * wide nodes. Nodes are appended parent first, an order that RefitBvh4 depends on when it walks
 * the array backwards.
 */
#include "bvh4.h"

#include <algorithm>

namespace engine::physics_detail {
namespace {

float Area(const BvhNode& n) {
    const float dx = n.max[0] - n.min[0], dy = n.max[1] - n.min[1], dz = n.max[2] - n.min[2];
    return 2.0f * (dx * dy + dy * dz + dz * dx);
}

class Collapser {
public:
    explicit Collapser(const std::vector<BvhNode>& binary) : binary_(binary) {}

    Bvh4 Run() {
        Bvh4 out;
        if (binary_.empty()) return out;
        out.nodes.reserve(binary_.size() / 2 + 1);
        Build(out, 0, 0);
        return out;
    }

private:
    std::int32_t Build(Bvh4& out, std::uint32_t binaryIndex, int level) {
        out.depth = std::max(out.depth, level);
        // The slot is taken before any child is built, which keeps parents ahead of children. It
        // is held as an index because recursion can reallocate the vector.
        const auto index = static_cast<std::int32_t>(out.nodes.size());
        out.nodes.emplace_back();

        // Open the largest inner node among the lanes until there are four.
        std::uint32_t lanes[4];
        int count = 0;
        const BvhNode& top = binary_[binaryIndex];
        // Recursion only enters inner nodes, so this case is a tree whose root is a single leaf.
        // It becomes one leaf lane, and the wide root is still an inner node.
        if (top.count != 0) {
            lanes[count++] = binaryIndex;
        } else {
            lanes[count++] = top.first;
            lanes[count++] = top.first + 1;
        }
        while (count < 4) {
            int best = -1;
            float bestArea = -1.0f;
            for (int i = 0; i < count; ++i) {
                const BvhNode& n = binary_[lanes[i]];
                if (n.count == 0 && Area(n) > bestArea) {
                    bestArea = Area(n);
                    best = i;
                }
            }
            // Only leaves are left, so the node keeps fewer than four lanes.
            if (best < 0) break;
            const std::uint32_t opened = binary_[lanes[best]].first;
            // The first child takes over the opened lane and its sibling, stored right after it,
            // gets a new one. From lanes A and B, opening A gives A0, B, A1; one more opening
            // fills the node.
            lanes[best] = opened;
            lanes[count++] = opened + 1;
        }

        for (int lane = 0; lane < 4; ++lane) {
            std::int32_t child = -1;
            std::uint32_t leafCount = 0;
            float lo[3], hi[3];
            if (lane < count) {
                const BvhNode& n = binary_[lanes[lane]];
                for (int k = 0; k < 3; ++k) {
                    lo[k] = n.min[k];
                    hi[k] = n.max[k];
                }
                if (n.count != 0) {
                    child = static_cast<std::int32_t>(n.first);
                    leafCount = n.count;
                } else {
                    child = Build(out, lanes[lane], level + 1);
                }
            } else {
                for (int k = 0; k < 3; ++k) {
                    // The inverted box of an empty lane cannot be entered by a ray, and child
                    // stays -1.
                    lo[k] = std::numeric_limits<float>::infinity();
                    hi[k] = -std::numeric_limits<float>::infinity();
                }
            }
            Bvh4Node& node = out.nodes[static_cast<std::size_t>(index)];  // Build may have grown the vector
            node.child[lane] = child;
            node.count[lane] = leafCount;
            for (int k = 0; k < 3; ++k) {
                node.lo[k][lane] = lo[k];
                node.hi[k][lane] = hi[k];
            }
        }
        return index;
    }

    // Borrowed, so the binary tree must outlive the Collapser.
    const std::vector<BvhNode>& binary_;
};

}  // namespace

Bvh4 CollapseToBvh4(const std::vector<BvhNode>& binary) {
    return Collapser(binary).Run();
}

float TreeCost(const Bvh4& tree) {
    if (tree.nodes.empty()) return 0.0f;
    float root[3][2] = {{std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()},
                        {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()},
                        {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}};
    float sum = 0.0f;
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        const Bvh4Node& n = tree.nodes[i];
        for (int lane = 0; lane < 4; ++lane) {
            // Empty lanes, and leaves whose colliders all left (an inverted box), cost nothing.
            if (n.child[lane] < 0 || !(n.hi[0][lane] >= n.lo[0][lane])) continue;
            const float dx = n.hi[0][lane] - n.lo[0][lane], dy = n.hi[1][lane] - n.lo[1][lane],
                        dz = n.hi[2][lane] - n.lo[2][lane];
            const float area = 2.0f * (dx * dy + dy * dz + dz * dx);
            // A leaf lane of area 6 with 3 primitives adds 18; an inner lane of the same area adds
            // 6.
            sum += area * (n.count[lane] ? static_cast<float>(n.count[lane]) : 1.0f);
            // Nodes store only their children's boxes, so the root's own box is the union of the
            // lanes of node 0.
            if (i == 0)
                for (int k = 0; k < 3; ++k) {
                    root[k][0] = std::min(root[k][0], n.lo[k][lane]);
                    root[k][1] = std::max(root[k][1], n.hi[k][lane]);
                }
        }
    }
    const float dx = root[0][1] - root[0][0], dy = root[1][1] - root[1][0], dz = root[2][1] - root[2][0];
    const float rootArea = 2.0f * (dx * dy + dy * dz + dz * dx);
    // The floor avoids dividing by zero when the root box has no area.
    return sum / std::max(rootArea, 1e-30f);
}

}  // namespace engine::physics_detail
