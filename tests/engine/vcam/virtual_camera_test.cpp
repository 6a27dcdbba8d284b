/*
 * Checks how a virtual camera works out its own position, rotation and lens, mostly by reading the
 * result from the main camera. The body setting places the camera, by a follow offset or along a
 * path; the look-at target then turns it from that place, and without one it keeps its object's
 * rotation. Tests set these inputs, step the world and compare. With a single virtual camera in
 * the scene the brain cuts to it, so no blend disturbs the numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "engine/core/scene.h"
#include "engine/tween/kinds.h"
#include "engine/vcam/camera_path.h"
#include "engine/vcam/vcam_tweens.h"
#include "engine/vcam/virtual_camera.h"
#include "vcam_fixture.h"

using namespace engine;
using namespace engine::testing;

namespace {

using Body = VirtualCamera::BodyType;

// --- follow offset ---

struct FollowCase {
    const char* name;
    Vector3 target;
    float targetYaw;
    Vector3 offset;
    Vector3 expected;
};
void PrintTo(const FollowCase& c, std::ostream* os) {
    *os << c.name;
}

// The offset is added without turning it by the target's yaw: (5, 0, 5) + (0, 3, -6) = (5, 3, -1)
// even at yaw 90, where an offset in the target's space would give (-1, 3, 5).
const FollowCase kFollow[] = {
    {"zero_offset", {1, 2, 3}, 0, {0, 0, 0}, {1, 2, 3}},
    {"behind_and_above", {0, 0, 0}, 0, {0, 3, -6}, {0, 3, -6}},
    {"offset_stays_in_world_space", {5, 0, 5}, 90, {0, 3, -6}, {5, 3, -1}},
    {"nailing_view", {2, 1, 0}, 30, {-1.69f, 0, -0.88f}, {0.31f, 1, -0.88f}},
};

class FollowOffset : public VcamTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(FollowOffset, PositionIsTargetPlusOffset) {
    const FollowCase& c = GetParam();
    Transform* target = MakeTarget("Target", c.target);
    target->SetEulerAngles({0, c.targetYaw, 0});
    // The start is far from every expected position, so a camera that ignored its body setting
    // could not pass.
    VirtualCamera* cam = MakeVcam("Cam", {100, 100, 100}, 0, 10);
    cam->SetBody(Body::FollowOffset);
    cam->SetFollow(target);
    cam->SetFollowOffset(c.offset);
    tw.Step();
    ExpectNear3(cam->State().position, c.expected, 1e-5f, c.name);
    ExpectNear3(cam->transform().Position(), c.expected, 1e-5f, std::string(c.name) + ": own object moved");
    ExpectNear3(main->transform().Position(), c.expected, 1e-5f, std::string(c.name) + ": main camera");

    target->SetPosition(c.target + Vector3(1, 0, 0));
    tw.Step();
    ExpectNear3(main->transform().Position(), c.expected + Vector3(1, 0, 0), 1e-5f,
                std::string(c.name) + ": follows the target");
}

INSTANTIATE_TEST_SUITE_P(Cases, FollowOffset, ::testing::ValuesIn(kFollow),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(VcamTest, TweenedFollowOffsetMovesTheCamera) {
    Transform* target = MakeTarget("Target", {2, 0, 2});
    VirtualCamera* cam = MakeVcam("Cam", {0, 0, 0});
    cam->SetBody(Body::FollowOffset);
    cam->SetFollow(target);
    cam->SetFollowOffset({0, 4, -4});
    tw.Step();

    const Tween t = tween::FollowOffset(cam, {-1.69f, 0, -0.88f}, 2).SetEase(Ease::Linear);
    tw.Step(60);
    const Vector3 half = math::Lerp(Vector3(0, 4, -4), Vector3(-1.69f, 0, -0.88f), 0.5f);
    ExpectNear3(cam->FollowOffset(), half, 1e-4f, "offset at 1 s");
    // The tweened offset must reach the main camera within the same frame. Its y changes by 4 /
    // 120 = 0.033 per frame, so a lag of a single frame would exceed the 1e-4 tolerance.
    ExpectNear3(main->transform().Position(), Vector3(2, 0, 2) + half, 1e-4f, "camera at 1 s");
    tw.Step(60);
    EXPECT_FALSE(t.IsActive());
    ExpectNear3(main->transform().Position(), Vector3(2, 0, 2) + Vector3(-1.69f, 0, -0.88f), 1e-5f,
                "at the end");
}

TEST_F(VcamTest, TweensDieWithTheCamera) {
    VirtualCamera* cam = MakeVcam("Cam", {0, 0, 0});
    const Tween offset = tween::FollowOffset(cam, {1, 1, 1}, 2);
    const Tween path = tween::PathPosition(cam, 1, 2);
    tw.Step(10);
    // Both tweens still have most of their 2 s left, so they can only become inactive because
    // their camera is gone. Starting a tween on a null camera gives a handle that is inactive from
    // the start.
    DestroyImmediate(&cam->gameObject());
    tw.Step();
    EXPECT_FALSE(offset.IsActive());
    EXPECT_FALSE(path.IsActive());
    EXPECT_FALSE(tween::FollowOffset(nullptr, {1, 1, 1}, 1).IsActive());
    EXPECT_FALSE(tween::PathPosition(nullptr, 1, 1).IsActive());
}

TEST_F(VcamTest, DampedFollowClosesTheGapExponentially) {
    Transform* target = MakeTarget("Target", {0, 0, 0});
    VirtualCamera* cam = MakeVcam("Cam", {50, 0, 0});
    cam->SetBody(Body::FollowOffset);
    cam->SetFollow(target);
    cam->SetDamping(0.5f);
    tw.Step();
    ExpectNear3(cam->State().position, Vector3(0), 1e-6f, "the first frame after enabling snaps");

    target->SetPosition({10, 0, 0});
    tw.Step();
    const float dt = 1.0f / 60.0f;
    // Damping is the time constant of an exponential approach: one frame covers 10 * (1 -
    // exp(-1/30)), about 0.328. The per-frame factors multiply, so 60 frames leave exp(-2) of the
    // gap and the camera stands near 8.65, however the second is divided into frames.
    const float covered = 10.0f * (1.0f - std::exp(-dt / 0.5f));
    EXPECT_NEAR(cam->State().position.x, covered, 1e-4f);
    tw.Step(59);  // 1 s in all: two time constants
    EXPECT_NEAR(cam->State().position.x, 10.0f * (1.0f - std::exp(-2.0f)), 1e-3f);
}

// --- tracked path ---

TEST_F(VcamTest, TrackedPathBodyStandsOnThePath) {
    GameObject* pathObject = tw.scene().CreateGameObject("Dolly");
    pathObject->transform().SetPosition({0, 1, -5});
    CameraPath* path = pathObject->AddComponent<CameraPath>();
    path->SetWaypoints({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}});
    path->SetInterpolation(CameraPath::Interpolation::Linear);
    VirtualCamera* cam = MakeVcam("Cam", {9, 9, 9});
    cam->SetBody(Body::TrackedPath);
    cam->SetPath(path);

    struct Case {
        float units;
        Vector3 expected;
    };
    // Points are the waypoints shifted by the path object's (0, 1, -5): 1.5 units is (4, 0, 2) on
    // the path and (4, 1, -3) in the world. The path is open, so 3 and -2 clamp to its ends.
    const Case cases[] = {{0, {0, 1, -5}}, {0.5f, {2, 1, -5}}, {1, {4, 1, -5}}, {1.5f, {4, 1, -3}},
                          {2, {4, 1, -1}}, {3, {4, 1, -1}},    {-2, {0, 1, -5}}};
    for (const Case& c : cases) {
        cam->SetPathPosition(c.units);
        tw.Step();
        ExpectNear3(main->transform().Position(), c.expected, 1e-5f, "units " + std::to_string(c.units));
    }
}

TEST_F(VcamTest, TweenedPathPositionTravelsThePath) {
    CameraPath* path = tw.scene().CreateGameObject("Dolly")->AddComponent<CameraPath>();
    path->SetWaypoints({{0, 0, 0}, {0, 0, 8}});
    VirtualCamera* cam = MakeVcam("Cam", {0, 0, 0});
    cam->SetBody(Body::TrackedPath);
    cam->SetPath(path);
    tw.Step();

    // Two waypoints make a straight path at even speed and the ease is linear, so half the time
    // gives half the length, z = 4.
    tween::PathPosition(cam, 1, 1).SetEase(Ease::Linear);
    tw.Step(30);
    EXPECT_NEAR(cam->PathPosition(), 0.5f, 1e-4f);
    ExpectNear3(main->transform().Position(), Vector3(0, 0, 4), 1e-3f, "halfway at 0.5 s");
    tw.Step(30);
    ExpectNear3(main->transform().Position(), Vector3(0, 0, 8), 1e-5f, "at the end at 1 s");
}

// --- aim ---

struct AimCase {
    const char* name;
    Vector3 camera;
    Vector3 target;
};
void PrintTo(const AimCase& c, std::ostream* os) {
    *os << c.name;
}

// The steep target is a little off the vertical on purpose of the level check: looking exactly
// along world up would leave the right vector undefined. For down_and_across, the direction (-4,
// -8, 8) has length 12, so forward is (-1/3, -2/3, 2/3).
const AimCase kAim[] = {
    {"straight_ahead", {0, 0, -10}, {0, 0, 0}},  {"behind", {0, 0, 10}, {0, 0, 0}},
    {"to_the_right", {0, 0, 0}, {10, 0, 0}},     {"down_and_across", {3, 8, -6}, {-1, 0, 2}},
    {"steeply_up", {0, 0, 0}, {0.5f, 20, 0.5f}},
};

class LookAt : public VcamTest, public ::testing::WithParamInterface<AimCase> {};

TEST_P(LookAt, ForwardPointsAtTheTargetWithoutRoll) {
    const AimCase& c = GetParam();
    Transform* target = MakeTarget("Target", c.target);
    VirtualCamera* cam = MakeVcam("Cam", c.camera, 123);
    cam->SetLookAt(target);
    tw.Step();
    const Transform& t = main->transform();
    ExpectNear3(t.Forward(), math::Normalized(c.target - c.camera), 1e-5f, c.name);
    // A level right vector alone would also fit a camera turned upside down, so the up vector is
    // checked as well.
    EXPECT_NEAR(t.Right().y, 0.0f, 1e-5f) << c.name << ": right stays level (world up)";
    EXPECT_GT(t.Up().y, 0.0f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, LookAt, ::testing::ValuesIn(kAim),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(VcamTest, AimUsesTheBodysPositionAndOwnRotationWithoutTarget) {
    Transform* follow = MakeTarget("Follow", {0, 0, 0});
    Transform* aim = MakeTarget("Aim", {0, 0, 5});
    VirtualCamera* cam = MakeVcam("Cam", {0, 0, 0}, 30);
    tw.Step();
    EXPECT_NEAR(AngleBetween(main->transform().Rotation(), math::Euler(0, 30, 0)), 0.0f, 0.02f)
        << "no look-at target: the object's own rotation";

    cam->SetBody(Body::FollowOffset);
    cam->SetFollow(follow);
    // From (5, 0, 5) the aim point at (0, 0, 5) lies along -X. Aiming from the object's earlier
    // place at the origin would give +Z instead, so this shows that the body runs before the aim.
    cam->SetFollowOffset({5, 0, 5});  // stands right of the aim point
    cam->SetLookAt(aim);
    tw.Step();
    ExpectNear3(main->transform().Forward(), Vector3(-1, 0, 0), 1e-5f, "aims from where the body put it");
}

TEST_F(VcamTest, DestroyedTargetsLeaveTheCameraWhereItWas) {
    Transform* target = MakeTarget("Target", {0, 0, 0});
    VirtualCamera* cam = MakeVcam("Cam", {0, 0, 0});
    cam->SetBody(Body::FollowOffset);
    cam->SetFollow(target);
    cam->SetLookAt(target);
    cam->SetFollowOffset({0, 2, -4});
    tw.Step();
    // Moving the target once makes the last followed position, (3, 2, -4), differ from the first
    // one, so going back to an older pose would show.
    target->SetPosition({3, 0, 0});
    tw.Step();
    const Vector3 lastPosition = main->transform().Position();
    const Quaternion lastRotation = main->transform().Rotation();
    ExpectNear3(lastPosition, Vector3(3, 2, -4), 1e-5f, "followed before");

    // The camera must drop both references when the target dies and hold its pose. Body type and
    // offset survive, so setting a new follow target is enough to resume at (10, 2, -4).
    DestroyImmediate(&target->gameObject());
    tw.Step(5);
    EXPECT_EQ(cam->Follow(), nullptr);
    EXPECT_EQ(cam->LookAt(), nullptr);
    ExpectNear3(main->transform().Position(), lastPosition, 1e-6f, "kept its last position");
    ExpectNear3(main->transform().Forward(), lastRotation * Vector3(0, 0, 1), 1e-6f, "kept its last aim");

    Transform* next = MakeTarget("Next", {10, 0, 0});
    cam->SetFollow(next);
    tw.Step();
    ExpectNear3(main->transform().Position(), Vector3(10, 2, -4), 1e-5f, "a new target is followed");
}

TEST_F(VcamTest, LensIsKeptInRange) {
    VirtualCamera* cam = MakeVcam("Cam", {0, 0, 0});
    struct Case {
        float set, read;
    };
    // Values are held between 0.00001 and 179, and NaN falls back to 60. NaN compares false with
    // any bound, so ordinary comparisons alone would not catch it. Both setters must apply the
    // same rule.
    const Case cases[] = {{45, 45}, {200, 179}, {-5, 0.00001f}, {NAN, 60}};
    for (const Case& c : cases) {
        cam->SetFieldOfView(c.set);
        EXPECT_FLOAT_EQ(cam->FieldOfView(), c.read) << c.set;
        cam->SetLens({c.set, 0, 0});
        EXPECT_FLOAT_EQ(cam->GetLens().fieldOfView, c.read) << c.set;
    }
    // The last SetLens left both clip distances at 0, which counts as unset. Changing the field of
    // view alone keeps them so, and only the angle reaches the main camera.
    cam->SetFieldOfView(33);
    tw.Step();
    EXPECT_FLOAT_EQ(main->FieldOfView(), 33.0f);
    EXPECT_FLOAT_EQ(main->NearClipPlane(), 0.3f) << "an unset clip distance leaves the main camera's";
}

}  // namespace
