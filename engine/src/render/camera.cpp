/*
 * Keeps track of each world's enabled cameras and does the projection maths for them. Cameras
 * enter a per-world registry in OnEnable and leave it in OnDisable; Main and AllCameras read the
 * current world's registry and put cameras in scene order where order matters. The matrices, point
 * conversions, rays and frustum all derive from the transform's position and rotation plus the
 * same lens values, so they must change together. Camera space looks along +z, and screen points
 * pass through viewport space, 0 to 1 across the view, on their way to the world.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// The enabled cameras of one world, in the order they were enabled. Weak references, so a
// camera that dies without a matching OnDisable still cannot dangle here.
class CameraRegistry final : public WorldService {
public:
    explicit CameraRegistry(World&) {}

    void Add(Camera* c) {
        // Dead references are swept here, so the list does not grow with cameras that never
        // reached Remove.
        Compact();
        cameras_.emplace_back(c);
    }
    void Remove(Camera* c) {
        cameras_.erase(std::remove_if(cameras_.begin(), cameras_.end(),
                                      [c](const Ref<Camera>& r) { return r.Get() == c || !r; }),
                       cameras_.end());
    }
    /// Calls `f` for every live camera, in the order they were enabled.
    template <class F>
    void ForEachLive(const F& f) const {
        // Registration alone is not enough: a camera whose object is inactive or which is disabled
        // is skipped at the time of asking.
        for (const Ref<Camera>& r : cameras_)
            if (Camera* c = r.Get())
                if (c->IsActiveAndEnabled()) f(c);
    }
    std::vector<Camera*> Live() const {
        std::vector<Camera*> out;
        for (const Ref<Camera>& r : cameras_)
            if (Camera* c = r.Get())
                if (c->IsActiveAndEnabled()) out.push_back(c);
        return out;
    }

private:
    void Compact() {
        cameras_.erase(
            std::remove_if(cameras_.begin(), cameras_.end(), [](const Ref<Camera>& r) { return !r; }),
            cameras_.end());
    }
    std::vector<Ref<Camera>> cameras_;
};

// Position in scene order: roots in order, each depth first with an object's own components
// before its children's. Lexicographic comparison of these keys gives that order.
std::vector<std::size_t> SceneOrderKey(const Component& c) {
    // Built from the component up to the root, then reversed. A component at index 2 on the first
    // child of the second root gets {2, 1, 0, 2}, and one at index 1 on that root itself gets {2,
    // 0, 1}, which sorts first.
    std::vector<std::size_t> key;
    const GameObject& go = c.gameObject();
    const auto& comps = go.Components();
    std::size_t ci = 0;
    while (ci < comps.size() && comps[ci].get() != &c) ++ci;
    key.push_back(ci);
    // Marks the end of the path. Sibling and root positions are stored plus one, so this 0 sorts
    // an object's own components before its children's.
    key.push_back(0);
    const Transform* t = &go.transform();
    for (; t->Parent(); t = t->Parent()) key.push_back(static_cast<std::size_t>(t->SiblingIndex()) + 1);
    const auto& roots = go.scene().Roots();
    const auto it = std::find(roots.begin(), roots.end(), &t->gameObject());
    key.push_back(static_cast<std::size_t>(it - roots.begin()) + 1);
    std::reverse(key.begin(), key.end());
    return key;
}

void SortBySceneOrder(std::vector<Camera*>& cameras) {
    if (cameras.size() < 2) return;
    std::vector<std::pair<std::vector<std::size_t>, Camera*>> keyed;
    keyed.reserve(cameras.size());
    // Keys are built once per camera, since each needs a walk up the hierarchy and would be costly
    // inside the comparison.
    for (Camera* c : cameras) keyed.emplace_back(SceneOrderKey(*c), c);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < cameras.size(); ++i) cameras[i] = keyed[i].second;
}

}  // namespace

// --- finding cameras ---

std::vector<Camera*> Camera::AllCameras() {
    World* world = World::Current();
    if (!world) return {};
    CameraRegistry* registry = world->FindService<CameraRegistry>();
    if (!registry) return {};
    std::vector<Camera*> cameras = registry->Live();
    SortBySceneOrder(cameras);
    return cameras;
}

// Returns the enabled camera marked isMain, or null when there is none. If several are marked, the
// first in scene order wins, whatever order they were enabled in.
Camera* Camera::Main() {
    World* world = World::Current();
    if (!world) return nullptr;
    CameraRegistry* registry = world->FindService<CameraRegistry>();
    if (!registry) return nullptr;
    // Asked for many times a frame: the usual single main camera is found without a list.
    Camera* only = nullptr;
    int count = 0;
    registry->ForEachLive([&](Camera* c) {
        if (!c->isMain) return;
        only = c;
        ++count;
    });
    // With one match or none, `only` is already the answer; sorting is left for real ties.
    if (count <= 1) return only;
    std::vector<Camera*> candidates = registry->Live();
    candidates.erase(
        std::remove_if(candidates.begin(), candidates.end(), [](Camera* c) { return !c->isMain; }),
        candidates.end());
    if (candidates.empty()) return nullptr;
    SortBySceneOrder(candidates);
    return candidates.front();
}

void Camera::OnEnable() {
    gameObject().scene().world().Service<CameraRegistry>().Add(this);
}

void Camera::OnDisable() {
    // Looks the registry up without creating one, so disabling is harmless where none exists.
    if (CameraRegistry* registry = gameObject().scene().world().FindService<CameraRegistry>())
        registry->Remove(this);
}

// --- lens ---

void Camera::SetFieldOfView(float degrees) {
    // The angle is the full vertical one, in degrees. It must stay above 0 and below 180, where
    // the tangent of half of it would be zero or run off to infinity; NaN and infinity give 60.
    fieldOfView_ = std::isfinite(degrees) ? std::clamp(degrees, 0.00001f, 179.0f) : 60.0f;
}

void Camera::SetNearClipPlane(float distance) {
    // The near distance stays positive, because a near plane at zero would collapse the depth
    // terms of the projection.
    near_ = std::isfinite(distance) ? std::max(distance, 0.00001f) : 0.3f;
}

// Keeps the far plane beyond the near one, so that f - n in the projection is not zero. With near
// 0.3 and far 0.1 it gives about 0.300013.
float Camera::SafeFar() const {
    return std::isfinite(far_) && far_ > near_ * 1.00001f ? far_ : near_ * 1.00001f + 0.00001f;
}

float Camera::Aspect() const {
    if (aspectOverride_ > 0.0f) return aspectOverride_;
    return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight());
}

void Camera::SetAspect(float aspect) {
    // An invalid aspect is ignored and the earlier one stays. Until a valid one is set, Aspect
    // follows the screen.
    if (aspect > 0.0f && std::isfinite(aspect)) aspectOverride_ = aspect;
}

int Camera::PixelWidth() const {
    // At least 1, because Aspect and ScreenToViewportPoint divide by the pixel size.
    return std::max(1, gameObject().scene().world().ScreenWidth());
}
int Camera::PixelHeight() const {
    return std::max(1, gameObject().scene().world().ScreenHeight());
}

float Camera::TanHalfFovY() const {
    // Half the view's height at distance 1: about 0.577 for 60 degrees. Times the aspect, it gives
    // half the width.
    return std::tan(fieldOfView_ * math::kDeg2Rad * 0.5f);
}

// --- matrices ---

Matrix4x4 Camera::WorldToCameraMatrix() const {
    // The inverse of a rigid pose: the conjugate undoes a unit rotation, and the position is
    // turned by it and negated. The transform's scale is left out, so scaling a camera's object
    // does not distort its view.
    const Quaternion inv = glm::conjugate(transform().Rotation());
    Matrix4x4 m = glm::mat4_cast(inv);
    m[3] = Vector4(-(inv * transform().Position()), 1.0f);
    return m;
}

Matrix4x4 Camera::CameraToWorldMatrix() const {
    Matrix4x4 m = glm::mat4_cast(transform().Rotation());
    m[3] = Vector4(transform().Position(), 1.0f);
    return m;
}

// Maps camera depth to the range -1 to 1: at z = n the third row gives -n and w is n, so -1; at z
// = f it gives f over f, so 1.
Matrix4x4 Camera::ProjectionMatrix() const {
    const float tanY = TanHalfFovY(), tanX = tanY * Aspect();
    const float n = near_, f = SafeFar();
    Matrix4x4 p(0.0f);
    p[0][0] = 1.0f / tanX;
    p[1][1] = 1.0f / tanY;
    p[2][2] = (f + n) / (f - n);
    p[3][2] = -2.0f * f * n / (f - n);
    // Copies +z into w, which makes the perspective divide shrink things with distance along the
    // +z view axis.
    p[2][3] = 1.0f;
    return p;
}

// --- conversions ---

Vector3 Camera::WorldToViewportPoint(const Vector3& worldPoint) const {
    const Vector3 c = glm::conjugate(transform().Rotation()) * (worldPoint - transform().Position());
    const float tanY = TanHalfFovY(), tanX = tanY * Aspect();
    // A point in the camera's own plane has no projection; keep the division finite.
    float w = c.z;
    if (std::fabs(w) < 1e-20f) w = w < 0.0f ? -1e-20f : 1e-20f;
    // With a 90 degree view, a point 5 up at depth 10 gets y = 0.5 + 0.5 * 5 / 10 = 0.75.
    return {0.5f + 0.5f * c.x / (w * tanX), 0.5f + 0.5f * c.y / (w * tanY), c.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& worldPoint) const {
    return ViewportToScreenPoint(WorldToViewportPoint(worldPoint));
}

// Undoes the viewport projection at depth v.z: y = 0.75 at depth 10 with a 90 degree view gives
// (1.5 - 1) * 10 = 5. At depth 0 every point falls on the eye.
Vector3 Camera::ViewportToCamera(const Vector3& v) const {
    const float tanY = TanHalfFovY(), tanX = tanY * Aspect();
    return {(2.0f * v.x - 1.0f) * tanX * v.z, (2.0f * v.y - 1.0f) * tanY * v.z, v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewportPoint) const {
    return transform().Position() + transform().Rotation() * ViewportToCamera(viewportPoint);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screenPoint) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screenPoint));
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    // Only x and y are scaled; z stays a depth in world units, so it survives the trip both ways.
    return {s.x / static_cast<float>(PixelWidth()), s.y / static_cast<float>(PixelHeight()), s.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    return {v.x * static_cast<float>(PixelWidth()), v.y * static_cast<float>(PixelHeight()), v.z};
}

Ray Camera::ViewportPointToRay(const Vector3& viewportPoint) const {
    // Ignores the given z and uses depth 1, so scaling the direction by near_ below lands exactly
    // on the near plane, where the ray starts.
    const Vector3 dirCam = ViewportToCamera(Vector3(viewportPoint.x, viewportPoint.y, 1.0f));
    const Quaternion q = transform().Rotation();
    const Vector3 origin = transform().Position() + q * (dirCam * near_);
    return Ray(origin, q * dirCam);
}

Ray Camera::ScreenPointToRay(const Vector3& screenPoint) const {
    return ViewportPointToRay(ScreenToViewportPoint(screenPoint));
}

Frustum Camera::ViewFrustum() const {
    // The normals point inward: a point p is inside when dot(normal, p) + distance is not negative
    // for all six planes, in the order left, right, bottom, top, near, far.
    const float tanY = TanHalfFovY(), tanX = tanY * Aspect();
    const Quaternion q = transform().Rotation();
    const Vector3 pos = transform().Position();
    // Camera-space planes through the eye (sides) or across the view axis (near, far).
    const Vector3 normals[6] = {{1, 0, tanX},  {-1, 0, tanX}, {0, 1, tanY},
                                {0, -1, tanY}, {0, 0, 1},     {0, 0, -1}};
    const float distances[6] = {0, 0, 0, 0, -near_, SafeFar()};
    Frustum frustum;
    for (std::size_t i = 0; i < 6; ++i) {
        // Moving a plane (n, d) by the pose: the normal turns, the offset picks up -n . position.
        const Vector3 nw = q * math::Normalized(normals[i]);
        frustum.planes[i].normal = nw;
        // An unrotated camera at z = 10 with near 0.3 gets -0.3 - 10 = -10.3, which is zero for a
        // point at z = 10.3.
        frustum.planes[i].distance = distances[i] - glm::dot(nw, pos);
    }
    return frustum;
}

}  // namespace engine
