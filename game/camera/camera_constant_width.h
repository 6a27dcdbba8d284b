// game/camera/camera_constant_width.h — keeps the picture's width on every screen shape.
//
// Put on the object of a virtual camera. At creation (Awake) it takes the lens's vertical field of
// view and works out the horizontal field of view that lens has on the reference screen
// (_defaultResolution, 720x1280 portrait); before the first frame (Start) it sets the lens's
// vertical field of view so that the main camera's aspect shows that same horizontal extent. A
// narrower screen therefore gets a taller field of view. A landscape screen takes the lens of the
// same screen turned upright, so the work stays in view. Done once; a later change of aspect is
// not followed.
#pragma once

#include "engine/assets/fields.h"
#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/vcam/virtual_camera.h"

class CameraConstantWidth : public engine::Behaviour {
public:
    /// The vertical field of view (degrees) that shows `hFovInDeg` degrees across at
    /// `aspectRatio` (width over height); single precision throughout.
    static float CalcVerticalFov(float hFovInDeg, float aspectRatio);

    /// The horizontal field of view (degrees) worked out at creation.
    float HorizontalFov() const { return _horizontalFov; }

    /// Content fields "_defaultResolution" and "_widthOrHeight".
    static void Describe(engine::TypeInfo<CameraConstantWidth>& t);

protected:
    void Awake() override;
    void Start() override;

private:
    void SetFOV();

    engine::Vector2 _defaultResolution{720.0f, 1280.0f};
    float _widthOrHeight = 0.0f;  // authored, not read
    engine::Ref<engine::VirtualCamera> _camera;
    engine::Ref<engine::Camera> _main;
    float _targetAspect = 0.0f;
    float _initialFov = 0.0f;
    float _horizontalFov = 120.0f;
};
