/*
 * Builds a binary bounding-volume tree over primitive boxes with a binned surface area heuristic,
 * and refits or rates an existing tree. Build works on a range of the order array: it finds the
 * cheapest split, partitions the range in place and recurses into both halves. The primitive boxes
 * themselves never move; a leaf names a range of order. Siblings are stored side by side and after
 * their parent, which RefitInnerNodes and the 4-wide collapse rely on.
 */
#include "bvh_build.h"

#include <algorithm>

namespace engine::physics_detail {
namespace {

// Sixteen bins give fifteen candidate split planes per axis.
constexpr int kBins = 16;
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Box {
    // Starts inverted, so the first Grow takes over the given box whole and Empty can tell that
    // nothing was added.
    float lo[3] = {kInf, kInf, kInf};
    float hi[3] = {-kInf, -kInf, -kInf};

    void Grow(const float* l, const float* h) {
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], l[i]);
            hi[i] = std::max(hi[i], h[i]);
        }
    }
    void Grow(const Box& b) { Grow(b.lo, b.hi); }
    bool Empty() const { return lo[0] > hi[0]; }
    float Area() const {
        // The infinite extents of an empty box would otherwise multiply to an infinite area.
        if (Empty()) return 0.0f;
        const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
        return 2.0f * (dx * dy + dy * dz + dz * dx);
    }
};

float NodeArea(const BvhNode& n) {
    const float dx = n.max[0] - n.min[0], dy = n.max[1] - n.min[1], dz = n.max[2] - n.min[2];
    return 2.0f * (dx * dy + dy * dz + dz * dx);
}

class Builder {
public:
    Builder(const std::vector<Vector3>& pmin, const std::vector<Vector3>& pmax, const BvhBuildSettings& s)
        : settings_(s) {
        // The count comes from pmin alone, so pmax must hold at least as many entries.
        const std::size_t n = pmin.size();
        lo_.resize(n);
        hi_.resize(n);
        centroid_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            lo_[i] = {{pmin[i].x, pmin[i].y, pmin[i].z}};
            hi_[i] = {{pmax[i].x, pmax[i].y, pmax[i].z}};
            for (int k = 0; k < 3; ++k) centroid_[i].v[k] = 0.5f * (lo_[i].v[k] + hi_[i].v[k]);
        }
        result_.order.resize(n);
        for (std::size_t i = 0; i < n; ++i) result_.order[i] = static_cast<std::uint32_t>(i);
        // Each split leaves both sides non-empty, so n primitives need at most 2n - 1 nodes.
        result_.nodes.reserve(n * 2 + 1);
    }

    BvhBuildResult Run() {
        // Build fills a slot that already exists, so the root is added first.
        result_.nodes.push_back(BvhNode{});
        Build(0, 0, static_cast<std::uint32_t>(result_.order.size()), 0);
        // The result is moved out, so a Builder can run only once.
        return std::move(result_);
    }

private:
    struct Vec {
        float v[3];
    };

    void Build(std::uint32_t node, std::uint32_t begin, std::uint32_t end, int level) {
        result_.depth = std::max(result_.depth, level);
        Box bounds, cbounds;
        for (std::uint32_t i = begin; i < end; ++i) {
            const std::uint32_t p = result_.order[i];
            bounds.Grow(lo_[p].v, hi_[p].v);
            // Splits are chosen over the centroids' bounds, not the full bounds, so that the bins
            // cover just the span where centroids lie.
            cbounds.Grow(centroid_[p].v, centroid_[p].v);
        }
        BvhNode& out = result_.nodes[node];
        for (int k = 0; k < 3; ++k) {
            out.min[k] = bounds.Empty() ? 0.0f : bounds.lo[k];
            out.max[k] = bounds.Empty() ? 0.0f : bounds.hi[k];
        }
        const std::uint32_t n = end - begin;
        // At the depth limit the leaf takes all that remains, even beyond maxLeafSize.
        // TraverseBvh4 sizes its fixed stack from the same limit.
        if (n <= 1 || level >= kMaxBvhDepth) {
            MakeLeaf(node, begin, n);
            return;
        }

        // Best binned split over the three axes.
        float bestCost = kInf;
        int bestAxis = -1;
        int bestBin = 0;
        const float area = std::max(bounds.Area(), 1e-30f);
        for (int axis = 0; axis < 3; ++axis) {
            const float extent = cbounds.hi[axis] - cbounds.lo[axis];
            // When all centroids share this coordinate, no plane on this axis can separate them.
            if (!(extent > 0.0f)) continue;
            const float scale = static_cast<float>(kBins) / extent;
            Box binBox[kBins];
            std::uint32_t binCount[kBins] = {};
            for (std::uint32_t i = begin; i < end; ++i) {
                const std::uint32_t p = result_.order[i];
                // With an extent of 8 the scale is 2, so a centroid 3 above the low end falls in
                // bin 6.
                const int b = BinOf(centroid_[p].v[axis], cbounds.lo[axis], scale);
                binBox[b].Grow(lo_[p].v, hi_[p].v);
                ++binCount[b];
            }
            float rightArea[kBins];
            std::uint32_t rightCount[kBins];
            Box acc;
            std::uint32_t cnt = 0;
            // Sweeps from the right so that rightArea[b] and rightCount[b] cover bins b to the
            // last. Entry 0 is left unset, as the sweep below reads only b + 1.
            for (int b = kBins - 1; b > 0; --b) {
                acc.Grow(binBox[b]);
                cnt += binCount[b];
                rightArea[b] = acc.Area();
                rightCount[b] = cnt;
            }
            acc = Box{};
            cnt = 0;
            // Grows the left side bin by bin; candidate b splits between bins b and b + 1.
            for (int b = 0; b < kBins - 1; ++b) {
                acc.Grow(binBox[b]);
                cnt += binCount[b];
                // A plane with nothing on one side is no split.
                if (cnt == 0 || rightCount[b + 1] == 0) continue;
                // With both settings at 1, a node area of 10, a left side of area 4 with 3
                // primitives and a right side of area 5 with 2, this is 1 + (12 + 10) / 10 = 3.2,
                // against 5 for a leaf.
                const float cost =
                    settings_.traversalCost + settings_.primitiveCost *
                                                  (acc.Area() * static_cast<float>(cnt) +
                                                   rightArea[b + 1] * static_cast<float>(rightCount[b + 1])) /
                                                  area;
                if (cost < bestCost) {
                    bestCost = cost;
                    bestAxis = axis;
                    bestBin = b;
                }
            }
        }

        const float leafCost = settings_.primitiveCost * static_cast<float>(n);
        const bool small = n <= static_cast<std::uint32_t>(settings_.maxLeafSize);
        // A small range becomes a leaf unless splitting is cheaper. A larger one is split even
        // when that costs more.
        if (small && (bestAxis < 0 || bestCost >= leafCost)) {
            MakeLeaf(node, begin, n);
            return;
        }

        // Halving is the fallback when no plane was found; n is at least 2 here, so neither half
        // is empty.
        std::uint32_t mid = begin + n / 2;
        if (bestAxis >= 0) {
            // Must match the scale and origin of the search, so that BinOf puts each primitive in
            // the bin it was counted in.
            const float scale = static_cast<float>(kBins) / (cbounds.hi[bestAxis] - cbounds.lo[bestAxis]);
            const float origin = cbounds.lo[bestAxis];
            const int axis = bestAxis;
            auto first = result_.order.begin() + static_cast<std::ptrdiff_t>(begin);
            auto last = result_.order.begin() + static_cast<std::ptrdiff_t>(end);
            auto split = std::partition(first, last, [&](std::uint32_t p) {
                return BinOf(centroid_[p].v[axis], origin, scale) <= bestBin;
            });
            const auto m = static_cast<std::uint32_t>(split - result_.order.begin());
            if (m > begin && m < end) mid = m;
        }
        // (All centroids equal: halves in index order keep the leaves small.)

        const auto left = static_cast<std::uint32_t>(result_.nodes.size());
        // Both children are added before either is built, so the right one is at left + 1 and only
        // first has to be stored.
        result_.nodes.push_back(BvhNode{});
        result_.nodes.push_back(BvhNode{});
        result_.nodes[node].first = left;
        result_.nodes[node].count = 0;
        Build(left, begin, mid, level + 1);
        Build(left + 1, mid, end, level + 1);
    }

    static int BinOf(float c, float origin, float scale) {
        const int b = static_cast<int>((c - origin) * scale);
        // The centroid at the far end computes to bin 16 and is clamped to 15.
        return b < 0 ? 0 : (b >= kBins ? kBins - 1 : b);
    }

    void MakeLeaf(std::uint32_t node, std::uint32_t begin, std::uint32_t n) {
        // For a leaf, first is a position in order, not a primitive number; for an inner node it
        // is the left child's index.
        result_.nodes[node].first = begin;
        result_.nodes[node].count = n;
    }

    BvhBuildSettings settings_;
    std::vector<Vec> lo_, hi_, centroid_;
    BvhBuildResult result_;
};

}  // namespace

BvhBuildResult BuildBvh(const std::vector<Vector3>& primMin, const std::vector<Vector3>& primMax,
                        const BvhBuildSettings& settings) {
    if (primMin.empty()) return {};
    Builder builder(primMin, primMax, settings);
    return builder.Run();
}

void RefitInnerNodes(std::vector<BvhNode>& nodes) {
    // Children have higher indices than their parent, so going backwards updates them first. Leaf
    // boxes are only read, so they must be current before the call.
    for (std::size_t i = nodes.size(); i-- > 0;) {
        BvhNode& n = nodes[i];
        if (n.count != 0) continue;
        const BvhNode& l = nodes[n.first];
        const BvhNode& r = nodes[n.first + 1];
        for (int k = 0; k < 3; ++k) {
            n.min[k] = std::min(l.min[k], r.min[k]);
            n.max[k] = std::max(l.max[k], r.max[k]);
        }
    }
}

float TreeCost(const std::vector<BvhNode>& nodes) {
    if (nodes.empty()) return 0.0f;
    const float root = std::max(NodeArea(nodes[0]), 1e-30f);
    float sum = 0.0f;
    // The root counts too, so a tree that is a single leaf of 4 primitives with a non-zero area
    // costs 4.
    for (const BvhNode& n : nodes) sum += NodeArea(n) * (n.count ? static_cast<float>(n.count) : 1.0f);
    return sum / root;
}

}  // namespace engine::physics_detail
