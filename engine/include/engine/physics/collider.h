// engine/physics/collider.h — the base of the shapes that ray casts can hit.
//
// A collider takes part in its world's casts while its own enabled flag is set and its object is
// active in hierarchy (and alive); it registers with the world's PhysicsWorld in OnEnable and
// leaves it in OnDisable/OnDestroy. Its shape is given in the object's local space and the
// object's full transform (position, rotation, non-uniform scale, parents) is applied at cast
// time, so moving, turning or scaling an object needs nothing from the caller. Colliders are hit
// from outside only: a ray that starts inside a sphere or box does not hit that collider, and mesh
// colliders are hit from the front faces of their triangles only.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

enum class ColliderShape { Sphere, Box, Mesh, SkinnedMesh };

class Collider : public Component {
public:
    ~Collider() override;

    /// The collider's own flag (default true); casts ignore a disabled collider.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled, alive and on an object active in hierarchy: what casts consider.
    bool IsActiveAndEnabled() const { return physics_ != nullptr; }

    virtual ColliderShape Shape() const = 0;

    /// The Rigidbody on this object or its nearest ancestor that has one, else nullptr.
    Rigidbody* AttachedRigidbody() const;
    /// World-space box around the shape under the current transform (empty at the position for a
    /// mesh collider without a mesh).
    Bounds WorldBounds() const;
    /// Casts against this collider alone, whatever its layer or enabled state; `hit` is written only
    /// on a hit. `maxDistance` in world units.
    bool Raycast(const Ray& ray, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity()) const;

protected:
    Collider() = default;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    /// Subclasses call this after changing their shape parameters.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    void Join();
    void Leave();

    PhysicsWorld* physics_ = nullptr;  // set while registered
    std::uint32_t slot_ = 0;           // this collider's slot in physics_
    bool enabled_ = true;
    bool live_ = false;  // between OnEnable and OnDisable
};

}  // namespace engine
