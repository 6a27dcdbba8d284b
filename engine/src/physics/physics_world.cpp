#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "bvh4.h"
#include "bvh_build.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "shape_cast.h"

namespace engine {

using physics_detail::BoxRay;
using physics_detail::ShapeData;
using physics_detail::ShapeHit;

// =============================================================================================
// Collider slots and their tree
// =============================================================================================

namespace {
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
// New colliders wait in a short list tested one by one until the next cast inserts them into the
// tree; more than this many at once (or more than there were before) make a fresh tree instead.
constexpr std::size_t kMaxInsert = 64;
// Insertions never make the tree deeper than this (its traversal stack is sized from
// kMaxBvhDepth); one that would, rebuilds it.
constexpr int kMaxInsertDepth = physics_detail::kMaxBvhDepth - 4;
// A refit tree whose cost grew beyond this factor of its cost when built is rebuilt.
constexpr float kWornOut = 1.6f;

// The colliders of a leaf, four to a packet. A lane holds a simple sphere inline (radius >= 0), or
// sends the cast to its slot (kGeneral), or nothing (kDead: no collider; its slot is kNone and the
// lane is free for an insertion).
constexpr float kGeneral = -1.0f;
constexpr float kDead = -2.0f;
struct alignas(16) ColliderPacket {
    float cx[4], cy[4], cz[4];
    float r[4];
    std::uint32_t slot[4];
};

// Nearest t of the unit-direction ray with each lane's sphere, from outside only; bit i of the
// result is set when lane i is hit within tMax. The same operations, in the same order, as
// SphereDistance, so the answer is the one a single collider's cast gives.
inline unsigned SpherePacketHits(const ColliderPacket& p, const Vector3& o, const Vector3& d, float tMax,
                                 float t[4]) {
#if STABLEHAND_PHYSICS_SSE
    const __m128 ocx = _mm_sub_ps(_mm_set1_ps(o.x), _mm_load_ps(p.cx));
    const __m128 ocy = _mm_sub_ps(_mm_set1_ps(o.y), _mm_load_ps(p.cy));
    const __m128 ocz = _mm_sub_ps(_mm_set1_ps(o.z), _mm_load_ps(p.cz));
    const __m128 dx = _mm_set1_ps(d.x), dy = _mm_set1_ps(d.y), dz = _mm_set1_ps(d.z);
    const __m128 r = _mm_load_ps(p.r);
    const __m128 r2 = _mm_mul_ps(r, r);
    const __m128 b = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ocx, dx), _mm_mul_ps(ocy, dy)), _mm_mul_ps(ocz, dz));
    const __m128 cc = _mm_sub_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(ocx, ocx), _mm_mul_ps(ocy, ocy)), _mm_mul_ps(ocz, ocz)), r2);
    const __m128 lx = _mm_sub_ps(ocx, _mm_mul_ps(dx, b));
    const __m128 ly = _mm_sub_ps(ocy, _mm_mul_ps(dy, b));
    const __m128 lz = _mm_sub_ps(ocz, _mm_mul_ps(dz, b));
    const __m128 disc =
        _mm_sub_ps(r2, _mm_add_ps(_mm_add_ps(_mm_mul_ps(lx, lx), _mm_mul_ps(ly, ly)), _mm_mul_ps(lz, lz)));
    const __m128 zero = _mm_setzero_ps();
    __m128 ok = _mm_and_ps(_mm_cmpge_ps(r, zero), _mm_cmpge_ps(cc, zero));
    ok = _mm_and_ps(ok, _mm_and_ps(_mm_cmplt_ps(b, zero), _mm_cmpge_ps(disc, zero)));
    if (_mm_movemask_ps(ok) == 0) return 0;
    const __m128 tt = _mm_div_ps(cc, _mm_add_ps(_mm_sub_ps(zero, b), _mm_sqrt_ps(_mm_max_ps(disc, zero))));
    ok = _mm_and_ps(ok, _mm_cmple_ps(tt, _mm_set1_ps(tMax)));
    _mm_storeu_ps(t, tt);
    return static_cast<unsigned>(_mm_movemask_ps(ok));
#else
    unsigned mask = 0;
    for (int i = 0; i < 4; ++i) {
        if (!(p.r[i] >= 0.0f)) continue;
        t[i] = physics_detail::SphereDistance(o, d, Vector3(p.cx[i], p.cy[i], p.cz[i]), p.r[i]);
        if (t[i] >= 0.0f && t[i] <= tMax) mask |= 1u << i;
    }
    return mask;
#endif
}

}  // namespace

struct PhysicsWorld::Colliders {
    struct Slot {
        Collider* collider = nullptr;  // nullptr: free
        ShapeData shape;
        bool dirty = true;           // shape parameters changed since `shape` was prepared
        std::uint32_t lane = kNone;  // packet * 4 + lane of its place in the tree, while in it
    };

    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> loose;      // live slots not in the tree
    std::vector<std::uint32_t> meshSlots;  // live mesh collider slots (their mesh may change)
    physics_detail::Bvh4 tree;             // leaf lanes: first packet and packet count
    std::vector<ColliderPacket> packets;
    std::size_t live = 0;
    std::uint64_t syncedChangeCount = 0;
    bool anyDirty = true;
    bool loosened = false;  // a collider left the tree since its boxes were last made tight
    // The cost the tree would have if nothing had moved since it was built: a refit tree that
    // costs much more has worn out. Insertions carry it along, so that growing is not wear.
    float referenceCost = 0;
    std::uint64_t rebuilds = 0;
    std::uint64_t refits = 0;
    std::uint64_t insertions = 0;
    std::size_t builtOver = 0;           // colliders in the tree when it was last built
    std::size_t insertedSinceBuild = 0;  // colliders inserted one by one since then
    std::vector<std::uint32_t> scratch;  // the members of a leaf being split

    std::uint32_t Add(Collider& c) {
        std::uint32_t s;
        if (!freeSlots.empty()) {
            s = freeSlots.back();
            freeSlots.pop_back();
        } else {
            s = static_cast<std::uint32_t>(slots.size());
            slots.emplace_back();
        }
        Slot& slot = slots[s];
        slot.collider = &c;
        slot.dirty = true;
        slot.lane = kNone;
        loose.push_back(s);
        if (c.Shape() == ColliderShape::Mesh) meshSlots.push_back(s);
        ++live;
        anyDirty = true;
        return s;
    }

    void Remove(std::uint32_t s) {
        if (s >= slots.size() || !slots[s].collider) return;
        Slot& slot = slots[s];
        if (slot.collider->Shape() == ColliderShape::Mesh) std::erase(meshSlots, s);
        slot.collider = nullptr;
        slot.shape.castable = false;
        --live;
        if (slot.lane != kNone) {
            // Its lane is free for the next insertion; the boxes above still hold it until the
            // next refit, which only makes the tree slower, never wrong.
            ColliderPacket& p = packets[slot.lane / 4];
            p.r[slot.lane % 4] = kDead;
            p.slot[slot.lane % 4] = kNone;
            slot.lane = kNone;
            loosened = true;
        } else {
            std::erase(loose, s);
        }
        freeSlots.push_back(s);
    }

    void MarkDirty(std::uint32_t s) {
        if (s >= slots.size() || !slots[s].collider) return;
        slots[s].dirty = true;
        anyDirty = true;
    }

    void WriteLeaf(const Slot& slot) {
        ColliderPacket& p = packets[slot.lane / 4];
        const std::uint32_t i = slot.lane % 4;
        const ShapeData& sh = slot.shape;
        if (sh.simpleSphere && sh.castable) {
            p.cx[i] = sh.worldCenter.x;
            p.cy[i] = sh.worldCenter.y;
            p.cz[i] = sh.worldCenter.z;
            p.r[i] = sh.worldRadius;
        } else {
            p.r[i] = kGeneral;
        }
    }

    // Brings every slot up to the current poses and shapes, then the tree up to the slots.
    void Sync() {
        for (std::uint32_t s : meshSlots) {
            auto& mc = static_cast<MeshCollider&>(*slots[s].collider);
            if (mc.RefreshBvh()) {
                slots[s].dirty = true;
                anyDirty = true;
            }
        }
        const std::uint64_t changes = Transform::ChangeCount();
        if (changes == syncedChangeCount && !anyDirty && loose.empty() && !loosened) return;

        bool treeMoved = false;
        for (Slot& slot : slots) {
            if (!slot.collider) continue;
            const Matrix4x4& m = slot.collider->transform().LocalToWorldMatrix();
            // A skinned mesh moves with its bones as well: its box is looked at again.
            const bool posed = slot.collider->Shape() == ColliderShape::SkinnedMesh;
            if (!slot.dirty && m == slot.shape.matrix && !posed) continue;
            const bool moved = slot.dirty || m != slot.shape.matrix;
            const Vector3 oldMin = slot.shape.boundsMin, oldMax = slot.shape.boundsMax;
            physics_detail::PrepareShape(*slot.collider, m, slot.shape);
            slot.dirty = false;
            if (!moved && slot.shape.boundsMin == oldMin && slot.shape.boundsMax == oldMax) continue;
            if (slot.lane != kNone) {
                WriteLeaf(slot);
                treeMoved = true;
            }
        }
        syncedChangeCount = changes;
        anyDirty = false;

        // Many newcomers at once (a level being made) are worth a fresh build; a few are inserted.
        if (!loose.empty() && (loose.size() > kMaxInsert || loose.size() * 2 > live)) {
            Rebuild();
            return;
        }
        if (treeMoved || loosened) {
            Refit();
            if (physics_detail::TreeCost(tree) > referenceCost * kWornOut) {
                Rebuild();
                return;
            }
        }
        if (!loose.empty()) {
            const float before = physics_detail::TreeCost(tree);
            for (std::uint32_t s : loose)
                if (!Insert(s)) {
                    Rebuild();  // the tree would grow too deep where the newcomers crowd
                    return;
                }
            insertedSinceBuild += loose.size();
            loose.clear();
            const float after = physics_detail::TreeCost(tree);
            referenceCost = before > 0.0f ? referenceCost * (after / before) : after;
            // Lanes emptied by leaving colliders are refilled by later insertions; a tree that
            // holds far more packets than its colliders need is made anew. Insertion places
            // well but not as well as a build over everything: once as many have been inserted
            // as the tree was built over, it is built anew, so rebuilds get rarer as it grows.
            if (packets.size() > 4 * (live / 4 + 16) ||
                insertedSinceBuild > std::max<std::size_t>(builtOver, 32))
                Rebuild();
        }
    }

    void Rebuild() {
        for (Slot& slot : slots) slot.lane = kNone;
        std::vector<std::uint32_t> members;
        std::vector<Vector3> lo, hi;
        members.reserve(live);
        for (std::uint32_t i = 0; i < slots.size(); ++i) {
            if (!slots[i].collider) continue;
            members.push_back(i);
            lo.push_back(slots[i].shape.boundsMin);
            hi.push_back(slots[i].shape.boundsMax);
        }
        physics_detail::BvhBuildSettings settings;
        settings.maxLeafSize = 4;  // one packet
        settings.traversalCost = 1.0f;
        settings.primitiveCost = 0.3f;  // a packet tests four spheres for about the price of a box
        const physics_detail::BvhBuildResult built = physics_detail::BuildBvh(lo, hi, settings);
        tree = physics_detail::CollapseToBvh4(built.nodes);
        packets.clear();
        for (physics_detail::Bvh4Node& node : tree.nodes)
            for (int lane = 0; lane < 4; ++lane) {
                if (node.count[lane] == 0) continue;
                const auto first = static_cast<std::uint32_t>(node.child[lane]);
                const std::uint32_t count = node.count[lane];
                const auto firstPacket = static_cast<std::uint32_t>(packets.size());
                for (std::uint32_t k = 0; k < count; ++k) {
                    if (k % 4 == 0) packets.push_back(EmptyPacket());
                    const std::uint32_t s = members[built.order[first + k]];
                    Place(s, (firstPacket + k / 4) * 4 + k % 4);
                }
                node.child[lane] = static_cast<std::int32_t>(firstPacket);
                node.count[lane] = static_cast<std::uint32_t>(packets.size()) - firstPacket;
            }
        loose.clear();
        loosened = false;
        builtOver = members.size();
        insertedSinceBuild = 0;
        referenceCost = physics_detail::TreeCost(tree);
        ++rebuilds;
    }

    static ColliderPacket EmptyPacket() {
        ColliderPacket empty{};
        for (int l = 0; l < 4; ++l) {
            empty.r[l] = kDead;
            empty.slot[l] = kNone;
        }
        return empty;
    }

    void Place(std::uint32_t s, std::uint32_t at) {
        packets[at / 4].slot[at % 4] = s;
        slots[s].lane = at;
        WriteLeaf(slots[s]);
    }

    // The box of lane `lane` of node `n` grown to hold the slot's bounds.
    void GrowLane(physics_detail::Bvh4Node& n, int lane, const ShapeData& sh) const {
        for (int k = 0; k < 3; ++k) {
            n.lo[k][lane] = std::min(n.lo[k][lane], sh.boundsMin[k]);
            n.hi[k][lane] = std::max(n.hi[k][lane], sh.boundsMax[k]);
        }
    }

    // Tight box of the given slots, written into lane `lane` of node `n`.
    void SetLaneBox(std::size_t n, int lane, const std::uint32_t* members, std::size_t count) {
        float lo[3], hi[3];
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::numeric_limits<float>::infinity();
            hi[k] = -std::numeric_limits<float>::infinity();
        }
        for (std::size_t i = 0; i < count; ++i) {
            const ShapeData& sh = slots[members[i]].shape;
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], sh.boundsMin[k]);
                hi[k] = std::max(hi[k], sh.boundsMax[k]);
            }
        }
        for (int k = 0; k < 3; ++k) {
            tree.nodes[n].lo[k][lane] = lo[k];
            tree.nodes[n].hi[k][lane] = hi[k];
        }
    }

    // Puts `members` into `packetCount` packets from `first` on, which are emptied first.
    void FillLeaf(std::uint32_t first, std::uint32_t packetCount, const std::uint32_t* members,
                  std::size_t count) {
        for (std::uint32_t p = first; p < first + packetCount; ++p) packets[p] = EmptyPacket();
        for (std::size_t i = 0; i < count; ++i) Place(members[i], first * 4 + static_cast<std::uint32_t>(i));
    }

    // Inserts a prepared slot: down the tree through the child whose box grows least, into a free
    // lane of the leaf reached; a full leaf is split in two along its longest spread, the new half
    // taking a free lane of the node or a new node in the leaf's place. False when that would make
    // the tree deeper than its traversal allows (the slot is not in the tree then; boxes on the
    // way may have grown, which is harmless).
    bool Insert(std::uint32_t s) {
        const ShapeData& sh = slots[s].shape;
        if (tree.nodes.empty()) {
            tree.nodes.emplace_back();
            physics_detail::Bvh4Node& root = tree.nodes[0];
            for (int lane = 0; lane < 4; ++lane) {
                root.child[lane] = -1;
                root.count[lane] = 0;
                for (int k = 0; k < 3; ++k) {
                    root.lo[k][lane] = std::numeric_limits<float>::infinity();
                    root.hi[k][lane] = -std::numeric_limits<float>::infinity();
                }
            }
            tree.depth = 0;
        }
        std::size_t at = 0;
        int depth = 0;
        for (;;) {
            physics_detail::Bvh4Node& n = tree.nodes[at];
            int best = -1, free = -1;
            float bestGrowth = std::numeric_limits<float>::infinity();
            float bestArea = std::numeric_limits<float>::infinity();
            for (int lane = 0; lane < 4; ++lane) {
                if (n.child[lane] < 0) {
                    if (free < 0) free = lane;
                    continue;
                }
                const float area = LaneArea(n, lane, nullptr);
                const float growth = LaneArea(n, lane, &sh) - area;
                if (growth < bestGrowth || (growth == bestGrowth && area < bestArea)) {
                    best = lane;
                    bestGrowth = growth;
                    bestArea = area;
                }
            }
            if (best < 0) {
                // An empty node (only the root can be one): the slot becomes its first leaf.
                const auto packet = static_cast<std::uint32_t>(packets.size());
                packets.push_back(EmptyPacket());
                n.child[free] = static_cast<std::int32_t>(packet);
                n.count[free] = 1;
                Place(s, packet * 4);
                SetLaneBox(at, free, &s, 1);
                break;
            }
            if (n.count[best] == 0) {
                GrowLane(n, best, sh);
                at = static_cast<std::size_t>(n.child[best]);
                ++depth;
                continue;
            }
            const auto first = static_cast<std::uint32_t>(n.child[best]);
            const std::uint32_t count = n.count[best];
            std::uint32_t room = kNone;
            for (std::uint32_t p = first; p < first + count && room == kNone; ++p)
                for (std::uint32_t l = 0; l < 4; ++l)
                    if (packets[p].slot[l] == kNone) {
                        room = p * 4 + l;
                        break;
                    }
            if (room != kNone) {
                GrowLane(n, best, sh);
                Place(s, room);
                break;
            }
            if (free < 0 && depth + 1 >= kMaxInsertDepth) return false;
            SplitLeaf(at, best, free, s, depth);
            break;
        }
        ++insertions;
        return true;
    }

    // The full leaf in lane `lane` of node `at`, with slot `s` added, split into two halves by the
    // median of their centres along the axis where they spread most. The first half stays in the
    // leaf's packets; the second goes to new packets, in lane `free` of the node or, without one,
    // under a new node that takes the leaf's place.
    void SplitLeaf(std::size_t at, int lane, int free, std::uint32_t s, int depth) {
        const auto first = static_cast<std::uint32_t>(tree.nodes[at].child[lane]);
        const std::uint32_t count = tree.nodes[at].count[lane];
        scratch.clear();
        for (std::uint32_t p = first; p < first + count; ++p)
            for (std::uint32_t l = 0; l < 4; ++l)
                if (packets[p].slot[l] != kNone) scratch.push_back(packets[p].slot[l]);
        scratch.push_back(s);
        const auto centre = [&](std::uint32_t m, int k) {
            return slots[m].shape.boundsMin[k] + slots[m].shape.boundsMax[k];
        };
        int axis = 0;
        float spread = -1.0f;
        for (int k = 0; k < 3; ++k) {
            float lo = std::numeric_limits<float>::infinity(), hi = -lo;
            for (std::uint32_t m : scratch) {
                lo = std::min(lo, centre(m, k));
                hi = std::max(hi, centre(m, k));
            }
            if (hi - lo > spread) {
                spread = hi - lo;
                axis = k;
            }
        }
        const std::size_t half = scratch.size() / 2;
        std::nth_element(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(half), scratch.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return centre(a, axis) < centre(b, axis); });
        const std::uint32_t* second = scratch.data() + half;
        const std::size_t secondCount = scratch.size() - half;
        const auto newFirst = static_cast<std::uint32_t>(packets.size());
        const auto newCount = static_cast<std::uint32_t>((secondCount + 3) / 4);
        for (std::uint32_t p = 0; p < newCount; ++p) packets.push_back(EmptyPacket());
        FillLeaf(first, count, scratch.data(), half);
        FillLeaf(newFirst, newCount, second, secondCount);

        std::size_t holder = at;  // the node whose lanes hold the two halves
        int firstLane = lane, secondLane = free;
        if (free < 0) {
            const auto made = static_cast<std::int32_t>(tree.nodes.size());
            tree.nodes.emplace_back();
            physics_detail::Bvh4Node& node = tree.nodes.back();
            for (int l = 0; l < 4; ++l) {
                node.child[l] = -1;
                node.count[l] = 0;
                for (int k = 0; k < 3; ++k) {
                    node.lo[k][l] = std::numeric_limits<float>::infinity();
                    node.hi[k][l] = -std::numeric_limits<float>::infinity();
                }
            }
            node.child[0] = static_cast<std::int32_t>(first);
            node.count[0] = count;
            physics_detail::Bvh4Node& parent = tree.nodes[at];
            parent.child[lane] = made;
            parent.count[lane] = 0;
            GrowLane(parent, lane, slots[s].shape);
            holder = static_cast<std::size_t>(made);
            firstLane = 0;
            secondLane = 1;
            tree.depth = std::max(tree.depth, depth + 1);
        }
        physics_detail::Bvh4Node& h = tree.nodes[holder];
        h.child[secondLane] = static_cast<std::int32_t>(newFirst);
        h.count[secondLane] = newCount;
        SetLaneBox(holder, firstLane, scratch.data(), half);
        SetLaneBox(holder, secondLane, second, secondCount);
    }

    // Surface area of a lane's box, grown to hold `with` when given; 0 for an empty box.
    static float LaneArea(const physics_detail::Bvh4Node& n, int lane, const ShapeData* with) {
        float d[3];
        for (int k = 0; k < 3; ++k) {
            float lo = n.lo[k][lane], hi = n.hi[k][lane];
            if (with) {
                lo = std::min(lo, with->boundsMin[k]);
                hi = std::max(hi, with->boundsMax[k]);
            }
            if (!(hi >= lo)) return 0.0f;
            d[k] = hi - lo;
        }
        return 2.0f * (d[0] * d[1] + d[1] * d[2] + d[2] * d[0]);
    }

    void Refit() {
        physics_detail::RefitBvh4(tree, [&](std::uint32_t first, std::uint32_t count, float* lo, float* hi) {
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::numeric_limits<float>::infinity();
                hi[k] = -std::numeric_limits<float>::infinity();
            }
            for (std::uint32_t p = first; p < first + count; ++p)
                for (int l = 0; l < 4; ++l) {
                    if (packets[p].slot[l] == kNone) continue;
                    const ShapeData& sh = slots[packets[p].slot[l]].shape;
                    for (int k = 0; k < 3; ++k) {
                        lo[k] = std::min(lo[k], sh.boundsMin[k]);
                        hi[k] = std::max(hi[k], sh.boundsMax[k]);
                    }
                }
        });
        loosened = false;
        ++refits;
    }

    // Calls hit(slot, shapeHit) for every collider the ray hits within tMax (which `hit` may
    // lower), nearest boxes first.
    template <class Hit>
    void Cast(const Vector3& o, const Vector3& d, float& tMax, Hit&& hit) const {
        for (std::uint32_t s : loose) {
            ShapeHit sh;
            if (physics_detail::CastShape(slots[s].shape, o, d, tMax, sh)) hit(s, sh);
        }
        const BoxRay br(o, d, 0.0f);
        const ColliderPacket* ps = packets.data();
        physics_detail::TraverseBvh4(
            tree, br, tMax, [&](std::uint32_t first, std::uint32_t count, float& limit) {
                for (std::uint32_t p = first; p < first + count; ++p) {
                    const ColliderPacket& packet = ps[p];
                    float t[4];
                    for (unsigned hits = SpherePacketHits(packet, o, d, limit, t); hits;) {
                        const int i = __builtin_ctz(hits);
                        hits &= hits - 1;
                        if (t[i] > limit) continue;  // a nearer lane of this packet came first
                        ShapeHit sh;
                        sh.t = t[i];
                        sh.normal = Vector3(packet.cx[i], packet.cy[i], packet.cz[i]);
                        sh.normalFromCentre = true;
                        hit(packet.slot[i], sh);
                    }
                    for (int i = 0; i < 4; ++i) {
                        if (packet.r[i] != kGeneral) continue;
                        ShapeHit sh;
                        if (physics_detail::CastShape(slots[packet.slot[i]].shape, o, d, limit, sh))
                            hit(packet.slot[i], sh);
                    }
                }
            });
    }
};

// =============================================================================================
// PhysicsWorld
// =============================================================================================

namespace {
// The last world asked for by Current(), so that casts skip the service look-up.
World* g_cachedWorld = nullptr;
PhysicsWorld* g_cachedPhysics = nullptr;

}  // namespace

PhysicsWorld::PhysicsWorld(World& world) : world_(world), colliders_(std::make_unique<Colliders>()) {
    colliders_->syncedChangeCount = Transform::ChangeCount();
    hook_ = world_.AddHook(FramePhase::FixedStep, [this] { Simulate(world_.time().fixedDeltaTime); });
}

PhysicsWorld::~PhysicsWorld() {
    world_.RemoveHook(hook_);
    if (g_cachedPhysics == this) {
        g_cachedPhysics = nullptr;
        g_cachedWorld = nullptr;
    }
    for (auto& slot : colliders_->slots)
        if (slot.collider) slot.collider->physics_ = nullptr;
    for (Rigidbody* body : bodies_) body->physics_ = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() {
    World* world = World::Current();
    if (!world) return nullptr;
    if (world == g_cachedWorld && g_cachedPhysics) return g_cachedPhysics;
    PhysicsWorld& physics = world->Service<PhysicsWorld>();
    g_cachedWorld = world;
    g_cachedPhysics = &physics;
    return &physics;
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask) {
    Vector3 d;
    if (!physics_detail::UnitDirection(ray.direction, d) || !(maxDistance >= 0.0f) || mask.IsEmpty())
        return false;
    Colliders& cs = *colliders_;
    cs.Sync();
    const Vector3 o = ray.origin;
    float best = maxDistance;
    std::uint32_t bestSlot = kNone;
    ShapeHit bestHit;
    cs.Cast(o, d, best, [&](std::uint32_t s, const ShapeHit& sh) {
        if (!mask.Contains(cs.slots[s].collider->gameObject().Layer())) return;
        best = sh.t;
        bestSlot = s;
        bestHit = sh;
    });
    if (bestSlot == kNone) return false;
    physics_detail::CompleteHit(*cs.slots[bestSlot].collider, bestHit, o, d, hit, !bodies_.empty());
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask) {
    std::vector<RaycastHit> hits;
    Vector3 d;
    if (!physics_detail::UnitDirection(ray.direction, d) || !(maxDistance >= 0.0f) || mask.IsEmpty())
        return hits;
    Colliders& cs = *colliders_;
    cs.Sync();
    const Vector3 o = ray.origin;
    float limit = maxDistance;  // never lowered: every hit counts
    cs.Cast(o, d, limit, [&](std::uint32_t s, const ShapeHit& sh) {
        Collider& c = *cs.slots[s].collider;
        if (!mask.Contains(c.gameObject().Layer())) return;
        RaycastHit h;
        physics_detail::CompleteHit(c, sh, o, d, h, !bodies_.empty());
        hits.push_back(h);
    });
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

void PhysicsWorld::Simulate(float dt) {
    // Integration moves transforms only; nothing it calls can add or remove bodies.
    for (Rigidbody* body : bodies_) body->Integrate(dt, gravity_);
}

std::size_t PhysicsWorld::ColliderCount() const {
    return colliders_->live;
}
std::uint64_t PhysicsWorld::TreeRebuilds() const {
    return colliders_->rebuilds;
}
std::uint64_t PhysicsWorld::TreeRefits() const {
    return colliders_->refits;
}
std::uint64_t PhysicsWorld::TreeInsertions() const {
    return colliders_->insertions;
}

std::uint32_t PhysicsWorld::AddCollider(Collider& collider) {
    return colliders_->Add(collider);
}
void PhysicsWorld::RemoveCollider(std::uint32_t slot) {
    colliders_->Remove(slot);
}
void PhysicsWorld::ColliderShapeChanged(std::uint32_t slot) {
    colliders_->MarkDirty(slot);
}

std::uint32_t PhysicsWorld::AddBody(Rigidbody& body) {
    bodies_.push_back(&body);
    return static_cast<std::uint32_t>(bodies_.size() - 1);
}

void PhysicsWorld::RemoveBody(std::uint32_t slot) {
    if (slot >= bodies_.size()) return;
    // Swap-remove: the body moved into the hole takes over the slot number.
    bodies_[slot] = bodies_.back();
    bodies_[slot]->slot_ = slot;
    bodies_.pop_back();
}

}  // namespace engine
