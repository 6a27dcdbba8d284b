// game/camera/camera_controller.h — the camera states on a rig of virtual cameras.
//
// CameraController turns the game's moments into a choice of virtual camera: the live one has
// priority 1, the other two 0, and the brain on the main camera blends to it. It also runs a
// camera's tracked-path move, changes a camera's follow target and tweens a follow offset.
// Reached as CameraController::Default().
//
// Creation (Awake): the three cameras are registered by state, the start view is chosen, and the
// particle effects on the controller's object and its active children are collected; before the
// first frame (Start) they are stopped (nothing here plays them).
// A state whose camera is not set in the scene is ignored with one log line per call.
#pragma once

#include <map>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "engine/vcam/virtual_camera.h"
#include "game/camera/camera_state.h"
#include "game/framework/singleton.h"

class CameraController : public Singleton<CameraController> {
public:
    /// Seconds of the tracked-path move run by Camera(state, true).
    static constexpr float kTrackedDollyDuration = 1.0f;

    /// Makes the camera of `state` the live one (priority 1, every other 0); with
    /// `useTrackedDolly`, also tweens its path position to 1 over 1 s when it has a tracked-path
    /// body. Running tweens are not cancelled.
    void Camera(CameraState state, bool useTrackedDolly);
    /// Makes `target` the follow and look-at target of the camera of `state`, unless it already is
    /// its follow target (then nothing changes, the look-at target included).
    void ChangeTarget(CameraState state, engine::Transform* target);
    /// Tweens the follow offset of the camera of `state` to `offset` over `duration` seconds after
    /// `delay` seconds; nothing for a camera without a follow-offset body.
    void ChangeFollowOffset(CameraState state, const engine::Vector3& offset, float duration, float delay);
    /// The follow offset of the camera of `state`; zero without a follow-offset body.
    engine::Vector3 GetFollowOffset(CameraState state) const;

    /// The camera registered for `state`, or nullptr.
    engine::VirtualCamera* CameraOf(CameraState state) const;
    /// The particle effects collected at creation.
    const std::vector<engine::Ref<engine::ParticleSystem>>& FinishParticles() const {
        return _finishParticle;
    }

    /// Content fields "_startCamera", "_playCamera", "_finishCamera".
    static void Describe(engine::TypeInfo<CameraController>& t);

protected:
    void Awake() override;
    void Start() override;

private:
    void Initialize();
    void TrackedDolly(engine::VirtualCamera* camera, float duration);
    /// The camera of `state`, or nullptr with one log line naming `what`.
    engine::VirtualCamera* Lookup(CameraState state, const char* what) const;

    engine::Ref<engine::VirtualCamera> _startCamera;
    engine::Ref<engine::VirtualCamera> _playCamera;
    engine::Ref<engine::VirtualCamera> _finishCamera;
    std::vector<engine::Ref<engine::ParticleSystem>> _finishParticle;
    std::map<CameraState, engine::Ref<engine::VirtualCamera>> _cameras;
};
