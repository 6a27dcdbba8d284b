// Ended tweens hand their state to later ones: nothing of an old tween may leak into a new one,
// and an old handle must never reach the tween that now uses its state.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "tween_fixture.h"

namespace engine::testing {
namespace {

enum class End { Complete, Kill, TargetDestroyed };

struct RecycleEndCase {
    const char* name;
    End end;
};

const RecycleEndCase kRecycleEndCases[] = {
    {"completed", End::Complete},
    {"killed", End::Kill},
    {"target destroyed", End::TargetDestroyed},
};

// The old tween is given every setting a state carries, and its handle is dropped, so the next
// tweens are built on its state: they must play as plain new tweens.
TEST_F(TweenTest, ARecycledStateStartsClean) {
    for (const RecycleEndCase& c : kRecycleEndCases) {
        SCOPED_TRACE(c.name);
        GameObject* oldTarget = Make("old");
        int oldCalls = 0;
        {
            Tween old = tween::MoveLocal(&oldTarget->transform(), Vector3(1, 0, 0), 0.25f)
                            .SetEase(Ease::Linear)
                            .SetRelative()
                            .SetLink(oldTarget)
                            .OnStart([&] { ++oldCalls; })
                            .OnUpdate([&] { ++oldCalls; })
                            .OnComplete([&] { ++oldCalls; });
            if (c.end == End::Kill) old.Kill();
            if (c.end == End::TargetDestroyed) DestroyImmediate(oldTarget);
        }
        Step(3);
        const int callsWhenEnded = oldCalls;

        // Several at once, so whichever of them gets the old state is checked.
        std::vector<Transform*> targets;
        std::vector<Tween> fresh;
        for (int i = 0; i < 4; ++i) {
            targets.push_back(MakeTransform());
            targets.back()->SetLocalPosition(Vector3(10, 0, 0));
            fresh.push_back(tween::MoveLocal(targets.back(), Vector3(4, 0, 0), 0.5f));
        }
        for (const Tween& tw : fresh) {
            EXPECT_TRUE(tw.IsPlaying());
            EXPECT_FALSE(tw.IsStarted());
        }
        Step(1);
        for (Transform* t : targets)  // OutQuad, absolute, no delay
            EXPECT_FLOAT_EQ(t->LocalPosition().x, 10 + (4 - 10) * 0.4375f);
        Step(3);
        for (Transform* t : targets) EXPECT_EQ(t->LocalPosition(), Vector3(4, 0, 0));
        EXPECT_EQ(oldCalls, callsWhenEnded);
        EXPECT_EQ(ActiveTweens(), 0);
    }
}

// A handle kept past its tween's end reads dead for good, however many tweens come after it, and
// what is done through it touches none of them.
TEST_F(TweenTest, AnOldHandleNeverReachesALaterTween) {
    for (const RecycleEndCase& c : kRecycleEndCases) {
        SCOPED_TRACE(c.name);
        GameObject* oldTarget = Make("old");
        Tween old = tween::Scale(&oldTarget->transform(), 2.0f, 0.25f);
        if (c.end == End::Kill) old.Kill();
        if (c.end == End::TargetDestroyed) DestroyImmediate(oldTarget);
        Step(3);
        ASSERT_FALSE(old.IsActive());
        const bool startedWhenEnded = old.IsStarted();

        Transform* t = MakeTransform();
        int completed = 0;
        std::vector<Tween> later;
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 4; ++i) tween::MoveLocalX(MakeTransform(), 1.0f, 0.125f);
            later.push_back(tween::MoveLocalY(t, 1.0f + static_cast<float>(round), 1.0f).OnComplete([&] {
                ++completed;
            }));
            Step(1);
        }
        for (const Tween& tw : later) EXPECT_FALSE(tw == old);
        old.Pause().SetDelay(5).OnComplete([&] { completed += 100; });
        old.Kill();
        EXPECT_FALSE(old.IsActive());
        EXPECT_FALSE(old.IsPlaying());
        EXPECT_EQ(old.IsStarted(), startedWhenEnded);
        for (const Tween& tw : later) EXPECT_TRUE(tw.IsPlaying());
        Step(10);
        EXPECT_EQ(completed, 3);
    }
}

// An update callback runs every frame until it replaces or clears itself from inside.
TEST_F(TweenTest, AnUpdateCallbackMayReplaceOrClearItself) {
    Transform* t = MakeTransform();
    int first = 0, second = 0, cleared = 0;
    Tween replacing;
    replacing = tween::MoveLocalX(t, 1.0f, 1.0f).OnUpdate([&] {
        if (++first == 2) replacing.OnUpdate([&] { ++second; });
    });
    Tween clearing;
    clearing = tween::MoveLocalY(t, 1.0f, 1.0f).OnUpdate([&] {
        if (++cleared == 3) clearing.OnUpdate(nullptr);
    });
    Step(6);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 4);
    EXPECT_EQ(cleared, 3);
}

}  // namespace
}  // namespace engine::testing
