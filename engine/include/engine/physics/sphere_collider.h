// engine/physics/sphere_collider.h — a sphere in its object's local space.
//
// Under a non-uniform scale the sphere becomes the ellipsoid the transform makes of it; hits are
// exact either way. Many small spheres (foam bubbles) stay cheap: the PhysicsWorld keeps them in a
// bounding-volume tree so that a cast visits only the few near the ray.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

template <class T>
class TypeInfo;

class SphereCollider final : public Collider {
public:
    ColliderShape Shape() const override { return ColliderShape::Sphere; }

    /// Centre in local space (default 0).
    const Vector3& Center() const { return center_; }
    void SetCenter(const Vector3& center);
    /// Radius in local units (default 0.5); negative values count as their magnitude.
    float Radius() const { return radius_; }
    void SetRadius(float radius);

    /// Content fields "center", "radius" (physics/content_types.cpp).
    static void Describe(TypeInfo<SphereCollider>& t);

private:
    Vector3 center_{0};
    float radius_ = 0.5f;
};

}  // namespace engine
