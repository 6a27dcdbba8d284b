#include "game/camera/camera_constant_width.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
}  // namespace

void CameraConstantWidth::Describe(engine::TypeInfo<CameraConstantWidth>& t) {
    t.Field("_defaultResolution", &CameraConstantWidth::_defaultResolution);
    t.Field("_widthOrHeight", &CameraConstantWidth::_widthOrHeight);
}

float CameraConstantWidth::CalcVerticalFov(float hFovInDeg, float aspectRatio) {
    const float hFovInRads = hFovInDeg * kDegToRad;
    // The tangents of the half angles are in the same ratio as the picture's sides. For 90 degrees
    // across, aspect 1 gives 90 degrees and aspect 0.5 about 126.9.
    return 2.0f * std::atan(std::tan(hFovInRads * 0.5f) / aspectRatio) * kRadToDeg;
}

void CameraConstantWidth::Awake() {
    _camera.Reset(GetComponent<engine::VirtualCamera>());
    _main.Reset(engine::Camera::Main());
    // Width over height, so 720 by 1280 gives 0.5625. The authored height must not be zero.
    _targetAspect = _defaultResolution.x / _defaultResolution.y;
    if (!_camera) {
        engine::Log::Info(gameObject().Name() +
                          ": CameraConstantWidth has no virtual camera on its object; it does nothing");
        return;
    }
    _initialFov = _camera->FieldOfView();
    // The inverse of CalcVerticalFov: dividing by 1 / aspect multiplies by the aspect. A 60 degree
    // lens at 0.5625 gives about 36 degrees across.
    _horizontalFov =
        2.0f * std::atan(std::tan(_initialFov * kDegToRad * 0.5f) / (1.0f / _targetAspect)) * kRadToDeg;
}

void CameraConstantWidth::Start() {
    SetFOV();
}

void CameraConstantWidth::SetFOV() {
    if (!_camera) return;
    // The main camera may come after this one in the scene: take it now if it was missing.
    if (!_main) _main.Reset(engine::Camera::Main());
    float aspect = 0.0f;
    if (_main) {
        aspect = _main->Aspect();
    } else {
        engine::Log::Info(gameObject().Name() +
                          ": CameraConstantWidth found no main camera; the screen's aspect is used");
        aspect = static_cast<float>(engine::Screen::Width()) / static_cast<float>(engine::Screen::Height());
    }
    // On a landscape screen the same width would leave a sliver of height (about 21 degrees at
    // 16:9) and cut the hoof being worked off the screen; such a screen takes the lens of its
    // portrait turn instead, so turning the phone keeps the height of the view. Both rules agree
    // on a square screen.
    const float shape = aspect > 1.0f ? 1.0f / aspect : aspect;
    _camera->SetFieldOfView(CalcVerticalFov(_horizontalFov, shape));
}
