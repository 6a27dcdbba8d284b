// engine/physics/box_collider.h — a box in its object's local space.
//
// The box is axis-aligned in local space; the object's rotation and scale turn and stretch it.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

template <class T>
class TypeInfo;

class BoxCollider final : public Collider {
public:
    ColliderShape Shape() const override { return ColliderShape::Box; }

    /// Centre in local space (default 0).
    const Vector3& Center() const { return center_; }
    void SetCenter(const Vector3& center);
    /// Full edge lengths in local units (default 1, 1, 1); negative values count as their magnitude.
    const Vector3& Size() const { return size_; }
    void SetSize(const Vector3& size);

    /// Content fields "center", "size" (physics/content_types.cpp).
    static void Describe(TypeInfo<BoxCollider>& t);

private:
    Vector3 center_{0};
    Vector3 size_{1};
};

}  // namespace engine
