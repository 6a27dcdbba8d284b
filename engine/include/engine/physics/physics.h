// engine/physics/physics.h — ray casts and gravity of the current world, as game code reads them.
//
// Static facade over World::Current()'s PhysicsWorld (see physics_world.h); with no current
// world every cast misses. Includes the whole physics module.
#pragma once

#include <limits>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace engine {

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    /// Nearest hit within `maxDistance` on colliders whose layer is in `mask`; see PhysicsWorld.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        LayerMask mask = LayerMask::DefaultRaycastLayers());
    /// Whether the ray hits anything.
    static bool Raycast(const Ray& ray, float maxDistance = kInfinity,
                        LayerMask mask = LayerMask::DefaultRaycastLayers());
    /// Every collider hit, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                              LayerMask mask = LayerMask::DefaultRaycastLayers());
    /// The current world's gravity, m/s² ((0, -9.81, 0) without a world).
    static Vector3 Gravity();
    static void SetGravity(const Vector3& gravity);
};

}  // namespace engine
