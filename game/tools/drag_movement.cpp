#include "game/tools/drag_movement.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "game/tools/vector3_extension.h"

DragMovement::DragMovement(engine::Transform& transform)
    : _transform(&transform), _camera(engine::Camera::Main()) {}

engine::Camera* DragMovement::GetCamera() {
    if (!_camera) _camera.Reset(engine::Camera::Main());
    return _camera.Get();
}

void DragMovement::Set() {
    engine::Transform* transform = _transform.Get();
    engine::Camera* camera = GetCamera();
    if (!transform || !camera) return;
    const engine::Vector3 position = transform->Position();
    _zPosition = camera->WorldToScreenPoint(position).z;
    _offset = position -
              Vector3Extension::GetMouseAsWorldPoint(engine::Input::MousePosition(), *camera, _zPosition);
}

void DragMovement::Set(const engine::Vector3& mousePosition) {
    engine::Camera* camera = GetCamera();
    if (!camera) return;
    _zPosition = camera->WorldToScreenPoint(mousePosition).z;
}

void DragMovement::Set(const engine::Ray& ray, engine::LayerMask layerMask) {
    engine::Transform* transform = _transform.Get();
    engine::Camera* camera = GetCamera();
    if (!transform || !camera) return;
    // The surface is looked for along the ray's line from the camera's side of the object, not
    // from the object itself: surfaces are hit from their front only, so once the drag plane had
    // been carried past the surface (by a hit on a farther part, the far rim, say, and the finger
    // then moving back), a ray from the object started under the surface, missed every time and
    // left the plane there for good. From in front, the surface under the object is found again
    // and the plane comes back onto it.
    const engine::Transform& view = camera->transform();
    const float along = glm::dot(ray.direction, view.Forward());
    const float depth = glm::dot(ray.origin - view.Position(), view.Forward()) - camera->NearClipPlane();
    const float back = along > kSurfaceRayMinAlong && depth > 0.0f ? depth / along : 0.0f;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(engine::Ray(ray.origin - ray.direction * back, ray.direction), hit,
                                  engine::Physics::kInfinity, layerMask))
        return;
    // Fixed at the first hit of the mover's life (a zero offset found then is taken again later).
    if (engine::math::ApproxEqual(_startOffset, engine::Vector3(0.0f)))
        _startOffset = hit.point - transform->Position();
    _zPosition = camera->WorldToScreenPoint(hit.point - _startOffset).z;
}

void DragMovement::SetOnPlane(const engine::Vector3& planePoint) {
    engine::Transform* transform = _transform.Get();
    engine::Camera* camera = GetCamera();
    if (!transform || !camera) return;
    const float depth = camera->WorldToScreenPoint(planePoint).z;
    const engine::Vector3 screen = camera->WorldToScreenPoint(transform->Position());
    if (depth > 0.0f && screen.z > 0.0f)
        transform->SetPosition(camera->ScreenToWorldPoint(engine::Vector3(screen.x, screen.y, depth)));
    Set();
}

engine::Vector3 DragMovement::Target() {
    return Vector3Extension::GetMouseAsWorldPoint(engine::Input::MousePosition(), *_camera.Get(),
                                                  _zPosition) +
           _offset;
}

void DragMovement::Move(float speed) {
    engine::Transform* transform = _transform.Get();
    if (!transform || !GetCamera()) return;
    const engine::Vector3 target = Target();
    const float t = engine::math::Clamp(engine::Time::DeltaTime() * speed, 0.0f, 1.0f);
    const engine::Vector3 position = transform->Position();
    transform->SetPosition(position + (target - position) * t);
}

void DragMovement::Move(float x, float y, float speed) {
    engine::Transform* transform = _transform.Get();
    engine::Camera* camera = GetCamera();
    if (!transform || !camera) return;
    const engine::Transform& view = camera->transform();
    const engine::Vector3 target = Target() + view.Right() * x + view.Up() * y;
    const float t = engine::math::Clamp(engine::Time::DeltaTime() * speed, 0.0f, 1.0f);
    const engine::Vector3 position = transform->Position();
    transform->SetPosition(position + (target - position) * t);
    Clamp();
}

engine::Vector3 DragMovement::GetOffset(const engine::Vector3& point) const {
    const engine::Transform* transform = _transform.Get();
    return transform ? point - transform->Position() : point;
}

void DragMovement::Clamp() {
    engine::Transform* transform = _transform.Get();
    engine::Camera* camera = GetCamera();
    if (!transform || !camera) return;
    const engine::Transform& view = camera->transform();
    const engine::Vector3 position = transform->Position();
    const float depth = std::fabs(glm::dot(position - view.Position(), view.Forward()));
    const engine::Vector3 lowerLeft = camera->ViewportToWorldPoint(engine::Vector3(0.0f, 0.0f, depth));
    const engine::Vector3 upperRight = camera->ViewportToWorldPoint(engine::Vector3(1.0f, 1.0f, depth));
    // Lower bound first, as written: on a camera that flips an axis the lower bound wins.
    const auto limit = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
    const engine::Vector3 clamped(limit(position.x, lowerLeft.x, upperRight.x),
                                  limit(position.y, lowerLeft.y, upperRight.y), position.z);
    // Under a tilted camera, moving world y at a fixed z changes the depth, and the next grab keeps
    // that depth: a tool pushed against the top edge again and again sinks into what it works on
    // (a grinder whose ray then starts inside the hoof). The clamped point is put back on the
    // object's own depth.
    const engine::Vector3 screen = camera->WorldToScreenPoint(clamped);
    const float ownDepth = camera->WorldToScreenPoint(position).z;
    transform->SetPosition(screen.z > 0.0f && ownDepth > 0.0f
                               ? camera->ScreenToWorldPoint(engine::Vector3(screen.x, screen.y, ownDepth))
                               : clamped);
}
