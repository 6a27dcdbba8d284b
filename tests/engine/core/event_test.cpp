/*
 * Checks that delegates compare by what they are bound to, that an event removes handlers by that
 * equality even in the middle of an invoke, and that a delegate bound to a destroyed component
 * does nothing when called. Counter is a component living in a scene and Plain an ordinary struct,
 * so binding is tried on both kinds of target. Free function calls are counted in a global, which
 * a test has to reset before it counts.
 */
#include <gtest/gtest.h>

#include "engine/core/event.h"
#include "engine/core/scene.h"
#include "support/test_world.h"

using namespace engine;
using namespace engine::testing;

namespace {

struct Counter : Behaviour {
    int hits = 0;
    void Hit() { ++hits; }
    void Other() { hits += 100; }
};

struct Plain {
    int hits = 0;
    void Hit() { ++hits; }
};

int g_freeCalls = 0;
void FreeHit() {
    ++g_freeCalls;
}

TEST(Event, ActionsBoundToTheSameMethodAndTargetAreEqual) {
    TestWorld tw;
    auto* c = tw.scene().CreateGameObject("C")->AddComponent<Counter>();
    Plain p;
    EXPECT_EQ(Action<>::Bind(c, &Counter::Hit), Action<>::Bind(c, &Counter::Hit));
    EXPECT_FALSE(Action<>::Bind(c, &Counter::Hit) == Action<>::Bind(c, &Counter::Other));
    EXPECT_FALSE(Action<>::Bind(&p, &Plain::Hit) == Action<>::Bind(c, &Counter::Hit));
    EXPECT_EQ(Action<>::From(&FreeHit), Action<>::From(&FreeHit));
    Action<> lambda = [] {};
    // A lambda has no method and target to compare, so equality follows the copy: a copied Action
    // equals its source, a separately written lambda does not.
    Action<> copy = lambda;
    EXPECT_EQ(lambda, copy);
    EXPECT_FALSE(lambda == Action<>([] {}));
}

TEST(Event, RemoveByIdentityAndWhileInvoking) {
    TestWorld tw;
    auto* c = tw.scene().CreateGameObject("C")->AddComponent<Counter>();
    Event<> e;
    e.Add(Action<>::Bind(c, &Counter::Hit));
    e.Add(Action<>::From(&FreeHit));
    // Reset here so that the two invokes below give exactly 2.
    g_freeCalls = 0;
    e.Invoke();
    EXPECT_EQ(c->hits, 1);
    EXPECT_TRUE(e.Remove(Action<>::Bind(c, &Counter::Hit)));
    // The first Remove took the only matching entry, so this one finds nothing and returns false.
    EXPECT_FALSE(e.Remove(Action<>::Bind(c, &Counter::Hit)));
    e.Invoke();
    EXPECT_EQ(c->hits, 1);
    EXPECT_EQ(g_freeCalls, 2);

    // A handler that removes the next one and adds another: removal is immediate, addition waits.
    Event<int> ev;
    std::vector<int> calls;
    // Held in a variable because Remove needs an equal Action, which an inline lambda could not
    // supply later.
    Action<int> second = [&](int v) { calls.push_back(v * 10); };
    ev.Add([&](int v) {
        calls.push_back(v);
        ev.Remove(second);
        ev.Add([&](int w) { calls.push_back(w * 100); });
    });
    ev.Add(second);
    // The first handler pushes 1 and removes second before its turn, so no 10 appears; the handler
    // it adds would push 100 but is not called in this invoke.
    ev.Invoke(1);
    EXPECT_EQ(calls, (std::vector<int>{1}));
}

TEST(Event, HandlerOnDestroyedObjectDoesNothing) {
    TestWorld tw;
    auto* c = tw.scene().CreateGameObject("C")->AddComponent<Counter>();
    Action<> a = Action<>::Bind(c, &Counter::Hit);
    DestroyImmediate(&c->gameObject());
    a();  // must not touch the dead object
    Condition<> cond = Condition<>::Bind(c, &Counter::IsActiveAndEnabled);
    EXPECT_FALSE(cond());
}

}  // namespace
