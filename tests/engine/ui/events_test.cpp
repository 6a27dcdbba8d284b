/*
 * Feeds scripted pointer input to a small interface, one entry per frame, and compares the log
 * written by recorder components with the exact order of events expected. The tables cover clicks,
 * drags and their threshold, and handlers that destroy or deactivate objects while an event is
 * being delivered. Another test places interface events within the frame, between the fixed steps
 * and Update. Each table case builds a world of its own, so no press or log entry carries over to
 * the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/scene.h"
#include "ui_fixture.h"

using namespace engine;
using namespace ui_test;

namespace {

using Strings = std::vector<std::string>;

// Pad fills the screen and takes drags; Btn (x 260..460, y 590..690) takes presses only;
// Scroller (x 210..510, y 90..390) takes drags and holds Item (x 310..410, y 190..290), which
// takes presses only.
struct PointerScene : UiWorld {
    PointerScene() {
        Watch<DragRecorder>(Fill("Pad", canvas));
        Watch<PressRecorder>(Box("Btn", canvas, {0, 0}, {200, 100}));
        GameObject* scroller = Box("Scroller", canvas, {0, -400}, {300, 300});
        Watch<DragRecorder>(scroller);
        Watch<PressRecorder>(Box("Item", scroller, {0, 0}, {100, 100}));
    }
    // Adds the recorder and points it at the scene's one shared log, so events from different
    // objects land in a single list and their relative order can be checked.
    template <class R>
    R* Watch(GameObject* go) {
        R* r = go->AddComponent<R>();
        r->log = &log;
        return r;
    }
    Strings log;
};

// One frame of input. The position is in screen pixels and is ignored by Idle.
struct Feed {
    enum Op { Down, Move, Up, MoveThenUp, Idle } op;
    float x = 0, y = 0;
};

// Queues the input first and then steps, so each entry is handled in a frame of its own. The order
// of events across frames in the expected logs depends on this.
void Play(UiWorld& w, const std::vector<Feed>& feeds) {
    for (const Feed& f : feeds) {
        InputService& in = w.input();
        switch (f.op) {
            case Feed::Down:
                in.PointerDown({f.x, f.y});
                break;
            case Feed::Move:
                in.PointerMove({f.x, f.y});
                break;
            case Feed::Up:
                in.PointerUp({f.x, f.y});
                break;
            // Both calls fall in the same frame, as when a finger is still moving as it lifts. The
            // movement must be delivered as a drag before the up.
            case Feed::MoveThenUp:
                in.PointerMove({f.x, f.y});
                in.PointerUp({f.x, f.y});
                break;
            // A frame without input: a held pointer that does not move must add no drag event.
            case Feed::Idle:
                break;
        }
        w.tw.Step();
    }
}

struct SequenceCase {
    const char* name;
    std::vector<Feed> feeds;
    Strings expected;
};

// A click needs the release to land on the object that was pressed, and a drag does not prevent
// it: the pad still gets its click between up and end. When a drag goes to a parent because the
// pressed child takes no drags, the child gets its up between the parent's begin and first drag,
// and no click.
TEST(UiPointerEvents, PressDragReleaseSequences) {
    // The threshold is a distance and is inclusive: a move by (6,8) has length 10 and starts a
    // drag, while 9 px does not. The begin event and the first drag both carry the whole movement
    // since the press. In the longer sequence the 5 px move is silent, and the next one, to x 120,
    // reports 20 rather than 15.
    const SequenceCase cases[] = {
        {"tap on a button",
         {{Feed::Down, 360, 640}, {Feed::Up, 360, 640}},
         {"Btn:down", "Btn:up", "Btn:click"}},
        {"release elsewhere cancels the click",
         {{Feed::Down, 360, 640}, {Feed::Move, 100, 100}, {Feed::Up, 100, 100}},
         {"Btn:down", "Btn:up"}},
        {"back over the button before the release still clicks",
         {{Feed::Down, 360, 640}, {Feed::Move, 100, 100}, {Feed::Move, 380, 650}, {Feed::Up, 380, 650}},
         {"Btn:down", "Btn:up", "Btn:click"}},
        {"tap on the pad",
         {{Feed::Down, 100, 100}, {Feed::Up, 100, 100}},
         {"Pad:down", "Pad:up", "Pad:click"}},
        {"9 px is no drag",
         {{Feed::Down, 100, 100}, {Feed::Move, 109, 100}, {Feed::Up, 109, 100}},
         {"Pad:down", "Pad:up", "Pad:click"}},
        {"10 px starts a drag carrying the movement since the press",
         {{Feed::Down, 100, 100}, {Feed::Move, 106, 108}, {Feed::Up, 106, 108}},
         {"Pad:down", "Pad:begin(6,8)", "Pad:drag(6,8)", "Pad:up", "Pad:click", "Pad:end"}},
        {"each drag carries the movement since the previous one",
         {{Feed::Down, 100, 100},
          {Feed::Move, 105, 100},
          {Feed::Move, 120, 100},
          {Feed::Move, 130, 105},
          {Feed::Idle},
          {Feed::Move, 100, 105},
          {Feed::Up, 100, 105}},
         {"Pad:down", "Pad:begin(20,0)", "Pad:drag(20,0)", "Pad:drag(10,5)", "Pad:drag(-30,0)", "Pad:up",
          "Pad:click", "Pad:end"}},
        {"the release frame's movement is dragged before the release",
         {{Feed::Down, 100, 100}, {Feed::Move, 150, 100}, {Feed::MoveThenUp, 160, 100}},
         {"Pad:down", "Pad:begin(50,0)", "Pad:drag(50,0)", "Pad:drag(10,0)", "Pad:up", "Pad:click",
          "Pad:end"}},
        {"a drag released over a button: up to the pad, no click",
         {{Feed::Down, 100, 100}, {Feed::Move, 360, 640}, {Feed::Up, 360, 640}},
         {"Pad:down", "Pad:begin(260,540)", "Pad:drag(260,540)", "Pad:up", "Pad:end"}},
        {"a drag takes the press from a child that only takes presses",
         {{Feed::Down, 360, 240}, {Feed::Move, 360, 260}, {Feed::Up, 360, 260}},
         {"Item:down", "Scroller:begin(0,20)", "Item:up", "Scroller:drag(0,20)", "Scroller:end"}},
        {"a press on nothing sends nothing, wherever it goes",
         {{Feed::Down, -10, -10}, {Feed::Move, 100, 100}, {Feed::Up, 100, 100}},
         {}},
    };
    for (const SequenceCase& c : cases) {
        PointerScene scene;
        Play(scene, c.feeds);
        EXPECT_EQ(scene.log, c.expected) << c.name;
        // The last release must also clear the press state, even where the press hit nothing.
        EXPECT_FALSE(scene.events().Pressing()) << c.name;
    }
}

// With the threshold at 30, the move of 20 px is silent and the next one, which reaches exactly 30
// from the press, begins the drag with the full (30,0).
TEST(UiPointerEvents, DragThresholdIsAdjustable) {
    PointerScene scene;
    scene.events().SetDragThreshold(30);
    Play(scene,
         {{Feed::Down, 100, 100}, {Feed::Move, 120, 100}, {Feed::Move, 130, 100}, {Feed::Up, 130, 100}});
    EXPECT_EQ(scene.log,
              (Strings{"Pad:down", "Pad:begin(30,0)", "Pad:drag(30,0)", "Pad:up", "Pad:click", "Pad:end"}));
}

// Logs its frame passes next to the pointer-down it receives.
class FrameProbe : public PressRecorder {
protected:
    void FixedUpdate() override { Mark("fixed"); }
    void Update() override { Mark("update"); }

private:
    void Mark(const char* what) {
        // The log pointer is set only after AddComponent returns, so a mark made before that is
        // dropped.
        if (log) log->push_back(what);
    }
};

TEST_F(UiFixture, UiEventsRunAfterTheFixedStepsAndBeforeUpdate) {
    Strings log;
    auto* probe = Fill("Probe", canvas)->AddComponent<FrameProbe>();
    probe->log = &log;
    tw.Step();  // Start
    // Drops the marks of the first frame, leaving only the frame that receives the press.
    log.clear();
    input().PointerDown({100, 100});
    tw.Step(1, 0.05);  // long enough for fixed steps
    // At least one fixed step, the press and the update. This also keeps the size() - 2 below from
    // wrapping around.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 2], "Probe:down");
    EXPECT_EQ(log.back(), "update");
    // The number of fixed steps is left open, as it depends on the fixed step length. Writing i +
    // 2 < size avoids an unsigned subtraction.
    for (std::size_t i = 0; i + 2 < log.size(); ++i) EXPECT_EQ(log[i], "fixed");
}

// Two handlers on one object, the first doing something drastic when it receives `event`.
struct SabotageCase {
    const char* name;
    const char* event;
    std::function<void(GameObject& target, GameObject& panel, PressRecorder& second)> act;
    Strings expected;
};

// Delivery must notice at once that a handler, its object or its panel has gone: the second
// handler misses even the event in progress. A deferred Destroy changes nothing within the frame,
// so after the click both handlers still get their end.
TEST(UiPointerEvents, HandlersMayDestroyOrDeactivateDuringDispatch) {
    const SabotageCase cases[] = {
        {"nothing happens",
         "",
         nullptr,
         {"T1:down", "T2:down", "T1:begin(0,20)", "T2:begin(0,20)", "T1:drag(0,20)", "T2:drag(0,20)", "T1:up",
          "T2:up", "T1:click", "T2:click", "T1:end", "T2:end"}},
        {"destroys the other handler at once",
         "down",
         [](GameObject&, GameObject&, PressRecorder& second) { DestroyImmediate(&second); },
         {"T1:down", "T1:begin(0,20)", "T1:drag(0,20)", "T1:up", "T1:click", "T1:end"}},
        {"destroys its own object at once",
         "down",
         [](GameObject& target, GameObject&, PressRecorder&) { DestroyImmediate(&target); },
         {"T1:down"}},
        {"destroys the object at the frame end",
         "click",
         [](GameObject& target, GameObject&, PressRecorder&) { Destroy(&target); },
         {"T1:down", "T2:down", "T1:begin(0,20)", "T2:begin(0,20)", "T1:drag(0,20)", "T2:drag(0,20)", "T1:up",
          "T2:up", "T1:click", "T2:click", "T1:end", "T2:end"}},
        {"deactivates its object on the up: no click, no end",
         "up",
         [](GameObject& target, GameObject&, PressRecorder&) { target.SetActive(false); },
         {"T1:down", "T2:down", "T1:begin(0,20)", "T2:begin(0,20)", "T1:drag(0,20)", "T2:drag(0,20)",
          "T1:up"}},
        {"closes the panel on the down",
         "down",
         [](GameObject&, GameObject& panel, PressRecorder&) { panel.SetActive(false); },
         {"T1:down"}},
        {"destroys the panel when the drag begins",
         "begin",
         [](GameObject&, GameObject& panel, PressRecorder&) { DestroyImmediate(&panel); },
         {"T1:down", "T2:down", "T1:begin(0,20)"}},
    };
    for (const SabotageCase& c : cases) {
        UiWorld w;
        Strings log;
        GameObject* panel = w.Fill("Panel", w.canvas);
        GameObject* target = w.Box("Target", panel, {0, 0}, {200, 200});
        auto* first = target->AddComponent<DragRecorder>();
        auto* second = target->AddComponent<DragRecorder>();
        // Both recorders sit on the same object, so tags tell them apart in the log. The first one
        // added is also the first to receive each event.
        first->tag = "T1";
        second->tag = "T2";
        first->log = second->log = &log;
        const std::string trigger = c.event;
        // The hook runs after the event has been logged, so the event that triggers the act still
        // appears in the expected list. A case without an act leaves the function empty, and
        // calling an empty std::function would throw, hence the check.
        first->after = [&, act = c.act](const std::string& event) {
            if (event == trigger && act) act(*target, *panel, *second);
        };
        // The press lands on the target's centre and the 20 px move starts a drag. The idle frame
        // at the end would expose events sent late to an object already destroyed.
        Play(w, {{Feed::Down, 360, 640}, {Feed::Move, 360, 660}, {Feed::Up, 360, 660}, {Feed::Idle}});
        EXPECT_EQ(log, c.expected) << c.name;
        // The press must end even if its target vanished before the release.
        EXPECT_FALSE(w.events().Pressing()) << c.name;
    }
}

}  // namespace
