/*
 * Checks Camera against geometry worked out independently from its transform, field of view and
 * screen size. The CameraPose fixture builds one camera per row of kPoses; its tests place points
 * along the camera's right, up and forward axes and compare them with the point conversions, rays,
 * matrices and frustum. The plain Camera tests cover aspect, lens limits and how the main camera
 * is chosen. Each test makes its own world, because screen size and main camera are looked up
 * through the world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "support/test_world.h"

using namespace engine;
using namespace engine::testing;

namespace {

// Leaves isMain unset, so a test that expects the camera from Camera::Main has to flag it. The
// pointer is good only while the game object lives.
Camera* MakeCamera(Scene& scene, const Vector3& position, const Vector3& euler, float fov = 60.0f,
                   const std::string& name = "Camera") {
    GameObject* go = scene.CreateGameObject(name);
    go->transform().SetPosition(position);
    go->transform().SetEulerAngles(euler);
    Camera* cam = go->AddComponent<Camera>();
    cam->SetFieldOfView(fov);
    return cam;
}

// The tolerance is absolute and applies to each component, so callers scale it themselves when
// values grow with depth.
void ExpectNear3(const Vector3& actual, const Vector3& expected, float tol, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tol) << what;
    EXPECT_NEAR(actual.y, expected.y, tol) << what;
    EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

struct PoseCase {
    const char* name;
    Vector3 position;
    Vector3 euler;
    // Full vertical angle in degrees; the horizontal one follows from width / height.
    float fov;
    int width, height;
};

// The rows mix portrait, landscape and square screens with lenses from 10 to 75 degrees, so
// swapped axes or a missing aspect factor show up in at least one of them.
const PoseCase kPoses[] = {
    {"identity_portrait", {0, 0, 0}, {0, 0, 0}, 60, 720, 1280},
    {"moved_landscape", {3, -2, 10}, {0, 0, 0}, 40, 1920, 1080},
    {"yawed", {0, 1.5f, -4}, {0, 90, 0}, 60, 720, 1280},
    {"pitched_down", {0, 8, -6}, {50, 0, 0}, 35, 720, 1280},
    {"rolled_and_turned", {-5, 2, 7}, {20, 200, 30}, 75, 1080, 2400},
    {"narrow_lens_square", {1, 1, 1}, {300, 45, 10}, 10, 512, 512},
};

class CameraPose : public ::testing::TestWithParam<PoseCase> {
protected:
    // The camera gets no aspect of its own and takes it from the screen size set here, which is
    // why tanX can be derived from the same width and height.
    void SetUp() override {
        const PoseCase& c = GetParam();
        tw.world().SetScreenSize(c.width, c.height);
        cam = MakeCamera(tw.scene(), c.position, c.euler, c.fov);
        t = &cam->transform();
        // Half the view height at distance 1. For 60 degrees this is tan(30) = 0.577, and on a 720
        // x 1280 screen tanX is 0.577 * 0.5625 = 0.325.
        tanY = std::tan(c.fov * math::kDeg2Rad * 0.5f);
        tanX = tanY * static_cast<float>(c.width) / static_cast<float>(c.height);
    }
    TestWorld tw;
    Camera* cam = nullptr;
    Transform* t = nullptr;
    float tanY = 0, tanX = 0;
};

TEST_P(CameraPose, WorldToScreenToWorldReturnsThePointAtTheSameDepth) {
    const PoseCase& c = GetParam();
    // Offsets along right, up and forward. Depths are positive, but some points lie off screen:
    // with 60 degrees the half height at depth 3 is about 1.73, so (1, -2, 3) falls below the view
    // and must still convert both ways.
    const Vector3 offsets[] = {{0, 0, 5}, {1, -2, 3}, {-3, 1, 20}, {0.2f, 0.3f, 0.5f}, {40, -10, 300}};
    for (const Vector3& o : offsets) {
        const Vector3 p = t->Position() + t->Right() * o.x + t->Up() * o.y + t->Forward() * o.z;
        const Vector3 s = cam->WorldToScreenPoint(p);
        EXPECT_NEAR(s.z, o.z, 1e-4f * o.z) << c.name << ": depth is the distance along forward";
        // The allowed error grows with depth, from 0.00003 at depth 0.5 to about 0.006 at depth
        // 300, since float error in the position grows with it.
        ExpectNear3(cam->ScreenToWorldPoint(s), p, 2e-5f * (1.0f + o.z), c.name);
        const Vector3 v = cam->WorldToViewportPoint(p);
        ExpectNear3(cam->ViewportToWorldPoint(v), p, 2e-5f * (1.0f + o.z), c.name);
        ExpectNear3(cam->ViewportToScreenPoint(v), s, 1e-3f, c.name);
    }
}

TEST_P(CameraPose, FrustumEdgesLandOnTheScreenEdges) {
    const PoseCase& c = GetParam();
    const float W = static_cast<float>(c.width), H = static_cast<float>(c.height);
    const float d = 7.0f;
    const Vector3 centre = t->Position() + t->Forward() * d;
    // At distance d the view reaches d * tanY up and d * tanX sideways. Screen y counts from the
    // bottom, so the upper edge lands on H and the lower left corner on (0, 0).
    const struct {
        Vector3 point;
        Vector3 screen;
    } edges[] = {
        {centre, {W / 2, H / 2, d}},
        {centre + t->Up() * (d * tanY), {W / 2, H, d}},
        {centre - t->Up() * (d * tanY), {W / 2, 0, d}},
        {centre + t->Right() * (d * tanX), {W, H / 2, d}},
        {centre - t->Right() * (d * tanX) - t->Up() * (d * tanY), {0, 0, d}},
    };
    for (const auto& e : edges) {
        const Vector3 s = cam->WorldToScreenPoint(e.point);
        // Pixel tolerance relative to the screen height, 0.128 pixels for a height of 1280.
        EXPECT_NEAR(s.x, e.screen.x, 1e-4f * H) << c.name;
        EXPECT_NEAR(s.y, e.screen.y, 1e-4f * H) << c.name;
        EXPECT_NEAR(s.z, d, 1e-5f * d) << c.name;
    }
}

TEST_P(CameraPose, RaysThroughCornersAndCentreStartOnTheNearPlane) {
    const PoseCase& c = GetParam();
    const float W = static_cast<float>(c.width), H = static_cast<float>(c.height);
    const struct {
        Vector2 screen;
        float sx, sy;  // direction in units of the half extents
    } points[] = {{{0, 0}, -1, -1}, {{W, 0}, 1, -1}, {{0, H}, -1, 1}, {{W, H}, 1, 1}, {{W / 2, H / 2}, 0, 0}};
    const float near = cam->NearClipPlane();
    for (const auto& p : points) {
        const Ray ray = cam->ScreenPointToRay(p.screen);
        const Vector3 expectedDir =
            math::Normalized(t->Forward() + t->Right() * (p.sx * tanX) + t->Up() * (p.sy * tanY));
        ExpectNear3(ray.direction, expectedDir, 1e-5f, c.name);
        // Measures depth along forward, not distance from the eye, because a corner ray starts
        // farther from the eye than the centre ray while lying on the same plane.
        EXPECT_NEAR(glm::dot(ray.origin - t->Position(), t->Forward()), near, 1e-5f) << c.name;
        // The origin is on the line from the eye through the pixel.
        const Vector3 fromEye = ray.origin - t->Position();
        EXPECT_NEAR(glm::length(glm::cross(fromEye, expectedDir)), 0.0f, 1e-5f) << c.name;
        // Any point along the ray has to project back to the pixel it came from; 12 units is an
        // arbitrary sample.
        const Vector3 back = cam->WorldToScreenPoint(ray.GetPoint(12.0f));
        EXPECT_NEAR(back.x, p.screen.x, 1e-4f * H) << c.name;
        EXPECT_NEAR(back.y, p.screen.y, 1e-4f * H) << c.name;
        // Dividing by the screen size gives viewport coordinates from 0 to 1, so both ray
        // functions must return the same ray.
        const Ray vray = cam->ViewportPointToRay(Vector3(p.screen.x / W, p.screen.y / H, 0));
        ExpectNear3(vray.origin, ray.origin, 1e-5f, c.name);
        ExpectNear3(vray.direction, ray.direction, 1e-6f, c.name);
    }
}

TEST_P(CameraPose, MatricesAgreeWithTheConversions) {
    const PoseCase& c = GetParam();
    // The rightmost matrix applies first: world to camera space, then projection.
    const Matrix4x4 vp = cam->ProjectionMatrix() * cam->WorldToCameraMatrix();
    const Vector3 offsets[] = {{1, -2, 3}, {-3, 1, 20}, {0, 0, 0.3f}};
    for (const Vector3& o : offsets) {
        const Vector3 p = t->Position() + t->Right() * o.x + t->Up() * o.y + t->Forward() * o.z;
        const Vector4 clip = vp * Vector4(p, 1.0f);
        const Vector3 v = cam->WorldToViewportPoint(p);
        // The projection puts the depth along forward into w, which makes the division below a
        // perspective division.
        EXPECT_NEAR(clip.w, o.z, 1e-4f * o.z) << c.name;
        // Maps the clip range -1 to 1 onto the viewport range 0 to 1.
        EXPECT_NEAR(0.5f + 0.5f * clip.x / clip.w, v.x, 1e-4f) << c.name;
        EXPECT_NEAR(0.5f + 0.5f * clip.y / clip.w, v.y, 1e-4f) << c.name;
        ExpectNear3(math::MultiplyPoint(cam->CameraToWorldMatrix(),
                                        math::MultiplyPoint(cam->WorldToCameraMatrix(), p)),
                    p, 1e-4f, c.name);
    }
    // Depth maps near -> -1 and far -> +1 in clip space.
    const Vector4 n = vp * Vector4(t->Position() + t->Forward() * cam->NearClipPlane(), 1.0f);
    const Vector4 f = vp * Vector4(t->Position() + t->Forward() * cam->FarClipPlane(), 1.0f);
    EXPECT_NEAR(n.z / n.w, -1.0f, 1e-4f) << c.name;
    EXPECT_NEAR(f.z / f.w, 1.0f, 1e-3f) << c.name;
}

TEST_P(CameraPose, FrustumPlanesMatchTheOnesFromTheMatrix) {
    const PoseCase& c = GetParam();
    const Frustum a = cam->ViewFrustum();
    const Frustum b = Frustum::FromMatrix(cam->ProjectionMatrix() * cam->WorldToCameraMatrix());
    // Compared index by index, so both ways of building the frustum have to agree on the order of
    // the planes and on which way the normals face.
    for (std::size_t i = 0; i < 6; ++i) {
        ExpectNear3(a.planes[i].normal, b.planes[i].normal, 1e-3f,
                    std::string(c.name) + " plane " + std::to_string(i));
        // The slack grows with the plane's distance, since a plane far from the world origin
        // carries a larger rounding error.
        EXPECT_NEAR(a.planes[i].distance, b.planes[i].distance,
                    1e-2f * (1.0f + std::fabs(a.planes[i].distance)))
            << c.name << " plane " << i;
    }
}

TEST_P(CameraPose, BoundsInFrustum) {
    const PoseCase& c = GetParam();
    const Frustum frustum = cam->ViewFrustum();
    const Vector3 eye = t->Position(), fwd = t->Forward(), right = t->Right();
    const float d = 10.0f, halfWidth = d * tanX;
    // The margins hold for any cube orientation. A cube of size 0.5 reaches at most 0.43 from its
    // centre, while one unit past the side edge is at least 0.84 from the side plane in these
    // poses. The cube before the near plane reaches at most 0.58 of the near distance.
    const struct {
        const char* what;
        Vector3 centre;
        float size;
        bool visible;
    } cases[] = {
        {"in the middle", eye + fwd * d, 0.5f, true},
        {"straddling the right edge", eye + fwd * d + right * halfWidth, 0.5f, true},
        {"just past the right edge", eye + fwd * d + right * (halfWidth + 1.0f), 0.5f, false},
        {"just past the left edge", eye + fwd * d - right * (halfWidth + 1.0f), 0.5f, false},
        {"behind the eye", eye - fwd * 3.0f, 1.0f, false},
        {"between eye and near plane", eye + fwd * (cam->NearClipPlane() * 0.4f), cam->NearClipPlane() * 0.2f,
         false},
        {"beyond the far plane", eye + fwd * (cam->FarClipPlane() + 5.0f), 2.0f, false},
        {"across the far plane", eye + fwd * cam->FarClipPlane(), 2.0f, true},
        {"around the eye", eye, 4.0f, true},
    };
    for (const auto& k : cases) {
        // An axis-aligned cube whose extents cover the sphere of radius size/2 in any orientation.
        const Bounds b(k.centre, Vector3(k.size));
        EXPECT_EQ(frustum.Intersects(b), k.visible) << c.name << ": " << k.what;
    }
}

TEST_P(CameraPose, PointsInFrustum) {
    const PoseCase& c = GetParam();
    const Frustum frustum = cam->ViewFrustum();
    const Vector3 eye = t->Position(), fwd = t->Forward(), right = t->Right(), up = t->Up();
    const float d = 10.0f, near = cam->NearClipPlane(), far = cam->FarClipPlane();
    // The side points sit 1% inside or outside the edge at depth d, scaled by tanX or tanY, so the
    // same rows fit narrow and wide lenses alike.
    const struct {
        const char* what;
        Vector3 point;
        bool inside;
    } cases[] = {
        {"on the axis", eye + fwd * d, true},
        {"inside the right edge", eye + fwd * d + right * (0.99f * d * tanX), true},
        {"outside the right edge", eye + fwd * d + right * (1.01f * d * tanX), false},
        {"inside the bottom edge", eye + fwd * d - up * (0.99f * d * tanY), true},
        {"outside the top edge", eye + fwd * d + up * (1.01f * d * tanY), false},
        {"before the near plane", eye + fwd * (0.5f * near), false},
        {"just past the near plane", eye + fwd * (1.01f * near), true},
        {"just before the far plane", eye + fwd * (0.999f * far), true},
        {"beyond the far plane", eye + fwd * (1.001f * far), false},
        {"behind", eye - fwd * d, false},
    };
    for (const auto& k : cases) EXPECT_EQ(frustum.Contains(k.point), k.inside) << c.name << ": " << k.what;
}

// The generator turns the row name into the test name, so names in kPoses must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Poses, CameraPose, ::testing::ValuesIn(kPoses),
                         [](const ::testing::TestParamInfo<PoseCase>& p) {
                             return std::string(p.param.name);
                         });

TEST(Camera, AspectFollowsTheScreenUnlessSet) {
    TestWorld tw;
    Camera* cam = MakeCamera(tw.scene(), {0, 0, 0}, {0, 0, 0});
    EXPECT_FLOAT_EQ(cam->Aspect(), 720.0f / 1280.0f);
    // The camera already exists, so the new size must reach it without another call on the camera.
    tw.world().SetScreenSize(1920, 1080);
    EXPECT_FLOAT_EQ(cam->Aspect(), 1920.0f / 1080.0f);
    EXPECT_EQ(cam->PixelWidth(), 1920);
    cam->SetAspect(2.0f);
    EXPECT_FLOAT_EQ(cam->Aspect(), 2.0f);
    // A negative aspect is ignored and the earlier value of 2 stays.
    cam->SetAspect(-1.0f);
    EXPECT_FLOAT_EQ(cam->Aspect(), 2.0f);
    // Goes back to following the screen, which is 1920 x 1080 by now.
    cam->ResetAspect();
    EXPECT_FLOAT_EQ(cam->Aspect(), 1920.0f / 1080.0f);
}

TEST(Camera, LensValuesStayUsable) {
    TestWorld tw;
    Camera* cam = MakeCamera(tw.scene(), {0, 0, 0}, {0, 0, 0});
    cam->SetFieldOfView(500.0f);
    // Too wide an angle is clamped to 179, short of the 180 degrees where the half-angle tangent
    // has no finite value.
    EXPECT_FLOAT_EQ(cam->FieldOfView(), 179.0f);
    cam->SetFieldOfView(-3.0f);
    EXPECT_GT(cam->FieldOfView(), 0.0f);
    cam->SetFieldOfView(60.0f);
    cam->SetNearClipPlane(0.0f);
    EXPECT_GT(cam->NearClipPlane(), 0.0f);
    cam->SetNearClipPlane(1.0f);
    cam->SetFarClipPlane(0.5f);  // inside the near plane: the projection must still be finite
    const Matrix4x4 p = cam->ProjectionMatrix();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(p[i][j]));
    // The depth of this point is zero, so a plain perspective division would give infinity.
    const Vector3 s = cam->WorldToScreenPoint(Vector3(1, 0, 0));  // in the eye's plane
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
}

TEST(Camera, MainIsTheFirstFlaggedEnabledCameraInSceneOrder) {
    TestWorld tw;
    Scene& scene = tw.scene();
    EXPECT_EQ(Camera::Main(), nullptr);

    // Comes first in the scene but is not flagged, so the search has to pass over it in all the
    // steps below.
    Camera* unflagged = MakeCamera(scene, {0, 0, 0}, {0, 0, 0}, 60, "Unflagged");
    EXPECT_EQ(Camera::Main(), nullptr) << "a camera without isMain is never the main one";

    // Created before Second, which places its children ahead of Second in scene order.
    GameObject* rig = scene.CreateGameObject("Rig");
    Camera* second = MakeCamera(scene, {0, 0, 0}, {0, 0, 0}, 60, "Second");
    second->isMain = true;
    EXPECT_EQ(Camera::Main(), second);

    // Enabled later, but a child of an earlier root: it comes first in scene order.
    Camera* first = MakeCamera(scene, {0, 0, 0}, {0, 0, 0}, 60, "First");
    first->isMain = true;
    first->transform().SetParent(&rig->transform());
    EXPECT_EQ(Camera::Main(), first);
    // The full list follows the same order and includes the unflagged camera.
    EXPECT_EQ(Camera::AllCameras(), (std::vector<Camera*>{unflagged, first, second}));

    // Disabling the component and, further down, deactivating its parent both take the camera out
    // of the search; undoing either puts it back in first place.
    first->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), second);
    first->SetEnabled(true);
    EXPECT_EQ(Camera::Main(), first);
    rig->SetActive(false);
    EXPECT_EQ(Camera::Main(), second);
    rig->SetActive(true);
    EXPECT_EQ(Camera::Main(), first);

    // Takes effect without a step, and first must not be used afterwards. The camera removed with
    // Destroy is checked only after a frame has run.
    DestroyImmediate(&first->gameObject());
    EXPECT_EQ(Camera::Main(), second);
    Destroy(second);
    tw.Step();
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST(Camera, MainBelongsToTheCurrentWorld) {
    auto outer = std::make_unique<TestWorld>();
    Camera* a = MakeCamera(outer->scene(), {0, 0, 0}, {0, 0, 0});
    a->isMain = true;
    EXPECT_EQ(Camera::Main(), a);
    {
        TestWorld inner;
        // The outer world's flagged camera must not show through while the inner world is current.
        EXPECT_EQ(Camera::Main(), nullptr);
        Camera* b = MakeCamera(inner.scene(), {0, 0, 0}, {0, 0, 0});
        b->isMain = true;
        EXPECT_EQ(Camera::Main(), b);
    }
    // The inner world and its camera are gone at the end of the block, so the outer camera is the
    // main one again.
    EXPECT_EQ(Camera::Main(), a);
}

}  // namespace
