/*
 * Stateless helpers that give a unit direction between two points and turn a screen point with a
 * chosen z into a world point.
 */
#include "game/tools/vector3_extension.h"

#include "engine/render/camera.h"

engine::Vector3 Vector3Extension::Direction(const engine::Vector3& from, const engine::Vector3& to) {
    const engine::Vector3 d = to - from;
    const float length = engine::math::Magnitude(d);
    // The length test keeps equal points from dividing by zero; (0, 0, 0) to (3, 0, 4) gives (0.6,
    // 0, 0.8).
    return length > 0.0f ? d / length : engine::Vector3(0.0f);
}

engine::Vector3 Vector3Extension::GetMouseAsWorldPoint(const engine::Vector3& mousePoint,
                                                       const engine::Camera& camera, float zValue) {
    return camera.ScreenToWorldPoint(engine::Vector3(mousePoint.x, mousePoint.y, zValue));
}
