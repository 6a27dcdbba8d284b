/*
 * Checks which interface element lies under a screen point, using a fixed scene of overlapping
 * boxes on a full-screen background. The table changes one aspect of a new scene per case, such as
 * sibling order, canvas sorting, groups or enabled state, and compares the name of the topmost
 * hit. The remaining tests look at the full ordered hit list, at the pointer-over-interface query
 * and at a canvas added and removed while the scene runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/scene.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "ui_fixture.h"

using namespace engine;
using namespace ui_test;

namespace {

// Back fills the screen; A (x 210..410) and B (x 310..510) overlap, both y 540..740, B the later
// sibling; C (x 290..330, y 620..660) is A's child.
struct HitScene : UiWorld {
    HitScene() {
        back = Fill("Back", canvas);
        a = Box("A", canvas, {-50, 0}, {200, 200});
        b = Box("B", canvas, {50, 0}, {200, 200});
        c = Box("C", a, {0, 0}, {40, 40});
    }
    GameObject *back, *a, *b, *c;
};

// Makes the scene's objects and helpers direct members of a TEST_F body. The table test uses a
// plain TEST instead, since it needs a new scene for each case.
class HitTest : public ::testing::Test, public HitScene {};

// A null setup leaves the scene as built. The point is in screen pixels.
struct HitCase {
    const char* name;
    std::function<void(HitScene&)> setup;
    Vector2 point;
    const char* expected;  // "" = nothing
};

// The points are chosen by what overlaps there: (320,640) lies in A, B and C, (300,640) in A and C
// but left of B, and (250,640) in A alone, with Back behind them all. B's exact corner (510,740)
// still counts as inside. When something hides the expected winner, the hit falls to the next one
// down, such as C once B is out.
TEST(UiHitTest, TopmostRaycastTargetWins) {
    const HitCase cases[] = {
        {"later sibling over the earlier one's child", nullptr, {320, 640}, "B"},
        {"child over its parent", nullptr, {300, 640}, "C"},
        {"parent alone", nullptr, {250, 640}, "A"},
        {"edges count", nullptr, {510, 740}, "B"},
        {"background", nullptr, {100, 100}, "Back"},
        {"off screen", nullptr, {-5, 5}, ""},
        {"raycastTarget off",
         [](HitScene& t) { t.b->GetComponent<Image>()->SetRaycastTarget(false); },
         {320, 640},
         "C"},
        {"inactive", [](HitScene& t) { t.b->SetActive(false); }, {320, 640}, "C"},
        {"graphic disabled",
         [](HitScene& t) { t.b->GetComponent<Image>()->SetEnabled(false); },
         {320, 640},
         "C"},
        {"group blocks no ray casts",
         [](HitScene& t) { t.b->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); },
         {320, 640},
         "C"},
        {"group on the parent hides the child too",
         [](HitScene& t) { t.a->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); },
         {300, 640},
         "Back"},
        {"disabled group has no effect",
         [](HitScene& t) {
             auto* g = t.b->AddComponent<CanvasGroup>();
             g->SetBlocksRaycasts(false);
             // Disabling the component cancels its setting, so B is hit again although the group
             // still says it blocks no ray casts.
             g->SetEnabled(false);
         },
         {320, 640},
         "B"},
        {"transparent still takes hits",
         [](HitScene& t) {
             // Neither a clear colour nor a group alpha of 0 affects hits: visibility and hit
             // testing are separate, and switching hits off takes raycastTarget or blocksRaycasts.
             t.b->GetComponent<Image>()->SetColor(Color::Clear());
             t.b->AddComponent<CanvasGroup>()->SetAlpha(0);
         },
         {320, 640},
         "B"},
        {"moved last among siblings",
         [](HitScene& t) { t.a->transform().SetAsLastSibling(); },
         {320, 640},
         "C"},
        {"override sorting lifts the child over B",
         [](HitScene& t) {
             auto* cv = t.c->AddComponent<Canvas>();
             // A nested canvas's order counts only with this flag on. The next case sets order 5
             // without it and B stays on top.
             cv->SetOverrideSorting(true);
             cv->SetSortingOrder(1);
         },
         {320, 640},
         "C"},
        {"nested canvas without override sorts with its parent",
         [](HitScene& t) { t.c->AddComponent<Canvas>()->SetSortingOrder(5); },
         {320, 640},
         "B"},
        {"override sorting below the root layer",
         [](HitScene& t) {
             auto* cv = t.b->AddComponent<Canvas>();
             cv->SetOverrideSorting(true);
             // Order -1 puts B beneath the whole root layer, including Back, which covers the
             // screen and therefore takes the hit at (450,640).
             cv->SetSortingOrder(-1);
         },
         {450, 640},
         "Back"},
        {"override sorting lifts a parent with its children",
         [](HitScene& t) {
             // C sorts within A's canvas, so it rises along with A and, as the child, stays above
             // it.
             auto* cv = t.a->AddComponent<Canvas>();
             cv->SetOverrideSorting(true);
             cv->SetSortingOrder(1);
         },
         {320, 640},
         "C"},
        {"disabled nested canvas hides its subtree",
         [](HitScene& t) { t.a->AddComponent<Canvas>()->SetEnabled(false); },
         {300, 640},
         "Back"},
        {"higher root canvas on top",
         [](HitScene& t) {
             // Top covers only x 355..365 and y 635..645, around the tested point, where A and B
             // lie as well. Its canvas's order of 5 outranks both.
             t.Box("Top", t.MakeCanvas("Overlay", 5), {0, 0}, {10, 10});
         },
         {360, 640},
         "Top"},
        {"lower root canvas underneath",
         [](HitScene& t) { t.Fill("Under", t.MakeCanvas("Underlay", -5)); },
         {100, 100},
         "Back"},
        {"later root canvas of equal order on top",
         [](HitScene& t) { t.Fill("Later", t.MakeCanvas("Second", 0)); },
         {100, 100},
         "Later"},
        {"disabled root canvas",
         [](HitScene& t) { t.canvas->GetComponent<Canvas>()->SetEnabled(false); },
         {100, 100},
         ""},
    };
    for (const HitCase& hc : cases) {
        HitScene t;
        if (hc.setup) hc.setup(t);
        EXPECT_EQ(t.HitAt(hc.point.x, hc.point.y), hc.expected) << hc.name;
    }
}

// The order is the reverse of drawing: the later sibling B, then A's child C before A itself, and
// the background last.
TEST_F(HitTest, RaycastAllListsEveryHitTopmostFirst) {
    std::vector<std::string> names;
    for (const UiRaycastHit& hit : events().RaycastAll({320, 640})) names.push_back(hit.gameObject->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"B", "C", "A", "Back"}));
    EXPECT_TRUE(events().IsPointerOverUI({320, 640}));
    // With Back out of the way nothing is left at (100,100), so the query can return false.
    back->GetComponent<Image>()->SetRaycastTarget(false);
    EXPECT_FALSE(events().IsPointerOverUI({100, 100}));
    // The frame's pointer position.
    input().PointerMove({250, 600});
    // The query without an argument uses the pointer position taken in by a frame, so the move
    // needs a step first. With Back switched off, A is the only element at (250,600).
    tw.Step();
    EXPECT_TRUE(events().IsPointerOverUI());
}

TEST_F(HitTest, HighlightCanvasAddedAtRunTimeAndDestroyedAtTheFrameEnd) {
    // What a highlight does to an element: a canvas with override sorting and order 1 on it.
    auto* highlight = a->AddComponent<Canvas>();
    highlight->SetOverrideSorting(true);
    highlight->SetSortingOrder(1);
    EXPECT_EQ(HitAt(320, 640), "C");
    // The point (400,600) lies in A and B but outside C, so it shows whether A itself has risen
    // above B.
    EXPECT_EQ(HitAt(400, 600), "A");
    Destroy(highlight);
    EXPECT_EQ(HitAt(400, 600), "A") << "the canvas works until the frame ends";
    // Destroy takes effect at the end of this frame. After that A falls back to its place in the
    // root canvas, under its later sibling B.
    tw.Step();
    EXPECT_EQ(HitAt(400, 600), "B");
    EXPECT_EQ(HitAt(320, 640), "B");
}

}  // namespace
