/*
 * Works out the view of a virtual camera and blends two such views into one. UpdateState gets a
 * position from BodyPosition, turns it toward the look-at target, moves the transform and keeps
 * the result in state_. Both the camera's own LateUpdate and the camera brain call it. Enabling
 * and disabling add and remove the camera in the registry the brain picks from.
 */
#include "engine/vcam/virtual_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/vcam/camera_path.h"
#include "engine/vcam/virtual_camera_registry.h"

namespace engine {

namespace {

float SafeFieldOfView(float degrees) {
    // NaN and infinities become 60 before the clamp, which would let NaN through; 200 becomes 179.
    return std::isfinite(degrees) ? std::clamp(degrees, 0.00001f, 179.0f) : 60.0f;
}

// A clip distance of a blended view: lerped when both ends set one, else whichever sets one.
float BlendClip(float from, float to, float t) {
    if (from > 0.0f && to > 0.0f) return math::LerpUnclamped(from, to, t);
    // A distance set at one end only holds for the whole blend: 0 to 0.3 gives 0.3 at every t.
    // With neither set the result stays unset, and the brain leaves that clip plane alone.
    return to > 0.0f ? to : from;
}

}  // namespace

CameraView BlendViews(const CameraView& from, const CameraView& to, float t) {
    t = math::Clamp01(t);
    CameraView out;
    out.position = math::LerpUnclamped(from.position, to.position, t);
    out.rotation = math::Slerp(from.rotation, to.rotation, t);
    out.lens.fieldOfView = math::LerpUnclamped(from.lens.fieldOfView, to.lens.fieldOfView, t);
    out.lens.nearClipPlane = BlendClip(from.lens.nearClipPlane, to.lens.nearClipPlane, t);
    out.lens.farClipPlane = BlendClip(from.lens.farClipPlane, to.lens.farClipPlane, t);
    return out;
}

void VirtualCamera::SetLens(const Lens& lens) {
    lens_ = lens;
    lens_.fieldOfView = SafeFieldOfView(lens.fieldOfView);
}

void VirtualCamera::SetFieldOfView(float degrees) {
    lens_.fieldOfView = SafeFieldOfView(degrees);
}

void VirtualCamera::OnEnable() {
    // Makes the first update after enabling jump to the desired position instead of easing from a
    // stale one.
    hasState_ = false;
    VirtualCameraRegistry::Of(gameObject().scene().world()).Add(this);
}

void VirtualCamera::OnDisable() {
    if (auto* registry = gameObject().scene().world().FindService<VirtualCameraRegistry>())
        registry->Remove(this);
}

void VirtualCamera::LateUpdate() {
    UpdateState();
}

Vector3 VirtualCamera::BodyPosition(float dt) const {
    const Vector3 own = transform().Position();
    Vector3 desired = own;
    switch (body_) {
        case BodyType::None:
            return own;
        case BodyType::FollowOffset:
            // Without a target, desired stays at the camera's own position, so it holds still.
            if (Transform* target = follow_.Get()) desired = target->Position() + followOffset_;
            break;
        case BodyType::TrackedPath:
            if (CameraPath* path = path_.Get()) desired = path->EvaluatePosition(pathPosition_);
            break;
    }
    // Returning on zero damping also keeps the division below valid.
    if (damping_ <= 0.0f || !hasState_) return desired;
    // Exponential approach: frame-rate independent, never overshoots.
    const float keep = std::exp(-dt / damping_);
    // With damping 0.5 and dt 0.5, keep is about 0.37, so 63% of the gap closes.
    return desired + (own - desired) * keep;
}

const CameraView& VirtualCamera::UpdateState() {
    World& world = gameObject().scene().world();
    const int frame = world.time().frameCount;
    // A repeated call in one frame gets dt 0, so keep is 1 and damping does not advance twice.
    const float dt = frame != stateFrame_ ? world.time().deltaTime : 0.0f;
    stateFrame_ = frame;

    Transform& self = transform();
    const Vector3 position = BodyPosition(dt);
    Quaternion rotation = self.Rotation();
    if (Transform* target = lookAt_.Get()) {
        const Vector3 toTarget = target->Position() - position;
        // Closer than about 1e-6 units there is no usable direction, so the current rotation
        // stays.
        if (math::SqrMagnitude(toTarget) > 1e-12f) rotation = math::LookRotation(toTarget, Vector3(0, 1, 0));
    }
    // Only write on change: every pose write wakes the caches that watch Transform::ChangeCount().
    if (position != self.Position() || rotation != self.Rotation())
        self.SetPositionAndRotation(position, rotation);

    state_.position = position;
    state_.rotation = rotation;
    state_.lens = lens_;
    hasState_ = true;
    return state_;
}

}  // namespace engine
