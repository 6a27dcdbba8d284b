// engine/render/camera.h — a perspective camera: projection, view and screen conversions.
//
// A Camera looks along its object's +Z with +Y up (left-handed world); its pose is the object's
// world position and rotation (scale is ignored). The projection has a vertical field of view in
// degrees, near and far clip distances, and the aspect of the camera's world's screen
// (Screen::Width() / Screen::Height()) unless set explicitly.
//
// Coordinates: screen points are pixels from the bottom-left corner; viewport points run from
// (0, 0) at the bottom-left to (1, 1) at the top-right; the third coordinate of both is the depth
// along the camera's forward axis in world units. World-to-screen gives that depth, and
// screen-to-world and viewport-to-world take it. A screen-point ray starts on the near plane.
//
// The main camera (Main()) is the first camera, in scene order, that is enabled, on an object
// active in hierarchy and has `isMain` set. Cameras are found through a list the current world
// keeps of enabled cameras, so asking is cheap. Camera does nothing per frame by itself; the
// render device draws from it, and the virtual-camera brain moves it in LateUpdate.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/render/frustum.h"

namespace engine {

template <class T>
class TypeInfo;

class Camera : public Behaviour {
public:
    Camera() = default;

    /// Marks the camera that Main() returns (the first such one in scene order).
    bool isMain = false;

    /// The main camera of the current world, or nullptr.
    static Camera* Main();
    /// Every enabled camera on an object active in hierarchy in the current world, in scene order.
    static std::vector<Camera*> AllCameras();

    // --- lens ---
    /// Vertical field of view in degrees, kept in [0.00001, 179].
    float FieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees);
    /// Distance to the near clip plane; kept at 0.00001 or more.
    float NearClipPlane() const { return near_; }
    void SetNearClipPlane(float distance);
    /// Distance to the far clip plane; used as at least just beyond the near plane.
    float FarClipPlane() const { return far_; }
    void SetFarClipPlane(float distance) { far_ = distance; }
    /// Width over height: the screen's, unless SetAspect was called.
    float Aspect() const;
    /// Fixes the aspect (values of 0 or less are ignored) until ResetAspect.
    void SetAspect(float aspect);
    void ResetAspect() { aspectOverride_ = 0.0f; }
    /// The screen size this camera converts to, in pixels.
    int PixelWidth() const;
    int PixelHeight() const;
    /// The colour the frame is cleared to.
    const Color& BackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(const Color& c) { backgroundColor_ = c; }

    // --- matrices ---
    /// World to camera space (camera at the origin looking along +Z).
    Matrix4x4 WorldToCameraMatrix() const;
    Matrix4x4 CameraToWorldMatrix() const;
    /// Camera space to clip space: x, y, z in [-w, w] inside the frustum, w = camera-space z,
    /// z = -w on the near plane and +w on the far plane.
    Matrix4x4 ProjectionMatrix() const;

    // --- conversions ---
    /// (x, y) in pixels from the bottom-left, z = depth along the forward axis.
    Vector3 WorldToScreenPoint(const Vector3& worldPoint) const;
    /// (x, y) in 0..1 across the view, z = depth along the forward axis.
    Vector3 WorldToViewportPoint(const Vector3& worldPoint) const;
    /// The world point at pixel (x, y) and depth z.
    Vector3 ScreenToWorldPoint(const Vector3& screenPoint) const;
    /// The world point at viewport (x, y) and depth z.
    Vector3 ViewportToWorldPoint(const Vector3& viewportPoint) const;
    Vector3 ScreenToViewportPoint(const Vector3& screenPoint) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewportPoint) const;
    /// The ray from the near plane through pixel (x, y); z is ignored.
    Ray ScreenPointToRay(const Vector3& screenPoint) const;
    Ray ScreenPointToRay(const Vector2& screenPoint) const {
        return ScreenPointToRay(Vector3(screenPoint, 0.0f));
    }
    /// The ray from the near plane through viewport (x, y); z is ignored.
    Ray ViewportPointToRay(const Vector3& viewportPoint) const;

    /// The view frustum in world space.
    Frustum ViewFrustum() const;

    /// Content fields "fieldOfView", "near", "far", "isMain", "backgroundColor"
    /// (render/content_types.cpp).
    static void Describe(TypeInfo<Camera>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Camera-space point at viewport (x, y) and depth z.
    Vector3 ViewportToCamera(const Vector3& viewportPoint) const;
    float TanHalfFovY() const;
    float SafeFar() const;

    float fieldOfView_ = 60.0f;
    float near_ = 0.3f;
    float far_ = 1000.0f;
    float aspectOverride_ = 0.0f;
    Color backgroundColor_{0.19f, 0.30f, 0.47f, 1.0f};
};

}  // namespace engine
