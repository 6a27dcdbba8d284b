/*
 * Sets a sphere's centre and radius, calling ShapeChanged after every write, changed or not.
 */
#include "engine/physics/sphere_collider.h"

namespace engine {

void SphereCollider::SetCenter(const Vector3& center) {
    center_ = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

}  // namespace engine
