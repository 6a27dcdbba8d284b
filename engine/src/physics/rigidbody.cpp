/*
 * Moves a rigid body through its transform, one fixed step at a time. Continuous forces and
 * torques gather as accelerations until PhysicsWorld::Simulate calls Integrate, which applies and
 * clears them, while impulses change the velocities at once. Angular acceleration is kept in the
 * body's own axes but angular velocity in world axes, so code passing between them must rotate.
 * The world holds a raw pointer to the body from OnEnable until Leave.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace engine {
namespace {
constexpr float kMinMass = 1e-7f;
}

Rigidbody::~Rigidbody() {
    Leave();
}

void Rigidbody::OnEnable() {
    // A second registration would outlive Leave, which removes a single entry.
    if (physics_ || !IsAlive()) return;
    PhysicsWorld& physics = gameObject().scene().world().Service<PhysicsWorld>();
    slot_ = physics.AddBody(*this);
    physics_ = &physics;
}

void Rigidbody::OnDisable() {
    Leave();
}
void Rigidbody::OnDestroy() {
    Leave();
}

// Reached from disable, destroy and the destructor, so repeats must do nothing; a null physics_
// marks the body as unregistered.
void Rigidbody::Leave() {
    if (!physics_) return;
    PhysicsWorld* physics = physics_;
    physics_ = nullptr;
    physics->RemoveBody(slot_);
}

void Rigidbody::SetMass(float mass) {
    mass_ = std::max(mass, kMinMass);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    kinematic_ = kinematic;
    if (kinematic_) {
        // Otherwise acceleration gathered earlier would act once the body is dynamic again.
        linearAccel_ = Vector3(0);
        angularAccelLocal_ = Vector3(0);
    }
}

Vector3 Rigidbody::InertiaTensor() const {
    // Until set explicitly, inertia follows the mass as for a solid unit cube: mass 3 gives 0.5
    // per axis.
    return inertiaSet_ ? inertia_ : Vector3(mass_ / 6.0f);
}

void Rigidbody::SetInertiaTensor(const Vector3& inertia) {
    inertia_ = glm::max(inertia, Vector3(kMinMass));
    inertiaSet_ = true;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (kinematic_) return;
    switch (mode) {
        case ForceMode::Force:
            linearAccel_ += force / mass_;
            break;
        case ForceMode::Acceleration:
            linearAccel_ += force;
            break;
        case ForceMode::Impulse:
            velocity_ += force / mass_;
            break;
        case ForceMode::VelocityChange:
            velocity_ += force;
            break;
    }
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (kinematic_) return;
    const Quaternion q = Rotation();
    const Vector3 local = glm::inverse(q) * torque;  // in the body's principal axes
    const Vector3 inertia = InertiaTensor();
    switch (mode) {
        case ForceMode::Force:
            angularAccelLocal_ += local / inertia;
            break;
        case ForceMode::Acceleration:
            angularAccelLocal_ += local;
            break;
        case ForceMode::Impulse:
            angularVelocity_ += q * (local / inertia);
            break;
        case ForceMode::VelocityChange:
            angularVelocity_ += torque;
            break;
    }
}

Vector3 Rigidbody::Position() const {
    return transform().Position();
}
Quaternion Rigidbody::Rotation() const {
    return transform().Rotation();
}

void Rigidbody::Integrate(float dt, const Vector3& gravity) {
    // The negated test also rejects a NaN dt; gathered accelerations then wait for the next step.
    if (kinematic_ || !(dt > 0.0f)) return;
    Transform& t = transform();
    const Quaternion q = t.Rotation();

    // Velocities first (semi-implicit Euler), then the pose from the new velocities.
    Vector3 accel = linearAccel_;
    if (useGravity_) accel += gravity;
    // Dividing keeps non-negative drag from reversing the motion: speed 10, drag 2 and dt 0.5 give
    // 10 / 2 = 5.
    velocity_ = (velocity_ + accel * dt) / (1.0f + drag_ * dt);
    angularVelocity_ = (angularVelocity_ + (q * angularAccelLocal_) * dt) / (1.0f + angularDrag_ * dt);
    linearAccel_ = Vector3(0);
    angularAccelLocal_ = Vector3(0);

    // A body at rest leaves its transform untouched, so nothing downstream sees a change.
    if (velocity_ != Vector3(0)) t.SetPosition(t.Position() + velocity_ * dt);
    const float speed = glm::length(angularVelocity_);
    if (speed > 0.0f) {
        const float angle = speed * dt;
        // The step rotation multiplies from the left because its axis is in world space;
        // normalizing stops rounding drift.
        t.SetRotation(glm::normalize(glm::angleAxis(angle, angularVelocity_ / speed) * q));
    }
}

}  // namespace engine
