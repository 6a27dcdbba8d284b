#include "engine/vcam/camera_path.h"

#include <cmath>
#include <cstddef>

#include "engine/core/transform.h"

namespace engine {

namespace {

// Uniform Catmull-Rom between p1 (t = 0) and p2 (t = 1), with p0 and p3 as the outer neighbours.
Vector3 CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

}  // namespace

float CameraPath::MaxUnit() const {
    const std::size_t n = waypoints_.size();
    if (n == 0) return 0.0f;
    return static_cast<float>(looped_ ? n : n - 1);
}

float CameraPath::NormalizeUnit(float units) const {
    const float max = MaxUnit();
    if (!std::isfinite(units) || max <= 0.0f) return 0.0f;
    if (looped_) return math::Repeat(units, max);
    return math::Clamp(units, 0.0f, max);
}

Vector3 CameraPath::EvaluateLocalPosition(float units) const {
    const std::size_t n = waypoints_.size();
    if (n == 0) return Vector3(0);
    if (n == 1) return waypoints_[0];

    const float u = NormalizeUnit(units);
    const std::size_t segments = looped_ ? n : n - 1;
    std::size_t seg = static_cast<std::size_t>(std::floor(u));
    if (seg >= segments) seg = segments - 1;  // the end of an open path (and float edge cases)
    const float t = u - static_cast<float>(seg);

    // Waypoint i, wrapping on a looped path; an open path mirrors its end waypoints outward.
    const auto at = [&](std::ptrdiff_t i) -> Vector3 {
        const auto count = static_cast<std::ptrdiff_t>(n);
        if (looped_) return waypoints_[static_cast<std::size_t>(((i % count) + count) % count)];
        if (i < 0) return 2.0f * waypoints_[0] - waypoints_[1];
        if (i >= count) return 2.0f * waypoints_[n - 1] - waypoints_[n - 2];
        return waypoints_[static_cast<std::size_t>(i)];
    };
    const auto i = static_cast<std::ptrdiff_t>(seg);
    if (interpolation_ == Interpolation::Linear) return math::LerpUnclamped(at(i), at(i + 1), t);
    return CatmullRom(at(i - 1), at(i), at(i + 1), at(i + 2), t);
}

Vector3 CameraPath::EvaluatePosition(float units) const {
    return transform().TransformPoint(EvaluateLocalPosition(units));
}

}  // namespace engine
