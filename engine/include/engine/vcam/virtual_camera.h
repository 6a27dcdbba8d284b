// engine/vcam/virtual_camera.h — a virtual camera: a view the camera brain can show.
//
// A VirtualCamera does not draw. Each frame it computes its view (position, rotation, lens) from its
// body and aim, writes that pose onto its own object's transform, and the CameraBrain on the main
// camera shows the live one (highest priority) or a blend of two. It computes its view in its own
// LateUpdate and again, on demand, whenever the brain samples it (UpdateState), so the order of
// LateUpdate calls does not matter.
//
// Body (where the camera stands):
//   None          the object's own position;
//   FollowOffset  Follow()->Position() + FollowOffset() (a world-space offset, not turned with the
//                 target), approached with exponential damping when Damping() > 0;
//   TrackedPath   Path()->EvaluatePosition(PathPosition()), in path units (0 = first waypoint).
// A body whose follow target or path is missing or destroyed leaves the camera where it last was.
// Aim: with a look-at target the camera turns its +Z toward the target with world +Y up; without
// one (or with the target at the camera's own position) it keeps its object's rotation.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/vcam/camera_path.h"

namespace engine {

template <class T>
class TypeInfo;

/// The optical settings a virtual camera asks for.
struct Lens {
    /// Vertical field of view in degrees.
    float fieldOfView = 60.0f;
    /// Near and far clip distances; 0 (or less) leaves the main camera's own value alone.
    float nearClipPlane = 0.0f;
    float farClipPlane = 0.0f;

    /// Content fields "fieldOfView", "near", "far" (vcam/content_types.cpp).
    static void Describe(TypeInfo<Lens>& t);
};

/// What a camera shows: a world pose and a lens.
struct CameraView {
    Vector3 position{0};
    Quaternion rotation{1, 0, 0, 0};
    Lens lens;
};

/// Blends two views: position lerp, rotation slerp, lens lerp. Clip distances are lerped when both
/// views set them, otherwise the one that sets them is taken. `t` is clamped to 0..1.
CameraView BlendViews(const CameraView& from, const CameraView& to, float t);

class VirtualCamera : public Behaviour {
public:
    enum class BodyType {
        None,          // the object's own position
        FollowOffset,  // the follow target's position plus a world-space offset
        TrackedPath,   // a position along a CameraPath
    };

    VirtualCamera() = default;

    /// Higher wins the brain's choice; ties go to the camera enabled most recently. Default 10.
    int Priority() const { return priority_; }
    void SetPriority(int priority) { priority_ = priority; }

    /// The transform the body follows (held weakly; nullptr when unset or destroyed).
    Transform* Follow() const { return follow_.Get(); }
    void SetFollow(Transform* target) { follow_.Reset(target); }
    /// The transform the camera aims at (held weakly; nullptr when unset or destroyed).
    Transform* LookAt() const { return lookAt_.Get(); }
    void SetLookAt(Transform* target) { lookAt_.Reset(target); }

    const Lens& GetLens() const { return lens_; }
    void SetLens(const Lens& lens);
    /// Vertical field of view in degrees, kept in [0.00001, 179].
    float FieldOfView() const { return lens_.fieldOfView; }
    void SetFieldOfView(float degrees);

    BodyType Body() const { return body_; }
    void SetBody(BodyType body) { body_ = body; }
    /// World-space offset from the follow target (FollowOffset body).
    const Vector3& FollowOffset() const { return followOffset_; }
    void SetFollowOffset(const Vector3& offset) { followOffset_ = offset; }
    /// Time constant of the follow, in seconds: after that long about 63% of a jump of the target is
    /// covered. 0 (default) follows rigidly. Negative values read as 0.
    float Damping() const { return damping_; }
    void SetDamping(float seconds) { damping_ = seconds > 0.0f ? seconds : 0.0f; }
    /// The path of the TrackedPath body (held weakly).
    CameraPath* Path() const { return path_.Get(); }
    void SetPath(CameraPath* path) { path_.Reset(path); }
    /// Position along the path in path units (0 = first waypoint, 1 = second, ...).
    float PathPosition() const { return pathPosition_; }
    void SetPathPosition(float units) { pathPosition_ = units; }

    /// The view computed last (a default view before the first computation).
    const CameraView& State() const { return state_; }
    /// Computes the view now from the current targets, writes the pose onto this object and returns
    /// it. Damping advances by the frame's delta time once per frame; later calls in the same frame
    /// recompute without advancing it.
    const CameraView& UpdateState();

    /// Content fields "priority", "follow", "lookAt", "lens", "body" (none, followOffset,
    /// trackedPath), "followOffset", "damping", "path", "pathPosition" (vcam/content_types.cpp).
    static void Describe(TypeInfo<VirtualCamera>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    Vector3 BodyPosition(float dt) const;

    int priority_ = 10;
    Ref<Transform> follow_;
    Ref<Transform> lookAt_;
    Lens lens_;
    BodyType body_ = BodyType::None;
    Vector3 followOffset_{0};
    float damping_ = 0.0f;
    Ref<CameraPath> path_;
    float pathPosition_ = 0.0f;

    CameraView state_;
    bool hasState_ = false;  // false until the first computation after enabling: damping snaps
    int stateFrame_ = -1;    // frame of the last computation
};

}  // namespace engine
