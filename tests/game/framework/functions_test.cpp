// The framework's helpers: names and look-ups in the tree, behaviours and layers over a subtree,
// collecting components, pruning lists, the nearest transform, DisableDestroyer and Debugger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/mesh_renderer.h"
#include "game/framework/debugger.h"
#include "game/framework/disable_destroyer.h"
#include "game/framework/functions.h"
#include "support/test_world.h"

namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

// Empty behaviours that serve only as markers. There are two types so that the subtree switch is
// tried on more than one class, while the typed look-ups use Probe alone.
class Probe : public engine::Behaviour {};
class OtherProbe : public engine::Behaviour {};

class FunctionsTest : public ::testing::Test {
protected:
    // A null parent makes a root object. The parent goes in as a GameObject and is handed on as
    // its transform, so tests can build a tree from object pointers.
    GameObject* Make(const char* name, GameObject* parent = nullptr) {
        return GameObject::Create(name, parent ? &parent->transform() : nullptr);
    }
    // The object has no parent, so the position given is also its world position. The returned
    // pointer refers into the object and is good only as long as that object exists.
    Transform* At(const char* name, const Vector3& p) {
        GameObject* go = Make(name);
        go->transform().SetPosition(p);
        return &go->transform();
    }
    engine::testing::TestWorld tw_;
};

TEST_F(FunctionsTest, FullNameJoinsTheAncestorsFromTheRoot) {
    GameObject* level = Make("Level");
    GameObject* model = Make("Model", level);
    GameObject* hoof = Make("Hoof", model);
    EXPECT_EQ(Functions::GetFullName(hoof), "Level/Model/Hoof");
    // A root gives its bare name, with no leading or trailing slash.
    EXPECT_EQ(Functions::GetFullName(level), "Level");
}

TEST_F(FunctionsTest, FindObjectIsDepthFirstFromTheParentItselfAndSeesInactiveObjects) {
    GameObject* root = Make("Root");
    GameObject* a = Make("A", root);
    GameObject* deep = Make("Target", a);
    GameObject* b = Make("Target", root);
    // Switching A off leaves the deeper Target inactive in the hierarchy while the one directly
    // under Root stays active. A search that skipped inactive objects, or went level by level,
    // would return b instead of deep.
    a->SetActive(false);
    EXPECT_EQ(Functions::FindObject(root, "Target"), deep);  // inside A, which comes before B
    EXPECT_EQ(Functions::FindObject(root, "Root"), root);
    // The search goes down only: A is a sibling of b, so starting at b doesn't reach it.
    EXPECT_EQ(Functions::FindObject(b, "A"), nullptr);
    EXPECT_EQ(Functions::FindObject(root, "target"), nullptr);  // exact match only
}

TEST_F(FunctionsTest, SetActiveAllComponentsSwitchesBehavioursOnlyOverTheWholeSubtree) {
    GameObject* root = Make("Root");
    GameObject* child = Make("Child", root);
    GameObject* hidden = Make("Hidden", child);
    auto* p1 = root->AddComponent<Probe>();
    auto* p2 = hidden->AddComponent<OtherProbe>();
    // A renderer has an enabled flag too, but it must keep its value when the behaviours around it
    // are switched off.
    auto* renderer = child->AddComponent<engine::MeshRenderer>();
    // The walk has to enter inactive objects to reach p2. Enabled() reports the component's own
    // flag, which is why p2 can read true at the end although its object is still inactive.
    hidden->SetActive(false);

    Functions::SetActiveAllComponents(root, false);
    EXPECT_FALSE(p1->Enabled());
    EXPECT_FALSE(p2->Enabled());
    EXPECT_TRUE(renderer->Enabled());
    Functions::SetActiveAllComponents(root, true);
    EXPECT_TRUE(p1->Enabled());
    EXPECT_TRUE(p2->Enabled());
}

TEST_F(FunctionsTest, LayersAndComponentsCoverEveryDescendantInDepthFirstOrder) {
    GameObject* root = Make("Root");
    GameObject* a = Make("A", root);
    GameObject* a1 = Make("A1", a);
    GameObject* b = Make("B", root);
    b->SetActive(false);
    auto* pr = root->AddComponent<Probe>();
    // B gets its probe before A1 does, so creation order would give pr, pb, pa1, pa1b. Only a walk
    // of the tree gives the expected order, with A1's two probes in the order they were added.
    auto* pb = b->AddComponent<Probe>();
    auto* pa1 = a1->AddComponent<Probe>();
    auto* pa1b = a1->AddComponent<Probe>();

    Functions::SetLayerRecursively(root, 5);
    for (GameObject* go : {root, a, a1, b}) EXPECT_EQ(go->Layer(), 5) << go->Name();

    const std::vector<Probe*> expected{pr, pa1, pa1b, pb};
    EXPECT_EQ(Functions::GetAllComponents<Probe>(root), expected);
}

TEST_F(FunctionsTest, RemoveNullDropsAdjacentNullsAndKeepsOrder) {
    int x = 1, y = 2, z = 3;
    // The two neighbouring nulls catch a loop that erases and then advances: erasing index 1 moves
    // the second null into index 1, and going on to index 2 would skip it.
    std::vector<int*> list{&x, nullptr, nullptr, &y, nullptr, &z};
    Functions::RemoveNull(list);
    EXPECT_EQ(list, (std::vector<int*>{&x, &y, &z}));
}

TEST_F(FunctionsTest, FindNearestKeepsTheEarlierOfEqualCandidatesAndHonoursExclusions) {
    Transform* left = At("Left", {-2, 0, 0});
    Transform* right = At("Right", {2, 0, 0});
    Transform* far = At("Far", {5, 0, 0});

    struct Case {
        const char* name;
        std::vector<Transform*> candidates;
        std::vector<Transform*> exclude;
        Transform* expected;
    };
    // Left and Right are both 2 from the origin and Far is 5, so the first two rows differ only in
    // list order. A later candidate must be strictly nearer to replace the current one; with
    // "nearer or equal" both rows would give the other transform.
    const Case cases[] = {
        {"tie keeps the first", {left, right, far}, {}, left},
        {"tie keeps the first, reversed", {right, left, far}, {}, right},
        {"excluded first", {left, right, far}, {left}, right},
        {"everything excluded", {left, right}, {left, right}, nullptr},
        {"empty list", {}, {}, nullptr},
        {"null entries skipped", {nullptr, far}, {}, far},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Functions::FindNearest(Vector3(0, 0, 0), c.candidates, c.exclude), c.expected);
    }
}

TEST_F(FunctionsTest, FindNearestFromAPointInThePlaneMeasuresInThreeDimensions) {
    // High is 1 away in the plane but about 10.05 in full, against 3 for Side, so dropping z would
    // pick High.
    Transform* high = At("High", {1, 0, 10});  // near in x-y, far in z
    Transform* side = At("Side", {3, 0, 0});
    EXPECT_EQ(Functions::FindNearest(Vector2(0, 0), {high, side}, {}), side);
}

TEST_F(FunctionsTest, FindNearestFromAnObjectNeverFindsItselfAndTheLimitIgnoresDepth) {
    Transform* self = At("Self", {0, 0, 0});
    Transform* deep = At("Deep", {3, 0, 10});
    // Self is at distance 0 and would win every search if it weren't skipped, even though the
    // exclusion list is empty.
    EXPECT_EQ(Functions::FindNearest(self, {self, deep}, {}), deep);

    struct Case {
        float limit;
        Transform* expected;
    };
    // Deep is 3 away in x-y and about 10.44 in full. A limit of 3 still accepts it, so the limit
    // is inclusive and compares the flat distance; 2.99 falls just short.
    for (const Case& c : {Case{3.0f, deep}, Case{2.99f, nullptr}, Case{100.0f, deep}}) {
        SCOPED_TRACE(c.limit);
        EXPECT_EQ(Functions::FindNearest(self, {self, deep}, c.limit, {}), c.expected);
    }
    EXPECT_EQ(Functions::FindNearest(self, {self}, 100.0f, {}), nullptr);
}

TEST_F(FunctionsTest, FindNearestOfComponentsReturnsTheComponentAndExcludesByTransform) {
    GameObject* self = Make("Self");
    auto* mine = self->AddComponent<Probe>();
    GameObject* near = Make("Near");
    near->transform().SetPosition({1, 0, 0});
    auto* nearProbe = near->AddComponent<Probe>();
    GameObject* far = Make("Far");
    far->transform().SetPosition({4, 0, 0});
    auto* farProbe = far->AddComponent<Probe>();

    // The farther probe is listed before the nearer one, so the result must come from distances 4
    // and 1 and not from list order.
    const std::vector<Probe*> probes{mine, farProbe, nearProbe};
    EXPECT_EQ(Functions::FindNearest<Probe>(&self->transform(), probes, {}), nearProbe);
    EXPECT_EQ(Functions::FindNearest<Probe>(&self->transform(), probes, {nearProbe}), farProbe);
    EXPECT_EQ(Functions::FindNearest<Probe>(&self->transform(), probes, {nearProbe, farProbe}), nullptr);
}

TEST_F(FunctionsTest, DOVolumeTweensTheVolumeAndStopsQuietlyWhenTheSourceGoes) {
    GameObject* go = Make("Audio");
    auto* source = go->AddComponent<engine::AudioSource>();
    source->SetVolume(1.0f);
    engine::Tween t = Functions::DOVolume(source, 0.0f, 1.0f);
    tw_.RunFor(0.5);
    // Halfway through the one-second tween only the open range is checked, so the test doesn't
    // depend on the easing curve.
    EXPECT_GT(source->Volume(), 0.0f);
    EXPECT_LT(source->Volume(), 1.0f);
    // This brings the total to 1.1 s, a little past the end, so that rounding in the frame steps
    // can't leave the tween unfinished.
    tw_.RunFor(0.6);
    EXPECT_FLOAT_EQ(source->Volume(), 0.0f);
    EXPECT_FALSE(t.IsActive());

    source->SetVolume(1.0f);
    engine::Tween again = Functions::DOVolume(source, 0.0f, 1.0f);
    // The source is destroyed while its tween is still running. The steps that follow must end the
    // tween without touching the component, and from here on the test may not use source either.
    engine::DestroyImmediate(go);
    tw_.Step(5);
    EXPECT_FALSE(again.IsActive());
}

TEST_F(FunctionsTest, DisableDestroyerRemovesOnlyInactiveDirectChildrenAtTheEndOfTheFrame) {
    GameObject* root = Make("Root");
    Make("A", root);
    GameObject* b = Make("B", root);
    GameObject* c = Make("C", root);
    GameObject* nested = Make("Nested", c);
    b->SetActive(false);
    nested->SetActive(false);

    root->AddComponent<DisableDestroyer>();
    EXPECT_EQ(root->transform().ChildCount(), 3);  // deferred
    tw_.Step();
    ASSERT_EQ(root->transform().ChildCount(), 2);
    EXPECT_EQ(root->transform().GetChild(0)->gameObject().Name(), "A");
    EXPECT_EQ(root->transform().GetChild(1)->gameObject().Name(), "C");
    EXPECT_EQ(c->transform().ChildCount(), 1);  // deeper descendants are left alone
}

TEST_F(FunctionsTest, DisableDestroyerJudgesAChildByItsOwnFlag) {
    GameObject* root = Make("Root");
    root->SetActive(false);
    Make("OwnFlagOn", root);  // inactive in hierarchy, but its own flag is on
    GameObject* off = Make("OwnFlagOff", root);
    off->SetActive(false);
    // Root is inactive, so Awake waits until the object is switched on below. By then OwnFlagOff
    // still has its own flag off, while OwnFlagOn was only held inactive by its parent.
    root->AddComponent<DisableDestroyer>();
    root->SetActive(true);  // Awake runs now
    tw_.Step();
    ASSERT_EQ(root->transform().ChildCount(), 1);
    EXPECT_EQ(root->transform().GetChild(0)->gameObject().Name(), "OwnFlagOn");
}

TEST_F(FunctionsTest, DebuggerWritesOneTaggedLine) {
    using TolvaneScripts::Debugger;
    struct Case {
        void (*log)(std::string_view);
        const char* line;
    };
    const Case cases[] = {
        {&Debugger::LogBlue, "<color=blue> abc</color>"},
        {&Debugger::LogRed, "<color=red> abc</color>"},
        {&Debugger::LogGreen, "<color=green> abc</color>"},
        {&Debugger::LogYellow, "<color=yellow> abc</color>"},
        {&Debugger::LogStars, "******* abc"},
    };
    for (const Case& c : cases) {
        // Clearing before each call makes the line count below cover that call alone. The count is
        // asserted, not just expected, because the next checks index the first line.
        tw_.log().Clear();
        c.log("abc");
        ASSERT_EQ(tw_.log().Lines().size(), 1u);
        EXPECT_EQ(tw_.log().Lines()[0].text, c.line);
        EXPECT_EQ(tw_.log().Lines()[0].level, engine::LogLevel::Info);
    }
}

TEST(StateMapTest, AddStateRefusesADuplicateAndKeepsTheFirstRecord) {
    engine::testing::TestWorld tw;
    StatesMap map;
    int which = 0;
    EXPECT_TRUE(
        Functions::AddState(map, 1, engine::Action<>([&] { which = 1; }), engine::Action<int>([](int) {})));
    EXPECT_FALSE(
        Functions::AddState(map, 1, engine::Action<>([&] { which = 2; }), engine::Action<int>([](int) {})));
    ASSERT_EQ(map.size(), 1u);
    // Running the stored action shows which record was kept: the refused one would set which to 2.
    map.at(1).OnStart();
    EXPECT_EQ(which, 1);
    EXPECT_TRUE(map.at(1).Condition(7));  // the default condition
    EXPECT_TRUE(tw.log().Contains("state 1 is already registered"));
}

}  // namespace

namespace {

TEST(StateMapTest, TypedRecordsStartWithSharedDefaultsThatAcceptEverything) {
    StateDefault<int> a;
    const StateDefault<int> b;
    EXPECT_TRUE(a.Condition(3));
    EXPECT_EQ(a.OnStart, b.OnStart);  // one shared default, not a fresh one per record
    EXPECT_EQ(a.Condition, b.Condition);
    // The defaults can be called as they are, so a record with no handlers set needs no check
    // before use.
    a.OnStart(5);
    a.OnEnd(5);
    a.Handle(5);
    int seen = 0;
    // Assigning replaces the handler in this record only. The shared default stays as it was, so b
    // still holds it and the two now compare unequal.
    a.OnStart = engine::Action<int>([&](int v) { seen = v; });
    a.OnStart(9);
    EXPECT_EQ(seen, 9);
    EXPECT_NE(a.OnStart, b.OnStart);

    // The form without a parameter has shared defaults as well.
    const StateDefault<> c, d;
    EXPECT_EQ(c.OnEnd, d.OnEnd);
    EXPECT_EQ(c.Condition, d.Condition);
}

}  // namespace
