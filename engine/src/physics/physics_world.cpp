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
// New colliders wait in a short list tested one by one; more than this many start a rebuild.
constexpr std::size_t kMaxLoose = 8;
// A refit tree whose cost grew beyond this factor of its cost when built is rebuilt.
constexpr float kWornOut = 1.6f;

// The colliders of a leaf, four to a packet. A lane holds a simple sphere inline (radius >= 0), or
// sends the cast to its slot (kGeneral), or nothing (kDead: no collider, or one that left and is
// freed at the next rebuild).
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
        Collider* collider = nullptr;  // nullptr: free, or retired (left but still in the tree)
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
    std::size_t retired = 0;
    std::uint64_t syncedChangeCount = 0;
    bool anyDirty = true;
    float builtCost = 0;
    std::uint64_t rebuilds = 0;
    std::uint64_t refits = 0;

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
            packets[slot.lane / 4].r[slot.lane % 4] =
                kDead;  // the tree still names it; freed at the next rebuild
            ++retired;
        } else {
            std::erase(loose, s);
            freeSlots.push_back(s);
        }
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
        if (changes == syncedChangeCount && !anyDirty) return;

        bool treeMoved = false;
        for (Slot& slot : slots) {
            if (!slot.collider) continue;
            const Matrix4x4& m = slot.collider->transform().LocalToWorldMatrix();
            if (!slot.dirty && m == slot.shape.matrix) continue;
            physics_detail::PrepareShape(*slot.collider, m, slot.shape);
            slot.dirty = false;
            if (slot.lane != kNone) {
                WriteLeaf(slot);
                treeMoved = true;
            }
        }
        syncedChangeCount = changes;
        anyDirty = false;

        if (loose.size() > kMaxLoose || (retired > 16 && retired * 4 > live)) {
            Rebuild();
        } else if (treeMoved) {
            Refit();
            if (physics_detail::TreeCost(tree) > builtCost * kWornOut) Rebuild();
        }
    }

    void Rebuild() {
        for (std::uint32_t i = 0; i < slots.size(); ++i) {
            Slot& slot = slots[i];
            if (!slot.collider && slot.lane != kNone) freeSlots.push_back(i);
            slot.lane = kNone;
        }
        retired = 0;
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
                    if (k % 4 == 0) {
                        ColliderPacket empty{};
                        for (int l = 0; l < 4; ++l) {
                            empty.r[l] = kDead;
                            empty.slot[l] = kNone;
                        }
                        packets.push_back(empty);
                    }
                    const std::uint32_t s = members[built.order[first + k]];
                    const std::uint32_t at = (firstPacket + k / 4) * 4 + k % 4;
                    packets[at / 4].slot[at % 4] = s;
                    slots[s].lane = at;
                    WriteLeaf(slots[s]);
                }
                node.child[lane] = static_cast<std::int32_t>(firstPacket);
                node.count[lane] = static_cast<std::uint32_t>(packets.size()) - firstPacket;
            }
        loose.clear();
        builtCost = physics_detail::TreeCost(tree);
        ++rebuilds;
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
