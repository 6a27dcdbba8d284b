/*
 * Checks which virtual camera drives the main camera and how the view travels when that choice
 * changes. The tests build cameras through the fixture, change a priority, a flag, a target or the
 * time scale, step the world at 60 frames per second, then read the brain and the main camera. The
 * step that first sees a new choice is the switch frame, where an eased blend stands at weight 0.
 * Step counts therefore run one above the blend time: 61 steps after a switch mean 1 s. Unless a
 * test sets another blend, a switch eases over 2 s, or 120 frames.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/vcam/camera_brain.h"
#include "engine/vcam/virtual_camera.h"
#include "engine/vcam/virtual_camera_registry.h"
#include "vcam_fixture.h"

using namespace engine;
using namespace engine::testing;

namespace {

// --- choice ---

struct CameraSpec {
    int priority;
    // The three flags default to true, so {10} is a fully live camera and a row lists flags only
    // up to the one it turns off: {1, true, true, false} is a camera under an inactive parent.
    bool enabled = true;
    bool active = true;        // the camera's own object
    bool parentActive = true;  // an ancestor of it
};

struct ChoiceCase {
    const char* name;
    std::vector<CameraSpec> cameras;  // enabled in this order
    int reenable;                     // index disabled and enabled again after creation, or -1
    int expected;                     // index of the live camera, or -1 for none
};
// GoogleTest finds this through argument-dependent lookup and prints the case by its name instead
// of dumping its bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

// Where a single flag must rule a camera out, that camera has the higher priority, so overlooking
// the flag would change the result: in disabled_ignored, priority 1 loses to 0. In
// tie_goes_to_the_last_enabled the two tens tie and index 1 wins as the later one; index 2 was
// enabled later still, but has only 3.
const ChoiceCase kChoices[] = {
    {"higher_first", {{10}, {5}}, -1, 0},
    {"higher_second", {{5}, {10}}, -1, 1},
    {"tie_goes_to_the_last_enabled", {{10}, {10}, {3}}, -1, 1},
    {"re_enabling_wins_the_tie", {{10}, {10}}, 0, 0},
    {"re_enabling_does_not_beat_a_higher_priority", {{10}, {11}}, 0, 1},
    {"disabled_ignored", {{1, false}, {0}}, -1, 1},
    {"inactive_object_ignored", {{1, true, false}, {0}}, -1, 1},
    {"inactive_parent_ignored", {{1, true, true, false}, {0}}, -1, 1},
    {"negative_priorities", {{-3}, {-1}, {-2}}, -1, 1},
    {"none_live", {{1, false}, {2, true, false}}, -1, -1},
};

class BrainChoice : public VcamTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(BrainChoice, PicksHighestPriorityTiesToMostRecentlyEnabled) {
    const ChoiceCase& c = GetParam();
    std::vector<VirtualCamera*> cams;
    for (std::size_t i = 0; i < c.cameras.size(); ++i) {
        const CameraSpec& s = c.cameras[i];
        Transform* parent = nullptr;
        // The parent is switched off before the camera is created under it, so the camera's own
        // flags stay true and only its ancestor rules it out.
        if (!s.parentActive) {
            GameObject* p = tw.scene().CreateGameObject("Parent");
            p->SetActive(false);
            parent = &p->transform();
        }
        VirtualCamera* cam = MakeVcam("Cam" + std::to_string(i), Vector3(static_cast<float>(i), 0, 0), 0,
                                      s.priority, 60, parent);
        cam->SetEnabled(s.enabled);
        if (!s.active) cam->gameObject().SetActive(false);
        cams.push_back(cam);
    }
    // Toggling once the whole row exists makes this camera the most recently enabled: with {10},
    // {10} and index 0, the tie moves from index 1 to index 0. Against {11} it changes nothing,
    // since recency only breaks ties.
    if (c.reenable >= 0) {
        cams[static_cast<std::size_t>(c.reenable)]->SetEnabled(false);
        cams[static_cast<std::size_t>(c.reenable)]->SetEnabled(true);
    }
    tw.Step();
    VirtualCamera* expected = c.expected < 0 ? nullptr : cams[static_cast<std::size_t>(c.expected)];
    EXPECT_EQ(brain->ActiveCamera(), expected) << c.name;
    EXPECT_EQ(VirtualCameraRegistry::Of(tw.world()).Highest(), expected) << c.name;
    if (expected)
        ExpectNear3(main->transform().Position(), expected->transform().Position(), 1e-6f, c.name);
    else
        ExpectNear3(main->transform().Position(), Vector3(0), 1e-6f, std::string(c.name) + ": left alone");
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique, so
// a new row's name must keep to that.
INSTANTIATE_TEST_SUITE_P(Cases, BrainChoice, ::testing::ValuesIn(kChoices),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(VcamTest, BrainFollowsPriorityChangesAndDeactivation) {
    VirtualCamera* start = MakeVcam("Start", {0, 0, 0}, 0, 1);
    VirtualCamera* play = MakeVcam("Play", {5, 0, 0}, 0, 0);
    tw.Step();
    EXPECT_EQ(brain->ActiveCamera(), start);

    // The way the game switches views: every camera to 0, the chosen one to 1.
    start->SetPriority(0);
    play->SetPriority(1);
    tw.Step();
    EXPECT_EQ(brain->ActiveCamera(), play);
    EXPECT_TRUE(brain->IsBlending());

    // Start still has priority 0, yet that is enough once Play's object is inactive, because no
    // other candidate is left.
    play->gameObject().SetActive(false);
    tw.Step();
    EXPECT_EQ(brain->ActiveCamera(), start) << "the deactivated camera drops out of the choice";
}

// --- blending ---

struct BlendCase {
    int framesAfterSwitch;  // at 60 frames per second
    float progress;         // 3t^2 - 2t^3 of t = elapsed / 2 s
    bool blending;
};

// Rows must stay in rising frame order, since the test steps forward by the difference between
// them. Row 30 is t = 30 / 120 = 0.25, giving 3 * 0.0625 - 2 * 0.015625 = 0.15625. Row 119 is the
// last blending frame; row 150 checks that the view then stays put.
const BlendCase kBlend[] = {
    {0, 0.0f, true},                               // the switch frame still shows the old view
    {30, 0.15625f, true},                          // 0.5 s
    {60, 0.5f, true},                              // 1 s
    {90, 0.84375f, true},                          // 1.5 s
    {119, 0.99979282f, true}, {120, 1.0f, false},  // 2 s: arrived
    {150, 1.0f, false},
};

TEST_F(VcamTest, BlendProgressPositionRotationAndLensFollowTheEaseInOut) {
    VirtualCamera* a = MakeVcam("A", {0, 0, 0}, 0, 1, 40);
    VirtualCamera* b = MakeVcam("B", {10, 4, 0}, 90, 0, 80);
    a->SetLens({40, 0.5f, 100});
    b->SetLens({80, 1.5f, 300});
    tw.Step();
    ASSERT_EQ(brain->ActiveCamera(), a);

    a->SetPriority(0);
    b->SetPriority(1);
    // Starting at -1 makes the first step 0 - (-1) = 1 frame, the switch frame itself; the next
    // row then steps 30 - 0 = 30.
    int reached = -1;  // frames after the switch stepped so far (the switch frame is 0)
    for (const BlendCase& c : kBlend) {
        tw.Step(c.framesAfterSwitch - reached);
        reached = c.framesAfterSwitch;
        const std::string what = std::to_string(c.framesAfterSwitch) + " frames after the switch";
        EXPECT_EQ(brain->ActiveCamera(), b) << what;
        EXPECT_EQ(brain->IsBlending(), c.blending) << what;
        EXPECT_NEAR(brain->BlendProgress(), c.progress, 2e-5f) << what;
        // One weight drives position, rotation and lens alike: at 30 frames, w = 0.15625 gives
        // position (1.5625, 0.625, 0), yaw 14.0625, field of view 46.25 and near plane 0.65625.
        const float w = c.progress;
        ExpectNear3(main->transform().Position(), Vector3(10 * w, 4 * w, 0), 2e-4f, what);
        EXPECT_NEAR(AngleBetween(main->transform().Rotation(), math::Euler(0, 90 * w, 0)), 0.0f, 0.02f)
            << what;
        EXPECT_NEAR(main->FieldOfView(), 40 + 40 * w, 2e-3f) << what;
        EXPECT_NEAR(main->NearClipPlane(), 0.5f + w, 1e-4f) << what;
        EXPECT_NEAR(main->FarClipPlane(), 100 + 200 * w, 1e-2f) << what;
    }
}

TEST_F(VcamTest, FirstChoiceCuts) {
    VirtualCamera* a = MakeVcam("A", {3, 2, -7}, 45, 10, 35);
    tw.Step();
    EXPECT_EQ(brain->ActiveCamera(), a);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_FLOAT_EQ(brain->BlendProgress(), 1.0f);
    ExpectNear3(main->transform().Position(), Vector3(3, 2, -7), 1e-6f, "cut to the first camera");
    EXPECT_NEAR(AngleBetween(main->transform().Rotation(), math::Euler(0, 45, 0)), 0.0f, 0.02f);
    EXPECT_FLOAT_EQ(main->FieldOfView(), 35.0f);
}

// Frames spent without a virtual camera must not count as a view to blend from, so the first one
// to appear is cut to even after the brain has been running.
TEST_F(VcamTest, FirstChoiceCutsEvenWhenTheCameraAppearsLater) {
    tw.Step(3);
    EXPECT_EQ(brain->ActiveCamera(), nullptr);
    VirtualCamera* a = MakeVcam("A", {1, 1, 1});
    tw.Step();
    EXPECT_EQ(brain->ActiveCamera(), a);
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear3(main->transform().Position(), Vector3(1, 1, 1), 1e-6f, "late first camera");
}

TEST_F(VcamTest, CutBlendSwitchesAtOnce) {
    // A cut ignores the 2 s duration passed with it: the switch frame already shows B, where an
    // ease would still show A.
    brain->SetDefaultBlend({BlendCurve::Cut, 2.0f});
    VirtualCamera* a = MakeVcam("A", {0, 0, 0}, 0, 1);
    VirtualCamera* b = MakeVcam("B", {10, 0, 0}, 0, 0);
    tw.Step();
    a->SetPriority(0);
    b->SetPriority(1);
    tw.Step();
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear3(main->transform().Position(), Vector3(10, 0, 0), 1e-6f, "cut");
}

TEST_F(VcamTest, BlendSamplesBothCamerasAsTheyMove) {
    Transform* target = MakeTarget("Target", {0, 0, 0});
    VirtualCamera* a = MakeVcam("A", {0, 0, -10}, 0, 1);
    VirtualCamera* b = MakeVcam("B", {0, 0, 0}, 0, 0);
    b->SetBody(VirtualCamera::BodyType::FollowOffset);
    b->SetFollow(target);
    b->SetFollowOffset({0, 5, 0});
    tw.Step();
    a->SetPriority(0);
    b->SetPriority(1);
    tw.Step();  // the switch frame
    for (int i = 1; i <= 120; ++i) {
        // The target moves before the step, so B's follow and the blend both use the new place in
        // the same frame. At i = 60 the target is at x = 6, B at (6, 5, 0) and the view at (3,
        // 2.5, -5).
        target->SetPosition(Vector3(0.1f * static_cast<float>(i), 0, 0));
        tw.Step();
        if (i == 60) {
            // Halfway in time the view is halfway between A and where B stands now.
            const Vector3 bNow = target->Position() + Vector3(0, 5, 0);
            ExpectNear3(main->transform().Position(), math::Lerp(Vector3(0, 0, -10), bNow, 0.5f), 1e-4f,
                        "1 s");
        }
    }
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear3(main->transform().Position(), Vector3(12, 5, 0), 1e-4f, "arrived on the moving camera");
    target->SetPosition(Vector3(20, 0, 0));
    tw.Step();
    ExpectNear3(main->transform().Position(), Vector3(20, 5, 0), 1e-4f, "keeps following after the blend");
}

// A switch during a blend keeps the old blend running as the source of the new one instead of
// freezing its view. The result is Lerp(Lerp(A, B, inner), C, outer), with the inner blend 61
// frames ahead of the outer.
TEST_F(VcamTest, InterruptedBlendStartsFromTheBlendInProgress) {
    const Vector3 pa(0, 0, 0), pb(10, 0, 0), pc(0, 10, 0);
    VirtualCamera* a = MakeVcam("A", pa, 0, 2);
    VirtualCamera* b = MakeVcam("B", pb, 0, 0);
    VirtualCamera* c = MakeVcam("C", pc, 0, 0);
    tw.Step();
    a->SetPriority(0);
    b->SetPriority(2);
    tw.Step(61);  // the switch frame, then 1 s: halfway from A to B
    const Vector3 half = math::Lerp(pa, pb, 0.5f);
    ExpectNear3(main->transform().Position(), half, 1e-4f, "A to B at 1 s");

    c->SetPriority(3);
    tw.Step();  // the interrupting switch: A->B advanced one frame, C at weight 0
    const auto ease = [](float t) { return t * t * (3 - 2 * t); };
    // 61 of 120 frames is t = 0.508, which eases to about 0.5125, so the view stands near x =
    // 5.125, not 5: the old blend advances even in the switch frame.
    const float inner = ease(61.0f / 120.0f);
    EXPECT_EQ(brain->ActiveCamera(), c);
    EXPECT_NEAR(brain->BlendProgress(), 0.0f, 1e-6f);
    ExpectNear3(main->transform().Position(), math::Lerp(pa, pb, inner), 1e-4f, "no jump on interruption");

    tw.Step(30);  // inner blend at 91 frames, outer at 30
    const Vector3 innerView = math::Lerp(pa, pb, ease(91.0f / 120.0f));
    ExpectNear3(main->transform().Position(), math::Lerp(innerView, pc, ease(0.25f)), 1e-4f,
                "the interrupted blend runs on underneath");

    tw.Step(90);  // outer blend done
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear3(main->transform().Position(), pc, 1e-5f, "arrived on C");
}

TEST_F(VcamTest, SwitchingBackMidBlendReturnsSmoothly) {
    VirtualCamera* a = MakeVcam("A", {0, 0, 0}, 0, 1);
    VirtualCamera* b = MakeVcam("B", {10, 0, 0}, 0, 0);
    tw.Step();
    a->SetPriority(0);
    b->SetPriority(1);
    tw.Step(31);
    const Vector3 before = main->transform().Position();
    // The view is at x = 1.5625 here. Priority 2 beats B's 1, and the blend back starts from the
    // running one, which advances to about x = 1.657, inside the 0.2 allowed below.
    a->SetPriority(2);
    tw.Step();
    EXPECT_EQ(brain->ActiveCamera(), a);
    EXPECT_NEAR(main->transform().Position().x, before.x, 0.2f) << "no jump when switching back";
    tw.Step(120);
    ExpectNear3(main->transform().Position(), Vector3(0), 1e-5f, "back on A");
}

TEST_F(VcamTest, BlendStopsWithScaledTime) {
    VirtualCamera* a = MakeVcam("A", {0, 0, 0}, 0, 1);
    VirtualCamera* b = MakeVcam("B", {10, 0, 0}, 0, 0);
    tw.Step();
    a->SetPriority(0);
    b->SetPriority(1);
    tw.Step(61);
    // Blends run on scaled time, so 60 frames at scale 0 leave progress at the 0.5 reached after 1
    // s. The scale must return to 1 before the last 60 frames can finish the blend.
    Time::SetTimeScale(0);
    tw.Step(60);
    EXPECT_NEAR(brain->BlendProgress(), 0.5f, 1e-3f);
    Time::SetTimeScale(1);
    tw.Step(60);
    EXPECT_FALSE(brain->IsBlending());
}

TEST_F(VcamTest, DestroyedLiveCameraBlendsFromTheViewItLeft) {
    VirtualCamera* a = MakeVcam("A", {0, 0, 0}, 0, 1);
    VirtualCamera* b = MakeVcam("B", {10, 0, 0}, 0, 0);
    tw.Step();
    a->transform().SetPosition({2, 0, 0});
    tw.Step();
    // The source object is gone from here on, so the blend has to run from a remembered view:
    // halfway from x = 2 to B's x = 10 is 6.
    DestroyImmediate(&a->gameObject());
    tw.Step();
    EXPECT_EQ(brain->ActiveCamera(), b);
    EXPECT_TRUE(brain->IsBlending());
    ExpectNear3(main->transform().Position(), Vector3(2, 0, 0), 1e-5f, "from A's last view");
    tw.Step(60);
    ExpectNear3(main->transform().Position(), Vector3(6, 0, 0), 1e-4f, "halfway to B");

    DestroyImmediate(&b->gameObject());
    tw.Step(2);
    EXPECT_EQ(brain->ActiveCamera(), nullptr);
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear3(main->transform().Position(), Vector3(6, 0, 0), 1e-4f, "left where it was");
}

// The ease holds input outside 0 to 1 at its ends, so 1.5 gives 1 and -1 gives 0. Cut gives 1 even
// at 0, which is why it needs no elapsed time.
TEST(EvaluateBlendCurve, Curves) {
    struct Case {
        BlendCurve curve;
        float t, expected;
    };
    const Case cases[] = {
        {BlendCurve::EaseInOut, 0, 0},       {BlendCurve::EaseInOut, 0.25f, 0.15625f},
        {BlendCurve::EaseInOut, 0.5f, 0.5f}, {BlendCurve::EaseInOut, 1, 1},
        {BlendCurve::EaseInOut, 1.5f, 1},    {BlendCurve::EaseInOut, -1, 0},
        {BlendCurve::Linear, 0.25f, 0.25f},  {BlendCurve::Cut, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EvaluateBlendCurve(c.curve, c.t), c.expected, 1e-6f)
            << static_cast<int>(c.curve) << " at " << c.t;
}

}  // namespace
