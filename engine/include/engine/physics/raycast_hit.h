// engine/physics/raycast_hit.h — what a ray cast reports about the surface it met.
//
// Filled by Physics::Raycast and Collider::Raycast. The pointers are plain observers of scene
// objects: they stay readable until the end of the frame of the cast (the scene frees dead objects
// only then); keep a Ref<T> to hold on to one for longer.
#pragma once

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    /// World-space point where the ray met the surface.
    Vector3 point{0};
    /// Unit world-space surface normal at `point`, facing the ray's origin side.
    Vector3 normal{0};
    /// World-space distance from the ray's origin to `point`.
    float distance = 0;
    /// Mesh colliders: the hit triangle's UVs interpolated at `point`; (0, 0) on other colliders or
    /// meshes without UVs.
    Vector2 textureCoord{0};
    /// Mesh colliders: weights of the hit triangle's vertices a, b, c at `point`; zero otherwise.
    Vector3 barycentricCoordinate{0};
    /// Mesh colliders: index of the hit triangle in the mesh (indices[3i..3i+2]); -1 otherwise.
    int triangleIndex = -1;
    /// The collider hit; nullptr when nothing was hit.
    Collider* collider = nullptr;
    /// The Transform of the collider's object.
    Transform* transform = nullptr;
    /// The Rigidbody on the collider's object or its nearest ancestor that has one, else nullptr.
    Rigidbody* rigidbody = nullptr;
};

}  // namespace engine
