#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/time.h"
#include "tween_fixture.h"

namespace engine::testing {
namespace {

// Frames of 0.125 s unless a test says otherwise; OutQuad(0.25) = 0.4375, OutQuad(0.5) = 0.75.

TEST_F(TweenTest, DefaultEaseIsOutQuadAndEndsExactlyOnTheEnd) {
    Transform* t = MakeTransform();
    tween::MoveLocal(t, Vector3(4, 0, 0), 0.5f);
    Step(1);
    EXPECT_FLOAT_EQ(t->LocalPosition().x, 4 * 0.4375f);
    Step(1);
    EXPECT_FLOAT_EQ(t->LocalPosition().x, 4 * 0.75f);
    Step(2);
    EXPECT_EQ(t->LocalPosition(), Vector3(4, 0, 0));
}

// start + (end - start) * 1 misses these ends in float; the last frame writes the end itself.
TEST_F(TweenTest, LastFrameWritesTheEndItself) {
    Transform* t = MakeTransform();
    t->SetLocalScale(Vector3(3.3f, -7.1f, 1));
    const Vector3 end(0.0001f, 0.003f, 2);
    tween::Scale(t, end, 0.3f).SetEase(Ease::OutBounce);
    tw_.RunFor(0.5);
    EXPECT_EQ(t->LocalScale(), end);
}

// The delay runs out inside a frame: the start value is read then (not at the call), OnStart sees
// it untouched, and the rest of that frame is applied at once.
TEST_F(TweenTest, DelayThenOnStartThenLeftoverInTheSameFrame) {
    Transform* t = MakeTransform();
    std::vector<std::string> trace;
    Vector3 seenAtStart(-1);
    Tween tw = tween::MoveLocal(t, Vector3(0, 0, 8), 1.0f)
                   .SetEase(Ease::Linear)
                   .SetDelay(0.3f)
                   .OnStart([&] {
                       trace.push_back("start@" + std::to_string(Time::FrameCount()));
                       seenAtStart = t->LocalPosition();
                   })
                   .OnComplete([&] { trace.push_back("complete@" + std::to_string(Time::FrameCount())); });
    Step(2, 0.125);  // 0.25 s: still waiting
    EXPECT_TRUE(trace.empty());
    EXPECT_FALSE(tw.IsStarted());
    EXPECT_TRUE(tw.IsPlaying());
    t->SetLocalPosition(Vector3(0, 0, 4));  // moved during the delay: the tween starts from here
    Step(1, 0.125);                         // 0.375 s: delay over 0.075 s ago
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0], "start@3");
    EXPECT_EQ(seenAtStart, Vector3(0, 0, 4));
    EXPECT_NEAR(t->LocalPosition().z, 4 + 4 * 0.075f, 1e-5f);
    Step(7, 0.125);  // 1.25 s: 0.95 s into the tween
    EXPECT_EQ(trace.size(), 1u);
    Step(1, 0.125);
    EXPECT_EQ(trace, (std::vector<std::string>{"start@3", "complete@11"}));
    EXPECT_EQ(t->LocalPosition(), Vector3(0, 0, 8));
}

TEST_F(TweenTest, WithoutDelayOnStartFiresInTheFirstPass) {
    Transform* t = MakeTransform();
    int started = 0;
    tween::MoveLocalX(t, 1.0f, 1.0f).OnStart([&] { ++started; });
    EXPECT_EQ(started, 0);
    Step(1);
    EXPECT_EQ(started, 1);
    Step(10);
    EXPECT_EQ(started, 1);
}

struct RelativeCase {
    const char* name;
    bool relative;
    Vector3 expected;
};

TEST_F(TweenTest, RelativeEndIsResolvedFromTheValueAtStart) {
    const RelativeCase cases[] = {
        {"relative", true, {5, 2, 0}},
        {"absolute", false, {0, 2, 0}},
    };
    for (const RelativeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Transform* t = MakeTransform();
        t->SetPosition(Vector3(1, 0, 0));
        tween::Move(t, Vector3(0, 2, 0), 0.5f).SetDelay(0.25f).SetRelative(c.relative);
        Step(1);
        t->SetPosition(Vector3(5, 0, 0));  // before the delay runs out
        Step(6);
        EXPECT_EQ(t->Position(), c.expected);
    }
}

TEST_F(TweenTest, OneLocalAxisLeavesTheOthersFree) {
    Transform* t = MakeTransform();
    t->SetLocalPosition(Vector3(1, 2, 3));
    tween::MoveLocalY(t, 2.09f, 0.25f).SetEase(Ease::Linear);
    Step(1);
    t->SetLocalPosition(Vector3(7, t->LocalPosition().y, 9));  // someone else moves x and z meanwhile
    Step(1);
    EXPECT_EQ(t->LocalPosition(), Vector3(7, 2.09f, 9));
}

TEST_F(TweenTest, OnCompleteFiresExactlyOnceAndTheHandleGoesInactive) {
    Transform* t = MakeTransform();
    int completed = 0;
    bool activeInsideCallback = true;
    Tween tw;
    tw = tween::Scale(t, 2.0f, 0.25f).OnComplete([&] {
        ++completed;
        activeInsideCallback = tw.IsActive();
        tw.Kill();  // a no-op by now
    });
    Step(1);
    EXPECT_EQ(completed, 0);
    Step(1);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(activeInsideCallback);
    Step(5);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_FALSE(tw.IsPlaying());
    // Methods on a finished handle do nothing.
    tw.SetDelay(1).Play().OnComplete([&] { ++completed; });
    Step(5);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(ActiveTweens(), 0);
}

// Three tweens, each started from the completion of the one before (a wind-up, a blow and a
// return, say), end when their summed lengths have passed at any frame rate: the first frame
// after 0.85 s, not a frame later for every link.
TEST_F(TweenTest, AChainStartedFromCompletionsLastsItsSummedLengthAtAnyFrameRate) {
    for (const double fps : {120.0, 60.0, 30.0, 20.0, 8.0, 4.0}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        Transform* t = MakeTransform();
        double endedAt = -1, now = 0;
        tween::MoveLocalX(t, 1, 0.5f).OnComplete([&, t] {
            tween::MoveLocalX(t, 2, 0.1f).OnComplete([&, t] {
                tween::MoveLocalX(t, 3, 0.25f).OnComplete([&] { endedAt = now; });
            });
        });
        while (endedAt < 0 && now < 5) {
            now += 1.0 / fps;
            Step(1, 1.0 / fps);
        }
        EXPECT_GE(endedAt, 0.85 - 1e-9);
        EXPECT_LT(endedAt, 0.85 + 1.0 / fps);
        EXPECT_EQ(t->LocalPosition().x, 3.0f);
    }
}

TEST_F(TweenTest, ZeroDurationCompletesInItsFirstPass) {
    Transform* t = MakeTransform();
    int completed = 0;
    tween::MoveLocal(t, Vector3(3, 0, 0), 0.0f).OnComplete([&] { ++completed; });
    Step(1);
    EXPECT_EQ(t->LocalPosition(), Vector3(3, 0, 0));
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KillStopsWhereItIsWithoutCallbacks) {
    Transform* t = MakeTransform();
    int completed = 0, started = 0;
    Tween moving = tween::MoveLocal(t, Vector3(4, 0, 0), 0.5f).OnComplete([&] { ++completed; });
    Tween waiting = tween::Scale(t, 3.0f, 0.5f).SetDelay(1.0f).OnStart([&] { ++started; }).OnComplete([&] {
        ++completed;
    });
    Step(1);
    const Vector3 reached = t->LocalPosition();
    EXPECT_GT(reached.x, 0.0f);
    moving.Kill();
    waiting.Kill();
    EXPECT_FALSE(moving.IsActive());
    EXPECT_FALSE(waiting.IsActive());
    Step(20);
    EXPECT_EQ(t->LocalPosition(), reached);
    EXPECT_EQ(t->LocalScale(), Vector3(1));
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(Tween().IsActive());
}

// The entrance cut short: every tween in the list is killed from inside another tween's callback,
// one of them before its turn in the same pass.
TEST_F(TweenTest, KillFromACallbackStopsTweensLaterInThePass) {
    Transform* a = MakeTransform("a");
    Transform* b = MakeTransform("b");
    std::vector<Tween> list;
    int completed = 0;
    list.push_back(tween::MoveLocalX(a, 1.0f, 1.0f).OnUpdate([&] {
        for (Tween& tw : list) tw.Kill();
    }));
    list.push_back(tween::MoveLocalX(b, 1.0f, 1.0f).OnComplete([&] { ++completed; }));
    for (Tween& tw : list) tw.Play();
    Step(12);
    EXPECT_GT(a->LocalPosition().x, 0.0f);  // its first frame was written before the callback
    EXPECT_EQ(b->LocalPosition().x, 0.0f);
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
    Transform* t = MakeTransform();
    Tween tw = tween::MoveLocalX(t, 1.0f, 0.5f).SetEase(Ease::Linear);
    Step(1);
    tw.Pause();
    EXPECT_TRUE(tw.IsActive());
    EXPECT_FALSE(tw.IsPlaying());
    Step(4);
    EXPECT_FLOAT_EQ(t->LocalPosition().x, 0.25f);
    tw.Play();
    Step(1);
    EXPECT_FLOAT_EQ(t->LocalPosition().x, 0.5f);
}

struct DestroyCase {
    const char* name;
    bool immediate;     // DestroyImmediate rather than Destroy at the end of the frame
    bool fromCallback;  // from the tween's own OnUpdate in its second frame, rather than after the first
    int updates;        // frames the tween wrote before it stopped
};

TEST_F(TweenTest, DestroyedTargetKillsItsTweenSilently) {
    const DestroyCase cases[] = {
        {"destroy between frames: works to the end of the next frame", false, false, 2},
        {"destroy immediately between frames", true, false, 1},
        {"destroy immediately from its own update", true, true, 2},
        {"destroy from its own update", false, true, 2},
    };
    for (const DestroyCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* go = Make();
        Transform* t = &go->transform();
        int started = 0, completed = 0, updates = 0;
        auto destroy = [&, go] {
            if (c.immediate)
                DestroyImmediate(go);
            else
                Destroy(go);
        };
        Tween move = tween::MoveLocal(t, Vector3(1, 0, 0), 0.5f).OnUpdate([&] {
            ++updates;
            if (c.fromCallback && updates == 2) destroy();
        });
        Tween later = tween::Scale(t, 2.0f, 0.5f).SetDelay(0.5f).OnStart([&] { ++started; }).OnComplete([&] {
            ++completed;
        });
        Step(1);
        if (!c.fromCallback) destroy();
        Step(8);
        EXPECT_EQ(updates, c.updates);
        EXPECT_EQ(started, 0);
        EXPECT_EQ(completed, 0);
        EXPECT_FALSE(move.IsActive());
        EXPECT_FALSE(later.IsActive());
    }
    EXPECT_EQ(ActiveTweens(), 0);
}

TEST_F(TweenTest, NullOrDeadTargetGivesAnInactiveHandle) {
    GameObject* go = Make();
    Transform* t = &go->transform();
    DestroyImmediate(go);
    int calls = 0;
    EXPECT_FALSE(tween::Move(nullptr, Vector3(1), 1).IsActive());
    EXPECT_FALSE(tween::PunchScale(nullptr, Vector3(1), 1).IsActive());
    EXPECT_FALSE(tween::Rotate(t, Vector3(1), 1).IsActive());
    auto get = [&] {
        ++calls;
        return 0.0f;
    };
    EXPECT_FALSE(tween::To(
                     nullptr, get, [&](float) { ++calls; }, 1.0f, 1.0f)
                     .IsActive());
    Step(10);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ActiveTweens(), 0);
}

// A value owned by a component: once the component is destroyed its getter and setter are never
// called again, even though the object it was on lives on.
struct Holder : Behaviour {
    float volume = 1;
    Color tint{1, 0, 0, 1};
};

TEST_F(TweenTest, ValueTweensEndWithTheirLifetimeObject) {
    GameObject* go = Make();
    Holder* h = go->AddComponent<Holder>();
    int setterCalls = 0;
    tween::To(
        h, [h] { return h->volume; },
        [h, &setterCalls](float v) {
            ++setterCalls;
            h->volume = v;
        },
        0.0f, 1.0f)
        .SetEase(Ease::Linear);
    tween::To(
        h, [h] { return h->tint; }, [h](Color c) { h->tint = c; }, Color(0, 0, 1, 0), 1.0f)
        .SetEase(Ease::Linear);
    Step(2);
    EXPECT_FLOAT_EQ(h->volume, 0.75f);
    EXPECT_FLOAT_EQ(h->tint.r, 0.75f);
    EXPECT_FLOAT_EQ(h->tint.b, 0.25f);
    EXPECT_FLOAT_EQ(h->tint.a, 0.75f);
    const int before = setterCalls;
    DestroyImmediate(h);
    Step(5);
    EXPECT_EQ(setterCalls, before);
    EXPECT_EQ(ActiveTweens(), 0);
    EXPECT_TRUE(go->IsAlive());
}

// A tween linked to an object other than its target: the target lives on, the tween ends with
// the link, silently, wherever it had got to.
struct LinkCase {
    const char* name;
    bool link;       // SetLink with an object (else null)
    bool deadFirst;  // the object is destroyed before SetLink
    bool immediate;  // DestroyImmediate after the first frame, else Destroy (gone at the end of the next)
    float x;         // where the target is left
    bool completes;
};

TEST_F(TweenTest, ALinkedTweenEndsWithItsLinkNotItsTarget) {
    const LinkCase cases[] = {
        {"link destroyed at once after the first frame", true, false, true, 0.125f, false},
        {"link destroyed at the end of the next frame", true, false, false, 0.25f, false},
        {"link already dead: never runs", true, true, true, 0.0f, false},
        {"null link: runs to the end", false, false, true, 1.0f, true},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        Transform* shared = MakeTransform("shared");
        GameObject* owner = Make("owner");
        if (c.deadFirst) DestroyImmediate(owner);
        int started = 0, completed = 0;
        Tween t = tween::MoveLocal(shared, Vector3(1, 0, 0), 1.0f)
                      .SetEase(Ease::Linear)
                      .SetLink(c.link ? owner : nullptr)
                      .OnStart([&] { ++started; })
                      .OnComplete([&] { ++completed; });
        Step(1);
        if (c.link && !c.deadFirst) {
            if (c.immediate)
                DestroyImmediate(owner);
            else
                Destroy(owner);
        }
        Step(10);
        EXPECT_FLOAT_EQ(shared->LocalPosition().x, c.x);
        EXPECT_EQ(started, c.deadFirst ? 0 : 1);
        EXPECT_EQ(completed, c.completes ? 1 : 0);
        EXPECT_FALSE(t.IsActive());
        EXPECT_TRUE(shared->IsAlive());
    }
    EXPECT_EQ(ActiveTweens(), 0);
}

// A tween started from a tween callback takes its first step in the next frame, so a chain of
// tweens never runs two links in one frame.
TEST_F(TweenTest, TweensCreatedDuringThePassStartInTheNextPass) {
    Transform* t = MakeTransform();
    std::vector<std::string> trace;
    auto frame = [] { return std::to_string(Time::FrameCount()); };
    tween::MoveLocalX(t, 1.0f, 0.25f).OnComplete([&] {
        trace.push_back("first complete@" + frame());
        tween::MoveLocalX(t, 2.0f, 0.5f)
            .SetEase(Ease::Linear)
            .OnStart([&] { trace.push_back("second start@" + frame()); })
            .OnComplete([&] { trace.push_back("second complete@" + frame()); });
        // Zero length and no delay: it would finish at once if it ran in this pass.
        tween::MoveLocalZ(t, 5.0f, 0.0f).OnComplete([&] { trace.push_back("instant@" + frame()); });
    });
    Step(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"first complete@2"}));
    EXPECT_EQ(t->LocalPosition(), Vector3(1, 0, 0));
    Step(1);
    EXPECT_FLOAT_EQ(t->LocalPosition().x, 1.25f);  // a whole frame of the second, not more
    Step(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"first complete@2", "second start@3", "instant@3",
                                               "second complete@6"}));
}

// Created in Update, before the pass: the pass of the same frame advances it.
struct StartsATween : Behaviour {
    bool done = false;
    void Update() override {
        if (done) return;
        done = true;
        tween::MoveLocalX(&transform(), 1.0f, 0.5f).SetEase(Ease::Linear);
    }
};

TEST_F(TweenTest, TweenCreatedInUpdateAdvancesInThatFrame) {
    GameObject* go = Make();
    go->AddComponent<StartsATween>();
    Step(1);
    EXPECT_FLOAT_EQ(go->transform().LocalPosition().x, 0.25f);
}

TEST_F(TweenTest, TimeScaleZeroFreezesTweensAndDelays) {
    Transform* a = MakeTransform("a");
    Transform* b = MakeTransform("b");
    int started = 0;
    tween::MoveLocalX(a, 1.0f, 0.5f).SetEase(Ease::Linear);
    tween::MoveLocalX(b, 1.0f, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f).OnStart([&] { ++started; });
    Step(1);
    EXPECT_FLOAT_EQ(a->LocalPosition().x, 0.25f);
    world().time().timeScale = 0;
    Step(10);
    EXPECT_FLOAT_EQ(a->LocalPosition().x, 0.25f);
    EXPECT_EQ(b->LocalPosition().x, 0.0f);
    EXPECT_EQ(started, 0);
    world().time().timeScale = 0.5f;
    Step(1);  // 0.0625 s of game time
    EXPECT_FLOAT_EQ(a->LocalPosition().x, 0.375f);
    EXPECT_EQ(started, 0);
    Step(1);
    EXPECT_EQ(started, 1);
    EXPECT_FLOAT_EQ(b->LocalPosition().x, 0.0f);  // the delay ran out exactly at the frame's end
}

TEST_F(TweenTest, HandleOutlivesItsWorld) {
    Tween tw;
    {
        TestWorld other;
        GameObject* go = other.scene().CreateGameObject("x");
        tw = tween::MoveLocalX(&go->transform(), 1.0f, 10.0f);
        tw.OnComplete([tw] { (void)tw; });  // a callback holding its own tween: released with the world
        other.Step(1);
        EXPECT_TRUE(tw.IsActive());
    }
    EXPECT_FALSE(tw.IsActive());
    tw.Kill();
    tw.SetEase(Ease::Linear);
}

}  // namespace
}  // namespace engine::testing
