/*
 * Forwards static physics calls to the current world's PhysicsWorld, answering with a miss, an
 * empty list or default gravity when no world is current.
 */
#include "engine/physics/physics.h"

namespace engine {

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask) {
    PhysicsWorld* physics = PhysicsWorld::Current();
    return physics && physics->Raycast(ray, hit, maxDistance, mask);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, LayerMask mask) {
    RaycastHit hit;
    return Raycast(ray, hit, maxDistance, mask);
}

// Sorted by distance, unlike the order in which the tree finds them.
std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask) {
    PhysicsWorld* physics = PhysicsWorld::Current();
    return physics ? physics->RaycastAll(ray, maxDistance, mask) : std::vector<RaycastHit>{};
}

Vector3 Physics::Gravity() {
    PhysicsWorld* physics = PhysicsWorld::Current();
    return physics ? physics->Gravity() : Vector3(0, -9.81f, 0);
}

// Without a current world the value is dropped, not kept for a later one.
void Physics::SetGravity(const Vector3& gravity) {
    if (PhysicsWorld* physics = PhysicsWorld::Current()) physics->SetGravity(gravity);
}

}  // namespace engine
