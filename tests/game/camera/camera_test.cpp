// Camera states on the virtual-camera rig, and constant-width framing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween.h"
#include "engine/vcam/camera_brain.h"
#include "engine/vcam/virtual_camera.h"
#include "game/camera/camera_constant_width.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_types.h"
#include "support/test_world.h"

using engine::GameObject;
using engine::Vector3;
using engine::VirtualCamera;
using Body = engine::VirtualCamera::BodyType;

namespace {

// Drives a camera controller and a constant-width lens component inside a test world, frame by
// frame. The controller tests call Build first, which loads a rig from a template and activates it
// once its cameras are set up; they then call the controller, step the world, and read back
// priorities, targets, path positions or the number of running tweens. The lens tests need no
// template: they set the screen size and the authored angle before the first step and compare the
// lens after it. Seconds become frames at 60 per second, rounded to the nearest.
int Frames(double seconds) {
    return static_cast<int>(seconds * 60 + 0.5);
}

// The root is inactive so that Build can still configure the children before the rig comes alive.
// The controller's fields name child objects, and %FINISH% must be replaced before the text is
// valid JSON.
constexpr const char* kRig = R"({
  "type": "Template", "name": "Rig", "active": false,
  "components": [{"type": "CameraController", "_startCamera": "StartCam", "_playCamera": "PlayCam",
                  "_finishCamera": %FINISH%}],
  "children": [
    {"name": "StartCam", "components": [{"type": "VirtualCamera"}]},
    {"name": "PlayCam", "components": [{"type": "VirtualCamera"}]},
    {"name": "FinishCam", "components": [{"type": "VirtualCamera"}]},
    {"name": "Spark"},
    {"name": "Hidden", "active": false}]
})";

/// A main camera with its brain and a camera rig built from a template: the start camera follows
/// with an offset, the play camera too, the finish camera runs on a path. The rig's object gets a
/// particle effect on an active and on an inactive child before it is created.
class Rig : public ::testing::Test {
protected:
    void Build(bool withFinishCamera = true) {
        std::string text = kRig;
        // 8 is the length of "%FINISH%". The replacement brings its own quotes, so the field
        // becomes either a JSON string or a bare null.
        text.replace(text.find("%FINISH%"), 8, withFinishCamera ? "\"FinishCam\"" : "null");
        const auto path = std::filesystem::path(tw.dataDir()) / "rig.json";
        // The temporary stream closes at the end of this statement, so the whole text is in the
        // file before LoadTemplate opens it.
        std::ofstream(path) << text;
        auto& db = tw.world().Service<engine::AssetDatabase>();
        // Types are registered before the load because the template refers to components by type
        // name.
        RegisterCameraTypes(db);
        db.Components().Register<VirtualCamera>("VirtualCamera");
        auto tpl = db.LoadTemplate(path.string());
        ASSERT_TRUE(tpl.Ok()) << tpl.ErrorText();

        GameObject* cam = tw.scene().CreateGameObject("Main Camera");
        cam->AddComponent<engine::Camera>()->isMain = true;
        brain = cam->AddComponent<engine::CameraBrain>();
        target = &tw.scene().CreateGameObject("Target")->transform();

        rig = engine::Instantiate(*tpl);
        // This order fixes the indices used by the tests: 0 is start, 1 is play, 2 is finish. The
        // finish camera is listed even when the controller's field for it is null.
        for (const char* name : {"StartCam", "PlayCam", "FinishCam"})
            cams.push_back(rig->transform().Find(name)->gameObject().GetComponent<VirtualCamera>());
        // Start and play get the same follow target and offset, so a test that changes one can use
        // the other to show that it was left alone.
        for (int i : {0, 1}) {
            cams[static_cast<std::size_t>(i)]->SetBody(Body::FollowOffset);
            cams[static_cast<std::size_t>(i)]->SetFollow(target);
            cams[static_cast<std::size_t>(i)]->SetFollowOffset(Vector3(0, 0, -5));
        }
        cams[2]->SetBody(Body::TrackedPath);
        // Both effects must be in place before the rig is activated, since the controller's
        // particle list is checked right after Build. The one under the inactive child is there to
        // be left out.
        spark = rig->transform().Find("Spark")->gameObject().AddComponent<engine::ParticleSystem>();
        hidden = rig->transform().Find("Hidden")->gameObject().AddComponent<engine::ParticleSystem>();
        // Activation comes last: the bodies, targets and effects set above are what the controller
        // finds when it is created.
        rig->SetActive(true);
        controller = rig->GetComponent<CameraController>();
    }
    std::vector<int> Priorities() const {
        std::vector<int> p;
        for (const VirtualCamera* c : cams) p.push_back(c->Priority());
        return p;
    }
    // Counts the tweens of the whole world, so a check for zero also rules out a tween started by
    // anything else in the rig.
    int Tweens() { return tw.world().Service<engine::TweenManager>().ActiveCount(); }

    // The pointers below refer to objects living in this world and own nothing. Declared first,
    // the world is destroyed after them.
    engine::testing::TestWorld tw;
    engine::CameraBrain* brain = nullptr;
    engine::Transform* target = nullptr;
    GameObject* rig = nullptr;
    std::vector<VirtualCamera*> cams;
    engine::ParticleSystem* spark = nullptr;
    engine::ParticleSystem* hidden = nullptr;
    CameraController* controller = nullptr;
};

// --- states ---------------------------------------------------------------------------------

struct StateCase {
    const char* name;
    std::vector<CameraState> calls;  // after creation
    std::vector<int> priorities;     // start, play, finish
    int live;                        // index of the brain's camera
};
// GoogleTest finds this overload through the type's namespace and prints the case name on a
// failure instead of raw bytes.
void PrintTo(const StateCase& c, std::ostream* os) {
    *os << c.name;
}

// In "play then finish" the priorities go from {1, 0, 0} at creation to {0, 1, 0} and then {0, 0,
// 1}: a later call also has to lower the camera chosen before it.
const StateCase kStates[] = {
    {"creation chooses the start view", {}, {1, 0, 0}, 0},
    {"the start button's play view", {CameraState::Play}, {0, 1, 0}, 1},
    {"play then finish", {CameraState::Play, CameraState::Finish}, {0, 0, 1}, 2},
    {"the same state twice", {CameraState::Play, CameraState::Play}, {0, 1, 0}, 1},
    {"back to start", {CameraState::Finish, CameraState::Start}, {1, 0, 0}, 0},
};

class States : public Rig, public ::testing::WithParamInterface<StateCase> {};

// Priorities are compared right after the calls, without a frame in between, while the brain's
// choice is read after one step.
TEST_P(States, ExactlyTheChosenCameraHasPriorityOne) {
    const StateCase& c = GetParam();
    Build();
    EXPECT_EQ(CameraController::Default(), controller);
    for (CameraState s : c.calls) controller->Camera(s, true);
    EXPECT_EQ(Priorities(), c.priorities);
    tw.Step();
    EXPECT_EQ(brain->ActiveCamera(), cams[static_cast<std::size_t>(c.live)]);
}

INSTANTIATE_TEST_SUITE_P(Cases, States, ::testing::ValuesIn(kStates));

// The flag decides: with false the finish camera is chosen but half a second passes without a
// tween. With true, 30 frames land midway and 31 more make 61, one past the full second. The
// midpoint is only bounded, so the easing curve stays free.
TEST_F(Rig, TheTrackedPathMovesToOneOverASecondOnlyWhenAsked) {
    Build();
    controller->Camera(CameraState::Finish, false);
    tw.Step(30);
    EXPECT_EQ(cams[2]->PathPosition(), 0.0f);
    EXPECT_EQ(Tweens(), 0);

    controller->Camera(CameraState::Finish, true);
    tw.Step(30);
    const float half = cams[2]->PathPosition();
    EXPECT_GT(half, 0.0f);
    EXPECT_LT(half, 1.0f);
    tw.Step(31);
    EXPECT_EQ(cams[2]->PathPosition(), 1.0f);
}

// The first move covers frames 0 to 60 and the second 30 to 90. Frame 72 therefore lies after the
// first and inside the second, and 20 more frames reach 92, past the end of both.
TEST_F(Rig, ASecondPathMoveRunsBesideTheFirstFromWhereItHasGot) {
    Build();
    controller->Camera(CameraState::Finish, true);
    tw.Step(30);
    const float reached = cams[2]->PathPosition();
    controller->Camera(CameraState::Finish, true);
    EXPECT_EQ(Tweens(), 2) << "the first move is not cancelled";
    tw.Step(42);  // 1.2 s after the first call: the first has ended, the second has not
    EXPECT_GT(cams[2]->PathPosition(), reached);
    EXPECT_LT(cams[2]->PathPosition(), 1.0f);
    tw.Step(20);
    EXPECT_EQ(cams[2]->PathPosition(), 1.0f);
}

// The play camera has a follow-offset body, so asking for a path move must neither start a tween
// nor touch its path position.
TEST_F(Rig, APathMoveOnACameraWithoutAPathDoesNothing) {
    Build();
    controller->Camera(CameraState::Play, true);
    EXPECT_EQ(Tweens(), 0);
    EXPECT_EQ(cams[1]->PathPosition(), 0.0f);
}

TEST_F(Rig, ChangeTargetSetsFollowAndLookAtUnlessAlreadyFollowed) {
    Build();
    engine::Transform* nail = &tw.scene().CreateGameObject("Nail")->transform();
    engine::Transform* other = &tw.scene().CreateGameObject("Other")->transform();
    controller->ChangeTarget(CameraState::Play, nail);
    EXPECT_EQ(cams[1]->Follow(), nail);
    EXPECT_EQ(cams[1]->LookAt(), nail);

    // A different look-at target makes a repeated write visible: had the second call not returned
    // early, it would have put the nail back.
    cams[1]->SetLookAt(other);
    controller->ChangeTarget(CameraState::Play, nail);
    EXPECT_EQ(cams[1]->LookAt(), other) << "already the follow target: nothing changes";

    controller->ChangeTarget(CameraState::Play, target);
    EXPECT_EQ(cams[1]->Follow(), target);
    EXPECT_EQ(cams[1]->LookAt(), target);
    EXPECT_EQ(cams[0]->Follow(), target) << "other states' cameras are left alone";
    // Build gives the start camera a follow target but no look-at, so null here means the calls
    // for the play state did not reach it.
    EXPECT_EQ(cams[0]->LookAt(), nullptr);
}

// The delay ends at frame 30 and the tween at frame 150. The checks fall at frame 27, still the
// old offset, at 33, already moving, and at 153, when the offset must equal the goal exactly.
TEST_F(Rig, ChangeFollowOffsetTweensAfterItsDelay) {
    Build();
    const Vector3 shoeFixed(-1.69f, 0.0f, -0.88f);
    controller->ChangeFollowOffset(CameraState::Play, shoeFixed, 2.0f, 0.5f);
    tw.Step(27);  // 0.45 s
    EXPECT_EQ(controller->GetFollowOffset(CameraState::Play), Vector3(0, 0, -5));
    tw.Step(6);  // 0.55 s
    EXPECT_NE(controller->GetFollowOffset(CameraState::Play), Vector3(0, 0, -5));
    tw.Step(Frames(2.0));
    EXPECT_EQ(controller->GetFollowOffset(CameraState::Play), shoeFixed);
    EXPECT_EQ(controller->GetFollowOffset(CameraState::Start), Vector3(0, 0, -5));
}

TEST_F(Rig, ACameraWithoutAFollowOffsetIgnoresOffsetsAndReportsZero) {
    Build();
    // A non-zero offset is needed here: the zero reported below must then come from the body type
    // and not from an offset that was never set.
    cams[2]->SetFollowOffset(Vector3(1, 2, 3));  // set, but the path body does not use it
    controller->ChangeFollowOffset(CameraState::Finish, Vector3(9, 9, 9), 1.0f, 0.0f);
    EXPECT_EQ(Tweens(), 0);
    EXPECT_EQ(controller->GetFollowOffset(CameraState::Finish), Vector3(0.0f));
}

// Creation only collects the effects; the stop comes during the first step. That is why the spark
// still plays right after Build and is silent one frame later.
TEST_F(Rig, ParticlesOfActiveChildrenAreCollectedAndStoppedBeforeTheFirstFrame) {
    Build();
    ASSERT_EQ(controller->FinishParticles().size(), 1u);
    EXPECT_EQ(controller->FinishParticles()[0].Get(), spark);
    EXPECT_TRUE(spark->IsPlaying()) << "it plays on awake";
    tw.Step();
    EXPECT_FALSE(spark->IsPlaying());
}

TEST_F(Rig, AStateWithoutItsCameraIsIgnoredWithALine) {
    Build(/*withFinishCamera=*/false);
    controller->Camera(CameraState::Play, true);
    controller->Camera(CameraState::Finish, true);
    controller->ChangeTarget(CameraState::Finish, target);
    controller->ChangeFollowOffset(CameraState::Finish, Vector3(1, 1, 1), 1.0f, 0.0f);
    EXPECT_EQ(controller->GetFollowOffset(CameraState::Finish), Vector3(0.0f));
    EXPECT_EQ(Priorities(), (std::vector<int>{0, 1, 10})) << "the unregistered camera keeps its own priority";
    // Four calls name the finish state, the getter among them, and each logs its own line: the
    // message is not limited to once, and creation adds none for the null field.
    EXPECT_EQ(tw.log().Count("CameraController: no camera for state Finish"), 4);
}

// --- constant width -------------------------------------------------------------------------

struct FovCase {
    // Angles are full angles in degrees, and the aspect is width divided by height.
    float horizontal, aspect, vertical;
};
void PrintTo(const FovCase& c, std::ostream* os) {
    *os << c.horizontal << " deg at " << c.aspect;
}

// The rows fit vertical = 2 * atan(tan(horizontal / 2) / aspect). For 90 degrees at aspect 2,
// tan(45) / 2 is 0.5, whose arctangent is 26.565 degrees, doubled to 53.13.
const FovCase kFovs[] = {
    {90.0f, 1.0f, 90.0f},           {90.0f, 2.0f, 53.130102f},
    {35.983399f, 0.5625f, 60.0f},  // 60 deg vertical on the 720x1280 reference
    {35.983399f, 0.5f, 66.008983f}, {60.0f, 1.7777778f, 35.983398f},
};

class VerticalFov : public ::testing::TestWithParam<FovCase> {};

TEST_P(VerticalFov, ShowsTheHorizontalAngleAtTheAspect) {
    const FovCase& c = GetParam();
    EXPECT_NEAR(CameraConstantWidth::CalcVerticalFov(c.horizontal, c.aspect), c.vertical, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, VerticalFov, ::testing::ValuesIn(kFovs));

struct ScreenCase {
    const char* name;
    int width, height;
    float vertical;  // expected lens after the first frame, authored 60 deg
};
void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

// The narrow row worked through: 720 / 1560 is 0.4615, tan(30) * 0.5625 / 0.4615 is about 0.7037,
// and twice its arctangent is about 70.26 degrees.
const ScreenCase kScreens[] = {
    {"the reference screen keeps the authored lens", 720, 1280, 60.0f},
    {"the same shape at another size", 1080, 1920, 60.0f},
    {"a narrower screen grows the vertical angle", 720, 1560, 70.264f},
    {"a wider screen shrinks it", 900, 1280, 49.583f},
    {"landscape takes the lens of its upright turn", 1280, 720, 60.0f},
    {"so does a landscape screen of another shape", 1560, 720, 70.264f},
};

class ConstantWidth : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ConstantWidth, KeepsTheReferenceWidthOfThePicture) {
    const ScreenCase& c = GetParam();
    engine::testing::TestWorld tw;
    tw.world().SetScreenSize(c.width, c.height);
    tw.scene().CreateGameObject("Main Camera")->AddComponent<engine::Camera>()->isMain = true;
    GameObject* go = tw.scene().CreateGameObject("PlayCam");
    auto* vcam = go->AddComponent<VirtualCamera>();
    // The authored angle is set before the width component is added, because the horizontal angle
    // derived from it is checked straight after.
    vcam->SetFieldOfView(60.0f);
    auto* width = go->AddComponent<CameraConstantWidth>();
    EXPECT_NEAR(width->HorizontalFov(), 35.9834f, 1e-3f);
    EXPECT_EQ(vcam->FieldOfView(), 60.0f) << "set before the first frame, not at creation";
    tw.Step();
    // Shorter side over longer side gives the upright aspect, so 1280 x 720 counts as 0.5625 just
    // like 720 x 1280.
    const float aspect =
        static_cast<float>(std::min(c.width, c.height)) / static_cast<float>(std::max(c.width, c.height));
    // 30 is half the authored 60 degrees. Scaling its tangent by the reference aspect over the
    // actual one keeps the horizontal extent constant.
    const float expected = 2.0f * std::atan(std::tan(30.0f * engine::math::kDeg2Rad) * 0.5625f / aspect) *
                           engine::math::kRad2Deg;
    EXPECT_NEAR(vcam->FieldOfView(), expected, 1e-3f);
    // The table's figures are rounded by hand-sized steps, so this check is looser than the one
    // against the formula; it guards against the formula itself being changed.
    EXPECT_NEAR(vcam->FieldOfView(), c.vertical, 0.05f);

    tw.world().SetScreenSize(c.height, c.width);
    tw.Step();
    EXPECT_NEAR(vcam->FieldOfView(), expected, 1e-3f)
        << "done once; a later change of aspect is not followed";
}

INSTANTIATE_TEST_SUITE_P(Cases, ConstantWidth, ::testing::ValuesIn(kScreens));

// With no lens to derive an angle from, the component still has to survive a frame, and its
// horizontal angle reads 120.
TEST(ConstantWidthFailures, WithoutAVirtualCameraItDoesNothingButSaySo) {
    engine::testing::TestWorld tw;
    auto* width = tw.scene().CreateGameObject("Lonely")->AddComponent<CameraConstantWidth>();
    tw.Step();
    EXPECT_EQ(width->HorizontalFov(), 120.0f);
    EXPECT_EQ(tw.log().Count("Lonely: CameraConstantWidth has no virtual camera"), 1);
}

// No camera is marked as main here, so the aspect has to come from the screen size. 720 x 1560
// must give the same 70.264 degrees as the matching row of kScreens, along with one log line about
// the missing camera.
TEST(ConstantWidthFailures, WithoutAMainCameraTheScreensAspectIsUsed) {
    engine::testing::TestWorld tw;
    tw.world().SetScreenSize(720, 1560);
    GameObject* go = tw.scene().CreateGameObject("PlayCam");
    auto* vcam = go->AddComponent<VirtualCamera>();
    vcam->SetFieldOfView(60.0f);
    go->AddComponent<CameraConstantWidth>();
    tw.Step();
    EXPECT_NEAR(vcam->FieldOfView(), 70.264f, 0.01f);
    EXPECT_EQ(tw.log().Count("PlayCam: CameraConstantWidth found no main camera"), 1);
}

}  // namespace
