// engine/vcam/camera_brain.h — shows the live virtual camera through the main camera.
//
// Put a CameraBrain on the main camera's object. In each LateUpdate it picks the live virtual camera
// (highest priority among enabled cameras on active objects, ties to the most recently enabled; see
// VirtualCameraRegistry) and writes its view onto that object's transform and the Camera's lens.
// When the live camera changes it blends from what it was showing to the new camera over the
// default blend (ease-in-out over 2 s): position lerp, rotation slerp, lens lerp. Both ends of a
// blend are sampled afresh every frame, so a camera that follows a moving target keeps following
// while it blends in or out. A change during a blend starts a new blend whose starting view is the
// interrupted blend, which runs on to its own end underneath. The brain's first choice after it is
// enabled is a cut. With no live camera the main camera is left where it is.
//
// Blend time is scaled game time (it stops at time scale 0). A blend that starts in a frame shows
// progress 0 in that frame and advances by each later frame's delta time.
#pragma once

#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/vcam/virtual_camera.h"

namespace engine {

class Camera;
template <class T>
class TypeInfo;

/// The shape of a blend's progress over its time.
enum class BlendCurve {
    Cut,        // no blend: the new camera shows at once
    EaseInOut,  // 3t^2 - 2t^3: starts and ends at rest (default)
    Linear,     // t
};

/// How the brain moves from one live camera to the next.
struct CameraBlend {
    BlendCurve curve = BlendCurve::EaseInOut;
    /// Seconds of scaled game time; 0 or less cuts.
    float seconds = 2.0f;

    /// Content fields "curve" (cut, easeInOut, linear) and "seconds".
    static void Describe(TypeInfo<CameraBlend>& t);
};

/// The blend weight of `curve` at linear progress `t` (clamped to 0..1). Cut gives 1.
float EvaluateBlendCurve(BlendCurve curve, float t);

class CameraBrain : public Behaviour {
public:
    CameraBrain();
    ~CameraBrain() override;

    /// The camera the brain shows or blends toward; nullptr before the first choice or when no
    /// camera is live.
    VirtualCamera* ActiveCamera() const { return active_.Get(); }
    bool IsBlending() const;
    /// Weight of the active camera in the view, after the blend curve: 0 when a blend starts, 1 at
    /// its end and whenever no blend runs.
    float BlendProgress() const;

    const CameraBlend& DefaultBlend() const { return defaultBlend_; }
    void SetDefaultBlend(const CameraBlend& blend) { defaultBlend_ = blend; }

    /// The camera the brain drives: the Camera on its own object, else the main camera.
    Camera* OutputCamera() const;

    /// Content field "defaultBlend" (vcam/content_types.cpp).
    static void Describe(TypeInfo<CameraBrain>& t);

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    struct Blend;

    Ref<VirtualCamera> active_;
    std::unique_ptr<Blend> blend_;
    CameraBlend defaultBlend_;
    CameraView view_;
    bool chosen_ = false;  // a first choice has been made since enabling
};

}  // namespace engine
