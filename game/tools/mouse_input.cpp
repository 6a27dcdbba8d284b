/*
 * Turns the pointer into a world point and a movement direction, keeping the results of earlier
 * calls as the starting point for the next.
 */
#include "game/tools/mouse_input.h"

#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"

MouseInput::MouseInput() : _camera(engine::Camera::Main()) {}

engine::Vector3 MouseInput::GetMousePosition() {
    // A reference whose camera is gone tests false, so a later main camera is picked up here.
    if (!_camera) _camera.Reset(engine::Camera::Main());
    if (!_camera) return _lastPosition;
    engine::RaycastHit hit;
    const engine::Ray ray = _camera->ScreenPointToRay(engine::Input::MousePosition());
    if (engine::Physics::Raycast(ray, hit)) _lastPosition = hit.point;
    return _lastPosition;
}

engine::Vector3 MouseInput::GetMouseDirection() {
    const engine::Vector3 current = engine::Input::MousePosition();
    const engine::Vector3 d = current - _lastInputPosition;
    const float length = engine::math::Magnitude(d);
    // A move of (3, 4) has length 5 and gives (0.6, 0.8).
    const engine::Vector3 result = length > 0.00001f ? d / length : engine::Vector3(0.0f);
    _lastInputPosition = current;
    return result;
}
