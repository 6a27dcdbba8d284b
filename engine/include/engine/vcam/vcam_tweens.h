// engine/vcam/vcam_tweens.h — tweens of a virtual camera's follow offset and path position.
//
// Thin wrappers over the value tweens of engine/tween/kinds.h with the camera as the target: the
// start value is read when the tween starts, the tween dies silently with the camera, and timing
// and eases are those of engine/tween/tween.h. They move the value whatever the camera's body; the
// body decides whether it is used.
#pragma once

#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace engine {
class VirtualCamera;
}

namespace engine::tween {

/// The camera's follow offset (all three components) to `end` over `duration` seconds.
/// A null camera gives an inactive handle.
Tween FollowOffset(VirtualCamera* camera, const Vector3& end, float duration);
/// The camera's path position to `end` path units over `duration` seconds.
/// A null camera gives an inactive handle.
Tween PathPosition(VirtualCamera* camera, float end, float duration);

}  // namespace engine::tween
