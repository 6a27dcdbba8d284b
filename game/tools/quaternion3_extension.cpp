/*
 * Computes one step of a turn towards a point: LookTowards builds the goal rotation and Nlerp
 * blends the transform's current rotation towards it. Nothing is stored, so the caller must apply
 * the result and call again; as each call covers a share of the angle left, the turn slows near
 * its goal.
 */
#include "game/tools/quaternion3_extension.h"

#include "engine/core/time.h"

namespace {

engine::Quaternion LookTowards(const engine::Transform& transform, const engine::Vector3& to,
                               const engine::Vector3& axis) {
    const engine::Vector3 d = to - transform.Position();
    const float length = engine::math::Magnitude(d);
    const engine::Vector3 dir = length > 0.00001f ? d / length : engine::Vector3(0.0f);
    // The mask comes after normalising, so the vector passed on can be shorter than one: (0.6,
    // 0.8, 0) with axis (1, 0, 1) becomes (0.6, 0, 0).
    return engine::math::LookRotation(dir * axis, engine::Vector3(0.0f, 1.0f, 0.0f));
}

}  // namespace

engine::Quaternion Quaternion3Extension::Nlerp(const engine::Quaternion& a, const engine::Quaternion& b,
                                               float t) {
    const float k = engine::math::Clamp01(t);
    // q and -q are the same rotation: blend towards the one on a's side.
    const engine::Quaternion end = glm::dot(a, b) < 0.0f ? -b : b;
    const engine::Quaternion q = a * (1.0f - k) + end * k;
    const float length = glm::length(q);
    // Blending shortens the quaternion, hence the division; zero guards against dividing by
    // nothing.
    return length > 0.0f ? q / length : engine::math::Identity();
}

engine::Quaternion Quaternion3Extension::LookRotation(const engine::Transform& transform,
                                                      const engine::Vector3& to, const engine::Vector3& axis,
                                                      float speed) {
    return Nlerp(transform.Rotation(), LookTowards(transform, to, axis), engine::Time::DeltaTime() * speed);
}

engine::Quaternion Quaternion3Extension::LocalLookRotation(const engine::Transform& transform,
                                                           const engine::Vector3& to,
                                                           const engine::Vector3& axis, float speed) {
    return Nlerp(transform.LocalRotation(), LookTowards(transform, to, axis),
                 engine::Time::DeltaTime() * speed);
}
