#include "engine/render/frustum.h"

#include <cmath>

namespace engine {

Plane::Plane(const Vector3& n, float d) {
    const float len = glm::length(n);
    if (len > 0.0f && std::isfinite(len)) {
        normal = n / len;
        distance = d / len;
    } else {
        normal = Vector3(0, 1, 0);
        distance = d;
    }
}

Frustum Frustum::FromMatrix(const Matrix4x4& m) {
    // Clip space keeps -w <= x, y, z <= w; each inequality is one plane in the matrix's rows.
    auto row = [&m](int r) { return Vector4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const Vector4 rows[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    Frustum f;
    for (std::size_t i = 0; i < 6; ++i) f.planes[i] = Plane(Vector3(rows[i]), rows[i].w);
    return f;
}

bool Frustum::Intersects(const Bounds& bounds) const {
    for (const Plane& p : planes) {
        // The corner furthest along the normal decides whether any of the box is on the inside.
        const float reach = glm::dot(glm::abs(p.normal), bounds.extents);
        if (p.GetDistanceToPoint(bounds.center) + reach < 0.0f) return false;
    }
    return true;
}

bool Frustum::Contains(const Vector3& point) const {
    for (const Plane& p : planes)
        if (p.GetDistanceToPoint(point) < 0.0f) return false;
    return true;
}

}  // namespace engine
