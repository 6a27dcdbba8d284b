// Templates and scenes: building copies, references into each copy, nested templates, the
// creation order, and the errors of a bad tree.
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "fixture.h"

namespace assets_test {
namespace {

using Strings = std::vector<std::string>;

// Writes a small template, a level that nests it twice, and a settings asset they refer to. The
// error cases reuse these files as valid targets.
class TemplateTest : public AssetsTest {
protected:
    TemplateTest() {
        Write("data/s.json", R"({"type": "Settings", "count": 11})");
        // Paths start at the template root and do not include its name, so "Blade" is the child
        // and "." is Spatula itself. The layer, pose and single-number scale are the values that
        // the override test looks for later.
        Write("tools/spatula.json", R"({
            "type": "Template", "name": "Spatula", "layer": 3,
            "transform": {"position": [0, 1, 0], "rotation": [0, 90, 0], "scale": 2},
            "components": [{"type": "Probe", "value": 7},
                           {"type": "Holder", "target": "Blade", "probe": "."}],
            "children": [{"name": "Blade", "components": [{"type": "Probe", "tag": "blade"}]}]
        })");
        // The first nested Spatula changes just its position. The second gets a new name, which
        // keeps the two paths below Tools distinct, and a new layer, and starts inactive.
        Write("levels/level.json", R"({
            "type": "Template", "name": "Level",
            "transform": {"position": [1, 2, 3]},
            "components": [{
                "type": "Holder",
                "target": "Tools/Spatula",
                "targetTransform": "Tools/Spatula/Blade",
                "probe": {"$ref": "Tools/Spatula"},
                "self": ".",
                "probes": ["A", "Tools/Spatula/Blade", null],
                "links": [{"point": "A", "locked": true}, {"point": "Tools"}],
                "settings": "data/s",
                "prefab": "tools/spatula"
            }],
            "children": [
                {"name": "A", "components": [{"type": "Probe", "value": 1}]},
                {"name": "Tools", "children": [
                    {"$template": "tools/spatula", "transform": {"position": [5, 0, 0]}},
                    {"$template": "tools/spatula", "name": "Spare", "active": false, "layer": 4}
                ]}
            ]
        })");
    }

    // Follows a path below the given root and gives null when nothing is there, so that a test can
    // assert on the result before using it.
    static GameObject* Child(GameObject* root, const char* path) {
        Transform* t = root->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
};

TEST_F(TemplateTest, InstantiatedTwiceEachCopysReferencesPointIntoItself) {
    auto level = MustLoad("levels/level");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->Id(), "levels/level");
    EXPECT_EQ(level->NodeCount(), 7u);  // Level, A, Tools, 2 x (Spatula, Blade)
    // Both copies exist before either is checked, so a reference that the second one wrongly wrote
    // into the first would be noticed.
    GameObject* copies[2] = {Instantiate(level), Instantiate(level)};
    ASSERT_TRUE(copies[0] && copies[1]);
    ASSERT_NE(copies[0], copies[1]);
    for (GameObject* copy : copies) {
        // Adds the id of the copy to a failure message, since the same checks run for both.
        SCOPED_TRACE(copy->InstanceId());
        auto* holder = copy->GetComponent<Holder>();
        ASSERT_TRUE(holder);
        GameObject* spatula = Child(copy, "Tools/Spatula");
        GameObject* blade = Child(copy, "Tools/Spatula/Blade");
        GameObject* a = Child(copy, "A");
        ASSERT_TRUE(spatula && blade && a);
        EXPECT_EQ(holder->target.Get(), spatula);
        // The path names an object, and the type of the field decides what is taken from it: here
        // its transform, for probe a Probe.
        EXPECT_EQ(holder->targetTransform.Get(), &blade->transform());
        // The long form {"$ref": path} without a "component" key gives the same result as the
        // plain path.
        EXPECT_EQ(holder->probe.Get(), spatula->GetComponent<Probe>());
        // "." is the template root, which here is also the object that carries this Holder.
        EXPECT_EQ(holder->self.Get(), holder);
        ASSERT_EQ(holder->probes.size(), 3u);
        EXPECT_EQ(holder->probes[0].Get(), a->GetComponent<Probe>());
        EXPECT_EQ(holder->probes[1].Get(), blade->GetComponent<Probe>());
        // The null entry keeps its slot in the list as an empty reference.
        EXPECT_EQ(holder->probes[2].Get(), nullptr);
        ASSERT_EQ(holder->links.size(), 2u);
        EXPECT_EQ(holder->links[0].point.Get(), &a->transform());
        EXPECT_TRUE(holder->links[0].locked);
        EXPECT_EQ(holder->links[1].point.Get(), &Child(copy, "Tools")->transform());
        EXPECT_FALSE(holder->links[1].locked);
        // References were in place before the first creation hook ran.
        EXPECT_EQ(holder->targetAtAwake, spatula);
        // The nested template's own references point into its copy inside this copy.
        auto* inner = spatula->GetComponent<Holder>();
        ASSERT_TRUE(inner);
        // The file says "Blade", counted from the root of the Spatula template. Seen from the
        // level the same object is Tools/Spatula/Blade, so nested paths must be resolved against
        // their own template.
        EXPECT_EQ(inner->target.Get(), blade);
        EXPECT_EQ(inner->probe.Get(), spatula->GetComponent<Probe>());
    }
    // Shared assets are shared by the copies; object references are not.
    EXPECT_NE(copies[0]->GetComponent<Holder>()->target.Get(),
              copies[1]->GetComponent<Holder>()->target.Get());
    // Compares the shared pointers themselves: both copies hold one Settings object, not two with
    // equal contents.
    EXPECT_EQ(copies[0]->GetComponent<Holder>()->settings, copies[1]->GetComponent<Holder>()->settings);
    // Loading the id again gives that same object, so the copies and the database share it.
    EXPECT_EQ(copies[0]->GetComponent<Holder>()->settings.get(), db().Load<Settings>("data/s")->get());
    EXPECT_EQ(copies[0]->GetComponent<Holder>()->prefab.get(), MustLoad("tools/spatula").get());
}

TEST_F(TemplateTest, NestedTemplateTakesItsOverridesAndKeepsTheRest) {
    GameObject* level = Instantiate(MustLoad("levels/level"));
    ASSERT_TRUE(level);
    GameObject* spatula = Child(level, "Tools/Spatula");
    GameObject* spare = Child(level, "Tools/Spare");
    ASSERT_TRUE(spatula && spare);
    EXPECT_EQ(spatula->transform().LocalPosition(), Vector3(5, 0, 0));  // overridden
    // The override gives a transform with a position and nothing else. Rotation and scale must
    // still come from the nested file, which means that a transform is merged key by key.
    EXPECT_LT(math::Angle(spatula->transform().LocalRotation(), math::Euler(0, 90, 0)), 0.01f);
    // The file gives scale as the single number 2, which applies to all three axes.
    EXPECT_EQ(spatula->transform().LocalScale(), Vector3(2));
    EXPECT_EQ(spatula->Layer(), 3);
    EXPECT_TRUE(spatula->ActiveSelf());
    EXPECT_EQ(spatula->GetComponent<Probe>()->value, 7);
    EXPECT_EQ(spare->Layer(), 4);
    EXPECT_FALSE(spare->ActiveSelf());
    // Spare has no transform of its own, so it keeps the position (0, 1, 0) of the template,
    // unlike its sibling at (5, 0, 0).
    EXPECT_EQ(spare->transform().LocalPosition(), Vector3(0, 1, 0));
    // Siblings keep file order.
    ASSERT_EQ(Child(level, "Tools")->transform().ChildCount(), 2);
    // The active Spatula is written before Spare and must be child 0. The count checked just
    // before makes the index valid.
    EXPECT_EQ(Child(level, "Tools")->transform().GetChild(0), &spatula->transform());
}

TEST_F(TemplateTest, CopyUnderAParentKeepsTheTemplatesLocalPose) {
    GameObject* parent = scene().CreateGameObject("Manager");
    // Moving the parent away from the origin makes local and world positions differ; at the origin
    // the test could not tell them apart.
    parent->transform().SetPosition(Vector3(10, 0, 0));
    GameObject* level = Instantiate(MustLoad("levels/level"), &parent->transform());
    ASSERT_TRUE(level);
    EXPECT_EQ(level->transform().Parent(), &parent->transform());
    EXPECT_EQ(level->transform().LocalPosition(), Vector3(1, 2, 3));
    // The parent at 10 plus the local 1 gives 11 on x.
    EXPECT_TRUE(math::ApproxEqual(level->transform().Position(), Vector3(11, 2, 3)));
    // The parent is the one root, so the copy was not left in the root list as well.
    EXPECT_EQ(scene().Roots().size(), 1u);
}

// --- creation order ---

class CreationTest : public AssetsTest {
protected:
    // Two trees that differ only in whether B starts active, so a difference in the trace comes
    // from that flag.
    CreationTest() {
        Write("t/tree.json", Tree(true));
        Write("t/tree_b_off.json", Tree(false));
    }
    // Root{A, B{C}}; Root has two probes.
    static std::string Tree(bool bActive) {
        // The objects A, B and C have untagged probes and show up in the trace by name alone. The
        // two on the root are tagged, as their entries would otherwise look the same.
        return std::string(R"({"type": "Template", "name": "Root",
            "components": [{"type": "Probe", "tag": "p1"}, {"type": "Probe", "tag": "p2"}],
            "children": [
                {"name": "A", "components": [{"type": "Probe"}]},
                {"name": "B", "active": )") +
               (bActive ? "true" : "false") + R"(, "components": [{"type": "Probe"}],
                 "children": [{"name": "C", "components": [{"type": "Probe"}]}]}
            ]})";
    }
};

TEST_F(CreationTest, ChildrenBeforeParentAwakeThenOnEnablePerComponent) {
    Instantiate(MustLoad("t/tree"));
    // C comes before B because children are finished before their parent, and the root comes last.
    // Within an object the components run in file order, and each gets its OnEnable before the
    // next one gets Awake.
    EXPECT_EQ(Trace(), (Strings{"A:Awake", "A:OnEnable", "C:Awake", "C:OnEnable", "B:Awake", "B:OnEnable",
                                "Root.p1:Awake", "Root.p1:OnEnable", "Root.p2:Awake", "Root.p2:OnEnable"}));
}

TEST_F(CreationTest, InactiveObjectGetsNothingUntilActivated) {
    GameObject* root = Instantiate(MustLoad("t/tree_b_off"));
    ASSERT_TRUE(root);
    // C is active itself but sits below the inactive B, so it gets no calls either.
    EXPECT_EQ(Trace(), (Strings{"A:Awake", "A:OnEnable", "Root.p1:Awake", "Root.p1:OnEnable", "Root.p2:Awake",
                                "Root.p2:OnEnable"}));
    // Cleared before the steps, so a hook that ran late while the world advanced would show up in
    // the comparison below.
    Trace().clear();
    tw_.Step(2);
    // The calls must happen inside SetActive, as nothing steps the world before the trace is
    // compared. Children still come before their parent.
    root->transform().Find("B")->gameObject().SetActive(true);
    EXPECT_EQ(Trace(), (Strings{"C:Awake", "C:OnEnable", "B:Awake", "B:OnEnable"}));
}

TEST_F(CreationTest, UnderAnInactiveParentNothingRunsUntilTheParentIsActivated) {
    GameObject* parent = scene().CreateGameObject("Parent");
    parent->SetActive(false);
    // The parent is passed at creation. The objects of the tree are active themselves, so what
    // holds their hooks back is the inactive parent.
    Instantiate(MustLoad("t/tree"), &parent->transform());
    EXPECT_TRUE(Trace().empty());
    parent->SetActive(true);
    // Five probes, one each on A, B and C and two on the root, with Awake and OnEnable each: 5 x 2
    // = 10.
    EXPECT_EQ(Trace().size(), 10u);
    EXPECT_EQ(Trace().front(), "A:Awake");
    EXPECT_EQ(Trace().back(), "Root.p2:OnEnable");
}

TEST_F(CreationTest, DisabledBehaviourIsAwokenButNotEnabled) {
    Write("t/disabled.json", R"({"type": "Template", "name": "X",
        "components": [{"type": "Probe", "enabled": false, "tag": "off"}, {"type": "Probe", "tag": "on"}]})");
    GameObject* x = Instantiate(MustLoad("t/disabled"));
    // The disabled behaviour gets Awake in its usual place but no OnEnable, and it does not hold
    // up the component after it.
    EXPECT_EQ(Trace(), (Strings{"X.off:Awake", "X.on:Awake", "X.on:OnEnable"}));
    // Components are returned in file order, so index 0 is the one tagged "off".
    EXPECT_FALSE(x->GetComponents<Probe>()[0]->Enabled());
}

// --- components whose Component base is not at the start of the object ---

TEST_F(AssetsTest, FieldsAndReferencesReachComponentsBehindAnotherBase) {
    // "." means the template root wherever it is written, so in Kid it names R and not Kid. The
    // two components therefore point at each other.
    Write("t/mi.json", R"({"type": "Template", "name": "R",
        "components": [{"type": "Interfaced", "value": 5, "other": "Kid"}],
        "children": [{"name": "Kid", "components": [{"type": "Marker"}, {"type": "Interfaced", "value": 6, "other": "."}]}]})");
    GameObject* r = Instantiate(MustLoad("t/mi"));
    ASSERT_TRUE(r);
    auto* top = r->GetComponent<Interfaced>();
    auto* kid = r->transform().Find("Kid")->gameObject().GetComponent<Interfaced>();
    ASSERT_TRUE(top && kid);
    EXPECT_EQ(top->value, 5);
    EXPECT_EQ(kid->value, 6);
    EXPECT_EQ(top->other.Get(), kid);
    // A pointer that skipped the offset between the Component part and the whole object would not
    // equal top.
    EXPECT_EQ(kid->other.Get(), top);
    EXPECT_EQ(top->Answer(), 42);
    // Still 0, so writing value and other did not spill into the Interface part that lies before
    // the component.
    EXPECT_EQ(top->padding[0], 0);
}

TEST_F(AssetsTest, ComponentReferenceMatchesDerivedClassesAndCanNameOne) {
    // S carries a Marker, then a SpecialProbe with value 2, then a plain Probe with value 3. The
    // order matters, because a reference takes the first component that fits.
    Write("t/derived.json", R"({"type": "Template", "name": "R",
        "components": [{"type": "Holder", "probe": "S", "probes": [{"$ref": "S", "component": "SpecialProbe"}, "S"]}],
        "children": [{"name": "S", "components": [{"type": "Marker"}, {"type": "SpecialProbe", "value": 2}, {"type": "Probe", "value": 3}]}]})");
    GameObject* r = Instantiate(MustLoad("t/derived"));
    ASSERT_TRUE(r);
    auto* holder = r->GetComponent<Holder>();
    GameObject& s = r->transform().Find("S")->gameObject();
    // The search includes derived classes, so the SpecialProbe counts and the result has two
    // entries, with the SpecialProbe first.
    auto probes = s.GetComponents<Probe>();
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(holder->probe.Get(), probes[0]);  // the first component that is a Probe
    EXPECT_EQ(holder->probes[0].Get(), probes[0]);
    // The value 2 belongs to the SpecialProbe; 3 would mean that only an exact class match was
    // accepted.
    EXPECT_EQ(holder->probe->value, 2);
}

// --- scenes ---

TEST_F(AssetsTest, SceneRootsAreBuiltInFileOrderAndReferToEachOther) {
    // A scene has several roots, so its paths begin with the name of a root. Manager refers to
    // Screens, which comes after it in the file, so references may point forward.
    Write("scenes/main.json", R"({"type": "Scene", "roots": [
        {"name": "Manager", "components": [{"type": "Holder", "target": "Screens/Start", "probe": "Screens/Start"}]},
        {"name": "Screens", "children": [{"name": "Start", "components": [{"type": "Probe"}]}]},
        {"$template": "t/solo", "name": "Solo"}
    ]})");
    Write("t/solo.json", R"({"type": "Template", "components": [{"type": "Probe", "tag": "solo"}]})");
    // An object that is there before the load shows that a scene is added to the world and does
    // not replace its contents.
    scene().CreateGameObject("Existing");
    auto roots = db().LoadScene("scenes/main");
    ASSERT_TRUE(roots.Ok()) << roots.ErrorText();
    ASSERT_EQ(roots->size(), 3u);
    // One existing object plus three roots from the file. The list returned by the load holds just
    // the three.
    ASSERT_EQ(scene().Roots().size(), 4u);
    EXPECT_EQ(scene().Roots()[0]->Name(), "Existing");
    EXPECT_EQ(scene().Roots()[1]->Name(), "Manager");
    EXPECT_EQ(scene().Roots()[2]->Name(), "Screens");
    EXPECT_EQ(scene().Roots()[3]->Name(), "Solo");
    GameObject* start = scene().Find("Screens/Start");
    EXPECT_EQ((*roots)[0]->GetComponent<Holder>()->target.Get(), start);
    // Roots in file order, each depth first with children before the parent.
    EXPECT_EQ(Trace(), (Strings{"Start:Awake", "Start:OnEnable", "Solo.solo:Awake", "Solo.solo:OnEnable"}));
    // A scene file can also be named by its path.
    auto again = LoadScene(Root() + "/scenes/main.json");
    ASSERT_TRUE(again.Ok()) << again.ErrorText();
    // Loading again builds a second set of roots: 4 + 3 = 7.
    EXPECT_EQ(scene().Roots().size(), 7u);
}

TEST_F(AssetsTest, TemplateRootWithoutANameIsNamedAfterItsFile) {
    // The name comes from the last part of the id, without the folder and the extension.
    Write("t/unnamed_thing.json", R"({"type": "Template"})");
    GameObject* go = Instantiate(MustLoad("t/unnamed_thing"));
    ASSERT_TRUE(go);
    EXPECT_EQ(go->Name(), "unnamed_thing");
}

// --- errors ---

struct TreeErrorCase {
    const char* name;
    const char* file;       // written to t/bad.json
    const char* errorFile;  // the file the error must name, relative to the root
    const char* pointer;
    const char* message;
};

TEST_F(TemplateTest, BadTreesAreReportedWithFilePointerAndReason) {
    // Refers to t/bad, which does not exist yet. It matters in the cycle row, where t/bad in turn
    // nests t/b.
    Write("t/b.json", R"({"type": "Template", "children": [{"$template": "t/bad"}]})");
    // The fault lies in this nested file, so the error has to name it and not the file that was
    // loaded.
    Write("t/broken_inner.json", R"({"type": "Template", "children": [{"name": "X", "layer": "two"}]})");
    // A pointer names the offending key where there is one and the enclosing object where a key is
    // missing, so a scene without roots has the empty pointer. In the cycle row the error stands
    // in t/b.json, because that is where the chain comes back to t/bad. An object reference has no
    // component to choose, so "component" is an unknown key there.
    const TreeErrorCase cases[] = {
        {"unknown component",
         R"({"type": "Template", "children": [{"components": [{"type": "Probe"}, {"type": "Spatul"}]}]})",
         "t/bad.json", "/children/0/components/1/type",
         R"(unknown component type "Spatul" (registered: Holder, Interfaced, Marker, Probe, SpecialProbe))"},
        {"missing reference target",
         R"({"type": "Template", "name": "Level", "components": [{"type": "Holder", "target": "Tools/Spatul"}], "children": [{"name": "Tools"}]})",
         "t/bad.json", "/components/0/target",
         R"(no object at path "Tools/Spatul" below the template root "Level")"},
        {"object without the component",
         R"({"type": "Template", "components": [{"type": "Holder", "probe": "A"}], "children": [{"name": "A", "components": [{"type": "Marker"}]}]})",
         "t/bad.json", "/components/0/probe",
         R"(object "A" has no component of type Probe (it has: Transform, Marker))"},
        {"named component absent",
         R"({"type": "Template", "components": [{"type": "Holder", "probe": {"$ref": "A", "component": "SpecialProbe"}}], "children": [{"name": "A", "components": [{"type": "Probe"}]}]})",
         "t/bad.json", "/components/0/probe",
         R"(object "A" has no component "SpecialProbe" (it has: Transform, Probe))"},
        {"named component of another class",
         R"({"type": "Template", "components": [{"type": "Holder", "self": {"$ref": ".", "component": "Probe"}}, {"type": "Probe"}]})",
         "t/bad.json", "/components/0/self", R"(component "Probe" on the root is not a Holder)"},
        {"component key on an object reference",
         R"({"type": "Template", "components": [{"type": "Holder", "target": {"$ref": ".", "component": "Holder"}}]})",
         "t/bad.json", "/components/0/target/component", R"(unknown key "component")"},
        {"reference of a wrong kind",
         R"({"type": "Template", "components": [{"type": "Holder", "target": 3}]})", "t/bad.json",
         "/components/0/target", "expected a path"},
        {"layer out of range", R"({"type": "Template", "children": [{}, {"layer": 40}]})", "t/bad.json",
         "/children/1/layer", "expected a layer from 0 to 31, got 40"},
        {"enabled on a plain component",
         R"({"type": "Template", "components": [{"type": "Marker", "enabled": false}]})", "t/bad.json",
         "/components/0/enabled", "Marker is not a behaviour"},
        {"unknown object key", R"({"type": "Template", "childs": []})", "t/bad.json", "/childs",
         R"(unknown key "childs" (expected one of: type, name, layer, active, transform, components, children))"},
        {"unknown transform key", R"({"type": "Template", "children": [{"transform": {"pos": [0, 0, 0]}}]})",
         "t/bad.json", "/children/0/transform/pos", R"(unknown key "pos")"},
        {"bad scale", R"({"type": "Template", "transform": {"scale": "big"}})", "t/bad.json",
         "/transform/scale", "expected a scale [x, y, z] or one number"},
        {"transform as a component", R"({"type": "Template", "components": [{"type": "Transform"}]})",
         "t/bad.json", "/components/0/type", "every object has its Transform already"},
        {"component without type", R"({"type": "Template", "components": [{"value": 1}]})", "t/bad.json",
         "/components/0", R"(a component needs a "type")"},
        {"unknown component field", R"({"type": "Template", "components": [{"type": "Probe", "valeu": 1}]})",
         "t/bad.json", "/components/0/valeu", R"(unknown field "valeu" of Probe (its fields: value, tag))"},
        {"missing nested template", R"({"type": "Template", "children": [{"$template": "t/none"}]})",
         "t/bad.json", "/children/0/$template", R"(no asset "t/none")"},
        {"nested data asset", R"({"type": "Template", "children": [{"$template": "data/s"}]})", "t/bad.json",
         "/children/0/$template", R"(asset "data/s" is a Settings, expected a Template)"},
        {"nested template with extra keys",
         R"({"type": "Template", "children": [{"$template": "tools/spatula", "components": []}]})",
         "t/bad.json", "/children/0/components", R"(unknown key "components")"},
        {"error inside a nested template",
         R"({"type": "Template", "children": [{"$template": "t/broken_inner"}]})", "t/broken_inner.json",
         "/children/0/layer", R"(expected an integer, got a string ("two"))"},
        {"cycle of nested templates", R"({"type": "Template", "children": [{"$template": "t/b"}]})",
         "t/b.json", "/children/0/$template", "cycle of asset references: t/bad -> t/b -> t/bad"},
        {"scene without roots", R"({"type": "Scene"})", "t/bad.json", "", R"(a scene needs "roots")"},
    };
    for (const TreeErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows reuse the id t/bad with different contents. Without emptying the cache, a row
        // could be judged by what an earlier one had loaded.
        db().ClearCache();
        Write("t/bad.json", c.file);
        auto loaded = db().LoadTemplate("t/bad");
        // Stops the test if the bad tree loads, because the lines below need the error.
        ASSERT_FALSE(loaded.Ok());
        const ContentError& e = loaded.Error();
        EXPECT_EQ(e.File(), Root() + "/" + c.errorFile) << e.what();
        EXPECT_EQ(e.Pointer(), c.pointer) << e.what();
        EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.what();
        if (std::string(c.errorFile) != "t/bad.json") {  // the trail names where it was referenced from
            // The rows whose error lies in another file both nest it as the first child of the
            // root, so one fixed pointer serves here. A new row that nests elsewhere would need
            // its own.
            EXPECT_NE(std::string(e.what()).find("referenced from " + Root() +
                                                 "/t/bad.json at /children/0/$template"),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST_F(TemplateTest, FailedSceneBuildsNothing) {
    // The valid root comes first. If objects were created while the file is still being read,
    // "Fine" would exist by the time the second root fails.
    Write("scenes/bad.json", R"({"type": "Scene", "roots": [
        {"name": "Fine", "components": [{"type": "Probe"}]},
        {"name": "Wrong", "components": [{"type": "Holder", "target": "Nowhere"}]}
    ]})");
    const std::size_t before = scene().ObjectCount();
    auto roots = db().LoadScene("scenes/bad");
    ASSERT_FALSE(roots.Ok());
    // Pointers in a scene start at the "roots" list, so the second root is /roots/1.
    EXPECT_EQ(roots.Error().Pointer(), "/roots/1/components/0/target");
    EXPECT_NE(roots.Error().Message().find("among the scene roots"), std::string::npos) << roots.ErrorText();
    // The count is the same as before the load, so the valid first root was not left behind
    // either.
    EXPECT_EQ(scene().ObjectCount(), before);
    // The probe on "Fine" would have recorded an Awake had it been created, even if it was removed
    // again afterwards.
    EXPECT_TRUE(Trace().empty());
}

}  // namespace
}  // namespace assets_test
