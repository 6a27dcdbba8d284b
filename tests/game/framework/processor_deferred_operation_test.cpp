// Deferred operations: the per-frame pass, time and frame counting, items added, removed or
// failing during the pass.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/framework/processor_deferred_operation.h"
#include "support/test_world.h"

namespace {

using engine::Action;

class ProcessorTest : public ::testing::Test {
protected:
    ProcessorTest() {
        processor = engine::GameObject::Create("Processor")->AddComponent<ProcessorDeferredOperation>();
    }

    /// An action that records `name` with the pass it ran in.
    Action<> Note(const std::string& name) {
        // The pass number is read when the action runs, not when it is made, so one action can
        // record several passes. The capture of this ties the action to the fixture's lifetime.
        return Action<>([this, name] { runs.push_back(name + "@" + std::to_string(pass)); });
    }
    void Pass(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Counted before the step, so actions running inside the first step record pass 1.
            ++pass;
            tw_.Step();
        }
    }

    // As a member it is built before the constructor's body, so the world exists when the
    // processor's object is created.
    engine::testing::TestWorld tw_;
    ProcessorDeferredOperation* processor = nullptr;
    std::vector<std::string> runs;
    int pass = 0;
};

using Runs = std::vector<std::string>;

// With the frame count left at its default, pass 1 counts the wait and pass 2 runs the action,
// after which the once-only item is gone.
TEST_F(ProcessorTest, AOneFrameItemRunsOnceInTheSecondPass) {
    processor->Add(Note("a"), true);
    Pass(5);
    EXPECT_EQ(runs, (Runs{"a@2"}));
    EXPECT_EQ(processor->Count(), 0u);
}

// The pass that runs the action does not count towards the next wait, so the period is frames + 1:
// a count of 3 runs at 4, 8 and 12, and a count of 0 runs in every pass.
TEST_F(ProcessorTest, ARepeatingFrameItemCountsThenRuns) {
    struct Case {
        int frames;
        Runs expected;
    };
    const Case cases[] = {
        {3, {"r@4", "r@8", "r@12"}},
        {0, {"r@1", "r@2", "r@3", "r@4", "r@5", "r@6", "r@7", "r@8", "r@9", "r@10", "r@11", "r@12"}},
        {5, {"r@6", "r@12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        runs.clear();
        pass = 0;
        processor->Add(Note("r"), false, c.frames);
        Pass(12);
        EXPECT_EQ(runs, c.expected);
        EXPECT_EQ(processor->Count(), 1u);
        // A fresh processor for the next case.
        engine::DestroyImmediate(&processor->gameObject());
        // A repeating item stays queued, so without a new processor it would go on recording into
        // the next case's runs.
        processor = engine::GameObject::Create("Processor")->AddComponent<ProcessorDeferredOperation>();
    }
}

TEST_F(ProcessorTest, AScaledTimeItemWaitsWhileTimeStandsStillAndAnUnscaledOneDoesNot) {
    engine::Time::SetTimeScale(0.0f);
    processor->Add(Note("scaled"), true, false, 1.0f);
    processor->Add(Note("real"), true, true, 1.0f);
    // Twice the one-second wait in real time, yet only the unscaled item has run.
    Pass(120);
    EXPECT_EQ(runs.size(), 1u);
    // rfind from position 0 is a prefix test; it checks which item ran and leaves the exact pass
    // open.
    EXPECT_EQ(runs.front().rfind("real@", 0), 0u);
    runs.clear();
    engine::Time::SetTimeScale(1.0f);
    Pass(60);  // one second of game time counted...
    EXPECT_TRUE(runs.empty());
    Pass(2);  // ...then the next pass runs it
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.front().rfind("scaled@", 0), 0u);
}

TEST_F(ProcessorTest, ItemsDueInTheSamePassRunInTheOrderOfAdding) {
    processor->Add(Note("first"), true, 2);
    processor->Add(Note("second"), true, 2);
    Pass(4);
    EXPECT_EQ(runs, (Runs{"first@3", "second@3"}));
}

TEST_F(ProcessorTest, AnItemAddedByAnActionIsHandledInTheSamePass) {
    processor->Add(Action<>([this] {
                       runs.push_back("outer@" + std::to_string(pass));
                       processor->Add(Note("now"), true, 0);   // due at once: runs in this pass
                       processor->Add(Note("counted"), true);  // counted in this pass: runs next pass
                   }),
                   true);
    Pass(4);
    // New items join the end of the list and the running walk still reaches them. In pass 2 the
    // zero-frame item runs and the other has its one frame counted, so it runs in pass 3.
    EXPECT_EQ(runs, (Runs{"outer@2", "now@2", "counted@3"}));
}

TEST_F(ProcessorTest, AFailingActionLosesOnlyItsOwnItemEvenWhenRepeating) {
    processor->Add(Action<>([] { throw std::runtime_error("broken"); }), false, 0);
    // Throwing an int shows that exceptions not derived from std::exception are caught too.
    processor->Add(Action<>([] { throw 42; }), false, 0);
    processor->Add(Note("after"), false, 0);
    Pass(3);
    // Two items vanish ahead of this one during pass 1, and it is neither skipped nor run twice.
    EXPECT_EQ(runs, (Runs{"after@1", "after@2", "after@3"}));
    EXPECT_EQ(processor->Count(), 1u);
    EXPECT_TRUE(tw_.log().Lines().empty());  // dropped silently
}

TEST_F(ProcessorTest, RemoveTakesTheFirstEqualActionAndIgnoresAnUnknownOne) {
    Action<> a = Note("a");
    processor->Add(a, false, 0);
    processor->Add(Note("b"), false, 0);
    processor->Add(a, false, 0);
    processor->Remove(Note("never added"));
    EXPECT_EQ(processor->Count(), 3u);
    processor->Remove(a);
    Pass(1);
    // The list was a, b, a. Taking out the first a leaves b before a; taking the last would have
    // recorded a before b.
    EXPECT_EQ(runs, (Runs{"b@1", "a@1"}));
}

TEST_F(ProcessorTest, AnActionThatRemovesItselfOrAnEarlierItemKeepsTheWalkInStep) {
    Action<> early = Note("early");
    Action<> self;
    // Captured by reference, because self is still empty while the lambda is built; by the time it
    // runs, self holds the finished action that Remove has to match.
    self = Action<>([&] {
        runs.push_back("self@" + std::to_string(pass));
        processor->Remove(early);
        processor->Remove(self);
    });
    processor->Add(early, false, 0);
    processor->Add(self, false, 0);
    processor->Add(Note("last"), false, 0);
    Pass(2);
    // Both removals happen while the walk stands on the second item and move the last one to the
    // front. It must still run exactly once in pass 1.
    EXPECT_EQ(runs, (Runs{"early@1", "self@1", "last@1", "last@2"}));
}

TEST_F(ProcessorTest, AnItemAddedByAnActionThatRemovedItsOwnItemIsKept) {
    // The freed item's memory is the likeliest place for the new one: the walk must not take the
    // newcomer for the item whose action just ran and drop it as a once-only item.
    Action<> self;
    self = Action<>([&] {
        runs.push_back("self@" + std::to_string(pass));
        processor->Remove(self);
        processor->Add(Note("added"), true, 1);
    });
    processor->Add(self, true, 0);
    Pass(4);
    // The newcomer's single frame is counted in pass 1, where it was added, so it runs in pass 2
    // and then leaves the list as a once-only item.
    EXPECT_EQ(runs, (Runs{"self@1", "added@2"}));
    EXPECT_EQ(processor->Count(), 0u);
}

TEST_F(ProcessorTest, ABoundActionOfADestroyedTargetDoesNothing) {
    struct Target : engine::Behaviour {
        int calls = 0;
        void Hit() { ++calls; }
    };
    auto* target = engine::GameObject::Create("Target")->AddComponent<Target>();
    processor->Add(Action<>::Bind(target, &Target::Hit), false, 0);
    Pass(1);
    EXPECT_EQ(target->calls, 1);
    engine::DestroyImmediate(&target->gameObject());
    Pass(2);  // no crash
    // A call on a dead target is a quiet no-op rather than a failure, so the repeating item is not
    // dropped and stays queued.
    EXPECT_EQ(processor->Count(), 1u);
}

}  // namespace
