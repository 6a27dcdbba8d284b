/*
 * Feeds pointer and key events to InputService, steps a TestWorld frame by frame and checks what
 * the static Input readers and the service then report. Table cases hold a list of frames: FeedAll
 * queues one frame's events, Step latches as many as that frame may show, and the rest wait for
 * later frames. Events therefore have to be fed before the step and read after it. Other tests use
 * Probe and world hooks to see the state from inside a frame, replace the service, or read Input
 * with no world or with two.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/platform/input.h"
#include "support/test_world.h"

using namespace engine;
using namespace engine::testing;

namespace {

// What a host feeds between two frames.
struct Feed {
    enum Op { Down, Move, Up, Space } op;
    // Used by the three pointer ops only; a Space feed leaves them at zero.
    float x = 0, y = 0;
};

// What one frame must read after its feeds.
struct FrameExpect {
    std::vector<Feed> feeds;
    // These match GetMouseButton, GetMouseButtonDown and GetMouseButtonUp; a pressed frame is also
    // held, a released one is not.
    bool held, pressed, released;
    // Checked in quiet frames too, so the last latched position has to persist; a new world starts
    // at (0, 0).
    Vector2 position;
    bool space = false;
};

// The frames run in order in one world, so each inherits the button state and any waiting events
// from the one before.
struct LatchCase {
    const char* name;
    std::vector<FrameExpect> frames;
};

// Passes the events on in list order with no step between them, so the service sees the whole list
// as arriving between two frames.
void FeedAll(InputService& in, const std::vector<Feed>& feeds) {
    for (const Feed& f : feeds) {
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
            case Feed::Space:
                in.KeyDown(Key::Space);
                break;
        }
    }
}

const Feed kDown00{Feed::Down, 0, 0};

// Rows read feeds, held, pressed, released, position and optionally space. A frame shows at most
// one button edge: Down 1, Up 2, Down 3, Up 4 take four frames, with x reading 1, 2, 3, 4. Moves
// ahead of a waiting edge still apply, so Down 1, Move 2, Up 3 reads 2 in the first frame and 3
// with the release.
const std::vector<LatchCase> kLatchCases = {
    {"press, hold, move, release over several frames",
     {{{{Feed::Down, 10, 20}}, true, true, false, {10, 20}},
      {{}, true, false, false, {10, 20}},
      {{{Feed::Move, 30, 40}}, true, false, false, {30, 40}},
      {{{Feed::Up, 35, 45}}, false, false, true, {35, 45}},
      {{}, false, false, false, {35, 45}}}},
    {"press and release inside one frame: pressed and held, then released",
     {{{{Feed::Down, 5, 6}, {Feed::Up, 5, 6}}, true, true, false, {5, 6}},
      {{}, false, false, true, {5, 6}},
      {{}, false, false, false, {5, 6}}}},
    {"a quick tap with movement keeps each edge's position",
     {{{{Feed::Down, 1, 1}, {Feed::Move, 2, 2}, {Feed::Up, 3, 3}}, true, true, false, {2, 2}},
      {{}, false, false, true, {3, 3}}}},
    {"two taps inside one frame come out as two taps",
     {{{{Feed::Down, 1, 0}, {Feed::Up, 2, 0}, {Feed::Down, 3, 0}, {Feed::Up, 4, 0}},
       true,
       true,
       false,
       {1, 0}},
      {{}, false, false, true, {2, 0}},
      {{}, true, true, false, {3, 0}},
      {{}, false, false, true, {4, 0}},
      {{}, false, false, false, {4, 0}}}},
    {"release and press again inside one frame while held",
     {{{kDown00}, true, true, false, {0, 0}},
      {{{Feed::Up, 1, 1}, {Feed::Down, 2, 2}}, false, false, true, {1, 1}},
      {{}, true, true, false, {2, 2}}}},
    {"a second press while down only moves the pointer",
     {{{{Feed::Down, 1, 1}, {Feed::Down, 4, 4}}, true, true, false, {4, 4}},
      {{{Feed::Down, 6, 6}}, true, false, false, {6, 6}},
      {{{Feed::Up, 7, 7}}, false, false, true, {7, 7}}}},
    {"a release without a press only moves the pointer", {{{{Feed::Up, 7, 8}}, false, false, false, {7, 8}}}},
    {"hover moves while up, the last one wins",
     {{{{Feed::Move, 3, 3}, {Feed::Move, 9, 9}}, false, false, false, {9, 9}}}},
    {"space goes down for one frame",
     {{{{Feed::Space}}, false, false, false, {0, 0}, true}, {{}, false, false, false, {0, 0}, false}}},
    {"two space presses in one frame show in two frames",
     {{{{Feed::Space}, {Feed::Space}}, false, false, false, {0, 0}, true},
      {{}, false, false, false, {0, 0}, true},
      {{}, false, false, false, {0, 0}, false}}},
    {"a key fed after a waiting edge waits with it, keeping the order",
     {{{kDown00, {Feed::Up, 0, 0}, {Feed::Space}}, true, true, false, {0, 0}, false},
      {{}, false, false, true, {0, 0}, true}}},
};

TEST(InputLatch, FrameStateFollowsTheFedEvents) {
    for (const LatchCase& c : kLatchCases) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps a held button or a queued event from leaking into the
        // next one.
        TestWorld tw;
        InputService& in = tw.world().Service<InputService>();
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f + 1));
            const FrameExpect& e = c.frames[f];
            FeedAll(in, e.feeds);
            tw.Step();
            EXPECT_EQ(Input::GetMouseButton(0), e.held);
            EXPECT_EQ(Input::GetMouseButtonDown(0), e.pressed);
            EXPECT_EQ(Input::GetMouseButtonUp(0), e.released);
            EXPECT_EQ(Input::MousePosition(), Vector3(e.position.x, e.position.y, 0.0f));
            EXPECT_EQ(Input::GetKeyDown(Key::Space), e.space);
            // The invariants every consumer relies on.
            EXPECT_FALSE(in.Pressed() && in.Released());
            // Written as an implication: pressed requires held, and on the next line released
            // requires not held.
            EXPECT_TRUE(!in.Pressed() || in.Held());
            EXPECT_TRUE(!in.Released() || !in.Held());
        }
        // A case needs enough frames to drain its own queue; a trailing edge without a frame to
        // show it fails here.
        EXPECT_EQ(in.PendingEvents(), 0);
    }
}

// Button 0 is really down here, so the false results for 1, 2 and -1 come from the index and not
// from an idle pointer.
TEST(InputLatch, OnlyButtonZeroExists) {
    TestWorld tw;
    tw.world().Service<InputService>().PointerDown({1, 1});
    tw.Step();
    EXPECT_TRUE(Input::GetMouseButton(0));
    for (int button : {1, 2, -1}) {
        EXPECT_FALSE(Input::GetMouseButton(button)) << button;
        EXPECT_FALSE(Input::GetMouseButtonDown(button)) << button;
    }
}

// Records what the pointer reads in each callback of a frame.
class Probe : public Behaviour {
public:
    // One entry per callback in call order, such as "update:DH" for pressed and held or
    // "update:-H" for held without a new press.
    std::vector<std::string> seen;
    void FixedUpdate() override { seen.push_back("fixed:" + State()); }
    void Update() override { seen.push_back("update:" + State()); }
    void LateUpdate() override { seen.push_back("late:" + State()); }

private:
    static std::string State() {
        return std::string(Input::GetMouseButtonDown(0) ? "D" : "-") + (Input::GetMouseButton(0) ? "H" : "-");
    }
};

TEST(InputLatch, StateIsFixedForTheWholeFrame) {
    TestWorld tw;
    World& w = tw.world();
    InputService& in = w.Service<InputService>();
    Probe* probe = tw.scene().CreateGameObject("probe")->AddComponent<Probe>();
    tw.Step(1, 0.02);  // Start

    // A host pump in the Input phase (order 0) runs before the latch: seen this frame.
    bool pumpPress = false;
    // The hook runs in every frame and the flag makes it feed once; both are captured by
    // reference, so the test body can arm it later.
    w.AddHook(FramePhase::Input, [&] {
        if (pumpPress) in.PointerDown({1, 1});
        pumpPress = false;
    });
    // An event fed in the middle of the frame (here between fixed steps and Update) waits.
    bool midRelease = false;
    w.AddHook(FramePhase::UIEvents, [&] {
        if (midRelease) in.PointerUp({1, 1});
        midRelease = false;
    });

    // Drops the entries of the start-up frame, leaving only the frame under test.
    probe->seen.clear();
    pumpPress = true;
    midRelease = true;
    tw.Step(1, 0.04);  // two fixed steps
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"fixed:DH", "fixed:DH", "update:DH", "late:DH"}));
    // Held is the latched value and stays true for this frame, while RawHeld already reflects the
    // release that is waiting.
    EXPECT_TRUE(in.Held());
    EXPECT_FALSE(in.RawHeld());
    probe->seen.clear();
    // The waiting release is latched now, so even the first fixed step sees the button up.
    tw.Step(1, 0.02);
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"fixed:--", "update:--", "late:--"}));
    EXPECT_TRUE(in.Released());
}

TEST(InputLatch, ReplacedServiceLeavesNoHookBehind) {
    TestWorld tw;
    World& w = tw.world();
    w.Service<InputService>().PointerDown({2, 3});
    // The press at (2, 3) belongs to the old service and must vanish with it; references to that
    // service are invalid after this call.
    InputService& fresh = w.SetService(std::make_unique<InputService>(w));
    fresh.PointerDown({4, 5});
    tw.Step();  // the old service's hook must not run (it would touch freed memory under ASan)
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), Vector3(4, 5, 0));
}

TEST(InputFacade, NoWorldReadsNothing) {
    // The readers below need a state without a world, so a world still alive from elsewhere in the
    // process stops the test here.
    ASSERT_EQ(World::Current(), nullptr);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetKeyDown(Key::Space));
    EXPECT_EQ(Input::MousePosition(), Vector3(0.0f));
}

TEST(InputFacade, ReadsTheCurrentWorld) {
    TestWorld a;
    a.world().Service<InputService>().PointerDown({1, 1});
    a.Step();
    {
        TestWorld b;  // the newest live world is current
        EXPECT_FALSE(Input::GetMouseButton(0));
    }
    // The inner world is gone, so the first one is current again with its latched press intact.
    EXPECT_TRUE(Input::GetMouseButton(0));
}

}  // namespace
