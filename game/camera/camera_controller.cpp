/*
 * Maps the three camera states to virtual cameras and acts on the camera that a state names.
 * Camera, ChangeTarget and the two follow-offset methods go through Lookup, which logs a missing
 * camera, and then leave early if there is nothing to act on. Awake fills the map before choosing
 * the start view from it, and Start stops the particle systems that Awake collected.
 */
#include "game/camera/camera_controller.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/vcam/vcam_tweens.h"

void CameraController::Describe(engine::TypeInfo<CameraController>& t) {
    t.Field("_startCamera", &CameraController::_startCamera);
    t.Field("_playCamera", &CameraController::_playCamera);
    t.Field("_finishCamera", &CameraController::_finishCamera);
}

void CameraController::Awake() {
    // The map must be filled before the call to Camera, or the lookup would find nothing and no
    // start view would be chosen.
    Initialize();
    Camera(CameraState::Start, false);
    _finishParticle.clear();
    for (engine::ParticleSystem* particles :
         gameObject().GetComponentsInChildren<engine::ParticleSystem>(false))
        _finishParticle.emplace_back(particles);
}

void CameraController::Start() {
    for (const auto& particles : _finishParticle)
        if (engine::ParticleSystem* p = particles.Get()) p->Stop();
}

void CameraController::Initialize() {
    // The map holds its own copies of the references. Changing a member such as _startCamera later
    // does not affect lookups until this runs again.
    _cameras[CameraState::Start] = _startCamera;
    _cameras[CameraState::Play] = _playCamera;
    _cameras[CameraState::Finish] = _finishCamera;
}

engine::VirtualCamera* CameraController::CameraOf(CameraState state) const {
    auto it = _cameras.find(state);
    // Null stands for both a state that is not in the map and a reference that holds no camera.
    return it == _cameras.end() ? nullptr : it->second.Get();
}

engine::VirtualCamera* CameraController::Lookup(CameraState state, const char* what) const {
    engine::VirtualCamera* camera = CameraOf(state);
    if (!camera)
        engine::Log::Info(std::string("CameraController: no camera for state ") + CameraStateName(state) +
                          "; " + what + " ignored");
    return camera;
}

void CameraController::Camera(CameraState state, bool useTrackedDolly) {
    engine::VirtualCamera* camera = Lookup(state, "the camera change is");
    // Leaving before any priority is touched keeps the current view live when the requested state
    // has no camera.
    if (!camera) return;
    for (auto& entry : _cameras)
        if (engine::VirtualCamera* c = entry.second.Get()) c->SetPriority(0);
    // This must follow the loop, which lowers the chosen camera too. It also keeps the result
    // right when two states share one camera.
    camera->SetPriority(1);
    if (useTrackedDolly) TrackedDolly(camera, kTrackedDollyDuration);
}

void CameraController::TrackedDolly(engine::VirtualCamera* camera, float duration) {
    if (!camera || camera->Body() != engine::VirtualCamera::BodyType::TrackedPath) return;
    // Nothing here moves the path position back first, so a camera already at 1 has no distance
    // left to travel.
    engine::tween::PathPosition(camera, 1.0f, duration);
}

void CameraController::ChangeTarget(CameraState state, engine::Transform* target) {
    engine::VirtualCamera* camera = Lookup(state, "the target change is");
    if (!camera || camera->Follow() == target) return;
    camera->SetFollow(target);
    camera->SetLookAt(target);
}

void CameraController::ChangeFollowOffset(CameraState state, const engine::Vector3& offset, float duration,
                                          float delay) {
    engine::VirtualCamera* camera = Lookup(state, "the follow offset change is");
    // Unlike a missing camera, a body of another type is passed over without a log line.
    if (!camera || camera->Body() != engine::VirtualCamera::BodyType::FollowOffset) return;
    engine::tween::FollowOffset(camera, offset, duration).SetDelay(delay);
}

engine::Vector3 CameraController::GetFollowOffset(CameraState state) const {
    const engine::VirtualCamera* camera = Lookup(state, "the follow offset query is");
    // A zero result can mean a missing camera, another body type or a real zero offset; the caller
    // cannot tell them apart.
    if (!camera || camera->Body() != engine::VirtualCamera::BodyType::FollowOffset)
        return engine::Vector3(0.0f);
    return camera->FollowOffset();
}
