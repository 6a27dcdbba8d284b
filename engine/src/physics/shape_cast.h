// A collider's shape under its transform, prepared for casting, and the exact per-shape ray
// tests. Internal to the physics module.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/raycast_hit.h"

namespace engine {
class MeshBvh;
class SkinnedMeshCollider;
}  // namespace engine

namespace engine::physics_detail {

struct ShapeData {
    ColliderShape shape = ColliderShape::Sphere;
    bool castable = false;      // false: a singular transform or no mesh; never hit
    bool simpleSphere = false;  // sphere under a uniform scale: tested in world space
    Matrix4x4 matrix{1};        // the local-to-world matrix this was prepared from

    // Simple sphere, world space.
    Vector3 worldCenter{0};
    float worldRadius = 0;
    // Sphere (general) and box, local space.
    Vector3 center{0};
    float radius = 0;
    Vector3 boxMin{0}, boxMax{0};
    // Mesh.
    const MeshBvh* bvh = nullptr;
    // Skinned mesh: cast in its renderer's current pose (bounds follow the pose).
    const SkinnedMeshCollider* skinned = nullptr;

    glm::mat3 toLocal{1};  // local = toLocal * world + toLocalOffset
    Vector3 toLocalOffset{0};
    glm::mat3 normalToWorld{1};  // inverse transpose of the linear part

    Vector3 boundsMin{0}, boundsMax{0};  // world, slightly widened
};

/// Distance along the unit direction `d` from `o` to the sphere (c, r), hit from outside only;
/// -1 for a miss. Inline: the collider tree runs it in its leaf loop.
inline float SphereDistance(const Vector3& o, const Vector3& d, const Vector3& c, float r) {
    const Vector3 oc = o - c;
    const float b = glm::dot(oc, d);
    const float cc = glm::dot(oc, oc) - r * r;
    if (cc < 0.0f || b >= 0.0f) return -1.0f;  // starts inside, or heads away
    const Vector3 l = oc - d * b;              // closest approach offset
    const float disc = r * r - glm::dot(l, l);
    if (disc < 0.0f) return -1.0f;
    return cc / (-b + std::sqrt(disc));  // the near root, without cancellation
}

/// A unit direction from `d`, or false for a zero or non-finite one. Every cast normalises through
/// this, so that the world's cast and a single collider's give identical answers.
bool UnitDirection(const Vector3& d, Vector3& out);

/// Fills `out` for `collider` under `localToWorld`.
void PrepareShape(const Collider& collider, const Matrix4x4& localToWorld, ShapeData& out);

struct ShapeHit {
    float t = 0;
    Vector3 normal{0};              // world, unit; the sphere's centre while `normalFromCentre`
    bool normalFromCentre = false;  // a sphere hit whose normal is worked out only if it is kept
    int triangle = -1;
    Vector3 barycentric{0};
};

/// Exact hit of the world ray (origin `o`, unit direction `d`) with 0 <= t <= tMax.
bool CastShape(const ShapeData& shape, const Vector3& o, const Vector3& d, float tMax, ShapeHit& hit);

/// Writes the public hit record for a hit on `collider`. `mayHaveBody` false skips the search for a
/// rigid body (the world knows it has none: every body above an active collider is registered).
void CompleteHit(Collider& collider, const ShapeHit& sh, const Vector3& o, const Vector3& d, RaycastHit& out,
                 bool mayHaveBody = true);

}  // namespace engine::physics_detail
