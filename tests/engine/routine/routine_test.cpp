// When routine segments run: the first segment, resumption after each kind of wait, order,
// nesting, and exceptions.
#include <algorithm>
#include <stdexcept>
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
using engine::WaitForSecondsRealtime;
using engine::WaitUntil;
using engine::WaitWhile;

// Marks three points with a one-frame wait between each pair. Started in frame 3, it records
// "3:first", "4:second" and "5:third", so a trace shows exactly which frame ran each segment.
Routine ThreeSegments(Trace* t) {
    t->Add("first");
    co_await NextFrame();
    t->Add("second");
    co_await NextFrame();
    t->Add("third");
}

// Returns what was recorded in one frame, in order and without the frame number. The colon is part
// of the prefix so that frame 1 does not also match "10:" or "12:", and rfind with position 0
// accepts a match only at the start of the line.
std::vector<std::string> LinesOfFrame(const Trace& t, int frame) {
    std::vector<std::string> out;
    const std::string prefix = std::to_string(frame) + ":";
    for (const auto& l : t.Lines())
        if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    return out;
}

// --- first segment and one-frame waits ---------------------------------------------------------

enum class StartFrom { OutsideAnyFrame, Update, LateUpdate, AnotherRoutinesSegment };

struct StartCase {
    const char* name;
    StartFrom from;
    int startFrame;
};

class RoutineStartTest : public RoutineTest, public ::testing::WithParamInterface<StartCase> {};

// Waits frame by frame until the given frame, then starts ThreeSegments on another host from
// inside its own resumed segment. This covers a start made while the scheduler is already resuming
// routines. The new routine must still wait for the next frame before its second segment.
Routine StartLater(Host* host, Trace* t, int frame) {
    while (engine::Time::FrameCount() < frame) co_await NextFrame();
    StartRoutine(*host, ThreeSegments(t));
    t->Add("returned");
}

TEST_P(RoutineStartTest, FirstSegmentRunsInsideStartThenOneSegmentPerFrameAfterUpdate) {
    const StartCase& c = GetParam();
    Host& host = MakeHost();
    Host& starter = MakeHost("Starter");
    bool started = false;
    auto start = [&] {
        // The update hooks call this in every frame, so the flag and the frame check limit it to
        // one start in the chosen frame. In the OutsideAnyFrame case it runs before the first
        // Step, when the frame count is still 0.
        if (started || engine::Time::FrameCount() != c.startFrame) return;
        started = true;
        StartRoutine(host, ThreeSegments(&trace_));
        trace_.Add("returned");
    };
    // Both hooks leave a mark even when they start nothing. These marks are the fixed points that
    // show where in a frame a routine segment ran.
    host.onUpdate = [&] {
        trace_.Add("update");
        if (c.from == StartFrom::Update) start();
    };
    host.onLateUpdate = [&] {
        trace_.Add("late");
        if (c.from == StartFrom::LateUpdate) start();
    };
    if (c.from == StartFrom::OutsideAnyFrame) start();
    if (c.from == StartFrom::AnotherRoutinesSegment)
        StartRoutine(starter, StartLater(&host, &trace_, c.startFrame));

    // Runs one frame more than the routine needs. With startFrame 3 the third segment runs in
    // frame 5 and frame 6 still follows, so a segment that ran twice would show up in the count of
    // "third".
    Step(c.startFrame + 3);

    // The first segment ran inside the start call: "first" comes right before "returned".
    const auto& lines = trace_.Lines();
    auto first = std::find(lines.begin(), lines.end(), std::to_string(c.startFrame) + ":first");
    ASSERT_NE(first, lines.end());
    // The next check reads the element after "first", so the test has to stop here if there is
    // none.
    ASSERT_NE(first + 1, lines.end());
    EXPECT_EQ(*(first + 1), std::to_string(c.startFrame) + ":returned");
    // Then one segment per frame, each after that frame's Update and before its LateUpdate.
    EXPECT_EQ(trace_.FrameOf("second"), c.startFrame + 1);
    EXPECT_EQ(trace_.FrameOf("third"), c.startFrame + 2);
    // The whole frame is compared, which fixes the order and also rules out extra marks. A start
    // in frame 3 must leave exactly "update", "second", "late" in frame 4.
    EXPECT_EQ(LinesOfFrame(trace_, c.startFrame + 1), (std::vector<std::string>{"update", "second", "late"}));
    EXPECT_EQ(trace_.Count("third"), 1);
}

INSTANTIATE_TEST_SUITE_P(Contexts, RoutineStartTest,
                         ::testing::Values(StartCase{"OutsideAnyFrame", StartFrom::OutsideAnyFrame, 0},
                                           StartCase{"InUpdate", StartFrom::Update, 3},
                                           StartCase{"InLateUpdate", StartFrom::LateUpdate, 3},
                                           StartCase{"InRoutinePass", StartFrom::AnotherRoutinesSegment, 3}),
                         CaseName());

TEST_F(RoutineTest, ResumesInStartOrder) {
    Host& a = MakeHost("A");
    Host& b = MakeHost("B");
    // The lambda captures nothing and gets its data as parameters, because a coroutine copies its
    // parameters into its frame but not its lambda's captures. The name is taken by value for the
    // same reason: a reference to the caller's temporary string would dangle after the first wait.
    auto loop = [](Trace* t, std::string name) -> Routine {
        for (;;) {
            t->Add(name);
            co_await NextFrame();
        }
    };
    // Start order, not object order, decides.
    StartRoutine(b, loop(&trace_, "b1"));
    StartRoutine(a, loop(&trace_, "a1"));
    StartRoutine(b, loop(&trace_, "b2"));
    Step(2);
    // The two routines on b are not grouped together: a1 was started between them and also resumes
    // between them. The second frame is checked too, since resuming must not reshuffle the order.
    EXPECT_EQ(LinesOfFrame(trace_, 1), (std::vector<std::string>{"b1", "a1", "b2"}));
    EXPECT_EQ(LinesOfFrame(trace_, 2), (std::vector<std::string>{"b1", "a1", "b2"}));
}

// --- timed waits -------------------------------------------------------------------------------

struct TimedCase {
    const char* name;
    // The real length of each frame. Scaled waits may see less of it: with 0.5 s frames a scaled
    // wait of 1 s takes three frames, since long frames are capped, while the realtime wait takes
    // two.
    double frameSeconds;
    float timeScale;
    // Zero and negative values still cost one frame: the routine goes on in frame 2, not later in
    // frame 1. Rounding must not cost an extra frame either: 0.3f is stored slightly above 0.3,
    // yet three frames of 0.1 s have to be enough.
    float waitSeconds;
    bool realtime;
    int expectedFrame;  // -1: never within the run
};

class RoutineTimedWaitTest : public RoutineTest, public ::testing::WithParamInterface<TimedCase> {};

// Waits once, on game time or on real time, and then marks the frame in which it went on.
Routine WaitThenMark(Trace* t, float seconds, bool realtime) {
    if (realtime)
        co_await WaitForSecondsRealtime(seconds);
    else
        co_await WaitForSeconds(seconds);
    t->Add("done");
}

TEST_P(RoutineTimedWaitTest, ResumesOnFirstFrameByWhichTheTimeHasPassed) {
    const TimedCase& c = GetParam();
    Host& host = MakeHost();
    // Set before the first frame, so the same scale holds for the whole run.
    engine::Time::SetTimeScale(c.timeScale);
    host.onUpdate = [&] {
        if (engine::Time::FrameCount() == 1)
            StartRoutine(host, WaitThenMark(&trace_, c.waitSeconds, c.realtime));
    };
    // The latest expected frame is 127, so 200 frames leave room for every case that ends. For the
    // paused scaled wait, "never" means not within these 200 frames.
    Step(200, c.frameSeconds);
    // FrameOf has to give -1 when the mark is missing, which is what the paused case compares
    // against.
    EXPECT_EQ(trace_.FrameOf("done"), c.expectedFrame);
    EXPECT_LE(trace_.Count("done"), 1);
}

// Started in frame 1's Update; the wait counts from that frame's time.
INSTANTIATE_TEST_SUITE_P(Waits, RoutineTimedWaitTest,
                         ::testing::Values(TimedCase{"Tenth_60fps", 1.0 / 60, 1, 0.1f, false, 7},
                                           TimedCase{"Finish_1_15s_60fps", 1.0 / 60, 1, 1.15f, false, 70},
                                           TimedCase{"Sound_2_1s_60fps", 1.0 / 60, 1, 2.1f, false, 127},
                                           TimedCase{"Zero_NextFrame", 1.0 / 60, 1, 0.0f, false, 2},
                                           TimedCase{"Negative_NextFrame", 1.0 / 60, 1, -1.0f, false, 2},
                                           TimedCase{"LessThanAFrame", 1.0 / 60, 1, 0.01f, false, 2},
                                           TimedCase{"Tenth_30fps", 1.0 / 30, 1, 0.1f, false, 4},
                                           TimedCase{"RoundingOfTenthFrames", 0.1, 1, 0.3f, false, 4},
                                           TimedCase{"QuarterFrames", 0.25, 1, 0.3f, false, 3},
                                           TimedCase{"HalfSpeed", 1.0 / 60, 0.5f, 0.1f, false, 13},
                                           TimedCase{"DoubleSpeed", 1.0 / 60, 2.0f, 0.1f, false, 4},
                                           TimedCase{"PausedScaledNever", 1.0 / 60, 0.0f, 0.1f, false, -1},
                                           TimedCase{"PausedRealtime", 1.0 / 60, 0.0f, 0.1f, true, 7},
                                           TimedCase{"HalfSpeedRealtime", 1.0 / 60, 0.5f, 0.1f, true, 7},
                                           TimedCase{"LongFramesCappedScaled", 0.5, 1, 1.0f, false, 4},
                                           TimedCase{"LongFramesRealtimeUncapped", 0.5, 1, 1.0f, true, 3},
                                           TimedCase{"ZeroRealtime_NextFrame", 1.0 / 60, 1, 0.0f, true, 2}),
                         CaseName());

// Both waits start before frame 1, so 60 default frames make up the full second. In the timed
// cases above, the start inside frame 1 moves the result one frame later.
TEST_F(RoutineTest, PausingDelaysScaledWaitsByThePauseButNotRealtimeWaits) {
    Host& host = MakeHost();
    StartRoutine(host, WaitThenMark(&trace_, 1.0f, false));  // before frame 1: game time 0
    // A second trace keeps the two "done" marks apart, as both routines write the same text.
    Trace real;
    StartRoutine(host, WaitThenMark(&real, 1.0f, true));
    Step(30);
    engine::Time::SetTimeScale(0);
    // The pause covers frames 31 to 90. The realtime wait ends inside it, while the scaled one has
    // used up half of its second and makes no progress.
    Step(60);
    engine::Time::SetTimeScale(1);
    Step(60);
    EXPECT_EQ(real.FrameOf("done"), 60);
    EXPECT_EQ(trace_.FrameOf("done"), 120);  // 30 frames, 60 paused, then the remaining 30
}

// --- predicate waits ---------------------------------------------------------------------------

struct PredicateCase {
    const char* name;
    bool useWhile;   // WaitWhile(!ready) instead of WaitUntil(ready)
    int readyFrame;  // ready is set in this frame's Update (0: before the start)
    // With the flag set in frame 5's Update this is also 5, because predicates are checked after
    // Update in the same frame. A condition that already holds at the start still costs the wait
    // until frame 1.
    int expectedFrame;
};

class RoutinePredicateTest : public RoutineTest, public ::testing::WithParamInterface<PredicateCase> {};

TEST_P(RoutinePredicateTest, ChecksOncePerFrameFromTheNextFrameAndResumesWhenItHolds) {
    const PredicateCase& c = GetParam();
    Host& host = MakeHost();
    bool ready = c.readyFrame == 0;
    int checks = 0;
    host.onUpdate = [&] {
        if (engine::Time::FrameCount() == c.readyFrame) ready = true;
    };
    // The flag and the counter are passed as pointers to the test's locals, so both must outlive
    // the routine. The predicates copy those pointers, and their comma expressions count the call
    // first and then give the condition.
    auto routine = [](Trace* t, bool useWhile, bool* flag, int* count) -> Routine {
        if (useWhile)
            co_await WaitWhile([=] { return ++*count, !*flag; });
        else
            co_await WaitUntil([=] { return ++*count, *flag; });
        t->Add("done");
    };
    StartRoutine(host, routine(&trace_, c.useWhile, &ready, &checks));
    EXPECT_EQ(checks, 0);  // not checked inside the start call
    Step(10);
    EXPECT_EQ(trace_.FrameOf("done"), c.expectedFrame);
    EXPECT_EQ(checks, c.expectedFrame);  // once in each frame from frame 1 up to the resuming one
}

INSTANTIATE_TEST_SUITE_P(Predicates, RoutinePredicateTest,
                         ::testing::Values(PredicateCase{"UntilAlreadyTrue", false, 0, 1},
                                           PredicateCase{"UntilSetInUpdate", false, 5, 5},
                                           PredicateCase{"WhileAlreadyFalse", true, 0, 1},
                                           PredicateCase{"WhileClearedInUpdate", true, 5, 5}),
                         CaseName());

// --- nested routines ---------------------------------------------------------------------------

Routine Child(Trace* t, int frames, int* freed) {
    // The guard is a local of the coroutine, so it is released when the body ends or when a
    // suspended coroutine is destroyed. The shared counter thus shows whether the parent and the
    // child were both cleaned up.
    FrameGuard guard(freed);
    t->Add("child begin");
    // With 0 frames the loop body is skipped and the child ends without ever suspending, so the
    // parent has to go on within the same start call.
    for (int i = 0; i < frames; ++i) co_await NextFrame();
    t->Add("child end");
}

Routine Parent(Trace* t, int childFrames, int* freed) {
    FrameGuard guard(freed);
    t->Add("parent begin");
    co_await Child(t, childFrames, freed);
    t->Add("parent after child");
    co_await NextFrame();
    t->Add("parent end");
}

struct NestedCase {
    int childFrames;
    std::vector<std::string> expected;
};

class RoutineNestedTest : public RoutineTest, public ::testing::WithParamInterface<NestedCase> {};

// With a child of two frames, both begin in frame 0, the child ends in frame 2, the parent goes on
// in that same frame and its own wait ends in frame 3. Handing control back to the parent must not
// cost an extra frame.
TEST_P(RoutineNestedTest, ChildRunsAtOnceAndParentGoesOnInTheFrameTheChildEnds) {
    const NestedCase& c = GetParam();
    Host& host = MakeHost();
    int freed = 0;
    RoutineHandle h = StartRoutine(host, Parent(&trace_, c.childFrames, &freed));
    Step(5);
    EXPECT_EQ(trace_.Lines(), c.expected);
    EXPECT_FALSE(h.IsRunning());
    // One guard from the parent and one from the child.
    EXPECT_EQ(freed, 2);
}

INSTANTIATE_TEST_SUITE_P(ChildLengths, RoutineNestedTest,
                         ::testing::Values(NestedCase{0,
                                                      {"0:parent begin", "0:child begin", "0:child end",
                                                       "0:parent after child", "1:parent end"}},
                                           NestedCase{2,
                                                      {"0:parent begin", "0:child begin", "2:child end",
                                                       "2:parent after child", "3:parent end"}}));

Routine Increment(int* n) {
    ++*n;
    // The co_return makes this a coroutine although it never waits. It finishes as soon as it is
    // awaited.
    co_return;
}

// Each child finishes at once and hands control back to the loop. If every handover nested another
// call, 200000 of them would exhaust the stack, so passing this test needs a handover that does
// not pile up calls.
TEST_F(RoutineTest, ManyChildrenThatNeverWaitDoNotGrowTheStack) {
    Host& host = MakeHost();
    int n = 0;
    auto loop = [](int* count) -> Routine {
        for (int i = 0; i < 200000; ++i) co_await Increment(count);
    };
    RoutineHandle h = StartRoutine(host, loop(&n));
    // No Step comes before this check: the whole loop has to finish inside the start call.
    EXPECT_EQ(n, 200000);
    EXPECT_FALSE(h.IsRunning());
}

// The child is awaited rather than started on the host, so stopping the parent has to end it as
// well. It would have ended in frame 3, and the stop comes after frame 1.
TEST_F(RoutineTest, StoppingTheParentWhileItAwaitsAChildEndsBoth) {
    Host& host = MakeHost();
    int freed = 0;
    RoutineHandle h = StartRoutine(host, Parent(&trace_, 3, &freed));
    Step(1);
    host.StopAllRoutines();
    EXPECT_FALSE(h.IsRunning());
    // Runs past the frames in which the child and the parent would have gone on, to show that
    // neither is resumed.
    Step(5);
    EXPECT_EQ(trace_.Lines(), (std::vector<std::string>{"0:parent begin", "0:child begin"}));
    // Neither body reached its end, so both guards can only have been released by destroying the
    // suspended coroutines.
    EXPECT_EQ(freed, 2);
}

// --- exceptions --------------------------------------------------------------------------------

enum class Throw { InFirstSegment, AfterAWait, ChildCaughtByParent, ChildNotCaught, InPredicate };

struct ThrowCase {
    const char* name;
    Throw where;
    // False only where the parent catches the exception itself, so that nothing escapes from the
    // started routine.
    bool logged;
    std::vector<std::string> expected;
};

class RoutineExceptionTest : public RoutineTest, public ::testing::WithParamInterface<ThrowCase> {};

Routine Thrower(Trace* t, bool waitFirst) {
    t->Add("thrower");
    if (waitFirst) co_await NextFrame();
    throw std::runtime_error("boom");
}

// The two cases that throw directly leave the switch by the exception. The others reach the final
// wait and "end" only if the exception was caught on the way, which happens in the
// ChildCaughtByParent case alone.
Routine Faulty(Trace* t, Throw where) {
    t->Add("begin");
    switch (where) {
        case Throw::InFirstSegment:
            throw std::runtime_error("boom");
        case Throw::AfterAWait:
            co_await NextFrame();
            throw std::runtime_error("boom");
        case Throw::ChildCaughtByParent:
            try {
                // The child throws in frame 1, after its own wait, and the exception comes out of
                // this co_await. The handler therefore marks frame 1, and "end" follows one frame
                // later, in frame 2.
                co_await Thrower(t, true);
            } catch (const std::runtime_error& e) {
                t->Add(std::string("caught ") + e.what());
            }
            break;
        case Throw::ChildNotCaught:
            co_await Thrower(t, true);
            break;
        case Throw::InPredicate:
            // The predicate is first called in frame 1, so this exception arises in the
            // scheduler's check and not in the routine's body. The return type is spelled out
            // because a lambda that only throws would otherwise return void.
            co_await WaitUntil([]() -> bool { throw std::runtime_error("boom"); });
            break;
    }
    co_await NextFrame();
    t->Add("end");
}

TEST_P(RoutineExceptionTest, AnEscapingExceptionIsLoggedAndStopsOnlyThatRoutine) {
    const ThrowCase& c = GetParam();
    Host& host = MakeHost();
    Trace other;
    // Started first on the same host, so it shares both the owner and the routine pass with the
    // faulty routine.
    RoutineHandle bystander = StartRoutine(host, ThreeSegments(&other));
    RoutineHandle h;
    // Even an exception from the first segment, which runs inside this call, must not reach the
    // caller. The handle is still assigned and then reports that the routine is not running.
    EXPECT_NO_THROW(h = StartRoutine(host, Faulty(&trace_, c.where)));
    EXPECT_NO_THROW(Step(4));
    EXPECT_EQ(trace_.Lines(), c.expected);
    EXPECT_FALSE(h.IsRunning());
    // Exactly one entry per escaped exception, also when it passed from a child through its
    // parent.
    EXPECT_EQ(Log().Count("boom"), c.logged ? 1 : 0);
    if (c.logged) {
        EXPECT_TRUE(Log().Contains("'Host'"));
        EXPECT_EQ(Log().Lines().back().level, engine::LogLevel::Error);
    }
    EXPECT_EQ(other.Count("third"), 1);  // the other routine on the same owner is unaffected
    EXPECT_FALSE(bystander.IsRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Places, RoutineExceptionTest,
    ::testing::Values(ThrowCase{"InFirstSegment", Throw::InFirstSegment, true, {"0:begin"}},
                      ThrowCase{"AfterAWait", Throw::AfterAWait, true, {"0:begin"}},
                      ThrowCase{"ChildCaughtByParent",
                                Throw::ChildCaughtByParent,
                                false,
                                {"0:begin", "0:thrower", "1:caught boom", "2:end"}},
                      ThrowCase{"ChildNotCaught", Throw::ChildNotCaught, true, {"0:begin", "0:thrower"}},
                      ThrowCase{"InPredicate", Throw::InPredicate, true, {"0:begin"}}),
    CaseName());

// --- where a routine may start -----------------------------------------------------------------

TEST_F(RoutineTest, DoesNotStartOnAnInactiveObjectButDoesOnADisabledBehaviour) {
    Host& inactive = MakeHost("Sleeping");
    inactive.gameObject().SetActive(false);
    Host& disabled = MakeHost("Disabled");
    disabled.SetEnabled(false);

    Trace ran;
    // The start is refused before the first segment, so nothing is recorded, and the returned
    // handle can still be asked whether it runs.
    RoutineHandle none = StartRoutine(inactive, ThreeSegments(&ran));
    EXPECT_TRUE(ran.Lines().empty());
    EXPECT_FALSE(none.IsRunning());
    EXPECT_TRUE(Log().Contains("'Sleeping' is inactive"));

    RoutineHandle h = StartRoutine(disabled, ThreeSegments(&trace_));
    EXPECT_TRUE(h.IsRunning());
    Step(2);
    EXPECT_EQ(trace_.Count("third"), 1);
    // The scheduler must hold nothing after the refused start and the finished run.
    EXPECT_EQ(Scheduler().HeldCount(), 0u);
}

}  // namespace
}  // namespace routine_test
