// game/tools/mouse_input.h — the pointer's direction on the screen and the world point under it.
//
// A plain object owned by its user (the hoof stage, each mud piece), built at its user's creation.
// GetMouseDirection measures from the position seen by this instance's previous call, so two calls
// in one frame give the movement and then zero; the first call after construction measures from
// the screen origin. GetMousePosition casts against the default ray-cast layers and keeps the last
// point hit for the frames in which nothing lies under the pointer.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
}

class MouseInput {
public:
    /// Takes the main camera of the current world (again at the next cast if there is none yet).
    MouseInput();

    /// The world point under the pointer, or the last one hit (zero before the first hit).
    engine::Vector3 GetMousePosition();
    /// The pointer's movement since the previous call as a unit vector in screen space (x right,
    /// y up, z = 0), or zero when it has not moved.
    engine::Vector3 GetMouseDirection();

private:
    engine::Ref<engine::Camera> _camera;
    engine::Vector3 _lastPosition{0.0f};
    engine::Vector3 _lastInputPosition{0.0f};
};
