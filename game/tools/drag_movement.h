// game/tools/drag_movement.h — grabs an object under the finger and glides it after the finger.
//
// A plain object owned by a dragged object, built for its transform with the main camera of the
// moment (taken again at the next use if there was none). The object moves on a drag plane at a
// fixed depth in front of the camera (the third coordinate of the camera's world-to-screen
// conversion):
//   Set()                 grab: the depth becomes the object's own, and the offset from the
//                         world point under the finger to the object is kept, so the object
//                         neither jumps nor changes depth when grabbed;
//   Move(x, y, speed)     one drag step: the target is the point under the finger at that depth,
//                         plus the grab offset, plus camera-right × x and camera-up × y (the
//                         slide); the object closes clamp(Δt × speed, 0, 1) of the gap, then is
//                         clamped in world x and y to the camera's view rectangle at its depth
//                         and put back on that depth (a tilted camera would otherwise change it);
//   Set(ray, layers)      surface following: the surface is the first hit along the ray's line
//                         from the camera's near plane on (so an object carried under the surface
//                         finds it again; a ray nearly across the view starts at the object); the
//                         first hit in the mover's life fixes the offset from the object to the
//                         surface; every hit moves the drag plane so that the object keeps that
//                         offset. A miss changes nothing;
//   SetOnPlane(point)     grab on the drag plane through a given point (for an object that must
//                         end in a known place): the object first slides along its line of sight
//                         onto that plane, keeping its place on the screen, then is grabbed.
// Δt is the frame time of the current update: the fixed step, since drags run there.
// Main thread only.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/layer_mask.h"

namespace engine {
class Camera;
}

class DragMovement {
public:
    /// Below this cosine between a surface ray and the view direction the ray is cast from the
    /// object itself (backing it up to the near plane would take it far off to the side).
    static constexpr float kSurfaceRayMinAlong = 0.2f;

    /// Moves `transform` (held weakly); takes the main camera.
    explicit DragMovement(engine::Transform& transform);

    /// Grab at the current pointer position.
    void Set();
    /// Sets the drag depth to the depth of the world point `mousePosition`.
    void Set(const engine::Vector3& mousePosition);
    /// Surface following along `ray` (unlimited) against `layerMask`.
    void Set(const engine::Ray& ray, engine::LayerMask layerMask);
    /// Grab at the current pointer on the plane at the depth of the world point `planePoint`: the
    /// object is first moved along its line of sight onto that plane (it keeps its screen
    /// position). With the object or the point not in front of the camera, as Set().
    void SetOnPlane(const engine::Vector3& planePoint);
    /// One glide step towards the point under the finger, without slide or clamp.
    void Move(float speed);
    /// One glide step with slide offsets `x`, `y` (world units along the camera's right and up
    /// axes) and the view clamp.
    void Move(float x, float y, float speed);
    /// `point` − the transform's position.
    engine::Vector3 GetOffset(const engine::Vector3& point) const;

    /// Kept for authors; the view clamp does not use them. Zero at construction.
    const engine::Vector3& ClampMax() const { return clampMax_; }
    const engine::Vector3& ClampMin() const { return clampMin_; }

    /// The grab offset (object minus finger point at grab), world units.
    const engine::Vector3& Offset() const { return _offset; }
    /// The surface offset of surface following; zero until the first hit.
    const engine::Vector3& StartOffset() const { return _startOffset; }
    /// The drag plane's depth in front of the camera.
    float ZPosition() const { return _zPosition; }

private:
    /// Keeps the object inside the camera's view rectangle at its depth (world x and y), without
    /// changing that depth.
    void Clamp();
    /// The camera, taking the main camera again when there was none; nullptr when there is none.
    engine::Camera* GetCamera();
    engine::Vector3 Target();

    engine::Ref<engine::Transform> _transform;
    engine::Ref<engine::Camera> _camera;
    engine::Vector3 _offset{0.0f};
    engine::Vector3 _startOffset{0.0f};
    float _zPosition = 0.0f;
    engine::Vector3 clampMax_{0.0f};
    engine::Vector3 clampMin_{0.0f};
};
