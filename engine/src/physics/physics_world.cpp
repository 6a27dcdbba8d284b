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

// What a leaf entry holds for its collider: a simple sphere inline (radius >= 0), or a pointer to
// look at the slot (kGeneral), or nothing (kDead: the collider left; freed at the next rebuild).
constexpr float kGeneral = -1.0f;
constexpr float kDead = -2.0f;
struct LeafEntry {
    Vector3 centre{0};
    float radius = kDead;
    std::uint32_t slot = kNone;
};

}  // namespace

struct PhysicsWorld::Colliders {
    struct Slot {
        Collider* collider = nullptr;  // nullptr: free, or retired (left but still in the tree)
        ShapeData shape;
        bool dirty = true;   // shape parameters changed since `shape` was prepared
        std::uint32_t leaf = kNone;  // its entry in `leaves` while in the tree
    };

    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> loose;      // live slots not in the tree
    std::vector<std::uint32_t> meshSlots;  // live mesh collider slots (their mesh may change)
    physics_detail::Bvh4 tree;             // leaf lanes index `leaves`
    std::vector<LeafEntry> leaves;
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
        slot.leaf = kNone;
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
        if (slot.leaf != kNone) {
            leaves[slot.leaf].radius = kDead;  // the tree still names it; freed at the next rebuild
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
        LeafEntry& e = leaves[slot.leaf];
        const ShapeData& sh = slot.shape;
        if (sh.simpleSphere && sh.castable) {
            e.centre = sh.worldCenter;
            e.radius = sh.worldRadius;
        } else {
            e.radius = kGeneral;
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
            if (slot.leaf != kNone) {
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
            if (!slot.collider && slot.leaf != kNone) freeSlots.push_back(i);
            slot.leaf = kNone;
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
        settings.maxLeafSize = 4;
        settings.traversalCost = 1.0f;
        settings.primitiveCost = 0.4f;  // an inline sphere test is cheaper than a box visit
        const physics_detail::BvhBuildResult built = physics_detail::BuildBvh(lo, hi, settings);
        tree = physics_detail::CollapseToBvh4(built.nodes);
        leaves.assign(built.order.size(), LeafEntry{});
        for (std::size_t i = 0; i < built.order.size(); ++i) {
            Slot& slot = slots[members[built.order[i]]];
            slot.leaf = static_cast<std::uint32_t>(i);
            leaves[i].slot = members[built.order[i]];
            WriteLeaf(slot);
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
            for (std::uint32_t i = first; i < first + count; ++i) {
                const ShapeData& sh = slots[leaves[i].slot].shape;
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
        const LeafEntry* entries = leaves.data();
        physics_detail::TraverseBvh4(tree, br, tMax, [&](std::uint32_t first, std::uint32_t count, float& limit) {
            for (std::uint32_t i = first; i < first + count; ++i) {
                const LeafEntry& e = entries[i];
                if (e.radius >= 0.0f) {
                    const float t = physics_detail::SphereDistance(o, d, e.centre, e.radius);
                    if (t < 0.0f || t > limit) continue;
                    ShapeHit sh;
                    sh.t = t;
                    sh.normal = math::Normalized(o + d * t - e.centre);
                    hit(e.slot, sh);
                } else if (e.radius == kGeneral) {
                    ShapeHit sh;
                    if (physics_detail::CastShape(slots[e.slot].shape, o, d, limit, sh)) hit(e.slot, sh);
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
    if (!physics_detail::UnitDirection(ray.direction, d) || !(maxDistance >= 0.0f) || mask.IsEmpty()) return false;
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
    if (!physics_detail::UnitDirection(ray.direction, d) || !(maxDistance >= 0.0f) || mask.IsEmpty()) return hits;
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

std::size_t PhysicsWorld::ColliderCount() const { return colliders_->live; }
std::uint64_t PhysicsWorld::TreeRebuilds() const { return colliders_->rebuilds; }
std::uint64_t PhysicsWorld::TreeRefits() const { return colliders_->refits; }

std::uint32_t PhysicsWorld::AddCollider(Collider& collider) { return colliders_->Add(collider); }
void PhysicsWorld::RemoveCollider(std::uint32_t slot) { colliders_->Remove(slot); }
void PhysicsWorld::ColliderShapeChanged(std::uint32_t slot) { colliders_->MarkDirty(slot); }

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
