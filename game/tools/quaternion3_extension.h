// game/tools/quaternion3_extension.h — turning a transform towards a point, a little per step.
//
// The direction to `to` (from the transform's world position) is masked component-wise by `axis`
// (so (1, 0, 1) turns about the vertical only), turned into a rotation looking along it with world
// up, and approached by a normalised linear interpolation with factor clamp(Δt × speed, 0, 1).
// The result is returned, not applied. A point at the transform's position (within 0.00001) gives
// a zero direction, whose look rotation is the identity.
#pragma once

#include "engine/core/math.h"
#include "engine/core/transform.h"

class Quaternion3Extension {
public:
    /// From the transform's world rotation towards looking at `to`.
    static engine::Quaternion LookRotation(const engine::Transform& transform, const engine::Vector3& to,
                                           const engine::Vector3& axis, float speed);
    /// The same, interpolated from the transform's local rotation.
    static engine::Quaternion LocalLookRotation(const engine::Transform& transform, const engine::Vector3& to,
                                                const engine::Vector3& axis, float speed);
    /// Normalised linear interpolation from `a` to `b` (taking the shorter way), `t` clamped to 0..1.
    static engine::Quaternion Nlerp(const engine::Quaternion& a, const engine::Quaternion& b, float t);
};
