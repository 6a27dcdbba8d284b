// The dragged-object base and its mover: grab offset and depth, glide fraction, the slide, the view
// clamp, surface following, the draggable states, and the speed measured in drag steps.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/assets/json.h"
#include "engine/assets/read_context.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_primitives.h"
#include "engine/tween/kinds.h"
#include "game/framework/main_data.h"
#include "game/tools/dragged_object.h"
#include "game/tools/free_drag_controller.h"
#include "game/tools/speedometer.h"
#include "game/tools/touch_manager.h"
#include "support/test_world.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// A namespace of this file's own: its helpers share names with those of other test files built
// in the same unit.
namespace dragged_object_cases {

/// A dragged object whose follow rate the test sets.
class TestTool : public DraggedObject {
public:
    // The mover closes a fraction of the gap equal to rate times step, capped at the whole gap.
    // With the 0.02 s step used here, 50 gives 1 and lands on the target at once, while 25 gives
    // 0.5.
    void SetFollowRate(float speed) { _speed = speed; }
    DragMovement& Mover() { return *_dragMovement; }
    Speedometer& Meter() { return *_speedometer; }
};

/// A tool whose creation hook does not call the base (as the spatula's does not).
class HookedTool : public DraggedObject {
public:
    // Shows that the override really ran, so a false CanDragged on this tool comes from skipping
    // the base hook and not from a hook that was never called.
    bool hooked = false;

protected:
    void OnAwake() override { hooked = true; }
};

/// Calls `step` in every physics step.
class Driver : public engine::Behaviour {
public:
    std::function<void()> step;
    // Counted even when no step function is set, so a frame can be checked against the number of
    // physics steps it ran.
    int steps = 0;

protected:
    void FixedUpdate() override {
        ++steps;
        if (step) step();
    }
};

// Fills the data from JSON first and calls Init after, so Init sees the values that were read. The
// caller keeps the returned pointer for as long as the test needs the tuning.
std::shared_ptr<MainData> PublishTuning(const std::string& json) {
    auto data = std::make_shared<MainData>();
    engine::ReadContext ctx(nullptr, "test");
    engine::ReadFields(engine::ParseJson(json, "test"), *data, ctx);
    data->Init();
    return data;
}

/// A 720x1280 screen, a main camera, the touch reader (slide ratios 1), a tool and a driver that
/// runs the stage's drag detector on the tool once per physics step. Frames are 0.02 s: one
/// physics step each.
struct DragWorld {
    explicit DragWorld(Vector3 cameraPosition = Vector3(0.0f), Vector3 cameraEuler = Vector3(0.0f),
                       Vector3 toolPosition = Vector3(1, 2, 10)) {
        tw.world().SetScreenSize(720, 1280);
        tuning = PublishTuning(R"({"_slideRatioX": 1, "_slideRatioY": 1})");
        GameObject* cam = tw.scene().CreateGameObject("Main Camera");
        cam->transform().SetPosition(cameraPosition);
        cam->transform().SetEulerAngles(cameraEuler);
        camera = cam->AddComponent<engine::Camera>();
        camera->isMain = true;
        touch = tw.scene().CreateGameObject("Touch")->AddComponent<TouchManager>();
        GameObject* t = tw.scene().CreateGameObject("Tool");
        t->transform().SetPosition(toolPosition);
        tool = t->AddComponent<TestTool>();
        driver = tw.scene().CreateGameObject("Stage")->AddComponent<Driver>();
        driver->step = [this] { detector.DetectDraggable(tool); };
    }
    engine::InputService& input() { return tw.world().Service<engine::InputService>(); }
    void Frame(int n = 1) {
        const int before = driver->steps;
        tw.Step(n, 0.02);
        ASSERT_EQ(driver->steps, before + n);
    }
    void Press(Vector2 p) {
        input().PointerDown(p);
        Frame();
    }
    void MoveTo(Vector2 p, int frames = 1) {
        input().PointerMove(p);
        Frame(frames);
    }
    void Release() {
        input().PointerUp(input().Position());
        Frame();
    }
    Vector3 Pos() const { return tool->transform().Position(); }
    Vector3 Screen(const Vector3& world) const { return camera->WorldToScreenPoint(world); }
    Vector3 World(Vector2 screen, float depth) const {
        return camera->ScreenToWorldPoint(Vector3(screen, depth));
    }

    // Declared first, so it exists before anything is created in it and is destroyed last. The raw
    // pointers below refer to components that belong to its scene.
    engine::testing::TestWorld tw;
    std::shared_ptr<MainData> tuning;
    engine::Camera* camera = nullptr;
    TouchManager* touch = nullptr;
    TestTool* tool = nullptr;
    Driver* driver = nullptr;
    // Keeps the state of the press from one step to the next, so one detector must serve the whole
    // test.
    FreeDragController detector;
};

// Uses non-fatal checks on the three axes, so one failure shows the full difference between the
// points.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// --- grabbing -------------------------------------------------------------------------------

struct GrabCase {
    const char* name;
    Vector3 cameraPosition, cameraEuler, toolPosition;
    Vector2 grabFromToolPixels;  // where the finger presses, relative to the tool's screen point
    Vector2 fingerMove;          // pixels, after the grab
};
void PrintTo(const GrabCase& c, std::ostream* os) {
    *os << c.name;
}

const GrabCase kGrabs[] = {
    {"on its centre", {0, 0, 0}, {0, 0, 0}, {1, 2, 10}, {0, 0}, {40, -25}},
    {"away from its centre", {0, 0, 0}, {0, 0, 0}, {1, 2, 10}, {60, -45}, {-80, 30}},
    {"near the camera", {0, 0, 0}, {0, 0, 0}, {-0.3f, 0.2f, 2}, {-20, 35}, {15, 15}},
    {"with a turned and raised camera", {0, 3, -4}, {25, -15, 0}, {-1, 1, 6}, {30, 20}, {-50, -60}},
};

class Grab : public ::testing::TestWithParam<GrabCase> {};

TEST_P(Grab, KeepsTheOffsetToTheFingerAndTheDepth) {
    const GrabCase& c = GetParam();
    DragWorld w(c.cameraPosition, c.cameraEuler, c.toolPosition);
    w.tool->SetFollowRate(50);  // 50 × 0.02 = 1: lands on the target in every step
    const Vector3 start = w.Pos();
    const Vector3 toolScreen = w.Screen(start);
    const Vector2 press = Vector2(toolScreen) + c.grabFromToolPixels;

    w.Press(press);
    ASSERT_TRUE(w.tool->Dragged());
    ExpectNear(w.Pos(), start, 1e-5f);  // no jump when grabbed
    EXPECT_NEAR(w.tool->Mover().ZPosition(), toolScreen.z, 1e-4f);
    ExpectNear(w.tool->Mover().Offset(), start - w.World(press, toolScreen.z));

    const Vector2 finger = press + c.fingerMove;
    w.MoveTo(finger);
    const Vector3 now = w.Screen(w.Pos());
    EXPECT_NEAR(now.z, toolScreen.z, 1e-3f);                       // same depth
    EXPECT_NEAR(now.x - finger.x, toolScreen.x - press.x, 1e-2f);  // same offset to the finger
    EXPECT_NEAR(now.y - finger.y, toolScreen.y - press.y, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Grab, ::testing::ValuesIn(kGrabs));

// --- gliding --------------------------------------------------------------------------------

struct GlideCase {
    float speed;
    int steps;
    // Equals (1 - min(1, 0.02 × speed)) to the power of the steps. Speed 10 leaves 0.8 per step,
    // so three steps leave 0.512; speed 200 would give 4 and is capped at 1, so it lands without
    // overshooting.
    float gapLeft;  // fraction of the first gap left after the steps
};
void PrintTo(const GlideCase& c, std::ostream* os) {
    *os << "speed " << c.speed << ", " << c.steps << " steps";
}

const GlideCase kGlides[] = {
    {50, 1, 0.0f}, {200, 1, 0.0f},  {25, 1, 0.5f}, {25, 2, 0.25f},
    {10, 1, 0.8f}, {10, 3, 0.512f}, {0, 2, 1.0f},
};

class Glide : public ::testing::TestWithParam<GlideCase> {};

TEST_P(Glide, EachStepClosesDeltaTimeTimesSpeedOfTheGapAtMostAll) {
    const GlideCase& c = GetParam();
    DragWorld w;
    w.tool->SetFollowRate(c.speed);
    const Vector3 start = w.Pos();
    const Vector2 press(w.Screen(start));
    // The grab frame has no gap to close, because the finger is still where it pressed. The steps
    // counted by the case start with the move below.
    w.Press(press);
    const Vector2 finger = press + Vector2(120, -90);
    const Vector3 target = w.World(finger, w.Screen(start).z);  // grabbed on its centre
    w.input().PointerMove(finger);
    w.Frame(c.steps);
    // A fraction of 0 puts the expected point on the target and 1 leaves it at the start, so speed
    // 0 must not move the tool at all.
    ExpectNear(w.Pos(), target + (start - target) * c.gapLeft, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Glide, ::testing::ValuesIn(kGlides));

// --- the view clamp -------------------------------------------------------------------------

struct ClampCase {
    const char* name;
    Vector2 finger;
    int clampX, clampY;  // -1 to the lower bound, +1 to the upper, 0 free
};
void PrintTo(const ClampCase& c, std::ostream* os) {
    *os << c.name;
}

const ClampCase kClamps[] = {
    {"past the right edge", {2000, 640}, 1, 0}, {"past the left edge", {-600, 700}, -1, 0},
    {"past the top", {300, 3000}, 0, 1},        {"past the bottom", {400, -900}, 0, -1},
    {"past a corner", {-600, -900}, -1, -1},    {"inside", {500, 900}, 0, 0},
};

class ViewClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ViewClamp, KeepsTheObjectOnTheViewRectangleAtItsDepth) {
    const ClampCase& c = GetParam();
    // The camera is level, so the view's edges at one depth run along world x and y and the two
    // axes can be checked separately.
    DragWorld w(Vector3(0, 0, -2), Vector3(0, 0, 0), Vector3(0.5f, -1, 10));
    w.tool->SetFollowRate(50);
    const Vector3 start = w.Pos();
    w.Press(Vector2(w.Screen(start)));
    w.MoveTo(c.finger);
    // The tool's z of 10 minus the camera's z of -2.
    const float depth = 12.0f;
    // The lower left and upper right corners of the view at the tool's depth are the bounds for
    // the object's position. They bound its pivot, not its visible outline.
    const Vector3 lo = w.camera->ViewportToWorldPoint(Vector3(0, 0, depth));
    const Vector3 hi = w.camera->ViewportToWorldPoint(Vector3(1, 1, depth));
    const Vector3 free = w.World(c.finger, depth);
    const Vector3 p = w.Pos();
    // An axis that is not clamped still follows the finger: past the right edge at height 640, x
    // stops at the bound while y goes to the finger's height.
    EXPECT_NEAR(p.x, c.clampX < 0 ? lo.x : c.clampX > 0 ? hi.x : free.x, 1e-3f);
    EXPECT_NEAR(p.y, c.clampY < 0 ? lo.y : c.clampY > 0 ? hi.y : free.y, 1e-3f);
    // Compared exactly, because with a level camera neither following nor clamping may touch z.
    EXPECT_EQ(p.z, start.z);
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewClamp, ::testing::ValuesIn(kClamps));

TEST(ViewClamp, UnderATiltedCameraPushesAgainstTheTopLeaveTheGrabDepth) {
    // A camera looking down on the tool, as over the hoof: each push past the top, release and
    // new grab must find the tool at the depth it was first grabbed at.
    DragWorld w(Vector3(0, 5, -10), Vector3(25, 0, 0), Vector3(0, 1, -2));
    w.tool->SetFollowRate(50);
    // The tool lies (0, -4, 8) from the camera, which at 25 degrees down is about 8.94 along the
    // view direction. World y and depth are coupled here, so a clamp that changed y alone would
    // change the depth too.
    const float depth = w.Screen(w.Pos()).z;
    // A new grab takes its depth from where the object is, so a small depth error in one push
    // would carry into the next and grow over four rounds.
    for (int i = 0; i < 4; ++i) {
        w.Press(Vector2(w.Screen(w.Pos())));
        // A height of 5000 is far above the 1280 screen. Five frames hold the tool against the
        // bound, so a drift per step would show as well as one per grab.
        w.MoveTo(Vector2(360, 5000), 5);
        w.Release();
        EXPECT_NEAR(w.Screen(w.Pos()).z, depth, 1e-3f) << "push " << i;
    }
    w.Press(Vector2(w.Screen(w.Pos())));
    // Back at the middle of the screen the clamp no longer acts, and a long hold there must still
    // leave the first depth.
    w.MoveTo(Vector2(360, 640), 30);
    EXPECT_NEAR(w.Screen(w.Pos()).z, depth, 1e-3f);
}

// --- the slide ------------------------------------------------------------------------------

struct SlideCase {
    const char* name;
    Vector3 cameraEuler;
    Vector2 slidePixels;  // drag events on the touch area, after the grab
    // The slide expected after the event, as a fraction of the screen limited to 1: 360 of 720
    // pixels gives 0.5 across, and 320 of 1280 gives 0.25 up.
    float deltaX, deltaY;
};
void PrintTo(const SlideCase& c, std::ostream* os) {
    *os << c.name;
}

const SlideCase kSlides[] = {
    {"a full width right: one unit along camera right", {0, 0, 0}, {720, 0}, 1, 0},
    {"saturated: still one unit", {0, 0, 0}, {2000, 0}, 1, 0},
    {"half the height down", {0, 0, 0}, {0, -640}, 0, -0.5f},
    {"along a turned camera's axes", {10, 20, 0}, {360, 320}, 0.5f, 0.25f},
};

class DragSlide : public ::testing::TestWithParam<SlideCase> {};

TEST_P(DragSlide, AddsCameraRightTimesDeltaXAndCameraUpTimesDeltaY) {
    const SlideCase& c = GetParam();
    DragWorld w(Vector3(0.0f), c.cameraEuler, Vector3(0.0f));
    // Ten units along the view direction puts the tool at the screen centre at depth 10, whichever
    // way the camera is turned.
    w.tool->transform().SetPosition(w.camera->transform().Forward() * 10.0f);
    w.tool->SetFollowRate(50);
    const Vector3 start = w.Pos();
    const Vector2 press(w.Screen(start));
    w.touch->OnDrag(engine::PointerEventData{});  // a slide left from before is cleared at the grab
    engine::PointerEventData before;
    // Leaves a slide of about 0.42 across and 0.23 up before the press. If the grab did not clear
    // it, it would be added to the slide under test.
    before.delta = Vector2(300, 300);
    w.touch->OnDrag(before);
    w.Press(press);
    EXPECT_EQ(w.touch->DeltaX(), 0.0f);
    EXPECT_EQ(w.touch->DeltaY(), 0.0f);

    engine::PointerEventData e;
    e.delta = c.slidePixels;
    // The slide goes straight to the touch reader while the pointer stays at the press, so the
    // movement measured below comes from the slide alone.
    w.touch->OnDrag(e);
    ASSERT_NEAR(w.touch->DeltaX(), c.deltaX, 1e-5f);
    ASSERT_NEAR(w.touch->DeltaY(), c.deltaY, 1e-5f);
    w.Frame();
    const engine::Transform& view = w.camera->transform();
    // A slide of 1 is one world unit along the camera's own axis. With the turned camera the tool
    // moves 0.5 along its right and 0.25 along its up, not along world x and y.
    ExpectNear(w.Pos(), start + view.Right() * c.deltaX + view.Up() * c.deltaY, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, DragSlide, ::testing::ValuesIn(kSlides));

// --- states ---------------------------------------------------------------------------------

TEST(DraggedObject, TheBaseCreationHookMakesItDraggableAnOverrideThatSkipsItDoesNot) {
    engine::testing::TestWorld tw;
    auto* plain = tw.scene().CreateGameObject("plain")->AddComponent<TestTool>();
    auto* hooked = tw.scene().CreateGameObject("hooked")->AddComponent<HookedTool>();
    EXPECT_TRUE(plain->CanDragged());
    EXPECT_FALSE(plain->Dragged());
    EXPECT_EQ(plain->Speed(), 0.0f);
    EXPECT_TRUE(hooked->hooked);
    EXPECT_FALSE(hooked->CanDragged());
    EXPECT_EQ(plain->Transform(), &plain->transform());
    // A dragged object is bound to its own transform, and an attempt to give it another one is an
    // error instead of being ignored.
    EXPECT_THROW(plain->SetTransform(&hooked->transform()), std::logic_error);
}

TEST(DraggedObject, WhileNotDraggableTheDragCallsDoNothing) {
    DragWorld w;
    w.tool->SetFollowRate(50);
    const Vector3 start = w.Pos();
    w.tool->SetCanDragged(false);
    engine::PointerEventData e;
    e.delta = Vector2(360, 0);
    // Half of the 720 width leaves a slide of 0.5, which shows below whether the drag start
    // cleared it.
    w.touch->OnDrag(e);

    w.tool->OnDragStart();  // neither clears the slide nor grabs
    EXPECT_FALSE(w.tool->Dragged());
    EXPECT_NEAR(w.touch->DeltaX(), 0.5f, 1e-6f);
    // The depth is still the mover's initial zero, so no grab took place.
    EXPECT_EQ(w.tool->Mover().ZPosition(), 0.0f);
    // Forced on by hand so that OnDrag has only CanDragged left to stop it. Otherwise the missing
    // drag would explain the unmoved tool.
    w.tool->SetDragged(true);
    w.tool->OnDrag();
    EXPECT_EQ(w.Pos(), start);

    // Drag, then freeze it mid-drag: the drag end that follows leaves Dragged and Speed as they were.
    w.tool->SetCanDragged(true);
    // Undoes the forced flag, so the press below starts a drag by the normal path through the
    // detector.
    w.tool->SetDragged(false);
    w.Press(Vector2(w.Screen(start)));
    w.MoveTo(Vector2(w.Screen(start)) + Vector2(100, 0));
    const float speed = w.tool->Speed();
    ASSERT_GT(speed, 0.0f);
    w.tool->SetCanDragged(false);
    w.MoveTo(Vector2(w.Screen(start)) + Vector2(200, 0));  // the detector ends the drag
    EXPECT_FALSE(w.detector.hasDown);
    EXPECT_TRUE(w.tool->Dragged());
    EXPECT_EQ(w.tool->Speed(), speed);
    // The detector has let go by now, so a further finger move must leave the tool exactly here
    // although Dragged is still true.
    const Vector3 frozen = w.Pos();
    w.MoveTo(Vector2(w.Screen(start)) + Vector2(300, 50));
    EXPECT_EQ(w.Pos(), frozen);
}

TEST(DraggedObject, OnDragNeedsADragInProgress) {
    DragWorld w;
    w.tool->SetFollowRate(50);
    const Vector3 start = w.Pos();
    w.input().PointerMove(Vector2(100, 100));
    // No frame runs between the move and the call below, so the test latches the pointer itself.
    w.input().Latch();
    w.tool->OnDrag();  // ready, not dragging
    EXPECT_EQ(w.Pos(), start);
}

TEST(DraggedObject, ReleaseEndsTheDragWithSpeedZero) {
    DragWorld w;
    w.tool->SetFollowRate(50);
    const Vector2 press(w.Screen(w.Pos()));
    w.Press(press);
    w.MoveTo(press + Vector2(50, 0));
    ASSERT_GT(w.tool->Speed(), 0.0f);
    w.Release();
    EXPECT_FALSE(w.tool->Dragged());
    EXPECT_EQ(w.tool->Speed(), 0.0f);
}

TEST(DraggedObject, WithoutATouchManagerTheSlideIsZero) {
    DragWorld w;
    // The world's touch pointer dangles from here on and must not be used in the rest of this
    // test.
    engine::DestroyImmediate(&w.touch->gameObject());
    w.tool->SetFollowRate(50);
    const Vector3 start = w.Pos();
    const Vector2 press(w.Screen(start));
    w.Press(press);
    w.MoveTo(press + Vector2(0, 80));
    // The tool was grabbed on its centre, so without a slide its place is exactly the finger's
    // point at the grab depth.
    ExpectNear(w.Pos(), w.World(press + Vector2(0, 80), w.Screen(start).z));
}

// --- speed ----------------------------------------------------------------------------------

TEST(DraggedObject, SpeedIsTheDistanceOfEachDragStepOverThePhysicsStep) {
    DragWorld w;
    w.tool->SetFollowRate(50);
    const Vector3 start = w.Pos();
    const Vector2 press(w.Screen(start));
    w.Press(press);
    EXPECT_EQ(w.tool->Speed(), 0.0f);  // the grab step measures nothing
    Vector3 last = w.Pos();
    for (const Vector2 finger : {press + Vector2(30, 40), press + Vector2(30, 40), press + Vector2(-70, 0)}) {
        w.MoveTo(finger);
        EXPECT_NEAR(w.tool->Speed(), engine::math::Distance(w.Pos(), last) / 0.02f, 1e-2f);
        last = w.Pos();
    }

    // A move between drag steps (a tween, a hand-over) counts in the next step's speed.
    w.tool->transform().SetPosition(last + Vector3(0, 0.3f, 0));
    w.tool->SetFollowRate(0);  // the step itself leaves the tool where it is
    w.MoveTo(press + Vector2(-70, 0));
    EXPECT_NEAR(w.tool->Speed(), 0.3f / 0.02f, 1e-3f);
}

// A finger moving steadily, at frame rates that give a physics step in most frames, one in every
// frame, or two and more in one frame (where the first step reaches the finger and the others
// stand still): the speed read after each frame is the tool's true speed however the frame was
// cut into steps.
TEST(DraggedObject, SpeedIsTheTrueSpeedAtEveryFrameRate) {
    for (const double fps : {144.0, 60.0, 50.0, 40.0, 30.0, 25.0, 20.0, 12.0}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        DragWorld w;
        w.tool->SetFollowRate(50);
        const Vector2 press(w.Screen(w.Pos()));
        w.input().PointerDown(press);
        w.tw.Step(1, 1.0 / fps);
        const Vector3 start = w.Pos();
        double measured = 0, time = 0;
        const int frames = static_cast<int>(fps);  // one second
        for (int i = 1; i <= frames; ++i) {
            w.input().PointerMove(press +
                                  Vector2(200.0f * static_cast<float>(i) / static_cast<float>(frames), 0));
            w.tw.Step(1, 1.0 / fps);
            measured += static_cast<double>(w.tool->Speed()) / fps;
            time += 1.0 / fps;
            if (time > 0.1) {
                ASSERT_GT(w.tool->Speed(), 0.0f) << "frame " << i;
            }
        }
        const double truth = static_cast<double>(engine::math::Distance(w.Pos(), start)) / time;
        EXPECT_NEAR(measured / time, truth, 0.15 * truth);
    }
}

struct MeterCase {
    Vector3 move;
    // The length of the move over 0.02 s: (0.03, 0.04, 0) is 0.05 long and gives 2.5. Direction
    // does not matter, so a move of -1 in y gives plus 50.
    float speed;
};
void PrintTo(const MeterCase& c, std::ostream* os) {
    *os << "move (" << c.move.x << ", " << c.move.y << ", " << c.move.z << ")";
}

const MeterCase kMeters[] = {
    {{0.2f, 0, 0}, 10.0f},
    {{0, 0, 0}, 0.0f},
    {{0.03f, 0.04f, 0}, 2.5f},
    {{0, -1, 0}, 50.0f},
};

class Meter : public ::testing::TestWithParam<MeterCase> {};

TEST_P(Meter, MeasuresTheDistanceSinceTheLastMeasurementOverTheStep) {
    const MeterCase& c = GetParam();
    engine::testing::TestWorld tw;
    GameObject* go = tw.scene().CreateGameObject("measured");
    go->transform().SetPosition(Vector3(1, 1, 1));
    // Built after the object is placed, because the meter measures from the position it finds at
    // construction. Measuring from the origin would give the unmoved case a speed.
    Speedometer meter(go->transform());
    EXPECT_EQ(meter.Speed(), 0.0f);
    EXPECT_EQ(meter.Transform(), &go->transform());
    auto* driver = tw.scene().CreateGameObject("driver")->AddComponent<Driver>();
    int calls = 0;
    driver->step = [&] {
        // Limits the move and the measurement to the first step. A second measurement without a
        // move would replace the speed with 0.
        if (calls++ > 0) return;
        go->transform().SetPosition(go->transform().Position() + c.move);
        // Called inside a physics step, so the distance is divided by the physics step length.
        meter.Calculate();
    };
    tw.Step(1, 0.02);
    EXPECT_NEAR(meter.Speed(), c.speed, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Meter, ::testing::ValuesIn(kMeters));

TEST(Speedometer, AStepOfNoTimeMeasuresNothing) {
    engine::testing::TestWorld tw;
    GameObject* go = tw.scene().CreateGameObject("measured");
    Speedometer meter(go->transform());
    // A value other than zero, so that keeping the speed can be told apart from resetting it.
    meter.SetSpeed(3.0f);
    engine::Time::SetTimeScale(0.0f);
    tw.Step();
    go->transform().SetPosition(Vector3(1, 0, 0));
    meter.Calculate();  // no division by a zero step: the speed stays
    EXPECT_EQ(meter.Speed(), 3.0f);
    // Time must run again before the next frame, or its step would be zero as well. This also
    // leaves the normal scale behind for later tests.
    engine::Time::SetTimeScale(1.0f);
    tw.Step(1, 0.02);
    meter.Calculate();  // the move is measured once time runs again
    // The result is 50 because the skipped measurement did not take over the new position. Had it
    // done so, the move of 1 would be lost and the speed would be 0.
    EXPECT_NEAR(meter.Speed(), 1.0f / 0.02f, 1e-3f);
}

// --- surface following ----------------------------------------------------------------------

TEST(DragMovement, SurfaceFollowingKeepsTheOffsetFoundAtTheFirstHit) {
    DragWorld w(Vector3(0.0f), Vector3(0.0f), Vector3(0, 0, 8));
    GameObject* surface = w.tw.scene().CreateGameObject("surface");
    surface->SetLayer(8);
    surface->transform().SetPosition(Vector3(0, 0, 10));
    surface->AddComponent<engine::MeshCollider>()->SetSharedMesh(engine::primitives::Quad(Vector2(20, 20)));
    const engine::LayerMask mask = engine::LayerMask::FromLayer(8);
    DragMovement& mover = w.tool->Mover();
    // Builds the ray from the tool's position at the moment of the call, pointing away from the
    // camera towards the surface.
    const auto down = [&] { return engine::Ray(w.Pos(), Vector3(0, 0, 1)); };

    mover.Set(down(), mask);
    // The hit at z 10 is 2 beyond the tool at z 8. The offset is stored, and the drag plane is put
    // at hit minus offset, which is the tool's own depth.
    ExpectNear(mover.StartOffset(), Vector3(0, 0, 2));
    EXPECT_NEAR(mover.ZPosition(), 8.0f, 1e-4f);

    surface->transform().SetPosition(Vector3(0, 0, 13));  // the surface drops away: the plane follows
    mover.Set(down(), mask);
    // Taken anew, the offset would be 5 and the plane would stay at 8. Keeping 2 puts the plane at
    // 13 - 2 = 11.
    ExpectNear(mover.StartOffset(), Vector3(0, 0, 2));
    EXPECT_NEAR(mover.ZPosition(), 11.0f, 1e-4f);

    mover.Set(engine::Ray(w.Pos(), Vector3(0, 0, -1)), mask);  // a miss changes nothing
    EXPECT_NEAR(mover.ZPosition(), 11.0f, 1e-4f);
    // This ray would hit the surface, but the surface is on layer 8 and the mask holds layer 9, so
    // it counts as a miss.
    mover.Set(down(), engine::LayerMask::FromLayer(9));
    EXPECT_NEAR(mover.ZPosition(), 11.0f, 1e-4f);

    // A later drag grabs at the object's own depth, then reuses the same surface offset.
    w.tool->SetFollowRate(50);
    // Set moves the drag plane and not the object, so the tool is still at z 8 when it is grabbed
    // here.
    const Vector2 press(w.Screen(w.Pos()));
    w.Press(press);
    EXPECT_NEAR(mover.ZPosition(), 8.0f, 1e-4f);
    mover.Set(down(), mask);
    ExpectNear(mover.StartOffset(), Vector3(0, 0, 2));
    EXPECT_NEAR(mover.ZPosition(), 11.0f, 1e-4f);
    // The drag plane now lies 2 in front of the surface: the next step takes the object there.
    w.input().PointerMove(press);
    w.Frame();
    EXPECT_NEAR(w.Pos().z, 11.0f, 1e-3f);
}

TEST(DragMovement, AnObjectCarriedPastTheSurfaceFindsItAgain) {
    // A near surface (the sole) and a farther one beside it (the far rim). Over the far one the
    // plane goes deeper; back over the near one the object is then behind it, where a ray from
    // the object itself can only miss (surfaces are hit from the front), which kept the plane
    // there for good: the spatula's soft lock behind the hoof.
    DragWorld w(Vector3(0.0f), Vector3(0.0f), Vector3(0, 0, 8));
    const auto quad = [&](const char* name, Vector3 at) {
        GameObject* q = w.tw.scene().CreateGameObject(name);
        q->SetLayer(8);
        q->transform().SetPosition(at);
        q->AddComponent<engine::MeshCollider>()->SetSharedMesh(engine::primitives::Quad(Vector2(4, 4)));
    };
    quad("near", Vector3(0, 0, 10));
    quad("far", Vector3(5, 0, 14));
    const engine::LayerMask mask = engine::LayerMask::FromLayer(8);
    DragMovement& mover = w.tool->Mover();
    const auto follow = [&](Vector3 at) {
        w.tool->transform().SetPosition(at);
        mover.Set(engine::Ray(at, Vector3(0, 0, 1)), mask);
        return mover.ZPosition();
    };
    EXPECT_NEAR(follow(Vector3(0, 0, 8)), 8.0f, 1e-4f);
    EXPECT_NEAR(follow(Vector3(5, 0, 8)), 12.0f, 1e-4f);
    EXPECT_NEAR(follow(Vector3(0, 0, 12)), 8.0f, 1e-4f) << "back in front of the near surface";
    ExpectNear(mover.StartOffset(), Vector3(0, 0, 2));
    // Beside both surfaces nothing is hit and the plane stays.
    EXPECT_NEAR(follow(Vector3(20, 0, 8)), 8.0f, 1e-4f);
}

TEST(DragMovement, AZeroSurfaceOffsetIsTakenAgainAtTheNextHit) {
    DragWorld w(Vector3(0.0f), Vector3(0.0f), Vector3(0, 0, 10));
    GameObject* surface = w.tw.scene().CreateGameObject("surface");
    surface->transform().SetPosition(Vector3(0, 0, 10));
    surface->AddComponent<engine::MeshCollider>()->SetSharedMesh(engine::primitives::Quad(Vector2(20, 20)));
    DragMovement& mover = w.tool->Mover();
    // Tool and hit are both at z 10, so the offset is zero. A stored zero counts as no offset yet,
    // so the next hit may replace it.
    mover.Set(engine::Ray(Vector3(0, 0, 0), Vector3(0, 0, 1)), engine::LayerMask::Everything());
    ExpectNear(mover.StartOffset(), Vector3(0.0f));
    w.tool->transform().SetPosition(Vector3(0, 0, 7));
    mover.Set(engine::Ray(Vector3(0, 0, 0), Vector3(0, 0, 1)), engine::LayerMask::Everything());
    // The ray starts at the origin and hits z 10 again, which is now 3 beyond the moved tool.
    ExpectNear(mover.StartOffset(), Vector3(0, 0, 3));
}

TEST(DragMovement, SetAtAWorldPointTakesItsDepthAndGetOffsetMeasuresFromTheObject) {
    DragWorld w(Vector3(0, 0, -5));
    DragMovement& mover = w.tool->Mover();
    mover.Set(Vector3(3, -2, 4));
    // The point's z of 4 minus the camera's z of -5. Its x and y do not count, because the camera
    // looks along z.
    EXPECT_NEAR(mover.ZPosition(), 9.0f, 1e-4f);
    // The point minus the tool's position (1, 2, 10), the opposite order from the grab offset.
    ExpectNear(mover.GetOffset(Vector3(2, 2, 2)), Vector3(1, 0, -8));
    EXPECT_EQ(mover.ClampMax(), Vector3(0.0f));
    EXPECT_EQ(mover.ClampMin(), Vector3(0.0f));
}

TEST(DragMovement, MoveWithoutSlideOrClampGlidesPastTheViewEdge) {
    DragWorld w;
    DragMovement& mover = w.tool->Mover();
    const Vector3 start = w.Pos();
    w.input().PointerMove(Vector2(w.Screen(start)));
    w.input().Latch();
    // Grabs at the latched pointer, which is on the tool's centre, so the offset is zero.
    mover.Set();
    auto* driver = w.driver;
    // Replaces the detector with a bare Move, so neither the slide nor the view clamp takes part.
    // The rate of 50 covers the whole gap in one step.
    driver->step = [&] { mover.Move(50.0f); };
    w.input().PointerMove(Vector2(5000, 640));
    w.Frame();
    const Vector3 hi = w.camera->ViewportToWorldPoint(Vector3(1, 1, 10));
    EXPECT_GT(w.Pos().x, hi.x + 1.0f);
    EXPECT_NEAR(w.Screen(w.Pos()).z, 10.0f, 1e-3f);
}

}  // namespace dragged_object_cases
