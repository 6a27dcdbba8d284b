#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "bvh_build.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "shape_cast.h"

namespace engine {

using physics_detail::BoxRay;
using physics_detail::BvhNode;
using physics_detail::HitBox;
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
}  // namespace

struct PhysicsWorld::Colliders {
    struct Slot {
        Collider* collider = nullptr;  // nullptr: free, or retired (left but still in the tree)
        ShapeData shape;
        bool dirty = true;   // shape parameters changed since `shape` was prepared
        bool inTree = false;
    };

    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> loose;      // live slots not in the tree
    std::vector<std::uint32_t> meshSlots;  // live mesh collider slots (their mesh may change)
    std::vector<BvhNode> nodes;
    std::vector<std::uint32_t> leafSlots;  // slot of each leaf entry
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
        slot.inTree = false;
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
        if (slot.inTree) {
            ++retired;  // the tree still names it; freed at the next rebuild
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
            treeMoved = treeMoved || slot.inTree;
        }
        syncedChangeCount = changes;
        anyDirty = false;

        if (loose.size() > kMaxLoose || (retired > 16 && retired * 4 > live)) {
            Rebuild();
        } else if (treeMoved) {
            Refit();
            if (physics_detail::TreeCost(nodes) > builtCost * kWornOut) Rebuild();
        }
    }

    void Rebuild() {
        for (std::uint32_t i = 0; i < slots.size(); ++i) {
            Slot& slot = slots[i];
            if (!slot.collider && slot.inTree) freeSlots.push_back(i);
            slot.inTree = false;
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
        settings.maxLeafSize = 2;
        settings.traversalCost = 1.0f;
        settings.primitiveCost = 1.0f;
        physics_detail::BvhBuildResult built = physics_detail::BuildBvh(lo, hi, settings);
        nodes = std::move(built.nodes);
        leafSlots.resize(built.order.size());
        for (std::size_t i = 0; i < built.order.size(); ++i) {
            leafSlots[i] = members[built.order[i]];
            slots[leafSlots[i]].inTree = true;
        }
        loose.clear();
        builtCost = physics_detail::TreeCost(nodes);
        ++rebuilds;
    }

    void Refit() {
        for (BvhNode& n : nodes) {
            if (n.count == 0) continue;
            Vector3 lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
            for (std::uint32_t i = n.first; i < n.first + n.count; ++i) {
                const ShapeData& s = slots[leafSlots[i]].shape;
                lo = glm::min(lo, s.boundsMin);
                hi = glm::max(hi, s.boundsMax);
            }
            for (int k = 0; k < 3; ++k) {
                n.min[k] = lo[k];
                n.max[k] = hi[k];
            }
        }
        physics_detail::RefitInnerNodes(nodes);
        ++refits;
    }

    // Calls visit(slot) for every slot whose box the ray enters within tMax(); tMax() is read
    // again after each visit so that a nearer hit prunes what is left.
    template <class Visit, class Limit>
    void Traverse(const Vector3& o, const Vector3& d, Visit&& visit, Limit&& tMax) const {
        for (std::uint32_t s : loose) visit(s);
        if (nodes.empty()) return;
        const BoxRay br(o, d, 0.0f);
        float tEnter;
        if (!HitBox(nodes[0], br, tMax(), tEnter)) return;
        struct Pending {
            std::uint32_t node;
            float t;
        };
        Pending stack[physics_detail::kMaxBvhDepth + 4];
        int sp = 0;
        std::uint32_t current = 0;
        for (;;) {
            const BvhNode& n = nodes[current];
            if (n.count != 0) {
                for (std::uint32_t i = n.first; i < n.first + n.count; ++i) visit(leafSlots[i]);
            } else {
                float tl, tr;
                const float limit = tMax();
                const bool hl = HitBox(nodes[n.first], br, limit, tl);
                const bool hr = HitBox(nodes[n.first + 1], br, limit, tr);
                if (hl && hr) {
                    if (tr < tl) {
                        stack[sp++] = {n.first, tl};
                        current = n.first + 1;
                    } else {
                        stack[sp++] = {n.first + 1, tr};
                        current = n.first;
                    }
                    continue;
                }
                if (hl || hr) {
                    current = hl ? n.first : n.first + 1;
                    continue;
                }
            }
            for (;;) {
                if (sp == 0) return;
                --sp;
                if (stack[sp].t <= tMax() * physics_detail::kFarWiden) {
                    current = stack[sp].node;
                    break;
                }
            }
        }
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
    cs.Traverse(
        o, d,
        [&](std::uint32_t s) {
            const Colliders::Slot& slot = cs.slots[s];
            ShapeHit sh;
            if (!physics_detail::CastShape(slot.shape, o, d, best, sh)) return;
            if (!mask.Contains(slot.collider->gameObject().Layer())) return;
            best = sh.t;
            bestSlot = s;
            bestHit = sh;
        },
        [&] { return best; });
    if (bestSlot == kNone) return false;
    physics_detail::CompleteHit(*cs.slots[bestSlot].collider, bestHit, o, d, hit);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask) {
    std::vector<RaycastHit> hits;
    Vector3 d;
    if (!physics_detail::UnitDirection(ray.direction, d) || !(maxDistance >= 0.0f) || mask.IsEmpty()) return hits;
    Colliders& cs = *colliders_;
    cs.Sync();
    const Vector3 o = ray.origin;
    cs.Traverse(
        o, d,
        [&](std::uint32_t s) {
            const Colliders::Slot& slot = cs.slots[s];
            ShapeHit sh;
            if (!physics_detail::CastShape(slot.shape, o, d, maxDistance, sh)) return;
            if (!mask.Contains(slot.collider->gameObject().Layer())) return;
            RaycastHit h;
            physics_detail::CompleteHit(*slot.collider, sh, o, d, h);
            hits.push_back(h);
        },
        [&] { return maxDistance; });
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
