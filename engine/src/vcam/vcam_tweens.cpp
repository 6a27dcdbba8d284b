#include "engine/vcam/vcam_tweens.h"

#include "engine/tween/kinds.h"
#include "engine/vcam/virtual_camera.h"

namespace engine::tween {

// The getters and setters run only while the camera (the tween's lifetime) lives.

Tween FollowOffset(VirtualCamera* camera, const Vector3& end, float duration) {
    if (!camera) return Tween();
    return To(
        camera, [camera] { return camera->FollowOffset(); },
        [camera](Vector3 offset) { camera->SetFollowOffset(offset); }, end, duration);
}

Tween PathPosition(VirtualCamera* camera, float end, float duration) {
    if (!camera) return Tween();
    return To(
        camera, [camera] { return camera->PathPosition(); },
        [camera](float units) { camera->SetPathPosition(units); }, end, duration);
}

}  // namespace engine::tween
