// What ends a routine (and what does not), when its frames are freed, and that nothing is left
// behind: many routines, and a world destroyed with routines still waiting.
#include <memory>
#include <string>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/routine/scheduler.h"
#include "routine_fixture.h"

namespace routine_test {
namespace {

using engine::NextFrame;
using engine::Routine;
using engine::RoutineHandle;
using engine::StartRoutine;
using engine::WaitForSeconds;

// Never ends by itself, so only a stop or the owner's end can finish it. StartRoutine runs the
// first segment at once, giving a tick in frame 0 and then one per frame. The guard lives in the
// routine's frame, so `freed` goes up exactly when that frame is destroyed.
Routine Ticker(Trace* t, int* freed) {
    FrameGuard guard(freed);
    for (;;) {
        t->Add("tick");
        co_await NextFrame();
    }
}

// Keeps overwriting `last` to the end of the trace, where Trace::FrameOf stops at the first match.
// Returns -1 if the label never occurs.
int LastFrameOf(const Trace& t, const std::string& label) {
    int last = -1;
    for (const auto& l : t.Lines()) {
        auto colon = l.find(':');
        if (l.substr(colon + 1) == label) last = std::stoi(l.substr(0, colon));
    }
    return last;
}

// --- causes applied from outside, in frame 3's Update ---------------------------------------

enum class Cause {
    StopAllMember,
    StopAllFree,
    HandleStop,
    Deactivate,
    // The host is a child of this object, so it becomes inactive without its own flag being
    // touched.
    DeactivateParent,
    // Both calls happen within one Update. Reactivating does not bring the routine back.
    DeactivateAndReactivate,
    // Disabling the behaviour is not a stop: its routines go on while the object stays active.
    DisableBehaviour,
    DisableAndReenableBehaviour,
    // The plain Destroy causes take effect at the end of the frame, the Immediate ones inside the
    // call; this decides whether the routine gets its segment in frame 3.
    Destroy,
    DestroyBehaviour,
    DestroyImmediate,
    DestroyImmediateBehaviour,
    DestroyImmediateParent,
};

// The cause strikes in frame 3's Update, before that frame's routine pass. An immediate stop
// therefore leaves 2 as the last tick, and a deferred destroy leaves 3. The run is 3 + 5 steps, so
// 8 means it ticked to the end.
struct CauseCase {
    const char* name;
    Cause cause;
    int lastTick;  // 8: never stopped within the run
};

class RoutineStopTest : public RoutineTest, public ::testing::WithParamInterface<CauseCase> {};

TEST_P(RoutineStopTest, StopsBeforeItsNextSegmentExceptWhenOnlyDisabled) {
    const CauseCase& c = GetParam();
    engine::GameObject* parent = world_.scene().CreateGameObject("Parent");
    Host& host = MakeHost("Owner", parent);
    // Created outside the parent, so no cause can take the driver down with the host.
    Host& driver = MakeHost("Driver");
    // Refers to the fixture member, which is declared before the world and so still exists if a
    // routine frame is freed only when the world goes.
    int& freed = freed_;
    RoutineHandle h = StartRoutine(host, Ticker(&trace_, &freed));
    driver.onUpdate = [&] {
        // Acts in one frame only. Later Updates must not touch `host` or `parent`, which may have
        // been destroyed by then.
        if (engine::Time::FrameCount() != 3) return;
        switch (c.cause) {
            case Cause::StopAllMember:
                host.StopAllRoutines();
                break;
            case Cause::StopAllFree:
                engine::StopAllRoutines(host);
                break;
            case Cause::HandleStop:
                h.Stop();
                break;
            case Cause::Deactivate:
                host.gameObject().SetActive(false);
                break;
            case Cause::DeactivateParent:
                parent->SetActive(false);
                break;
            case Cause::DeactivateAndReactivate:
                host.gameObject().SetActive(false);
                host.gameObject().SetActive(true);
                break;
            case Cause::DisableBehaviour:
                host.SetEnabled(false);
                break;
            case Cause::DisableAndReenableBehaviour:
                host.SetEnabled(false);
                host.SetEnabled(true);
                break;
            case Cause::Destroy:
                engine::Destroy(&host.gameObject());
                break;
            case Cause::DestroyBehaviour:
                engine::Destroy(&host);
                break;
            case Cause::DestroyImmediate:
                engine::DestroyImmediate(&host.gameObject());
                break;
            case Cause::DestroyImmediateBehaviour:
                engine::DestroyImmediate(&host);
                break;
            case Cause::DestroyImmediateParent:
                engine::DestroyImmediate(parent);
                break;
        }
    };
    const bool stops = c.lastTick < 8;

    Step(3);
    // By the end of the frame in which it stopped, its frame has been freed.
    EXPECT_EQ(h.IsRunning(), !stops);
    // Left out for the deferred destroys: their routine still ran in frame 3, so its frame may be
    // freed later. The checks after the next five steps cover them.
    if (stops && c.lastTick < 3) {
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(Scheduler().HeldCount(), 0u);
    }
    Step(5);
    EXPECT_EQ(LastFrameOf(trace_, "tick"), c.lastTick);
    EXPECT_EQ(h.IsRunning(), !stops);
    EXPECT_EQ(freed, stops ? 1 : 0);
    // A routine that was never stopped is still held, waiting for its next frame.
    EXPECT_EQ(Scheduler().HeldCount(), stops ? 0u : 1u);
}

// Destroy takes effect at the end of the frame: the routine still runs in that frame.
INSTANTIATE_TEST_SUITE_P(
    Causes, RoutineStopTest,
    ::testing::Values(CauseCase{"StopAllRoutinesMember", Cause::StopAllMember, 2},
                      CauseCase{"StopAllRoutinesFree", Cause::StopAllFree, 2},
                      CauseCase{"HandleStop", Cause::HandleStop, 2},
                      CauseCase{"DeactivateObject", Cause::Deactivate, 2},
                      CauseCase{"DeactivateParent", Cause::DeactivateParent, 2},
                      CauseCase{"DeactivateAndReactivateInOneFrame", Cause::DeactivateAndReactivate, 2},
                      CauseCase{"DisableBehaviourKeepsRunning", Cause::DisableBehaviour, 8},
                      CauseCase{"DisableAndReenableKeepsRunning", Cause::DisableAndReenableBehaviour, 8},
                      CauseCase{"DestroyObjectAtEndOfFrame", Cause::Destroy, 3},
                      CauseCase{"DestroyBehaviourAtEndOfFrame", Cause::DestroyBehaviour, 3},
                      CauseCase{"DestroyImmediateObject", Cause::DestroyImmediate, 2},
                      CauseCase{"DestroyImmediateBehaviour", Cause::DestroyImmediateBehaviour, 2},
                      CauseCase{"DestroyImmediateParent", Cause::DestroyImmediateParent, 2}),
    CaseName());

TEST_F(RoutineTest, StopAllRoutinesLeavesOtherBehavioursRoutinesRunning) {
    Host& a = MakeHost("A");
    // Two behaviours on one object show that StopAllRoutines goes by behaviour and not by object.
    Host& b = *a.gameObject().AddComponent<Host>();  // a second behaviour on the same object
    int& freed = freed_;
    // A local trace is enough although b's routine outlives it: freeing the suspended frame runs
    // only the guard, which writes to the fixture's counter.
    Trace other;
    StartRoutine(a, Ticker(&trace_, &freed));
    RoutineHandle hb = StartRoutine(b, Ticker(&other, &freed));
    a.StopAllRoutines();
    Step(3);
    // The single tick is the one made inside StartRoutine in frame 0. The other routine adds
    // frames 1, 2 and 3, which makes four.
    EXPECT_EQ(trace_.Count("tick"), 1);
    EXPECT_EQ(other.Count("tick"), 4);
    EXPECT_TRUE(hb.IsRunning());
}

// --- causes applied by the routine itself, in its own segment -------------------------------

struct SelfCase {
    const char* name;
    Cause cause;
};

class RoutineSelfStopTest : public RoutineTest, public ::testing::WithParamInterface<SelfCase> {};

// Shared between the test and the routine and kept outside the routine's frame, so the test can
// still read the results once that frame is gone.
struct SelfContext {
    Host* host;
    engine::GameObject* parent;
    RoutineHandle handle;
    Trace* trace;
    int freed = 0;
    bool freedDuringSegment = false;
};

// Ends its own run from inside a segment. `cause` picks the way; a cause without a case here would
// fall through to the default and let the routine reach "never".
Routine StopsItself(SelfContext* ctx, Cause cause) {
    FrameGuard guard(&ctx->freed);
    // StartRoutine runs the first segment before it returns the handle, so `ctx->handle` is not
    // set yet. Waiting one frame lets the test store it before the routine uses it.
    co_await NextFrame();
    ctx->trace->Add("before");
    switch (cause) {
        case Cause::StopAllMember:
            ctx->host->StopAllRoutines();
            break;
        case Cause::HandleStop:
            ctx->handle.Stop();
            break;
        case Cause::Deactivate:
            ctx->host->gameObject().SetActive(false);
            break;
        case Cause::Destroy:
            engine::Destroy(&ctx->host->gameObject());
            break;
        case Cause::DestroyImmediate:
            // From here on `ctx->host` may point to a destroyed object, so the rest of the segment
            // uses only the trace and the counters.
            engine::DestroyImmediate(&ctx->host->gameObject());
            break;
        case Cause::DestroyImmediateBehaviour:
            engine::DestroyImmediate(ctx->host);
            break;
        case Cause::DestroyImmediateParent:
            engine::DestroyImmediate(ctx->parent);
            break;
        default:
            break;
    }
    // The segment runs on to its next wait; its frame is still intact.
    ctx->freedDuringSegment = ctx->freed != 0;
    // Proves that stopping does not cut a segment short: code after the stop still runs, up to the
    // next co_await.
    ctx->trace->Add("after");
    co_await NextFrame();
    ctx->trace->Add("never");
}

TEST_P(RoutineSelfStopTest, SegmentRunsToItsWaitThenTheFrameIsFreedSafely) {
    const SelfCase& c = GetParam();
    SelfContext ctx;
    ctx.parent = world_.scene().CreateGameObject("Parent");
    ctx.host = &MakeHost("Owner", ctx.parent);
    ctx.trace = &trace_;
    ctx.handle = StartRoutine(*ctx.host, StopsItself(&ctx, c.cause));

    Step(1);
    EXPECT_EQ(trace_.Lines(), (std::vector<std::string>{"1:before", "1:after"}));
    EXPECT_FALSE(ctx.freedDuringSegment);
    // Holds for the deferred destroy too: the owner went at the end of frame 1, so the handle
    // reports an ended routine even before its frame is freed.
    EXPECT_FALSE(ctx.handle.IsRunning());
    // Deferred destruction: the object lives to the end of frame 1, so the routine is freed in
    // frame 2's pass; every other cause frees it in the pass in which it stopped.
    Step(c.cause == Cause::Destroy ? 1 : 0);
    EXPECT_EQ(ctx.freed, 1);
    EXPECT_EQ(Scheduler().HeldCount(), 0u);
    // Extra frames in which a routine that was resumed by mistake would write "never".
    Step(3);
    EXPECT_EQ(trace_.Count("never"), 0);
}

INSTANTIATE_TEST_SUITE_P(Causes, RoutineSelfStopTest,
                         ::testing::Values(SelfCase{"StopAllRoutines", Cause::StopAllMember},
                                           SelfCase{"OwnHandleStop", Cause::HandleStop},
                                           SelfCase{"DeactivateOwnObject", Cause::Deactivate},
                                           SelfCase{"DestroyOwnObject", Cause::Destroy},
                                           SelfCase{"DestroyImmediateOwnObject", Cause::DestroyImmediate},
                                           SelfCase{"DestroyImmediateOwnBehaviour",
                                                    Cause::DestroyImmediateBehaviour},
                                           SelfCase{"DestroyImmediateParent", Cause::DestroyImmediateParent}),
                         CaseName());

// The label is taken by value so that it is copied into the routine's frame; a reference to the
// caller's temporary string would dangle after the first wait. A wait of zero seconds still
// suspends, so nothing is added during StartRoutine.
Routine MarkAfter(Trace* t, std::string label, float seconds) {
    co_await WaitForSeconds(seconds);
    t->Add(label);
}

// The finish pattern: start one routine, stop everything on the owner, start two more.
TEST_F(RoutineTest, StopAllRoutinesInsideARoutineSparesRoutinesStartedAfterIt) {
    Host& host = MakeHost();
    // Host and trace are passed as parameters, which a coroutine copies into its frame. Captures
    // would stay in the lambda object and be reached through it after each wait.
    auto finish = [](Host* h, Trace* t) -> Routine {
        StartRoutine(*h, MarkAfter(t, "first clip", 0.0f));
        // Stops "first clip" and also this routine itself. The current segment carries on, so the
        // two routines started below come after the stop and are not touched by it.
        h->StopAllRoutines();
        StartRoutine(*h, MarkAfter(t, "second clip", 2.1f));
        StartRoutine(*h, MarkAfter(t, "sound", 2.1f));
        t->Add("finish segment end");
        // The routine is already stopped, so this wait is never resumed.
        co_await NextFrame();
        t->Add("finish never");
    };
    StartRoutine(host, finish(&host, &trace_));
    // 2.1 seconds at 60 steps a second is 126 frames, counted from frame 0, so 130 steps are
    // enough for both sounds and clips to finish.
    Step(130);
    EXPECT_EQ(trace_.Lines(),
              (std::vector<std::string>{"0:finish segment end", "126:second clip", "126:sound"}));
    EXPECT_EQ(Scheduler().HeldCount(), 0u);
}

// --- many routines, and leaving nothing behind -----------------------------------------------

TEST_F(RoutineTest, ManyRoutinesOnManyOwnersAllEndOrStopWithTheirOwner) {
    constexpr int kHosts = 40;
    constexpr int kPerHost = 25;
    std::vector<Host*> hosts;
    for (int i = 0; i < kHosts; ++i) hosts.push_back(&MakeHost("H" + std::to_string(i)));

    struct Record {
        int doneFrame = -1;
    };
    // Sized once and never grown, because the routines keep pointers to its elements.
    std::vector<Record> records(kHosts * kPerHost);
    int freed = 0;
    auto routine = [](float wait, Record* r, int* freedCount) -> Routine {
        FrameGuard guard(freedCount);
        // Even a zero wait suspends, so no routine finishes inside StartRoutine and all 1000 are
        // running at the count below.
        for (int i = 0; i < 3; ++i) co_await WaitForSeconds(wait);
        r->doneFrame = engine::Time::FrameCount();
    };
    // Started interleaved across owners; index = start order.
    for (int k = 0; k < kPerHost; ++k)
        for (int hi = 0; hi < kHosts; ++hi) {
            const int index = k * kHosts + hi;
            // Waits go from 0 to 0.45 seconds. The longest routine needs 3 x 0.45 = 1.35 seconds,
            // about 81 frames, which fits in the 104 frames of the run.
            const float wait = static_cast<float>(index % 10) * 0.05f;
            StartRoutine(*hosts[static_cast<std::size_t>(hi)],
                         routine(wait, &records[static_cast<std::size_t>(index)], &freed));
        }
    EXPECT_EQ(Scheduler().RunningCount(), static_cast<std::size_t>(kHosts * kPerHost));

    Step(4);
    // Every fourth owner goes, 10 of 40 and so 250 routines, between frames 4 and 5 while most of
    // their routines are still waiting.
    for (int hi = 0; hi < kHosts; hi += 4)
        engine::DestroyImmediate(&hosts[static_cast<std::size_t>(hi)]->gameObject());
    Step(100);

    for (int index = 0; index < kHosts * kPerHost; ++index) {
        const int doneFrame = records[static_cast<std::size_t>(index)].doneFrame;
        // `index % kHosts` gives back the owner's number, since index was built as k * kHosts +
        // hi. Routines with very short waits may have finished before their owner was destroyed,
        // so either outcome is accepted for these.
        if ((index % kHosts) % 4 == 0) {
            EXPECT_TRUE(doneFrame == -1 || doneFrame <= 4) << index;  // its owner was destroyed after frame 4
        } else {
            EXPECT_GT(doneFrame, 0) << index;
        }
    }
    // Each frame is freed exactly once, whether its routine finished or lost its owner.
    EXPECT_EQ(freed, kHosts * kPerHost);
    EXPECT_EQ(Scheduler().RunningCount(), 0u);
    EXPECT_EQ(Scheduler().HeldCount(), 0u);
}

TEST_F(RoutineTest, RoutinesResumeInStartOrderWithinEachFrame) {
    Host& a = MakeHost("A");
    Host& b = MakeHost("B");
    std::vector<std::pair<int, int>> resumed;  // (frame, index)
    auto routine = [](int index, float wait, std::vector<std::pair<int, int>>* out) -> Routine {
        for (int i = 0; i < 4; ++i) {
            co_await WaitForSeconds(wait);
            out->emplace_back(engine::Time::FrameCount(), index);
        }
    };
    // Neighbouring indices have different waits and often different owners, so neither can produce
    // the start order by chance. The longest routine waits 4 x 0.06 = 0.24 seconds, well within 30
    // steps.
    for (int index = 0; index < 60; ++index)
        StartRoutine(index % 3 ? a : b, routine(index, static_cast<float>(index % 4) * 0.02f, &resumed));
    Step(30);
    // 60 routines with 4 resumes each. Without this check, missing resumes would leave the order
    // loop little or nothing to compare.
    ASSERT_EQ(resumed.size(), 240u);
    for (std::size_t i = 1; i < resumed.size(); ++i)
        if (resumed[i].first == resumed[i - 1].first) {
            // Comparing neighbours is enough to order a whole frame. The strict comparison also
            // rules out one routine resuming twice in a row in the same frame.
            EXPECT_LT(resumed[i - 1].second, resumed[i].second) << i;
        }
}

// Uses no fixture, because the world has to be destroyed inside the test. The counter and the
// handles are declared outside the block so that they can be checked afterwards.
TEST(RoutineWorld, DestroyingTheWorldFreesEveryRoutineFrame) {
    int freed = 0;
    int frames = 0;
    std::vector<RoutineHandle> handles;
    {
        engine::testing::TestWorld tw;
        engine::GameObject* go = tw.scene().CreateGameObject("Owner");
        Host& host = *go->AddComponent<Host>();
        auto waitsForever = [](int* f) -> Routine {
            FrameGuard guard(f);
            co_await WaitForSeconds(1000.0f);
        };
        // Takes over the inner routine and waits for it, so one started routine can own a chain of
        // frames that must all be freed together.
        auto nested = [](int* f, Routine inner) -> Routine {
            FrameGuard guard(f);
            co_await std::move(inner);
        };
        auto untilNever = [](int* f) -> Routine {
            FrameGuard guard(f);
            co_await engine::WaitUntil([] { return false; });
        };
        handles.push_back(StartRoutine(host, waitsForever(&freed)));
        handles.push_back(StartRoutine(host, nested(&freed, nested(&freed, waitsForever(&freed)))));
        handles.push_back(StartRoutine(host, untilNever(&freed)));
        // One for the first routine, three for the nested chain (two `nested` and one
        // `waitsForever`) and one for `untilNever`.
        frames = 5;
        // Not added to `frames`: the guard is created by the body, so a routine that never starts
        // has no guard to count.
        Routine neverStarted = waitsForever(&freed);  // never started: its body never ran; freed unrun
        tw.Step(3);
        RoutineHandle stopped = StartRoutine(host, untilNever(&freed));
        stopped.Stop();  // stopped but not yet swept when the world goes
        frames += 1;
        // Also covers the routine just stopped: Stop called from outside a step ends it, but
        // leaves its frame to be freed later.
        EXPECT_EQ(freed, 0);
        for (auto& h : handles) EXPECT_TRUE(h.IsRunning());
    }
    // Six in all: the five waiting frames and the stopped one.
    EXPECT_EQ(freed, frames);
    for (auto& h : handles) {
        EXPECT_FALSE(h.IsRunning());
        h.Stop();  // harmless after the world is gone
    }
}

}  // namespace
}  // namespace routine_test
