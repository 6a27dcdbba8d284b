// The two drag detectors: the free one driven with a given object, the picking one by a ray.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "game/tools/drag_controller.h"
#include "game/tools/free_drag_controller.h"
#include "game/tools/recording_draggable.h"
#include "support/test_world.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using Journal = std::vector<std::string>;

namespace {

// --- FreeDragController ---------------------------------------------------------------------

/// One physics step as the detector sees it.
struct Step {
    // Wanted button state. The test sends a pointer event when this differs from the current
    // state, so equal neighbouring steps mean a button that simply stays down or up.
    bool held;
    int object;       // 0 = A, 1 = B, -1 = no object
    bool aDraggable;  // CanDragged of A in this step
    bool bDraggable;
};

// A scripted run of the free detector: the steps are fed in order, then the journal and the
// detector's hasDown are compared with the last two fields.
struct FreeCase {
    const char* name;
    std::vector<Step> steps;
    Journal expected;
    bool dragInProgressAtEnd;
};
// GoogleTest finds this overload by argument lookup and prints the case name in failures instead
// of the raw bytes.
void PrintTo(const FreeCase& c, std::ostream* os) {
    *os << c.name;
}

// Short names keep the step rows readable: H and U fill held, T and F fill the two draggable
// flags. {H, 1, F, T} is therefore a held button on B, with A undraggable and B draggable.
constexpr bool H = true, U = false, T = true, F = false;

// The step that starts a drag logs a start without a drag, so three held steps give start, drag,
// drag. In the hand-over case the detector keeps one drag state, not one per object: B arrives
// undraggable while A's drag is open, so B receives the end and A never does. In the last case
// even a release passes unnoticed without an object, so the next held step on A continues the old
// drag with "A:drag".
const FreeCase kFreeCases[] = {
    {"a drag starts, steps and ends on release",
     {{H, 0, T, T}, {H, 0, T, T}, {H, 0, T, T}, {U, 0, T, T}},
     {"A:start", "A:drag", "A:drag", "A:end"},
     false},
    {"release ends the drag exactly once",
     {{H, 0, T, T}, {U, 0, T, T}, {U, 0, T, T}, {U, 0, T, T}},
     {"A:start", "A:end"},
     false},
    {"button up while idle does nothing", {{U, 0, T, T}, {U, 0, F, T}, {U, 0, T, T}}, {}, false},
    {"held on an undraggable object starts the drag once it becomes draggable",
     {{H, 0, F, T}, {H, 0, F, T}, {H, 0, T, T}, {H, 0, T, T}},
     {"A:start", "A:drag"},
     true},
    {"undraggable while held ends once, draggable again starts a new drag",
     {{H, 0, T, T}, {H, 0, F, T}, {H, 0, F, T}, {H, 0, T, T}},
     {"A:start", "A:end", "A:start"},
     true},
    {"a hand-over while held: the incoming object gets the end, then a new start",
     {{H, 0, T, T}, {H, 0, T, T}, {H, 1, F, F}, {H, 1, F, F}, {H, 1, F, T}, {H, 1, F, T}},
     {"A:start", "A:drag", "B:end", "B:start", "B:drag"},
     true},
    {"a pass with no object changes nothing, in either state",
     {{U, -1, T, T}, {H, 0, T, T}, {H, -1, T, T}, {U, -1, T, T}, {H, 0, T, T}, {U, 0, T, T}},
     {"A:start", "A:drag", "A:end"},
     false},
};

class FreeDrag : public ::testing::TestWithParam<FreeCase> {};

// Each step is applied in a fixed order: button, latch, draggable flags, detection. The detector
// therefore sees the whole row at once.
TEST_P(FreeDrag, FollowsTheButtonAndCanDragged) {
    const FreeCase& c = GetParam();
    engine::testing::TestWorld tw;
    auto& input = tw.world().Service<engine::InputService>();
    Journal journal;
    auto* a = tw.scene().CreateGameObject("A")->AddComponent<RecordingDraggable>();
    auto* b = tw.scene().CreateGameObject("B")->AddComponent<RecordingDraggable>();
    a->label = "A";
    b->label = "B";
    // Both objects write into one journal, so the expected list also checks the order of calls
    // between A and B.
    a->journal = b->journal = &journal;

    FreeDragController detector;
    for (const Step& s : c.steps) {
        // Comparing with the raw state avoids a second press while the button is already down.
        if (s.held != input.RawHeld()) {
            if (s.held)
                input.PointerDown({100, 100});
            else
                input.PointerUp({100, 100});
        }
        // Publishes the pointer events sent above as the state for this step, so it has to come
        // before detection.
        input.Latch();
        a->SetCanDragged(s.aDraggable);
        b->SetCanDragged(s.bDraggable);
        // Object -1 falls through to nullptr, the pass with no object.
        detector.DetectDraggable(s.object == 0 ? a : s.object == 1 ? static_cast<IDraggable*>(b) : nullptr);
    }
    EXPECT_EQ(journal, c.expected);
    EXPECT_EQ(detector.hasDown, c.dragInProgressAtEnd);
}

INSTANTIATE_TEST_SUITE_P(Steps, FreeDrag, ::testing::ValuesIn(kFreeCases));

// Destroys the object while its drag is open. The detector's last object then reads null, and a
// pass with null leaves hasDown set because the detector does nothing without an object.
TEST(FreeDragController, ObjectDestroyedDuringItsDragIsNeverCalledAgain) {
    engine::testing::TestWorld tw;
    auto& input = tw.world().Service<engine::InputService>();
    auto* a = tw.scene().CreateGameObject("A")->AddComponent<RecordingDraggable>();
    FreeDragController detector;
    input.PointerDown({1, 1});
    input.Latch();
    detector.DetectDraggable(a);
    ASSERT_TRUE(detector.hasDown);
    // The raw pointer dangles from here on, so the test must not pass it to the detector again.
    engine::DestroyImmediate(&a->gameObject());
    EXPECT_EQ(detector.LastDraggedObject(), nullptr);
    // The stage passes what its weak reference reads: nothing. The drag state stays.
    detector.DetectDraggable(nullptr);
    EXPECT_TRUE(detector.hasDown);
}

// --- DragController -------------------------------------------------------------------------

/// A main camera at the origin looking along +Z and a 1x1x1 box at z = 5 in front of it.
class PickingWorld {
public:
    // With boxIsDraggable false the box keeps its collider but gets no draggable, so the ray hits
    // something that cannot be picked and the draggable pointer stays null.
    PickingWorld(int boxLayer, bool boxIsDraggable) {
        // Fixes the meaning of the pointer positions: at 720 x 1280 the pixel (360, 640) is the
        // centre, whose ray runs along +Z into the box.
        tw.world().SetScreenSize(720, 1280);
        GameObject* cam = tw.scene().CreateGameObject("Main Camera");
        cam->AddComponent<engine::Camera>()->isMain = true;
        box = tw.scene().CreateGameObject("Box");
        box->transform().SetPosition(Vector3(0, 0, 5));
        box->SetLayer(boxLayer);
        // The picking ray tests colliders, so without one the box could not be hit.
        box->AddComponent<engine::BoxCollider>();
        if (boxIsDraggable) {
            draggable = box->AddComponent<RecordingDraggable>();
            draggable->journal = &journal;
            draggable->label = "Box";
        }
    }
    engine::InputService& input() { return tw.world().Service<engine::InputService>(); }

    engine::testing::TestWorld tw;
    GameObject* box = nullptr;
    RecordingDraggable* draggable = nullptr;
    Journal journal;
};

struct PickCase {
    const char* name;
    Vector2 pointer;
    int boxLayer;
    // Given to the detector, while boxLayer goes to the box. A pick needs the box's layer to be in
    // this mask.
    engine::LayerMask mask;
    bool boxIsDraggable;
    Journal expected;  // over press frame, hold frame, release frame
};
void PrintTo(const PickCase& c, std::ostream* os) {
    *os << c.name;
}

// The two cases on layer 8 aim at the same centre pixel and differ in the mask: FromLayer(9)
// leaves the journal empty, FromLayer(8) gives the full sequence.
const PickCase kPickCases[] = {
    {"a hit starts and drags in the press frame, drags while held, ends on release",
     {360, 640},
     0,
     engine::LayerMask::Everything(),
     true,
     {"Box:start", "Box:drag", "Box:drag", "Box:end"}},
    {"a miss picks nothing", {20, 20}, 0, engine::LayerMask::Everything(), true, {}},
    {"a layer outside the mask is not picked", {360, 640}, 8, engine::LayerMask::FromLayer(9), true, {}},
    {"a layer in the mask is picked",
     {360, 640},
     8,
     engine::LayerMask::FromLayer(8),
     true,
     {"Box:start", "Box:drag", "Box:drag", "Box:end"}},
};

class Picking : public ::testing::TestWithParam<PickCase> {};

// Runs one detection for each of three latched frames. Unlike the free detector, this one logs
// start and drag together in the press frame, so a hit gives start, drag, then drag, then end.
TEST_P(Picking, PressHoldRelease) {
    const PickCase& c = GetParam();
    PickingWorld w(c.boxLayer, c.boxIsDraggable);
    DragController detector(c.mask);
    w.input().PointerDown(c.pointer);
    w.input().Latch();
    detector.DetectDraggable();
    w.input().Latch();  // held, no new edge
    detector.DetectDraggable();
    w.input().PointerUp(c.pointer);
    w.input().Latch();
    detector.DetectDraggable();
    EXPECT_EQ(w.journal, c.expected);
    // Holds for hits and misses alike: a release forgets the object, and a miss never stored one.
    EXPECT_EQ(detector.LastDraggedObject(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, Picking, ::testing::ValuesIn(kPickCases));

// The ray does hit the box, but an object without a draggable must not be remembered as the
// dragged one.
TEST(DragController, HitWithoutDraggableChangesNothing) {
    PickingWorld w(0, false);
    DragController detector(engine::LayerMask::Everything());
    w.input().PointerDown({360, 640});
    w.input().Latch();
    detector.DetectDraggable();
    EXPECT_EQ(detector.LastDraggedObject(), nullptr);
}

// The picking detector does not consult CanDragged, whereas the free one waits for it. Code that
// relies on picking has to check the flag elsewhere if it matters.
TEST(DragController, PicksRegardlessOfCanDragged) {
    PickingWorld w(0, true);
    w.draggable->SetCanDragged(false);
    DragController detector(engine::LayerMask::Everything());
    w.input().PointerDown({360, 640});
    w.input().Latch();
    detector.DetectDraggable();
    EXPECT_EQ(w.journal, (Journal{"Box:start", "Box:drag"}));
    // The button is still down, so the picked object is still remembered.
    EXPECT_EQ(detector.LastDraggedObject(), w.draggable);
}

}  // namespace
