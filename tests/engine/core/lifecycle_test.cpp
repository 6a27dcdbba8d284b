/*
 * Checks which lifecycle calls behaviours get, and in what order, as objects are created,
 * activated, disabled, reparented and destroyed, and what quitting triggers. Most tests put trace
 * behaviours on objects; these append entries such as "A:Awake" to one shared list, which is
 * compared whole or filtered by call name with TraceOf. Callbacks such as onAwake and onUpdate let
 * a test act from inside a call. The fixture empties the list before each test, and many tests
 * empty it again after setup so that only the calls under study remain.
 */
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "support/test_world.h"
#include "trace.h"

using namespace engine;
using namespace engine::testing;

namespace {

using Strings = std::vector<std::string>;

// Builds Root{A, B{C}} inside a creation scope, each object with a trace behaviour.
GameObject* BuildTree(Scene& scene, bool rootActive = true) {
    // Without the scope each AddTrace on an active object would run Awake at once, on a half-built
    // tree. The scope holds the calls back until it closes on return, and then walks the roots
    // handed to AddRoot.
    CreationScope scope(scene);
    GameObject* root = scene.CreateGameObject("Root");
    GameObject* a = scene.CreateGameObject("A", &root->transform());
    GameObject* b = scene.CreateGameObject("B", &root->transform());
    GameObject* c = scene.CreateGameObject("C", &b->transform());
    for (GameObject* go : {root, a, b, c}) AddTrace(go);
    // Set while the scope is still open, so an inactive tree gets no calls at all when it closes.
    root->SetActive(rootActive);
    scope.AddRoot(root);
    return root;
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { Trace().clear(); }
    TestWorld tw;
};

TEST_F(LifecycleTest, CreationWalkVisitsChildrenBeforeParentsAwakeThenOnEnable) {
    BuildTree(tw.scene());
    // Siblings go in creation order and a child comes before its parent, so C precedes B and Root
    // is last.
    EXPECT_EQ(Trace(), (Strings{"A:Awake", "A:OnEnable", "C:Awake", "C:OnEnable", "B:Awake", "B:OnEnable",
                                "Root:Awake", "Root:OnEnable"}));
    Trace().clear();
    tw.Step();
    // Start waits for the first frame and then follows the same order as the creation walk.
    EXPECT_EQ(TraceOf({"Start"}), (Strings{"A:Start", "C:Start", "B:Start", "Root:Start"}));
}

TEST_F(LifecycleTest, NestedCreationScopesWalkWhenTheOutermostCloses) {
    Scene& scene = tw.scene();
    {
        CreationScope outer(scene);
        GameObject* a = scene.CreateGameObject("Outer");
        AddTrace(a);
        outer.AddRoot(a);
        {
            CreationScope inner(scene);
            GameObject* b = scene.CreateGameObject("Inner");
            AddTrace(b);
            inner.AddRoot(b);
        }
        EXPECT_TRUE(Trace().empty());  // nothing runs while the outer scope is open
    }
    // The inner root is walked first although the outer one was added before it.
    EXPECT_EQ(Trace(), (Strings{"Inner:Awake", "Inner:OnEnable", "Outer:Awake", "Outer:OnEnable"}));
}

TEST_F(LifecycleTest, InactiveTreeGetsNothingUntilActivated) {
    GameObject* root = BuildTree(tw.scene(), false);
    tw.Step(3);
    EXPECT_TRUE(Trace().empty());
    root->SetActive(true);
    EXPECT_EQ(Trace(), (Strings{"A:Awake", "A:OnEnable", "C:Awake", "C:OnEnable", "B:Awake", "B:OnEnable",
                                "Root:Awake", "Root:OnEnable"}));
    Trace().clear();
    // This pair gives each of the four objects one OnDisable and one OnEnable, which the sizes
    // below count.
    root->SetActive(false);
    root->SetActive(true);
    // Awake runs once; enabling again only calls OnEnable.
    EXPECT_EQ(TraceOf({"Awake"}), Strings{});
    EXPECT_EQ(TraceOf({"OnEnable"}).size(), 4u);
    EXPECT_EQ(TraceOf({"OnDisable"}).size(), 4u);
}

TEST_F(LifecycleTest, ObjectDeactivatedByParentAwakeHasHadItsOwnCalls) {
    Scene& scene = tw.scene();
    {
        CreationScope scope(scene);
        GameObject* root = scene.CreateGameObject("Root");
        GameObject* tool = scene.CreateGameObject("Tool", &root->transform());
        AddTrace(tool);
        auto* r = AddTrace(root);
        // By the time Root awakes, its child Tool has been through Awake and OnEnable, so
        // deactivating it produces an OnDisable at once, between Root's own Awake and OnEnable.
        r->onAwake = [tool](TraceBehaviour&) { tool->SetActive(false); };
        scope.AddRoot(root);
    }
    EXPECT_EQ(Trace(),
              (Strings{"Tool:Awake", "Tool:OnEnable", "Root:Awake", "Tool:OnDisable", "Root:OnEnable"}));
}

// A callback in the middle of an activation walk activates a larger tree of its own: that walk
// runs in full inside the callback, and the outer one then carries on with the next component
// of the same object and the objects after it.
TEST_F(LifecycleTest, ActivationFromInsideAnActivationWalkLeavesTheOuterWalkWhole) {
    Scene& scene = tw.scene();
    constexpr int kOthers = 40;  // more than the outer walk, so the walk storage has to grow
    GameObject* other = scene.CreateGameObject("Other");
    // Deactivated before the children and traces are added, so none of them awakes until the
    // callback below activates the tree.
    other->SetActive(false);
    for (int i = 0; i < kOthers; ++i)
        AddTrace(scene.CreateGameObject("X" + std::to_string(i), &other->transform()));
    AddTrace(other);

    GameObject* root = scene.CreateGameObject("Root");
    root->SetActive(false);
    GameObject* a = scene.CreateGameObject("A", &root->transform());
    GameObject* b = scene.CreateGameObject("B", &root->transform());
    // Fires between A1's Awake and its OnEnable, so the whole inner walk must appear between those
    // two entries.
    AddTrace(a, "A1")->onAwake = [other](TraceBehaviour&) { other->SetActive(true); };
    // A second behaviour on the same object shows that the outer walk resumes with the next
    // component and not just the next object.
    AddTrace(a, "A2");
    AddTrace(b);
    AddTrace(root);
    root->SetActive(true);

    Strings expected{"A1:Awake"};
    for (int i = 0; i < kOthers; ++i) {
        expected.push_back("X" + std::to_string(i) + ":Awake");
        expected.push_back("X" + std::to_string(i) + ":OnEnable");
    }
    for (const char* s : {"Other:Awake", "Other:OnEnable", "A1:OnEnable", "A2:Awake", "A2:OnEnable",
                          "B:Awake", "B:OnEnable", "Root:Awake", "Root:OnEnable"})
        expected.push_back(s);
    EXPECT_EQ(Trace(), expected);
    Trace().clear();
    tw.Step();
    // The 40 X objects plus Other, A1, A2, B and Root: each behaviour starts once, with none lost
    // or doubled by the nested walk.
    EXPECT_EQ(TraceOf({"Start"}).size(), static_cast<std::size_t>(kOthers + 5));
}

TEST_F(LifecycleTest, DisabledBehaviourAwakesButIsNotEnabledOrStarted) {
    GameObject* go = tw.scene().CreateGameObject("Off");
    // The object has to be inactive while the behaviour is added, or it would be enabled before
    // SetEnabled(false) could take effect.
    go->SetActive(false);
    auto* t = AddTrace(go);
    t->SetEnabled(false);
    go->SetActive(true);
    tw.Step(2);
    // Awake depends only on the object being active; the behaviour's own flag holds back OnEnable,
    // Start and Update.
    EXPECT_EQ(Trace(), Strings{"Off:Awake"});
    t->SetEnabled(true);
    tw.Step();
    EXPECT_EQ(TraceOf({"OnEnable", "Start", "Update"}), (Strings{"Off:OnEnable", "Off:Start", "Off:Update"}));
}

TEST_F(LifecycleTest, StartRunsAtStartOfNextFrameBeforeFirstUpdate) {
    GameObject* go = tw.scene().CreateGameObject("Early");
    auto* t = AddTrace(go);
    GameObject* late = nullptr;
    t->onUpdate = [&](TraceBehaviour&) {
        // Creates Late only once, since this callback runs again in the second frame.
        if (!late) {
            late = tw.scene().CreateGameObject("Late");
            AddTrace(late);
        }
    };
    tw.Step();  // frame 1: Early starts and updates, creates Late
    tw.Step();  // frame 2: Late starts before its first update
    Strings late2;
    for (auto& e : Trace())
        if (e.starts_with("Late:")) late2.push_back(e);
    // Just one Update is listed after two frames, so Late did not update in the frame that created
    // it. The two frames add up to 0.033 s, so the single 0.02 s fixed step falls in the second
    // one, after Late has started.
    EXPECT_EQ(late2, (Strings{"Late:Awake", "Late:OnEnable", "Late:Start", "Late:FixedUpdate", "Late:Update",
                              "Late:LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrame) {
    GameObject* a = tw.scene().CreateGameObject("A");
    GameObject* b = tw.scene().CreateGameObject("B");
    AddTrace(a);
    AddTrace(b);
    tw.Step();
    // A Ref reads empty once its object is destroyed, which a raw pointer could not show.
    Ref<GameObject> refB(b);
    Trace().clear();
    // Destroy only queues the object, so B's own Update, which comes later in the same pass, still
    // runs.
    a->GetComponent<TraceBehaviour>()->onUpdate = [&](TraceBehaviour&) { Destroy(refB.Get()); };
    tw.Step();
    // B still works for the rest of the frame, then is destroyed.
    EXPECT_EQ(
        TraceOf({"Update", "LateUpdate", "OnDisable", "OnDestroy"}),
        (Strings{"A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate", "B:OnDisable", "B:OnDestroy"}));
    EXPECT_FALSE(refB);
}

TEST_F(LifecycleTest, DestroyImmediateDuringUpdatePassSkipsTheRest) {
    std::vector<GameObject*> objects;
    for (const char* n : {"A", "B", "C"}) {
        objects.push_back(tw.scene().CreateGameObject(n));
        AddTrace(objects.back());
    }
    tw.Step();
    Trace().clear();
    // A destroys B and itself in the middle of the pass; C must still update.
    objects[0]->GetComponent<TraceBehaviour>()->onUpdate = [&](TraceBehaviour& self) {
        // B has not been updated yet in this pass, so no B:Update may appear in the trace.
        DestroyImmediate(objects[1]);
        // Destroys the object whose callback is still running; the pass must survive that and go
        // on to C.
        DestroyImmediate(&self.gameObject());
    };
    tw.Step();
    EXPECT_EQ(TraceOf({"Update", "OnDestroy"}),
              (Strings{"A:Update", "B:OnDestroy", "A:OnDestroy", "C:Update"}));
    EXPECT_EQ(tw.scene().Roots().size(), 1u);
}

TEST_F(LifecycleTest, DestroyImmediateGoesChildrenFirstAndOnlyCallsOnDestroyOnceAwoken) {
    GameObject* root = BuildTree(tw.scene());
    GameObject* never = tw.scene().CreateGameObject("Never", &root->transform());
    // Deactivated before its trace is added, so that behaviour never awakes and gets no OnDestroy.
    // The object is still destroyed with the root, as the object count of zero confirms.
    never->SetActive(false);
    AddTrace(never);
    Trace().clear();
    DestroyImmediate(root);
    EXPECT_EQ(TraceOf({"OnDestroy"}),
              (Strings{"A:OnDestroy", "C:OnDestroy", "B:OnDestroy", "Root:OnDestroy"}));
    EXPECT_EQ(tw.scene().ObjectCount(), 0u);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
    GameObject* go = tw.scene().CreateGameObject("Timed");
    Ref<GameObject> ref(go);
    Destroy(go, 0.5f);
    tw.Step(29);  // 0.483 s
    EXPECT_TRUE(ref);
    tw.Step(1);  // 0.5 s
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyFromOnDestroyAndRepeatedDestroyAreSafe) {
    GameObject* a = tw.scene().CreateGameObject("A");
    GameObject* b = tw.scene().CreateGameObject("B");
    Ref<GameObject> refB(b);
    // Runs while A is being destroyed: both further requests for A must be ignored, whereas the
    // one for B is new and must still be carried out in the same frame.
    AddTrace(a)->onDestroy = [&](TraceBehaviour& self) {
        Destroy(refB.Get());
        Destroy(&self.gameObject());
        DestroyImmediate(&self.gameObject());
    };
    Destroy(a);
    // Queued twice on purpose; the trace must still hold a single A:OnDestroy.
    Destroy(a);
    tw.Step();
    EXPECT_FALSE(refB);
    EXPECT_EQ(TraceOf({"OnDestroy"}), Strings{"A:OnDestroy"});
}

TEST_F(LifecycleTest, DeactivationBumpsRoutineEpochButDisablingDoesNot) {
    GameObject* go = tw.scene().CreateGameObject("R");
    auto* t = AddTrace(go);
    // Only equality of the epoch is compared, so these checks do not depend on how far it moves.
    auto e0 = t->RoutineEpoch();
    t->SetEnabled(false);
    t->SetEnabled(true);
    EXPECT_EQ(t->RoutineEpoch(), e0);
    go->SetActive(false);
    EXPECT_NE(t->RoutineEpoch(), e0);
    // A disabled behaviour's routines stop on deactivation too.
    go->SetActive(true);
    t->SetEnabled(false);
    // Read after disabling, so that any change seen below comes from the deactivation alone.
    auto e1 = t->RoutineEpoch();
    go->SetActive(false);
    EXPECT_NE(t->RoutineEpoch(), e1);
}

TEST_F(LifecycleTest, ReferencesReadEmptyAfterDestruction) {
    GameObject* go = tw.scene().CreateGameObject("X");
    auto* t = AddTrace(go);
    Ref<GameObject> rg(go);
    Ref<TraceBehaviour> rt(t);
    // A reference to the base type made from one to the derived type follows the same component
    // and empties along with it.
    Ref<Behaviour> rb = rt;
    EXPECT_TRUE(rg && rt && rb);
    // Destroys just the component; its object stays alive and simply no longer finds it.
    DestroyImmediate(t);
    EXPECT_TRUE(rg);
    EXPECT_FALSE(rt);
    EXPECT_FALSE(rb);
    EXPECT_EQ(go->GetComponent<TraceBehaviour>(), nullptr);
    DestroyImmediate(go);
    EXPECT_FALSE(rg);
    tw.Step();  // memory reclaimed; references still read empty
    EXPECT_FALSE(rg);
}

TEST_F(LifecycleTest, ReparentingUnderInactiveParentDisables) {
    GameObject* off = tw.scene().CreateGameObject("Off");
    off->SetActive(false);
    GameObject* go = tw.scene().CreateGameObject("Child");
    AddTrace(go);
    // Child is still active by its own flag, but being active in the hierarchy needs every
    // ancestor active too, so the move disables its behaviours at once.
    go->transform().SetParent(&off->transform());
    EXPECT_FALSE(go->ActiveInHierarchy());
    EXPECT_EQ(TraceOf({"OnDisable"}), Strings{"Child:OnDisable"});
    // Activating the parent is enough, because Child's own flag was never changed.
    off->SetActive(true);
    EXPECT_TRUE(go->ActiveInHierarchy());
}

TEST_F(LifecycleTest, FindsFirstActiveComponentInSceneOrderAndObjectsByPath) {
    Scene& s = tw.scene();
    GameObject* level = s.CreateGameObject("Level");
    GameObject* model = s.CreateGameObject("Model", &level->transform());
    GameObject* hoof = s.CreateGameObject("Hoof", &model->transform());
    // A root with the same name as the nested object, made later, so that lookups have to choose
    // between the two.
    GameObject* other = s.CreateGameObject("Hoof");
    auto* t1 = AddTrace(hoof);
    AddTrace(other);
    EXPECT_EQ(s.FindFirstObjectOfType<TraceBehaviour>(), t1);
    // A path need not begin at a root: Model sits under Level and is still matched.
    EXPECT_EQ(s.Find("Model/Hoof"), hoof);
    // The nested Hoof wins over the root of the same name because Level comes first in scene
    // order.
    EXPECT_EQ(s.Find("Hoof"), hoof);
    EXPECT_EQ(s.Find("Level/Nope"), nullptr);
    // Hides everything below Level from both kinds of lookup, so the root Hoof is now the first
    // match.
    level->SetActive(false);
    EXPECT_EQ(s.Find("Hoof"), other);
    EXPECT_EQ(s.FindFirstObjectOfType<TraceBehaviour>(), other->GetComponent<TraceBehaviour>());
}

TEST_F(LifecycleTest, QuitCallsOnApplicationQuitOnceAndRaisesEvent) {
    struct QuitProbe : Behaviour {
        int* count = nullptr;
        void OnApplicationQuit() override { ++*count; }
    };
    int calls = 0, events = 0;
    tw.scene().CreateGameObject("Q")->AddComponent<QuitProbe>()->count = &calls;
    tw.world().Quitting().Add([&] { ++events; });
    tw.world().Quit();
    // The second request changes nothing: the callback and the event have each run once.
    tw.world().Quit();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(tw.world().QuitRequested());
}

// A hidden page's host saves through the quit path each time, and the world keeps running.
TEST_F(LifecycleTest, TheQuitPathRunsAgainWithoutQuitting) {
    struct QuitProbe : Behaviour {
        int* count = nullptr;
        void OnApplicationQuit() override { ++*count; }
    };
    int calls = 0, events = 0;
    tw.scene().CreateGameObject("Q")->AddComponent<QuitProbe>()->count = &calls;
    tw.world().Quitting().Add([&] { ++events; });
    tw.world().RunQuitPath();
    // Unlike Quit, this path can be repeated, and each run calls the behaviours and raises the
    // event again.
    tw.world().RunQuitPath();
    EXPECT_FALSE(tw.world().QuitRequested());
    tw.world().Quit();
    // Two runs of the path plus the one made by Quit; the earlier runs do not use up the real one.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(events, 3);
    EXPECT_TRUE(tw.world().QuitRequested());
}

}  // namespace
