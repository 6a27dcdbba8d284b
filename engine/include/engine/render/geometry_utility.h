// engine/render/geometry_utility.h — planes, view frustums and box-in-frustum tests.
//
// A Plane keeps the points p with dot(normal, p) + distance >= 0 on its positive (inner) side.
// Frustum planes come in the order left, right, bottom, top, near, far, each facing inward, so a
// point is inside the frustum when it is on the positive side of all six. Pure functions; used by
// culling in the render device and by the game's visibility checks.
#pragma once

#include <array>

#include "engine/core/math.h"

namespace engine {

class Camera;

struct Plane {
    Vector3 normal{0, 1, 0};  // unit length
    float distance = 0.0f;    // signed distance of the origin from the plane

    Plane() = default;
    /// `n` need not be unit length: the plane is rescaled so that it is.
    Plane(const Vector3& n, float d);
    /// The plane through `point` facing `n`.
    static Plane FromNormalAndPoint(const Vector3& n, const Vector3& point);
    /// Signed distance of `p`: positive on the side the normal faces.
    float GetDistanceToPoint(const Vector3& p) const { return glm::dot(normal, p) + distance; }
};

using FrustumPlanes = std::array<Plane, 6>;

class GeometryUtility {
public:
    /// The six planes of `camera`'s view frustum in world space.
    static FrustumPlanes CalculateFrustumPlanes(const Camera& camera);
    /// The six planes of a projection * view matrix whose clip space is x, y, z in [-w, w].
    static FrustumPlanes CalculateFrustumPlanes(const Matrix4x4& projectionTimesView);
    /// True when `bounds` is inside or intersects every plane: for each plane some corner of the
    /// box is on its positive side. A box outside near an edge or corner of the frustum can pass
    /// (the test is conservative); one that is fully behind any single plane never does.
    static bool TestPlanesAABB(const FrustumPlanes& planes, const Bounds& bounds);
};

}  // namespace engine
