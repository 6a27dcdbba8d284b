/*
 * Registers a collider with its world's PhysicsWorld while it is both live and enabled, and
 * answers bounds and ray queries on its own shape. The lifecycle callbacks and SetEnabled update a
 * flag, then call Join or Leave, which do nothing if there is nothing to change. The queries
 * prepare the shape afresh from the current transform, so they don't need registration.
 */
#include "engine/physics/collider.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "shape_cast.h"

namespace engine {

Collider::~Collider() {
    Leave();
}

void Collider::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (enabled_)
        Join();
    else
        Leave();
}

void Collider::OnEnable() {
    live_ = true;
    Join();
}

void Collider::OnDisable() {
    live_ = false;
    Leave();
}

void Collider::OnDestroy() {
    live_ = false;
    Leave();
}

// A non-null physics_ marks the collider as registered. Enabling before OnEnable only sets the
// flag; OnEnable then joins.
void Collider::Join() {
    if (physics_ || !live_ || !enabled_ || !IsAlive()) return;
    PhysicsWorld& physics = gameObject().scene().world().Service<PhysicsWorld>();
    slot_ = physics.AddCollider(*this);
    physics_ = &physics;
}

// Clearing physics_ first makes a repeated call, as from the destructor after OnDestroy, return at
// once.
void Collider::Leave() {
    if (!physics_) return;
    PhysicsWorld* physics = physics_;
    physics_ = nullptr;
    physics->RemoveCollider(slot_);
}

void Collider::ShapeChanged() {
    if (physics_) physics_->ColliderShapeChanged(slot_);
}

Rigidbody* Collider::AttachedRigidbody() const {
    return GetComponentInParent<Rigidbody>();
}

Bounds Collider::WorldBounds() const {
    physics_detail::ShapeData shape;
    physics_detail::PrepareShape(*this, transform().LocalToWorldMatrix(), shape);
    return Bounds::FromMinMax(shape.boundsMin, shape.boundsMax);
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    Vector3 d;
    // The negated comparison rejects NaN as well as negative distances; hit stays untouched on
    // every false return.
    if (!physics_detail::UnitDirection(ray.direction, d) || !(maxDistance >= 0.0f)) return false;
    physics_detail::ShapeData shape;
    physics_detail::PrepareShape(*this, transform().LocalToWorldMatrix(), shape);
    physics_detail::ShapeHit sh;
    if (!physics_detail::CastShape(shape, ray.origin, d, maxDistance, sh)) return false;
    physics_detail::CompleteHit(const_cast<Collider&>(*this), sh, ray.origin, d, hit);
    return true;
}

}  // namespace engine
