// engine/physics/physics_world.h — the physics of one World: its colliders, bodies and casts.
//
// A WorldService (world.Service<PhysicsWorld>()), created the first time a collider or body of the
// world is enabled. It keeps the registered colliders in a 4-wide bounding-volume tree over their
// world bounds, with spheres stored in the leaves and tested four at a time; the tree is brought
// up to date lazily, at the next cast after something changed (any transform, a shape parameter,
// a collider joining or leaving): a move refits it, a new collider is inserted into it (down the
// children whose boxes grow least, splitting a full leaf), a leaving one frees its place, and
// many joins at once (a level being made) or a worn-out refit rebuild it. Casts therefore always
// see the current poses.
// It adds a FixedStep hook that integrates the registered rigid bodies once per fixed step, after
// FixedUpdate.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

class Collider;
class Rigidbody;

class PhysicsWorld final : public WorldService {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The physics of the current world, or nullptr when there is no current world.
    static PhysicsWorld* Current();

    World& world() const { return world_; }

    /// m/s², default (0, -9.81, 0).
    const Vector3& Gravity() const { return gravity_; }
    void SetGravity(const Vector3& gravity) { gravity_ = gravity; }

    /// Nearest hit on an enabled collider of an active object whose layer is in `mask`, within
    /// `maxDistance` (world units) of the ray's origin. The ray's direction need not be unit length
    /// (a zero direction hits nothing). `hit` is written only on a hit.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity(),
                 LayerMask mask = LayerMask::DefaultRaycastLayers());
    /// Every collider the ray hits (its nearest hit on each), nearest first.
    std::vector<RaycastHit> RaycastAll(const Ray& ray,
                                       float maxDistance = std::numeric_limits<float>::infinity(),
                                       LayerMask mask = LayerMask::DefaultRaycastLayers());

    /// Integrates every registered non-kinematic body by `dt` seconds (the FixedStep hook calls
    /// this with the fixed step).
    void Simulate(float dt);

    /// Colliders currently taking part in casts.
    std::size_t ColliderCount() const;
    /// Rigid bodies currently integrated.
    std::size_t BodyCount() const { return bodies_.size(); }
    /// How often the collider tree was rebuilt / refitted so far, and how many colliders were
    /// inserted into it one by one (for tests and statistics).
    std::uint64_t TreeRebuilds() const;
    std::uint64_t TreeRefits() const;
    std::uint64_t TreeInsertions() const;

    // --- engine internal: registration by the components ---
    std::uint32_t AddCollider(Collider& collider);
    void RemoveCollider(std::uint32_t slot);
    void ColliderShapeChanged(std::uint32_t slot);
    std::uint32_t AddBody(Rigidbody& body);
    void RemoveBody(std::uint32_t slot);

private:
    struct Colliders;  // the collider slots and their tree (physics_world.cpp)

    World& world_;
    World::HookId hook_ = 0;
    Vector3 gravity_{0, -9.81f, 0};
    std::unique_ptr<Colliders> colliders_;
    std::vector<Rigidbody*> bodies_;
};

}  // namespace engine
