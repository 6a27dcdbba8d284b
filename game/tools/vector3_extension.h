// game/tools/vector3_extension.h — vector helpers of the tools.
#pragma once

#include "engine/core/math.h"

namespace engine {
class Camera;
}

class Vector3Extension {
public:
    /// (to − from) divided by its length. The points must differ (equal points give zero).
    static engine::Vector3 Direction(const engine::Vector3& from, const engine::Vector3& to);
    /// The camera's screen-to-world conversion of (mousePoint.x, mousePoint.y, zValue).
    static engine::Vector3 GetMouseAsWorldPoint(const engine::Vector3& mousePoint,
                                                const engine::Camera& camera, float zValue);
};
