// engine/render/frustum.h — planes, view frustums and the box-in-view test.
//
// A Plane keeps the points p with dot(normal, p) + distance >= 0 on its positive (inner) side.
// A Frustum is six such planes in the order left, right, bottom, top, near, far, each facing
// inward, so a point is inside when it is on the positive side of all six. Plain values and pure
// functions; used by culling in the render device and by visibility checks in game code
// (Camera::ViewFrustum() gives a camera's).
#pragma once

#include <array>

#include "engine/core/math.h"

namespace engine {

struct Plane {
    Vector3 normal{0, 1, 0};  // unit length
    float distance = 0.0f;    // signed distance of the origin from the plane

    Plane() = default;
    /// `n` need not be unit length: the plane is rescaled so that it is (a zero `n` gives +Y).
    Plane(const Vector3& n, float d);
    /// Signed distance of `p`: positive on the side the normal faces.
    float GetDistanceToPoint(const Vector3& p) const { return glm::dot(normal, p) + distance; }
};

struct Frustum {
    enum Side { Left, Right, Bottom, Top, Near, Far };
    std::array<Plane, 6> planes;  // indexed by Side

    /// The frustum of a projection * view matrix whose clip space keeps x, y, z in [-w, w].
    static Frustum FromMatrix(const Matrix4x4& projectionTimesView);
    /// True when `bounds` is inside or intersects every plane: for each plane some corner of the box
    /// is on its positive side. A box outside near an edge or corner of the frustum can pass (the
    /// test is conservative); one wholly behind any single plane never does.
    bool Intersects(const Bounds& bounds) const;
    /// True when `p` is on the positive side of (or on) all six planes.
    bool Contains(const Vector3& p) const;
};

}  // namespace engine
