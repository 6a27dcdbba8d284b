// engine/physics/rigidbody.h — a body that physics moves: mass, gravity, forces and impulses.
//
// While its object is active in hierarchy, a Rigidbody is integrated once per fixed step, right
// after FixedUpdate (the PhysicsWorld's FixedStep hook), by semi-implicit Euler: velocities first
// (gravity, accumulated forces, drag), then the pose. It moves its object's Transform in world
// space. A kinematic body is never moved by physics and ignores forces; its velocities are kept.
// There is no collision response: bodies fall through everything.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class PhysicsWorld;
template <class T>
class TypeInfo;

/// How AddForce/AddTorque read their argument.
enum class ForceMode {
    Force,           // newtons (N·m): applied over the next fixed step, scaled by 1 / mass
    Acceleration,    // m/s² (rad/s²): applied over the next fixed step, mass ignored
    Impulse,         // N·s: changes the velocity at once by value / mass
    VelocityChange,  // m/s: changes the velocity at once, mass ignored
};

class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    /// Kilograms (default 1); values below 1e-7 are raised to 1e-7.
    float Mass() const { return mass_; }
    void SetMass(float mass);
    /// Kinematic bodies are not moved by physics (default false). Switching it on keeps the
    /// velocities but drops forces accumulated for the next step.
    bool IsKinematic() const { return kinematic_; }
    void SetIsKinematic(bool kinematic);
    /// Whether the world's gravity accelerates the body (default true).
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity) { useGravity_ = useGravity; }

    /// World-space linear velocity, m/s.
    const Vector3& Velocity() const { return velocity_; }
    void SetVelocity(const Vector3& v) { velocity_ = v; }
    /// World-space angular velocity, radians/s about its direction.
    const Vector3& AngularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(const Vector3& w) { angularVelocity_ = w; }
    /// Linear damping per second (default 0): each step scales the velocity by 1 / (1 + drag·dt).
    float Drag() const { return drag_; }
    void SetDrag(float drag) { drag_ = drag < 0 ? 0 : drag; }
    /// Angular damping per second (default 0.05), applied like Drag.
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag) { angularDrag_ = drag < 0 ? 0 : drag; }
    /// Principal moments of inertia in the body's local axes, kg·m² (default: a solid unit cube of
    /// the body's mass, mass / 6 on each axis, following SetMass until set explicitly).
    Vector3 InertiaTensor() const;
    void SetInertiaTensor(const Vector3& inertia);

    /// World-space force; ignored on a kinematic body (see ForceMode).
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    /// World-space torque; ignored on a kinematic body (see ForceMode).
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    /// World-space position and rotation of the body's object.
    Vector3 Position() const;
    Quaternion Rotation() const;

    /// One integration step of `dt` seconds under `gravity` (the PhysicsWorld calls this; does
    /// nothing on a kinematic body).
    void Integrate(float dt, const Vector3& gravity);

    /// Content fields "mass", "kinematic", "useGravity", "velocity", "angularVelocity",
    /// "drag", "angularDrag", "inertiaTensor" (physics/content_types.cpp).
    static void Describe(TypeInfo<Rigidbody>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    void Leave();

    PhysicsWorld* physics_ = nullptr;  // set while registered
    std::uint32_t slot_ = 0;
    float mass_ = 1;
    bool kinematic_ = false;
    bool useGravity_ = true;
    bool inertiaSet_ = false;
    Vector3 inertia_{1.0f / 6.0f};
    Vector3 velocity_{0};
    Vector3 angularVelocity_{0};
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    Vector3 linearAccel_{0};        // accumulated for the next step, m/s²
    Vector3 angularAccelLocal_{0};  // accumulated for the next step, body axes, rad/s²
};

}  // namespace engine
