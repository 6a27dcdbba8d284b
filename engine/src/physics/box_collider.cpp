/*
 * Stores the box's center and size, calling ShapeChanged after each write so it sees the new
 * value.
 */
#include "engine/physics/box_collider.h"

namespace engine {

void BoxCollider::SetCenter(const Vector3& center) {
    center_ = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& size) {
    size_ = size;
    ShapeChanged();
}

}  // namespace engine
