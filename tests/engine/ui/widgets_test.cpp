/*
 * Runs a small interface frame by frame and checks two results: when a tap becomes a click, and
 * which graphics are drawn, in what order and colour. The button tests build a ButtonScene and
 * send it taps through UiWorld, whose pointer helpers each step the world, then look at what the
 * click listeners did or at the button's tint. The draw list tests change the hierarchy and
 * rebuild the list straight away with no step between, so the list must reflect the current state
 * of the objects. Names taken from the items stand for the drawing order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

using namespace engine;
using namespace ui_test;

namespace {

using Strings = std::vector<std::string>;

// --- buttons --------------------------------------------------------------------------------

struct ButtonScene : UiWorld {
    // The listener captures this, so a ButtonScene has to stay where it was built; a copy would
    // still count clicks in the first object.
    ButtonScene() {
        panel = Fill("Panel", canvas);
        // The panel covers the canvas. With its image out of the ray cast, a tap that the button
        // and label don't take lands on nothing instead of on the panel.
        panel->GetComponent<Image>()->SetRaycastTarget(false);
        GameObject* go = Box("Button", panel, {0, 0}, {200, 100});
        button = go->AddComponent<Button>();
        button->OnClick().AddListener([this] { ++clicks; });
        label = GameObject::Create("Label", &go->transform());
        label->AddComponent<Text>()->SetText("PLAY");  // fills the button: taps land on the label
    }
    GameObject* panel;
    GameObject* label;
    Button* button;
    int clicks = 0;
};

// One tap is made per case. The setup changes a finished scene and may be null for no change;
// clicks is the count expected after that tap, and the name labels a failure.
struct ButtonCase {
    const char* name;
    std::function<void(ButtonScene&)> setup;
    int clicks;
};

TEST(UiButton, ClickFiresOnlyForAnActiveInteractableButton) {
    // Interactability and ray cast blocking on a group above reach down to the button, while alpha
    // does not: a group at alpha 0 draws nothing but still lets the click through.
    const ButtonCase cases[] = {
        {"plain", nullptr, 1},
        {"not interactable", [](ButtonScene& s) { s.button->SetInteractable(false); }, 0},
        {"component disabled", [](ButtonScene& s) { s.button->SetEnabled(false); }, 0},
        {"object inactive", [](ButtonScene& s) { s.button->gameObject().SetActive(false); }, 0},
        {"group above not interactable",
         [](ButtonScene& s) { s.panel->AddComponent<CanvasGroup>()->SetInteractable(false); }, 0},
        {"group above blocks ray casts",
         [](ButtonScene& s) { s.panel->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); }, 0},
        {"faded-out group still clicks",
         [](ButtonScene& s) { s.panel->AddComponent<CanvasGroup>()->SetAlpha(0); }, 1},
        {"label not a raycast target: the button's image takes the tap",
         [](ButtonScene& s) { s.label->GetComponent<Text>()->SetRaycastTarget(false); }, 1},
        {"listeners removed", [](ButtonScene& s) { s.button->OnClick().RemoveAllListeners(); }, 0},
    };
    for (const ButtonCase& c : cases) {
        // A fresh scene for each case keeps one setup from affecting the next, and starts the
        // count at 0.
        ButtonScene s;
        // A std::function made from nullptr is empty, and calling it would throw, hence the test
        // first.
        if (c.setup) c.setup(s);
        // This is the middle of the 720x1280 screen, where the button is centred.
        s.Tap({360, 640});
        EXPECT_EQ(s.clicks, c.clicks) << c.name;
    }
}

TEST(UiButton, ListenersRunInOrderAndChangesDuringAClickWaitOrStop) {
    ButtonScene s;
    Strings ran;
    ClickEvent& click = s.button->OnClick();
    // Removes the counting listener that ButtonScene added, so the event holds just the listeners
    // under test.
    click.RemoveAllListeners();
    // What "offer the next step" does: the action, then hide the button; the handlers stay.
    click.AddListener([&] { ran.push_back("action"); });
    click.AddListener([&] {
        ran.push_back("hide");
        s.button->gameObject().SetActive(false);
    });
    s.Tap({360, 640});
    EXPECT_EQ(ran, (Strings{"action", "hide"}));
    s.Tap({360, 640});
    EXPECT_EQ(ran.size(), 2u) << "a hidden button takes no taps";

    // A listener that replaces every listener: the rest of this click is skipped and the new
    // listener waits for the next click.
    s.button->gameObject().SetActive(true);
    ran.clear();
    click.RemoveAllListeners();
    // This listener goes on using its captured reference after RemoveAllListeners has dropped it,
    // so the event must keep the running callable alive until it returns.
    click.AddListener([&] {
        ran.push_back("replace");
        click.RemoveAllListeners();
        click.AddListener([&] { ran.push_back("new"); });
    });
    click.AddListener([&] { ran.push_back("skipped"); });
    s.Tap({360, 640});
    EXPECT_EQ(ran, (Strings{"replace"}));
    s.Tap({360, 640});
    EXPECT_EQ(ran, (Strings{"replace", "new"}));
    // The replacing and skipped listeners are gone for good, which leaves the one added during the
    // earlier click.
    EXPECT_EQ(click.ListenerCount(), 1);
}

TEST(UiButton, PressTintsTheTargetGraphicWithoutChangingItsColour) {
    ButtonScene s;
    Image* image = s.button->GetComponent<Image>();
    // A colour other than white lets the test tell the graphic's own colour from the tint laid
    // over it.
    image->SetColor(Color(1, 0, 0, 1));
    s.tw.Step();
    EXPECT_EQ(image->Tint(), s.button->NormalColor());
    s.Down(360, 640);
    EXPECT_TRUE(s.button->IsPressed());
    EXPECT_EQ(image->Tint(), s.button->PressedColor());
    EXPECT_EQ(image->Color(), Color(1, 0, 0, 1));
    // The release is at (100, 100), well off the button, and must still end the press and bring
    // back the normal tint.
    s.Up(100, 100);
    EXPECT_FALSE(s.button->IsPressed());
    EXPECT_EQ(image->Tint(), s.button->NormalColor());

    s.panel->AddComponent<CanvasGroup>()->SetInteractable(false);
    // The button picks up the group's change when the world steps, so the tint is read after a
    // frame.
    s.tw.Step();
    EXPECT_EQ(image->Tint(), s.button->DisabledColor());
    // The draw list shows colour x tint.
    const std::vector<UiDrawItem> items = BuildUiDrawList(s.tw.world());
    ASSERT_EQ(items.size(), 3u);  // panel, button, label
    // A parent comes before its children in the list, which puts the button's image between the
    // panel and the label.
    EXPECT_EQ(items[1].graphic.Get(), image);
    EXPECT_EQ(items[1].color, (Color(1, 0, 0, 1) * s.button->DisabledColor()));
}

// --- draw list ------------------------------------------------------------------------------

Strings NamesOf(const std::vector<UiDrawItem>& items) {
    Strings names;
    // Follows each item's graphic to its object, so call this while the listed graphics still
    // exist.
    for (const UiDrawItem& item : items) names.push_back(item.graphic->gameObject().Name());
    return names;
}

TEST_F(UiFixture, DrawListFollowsSortingLayersThenHierarchy) {
    Fill("Back", canvas);
    GameObject* a = Box("A", canvas, {-50, 0}, {200, 200});
    Box("B", canvas, {50, 0}, {200, 200});
    GameObject* c = Box("C", a, {0, 0}, {40, 40});
    // This canvas is made last but has order -1, so its image comes first. Within a canvas the
    // walk goes depth first: C, a child of A, precedes A's sibling B.
    Fill("Under", MakeCanvas("Underlay", -1));
    EXPECT_EQ(NamesOf(BuildUiDrawList(tw.world())), (Strings{"Under", "Back", "A", "C", "B"}));

    // A nested canvas that overrides sorting takes C out of its parent's layer. At order 2 it is
    // drawn after B, although it stays a child of A.
    auto* lifted = c->AddComponent<Canvas>();
    lifted->SetOverrideSorting(true);
    lifted->SetSortingOrder(2);
    const std::vector<UiDrawItem> items = BuildUiDrawList(tw.world());
    EXPECT_EQ(NamesOf(items), (Strings{"Under", "Back", "A", "B", "C"}));
    EXPECT_EQ(items.back().sortingOrder, 2);
    EXPECT_EQ(items.front().sortingOrder, -1);

    // Opening a panel moves it last among its siblings: it draws on top.
    lifted->SetOverrideSorting(false);
    // With the override off, the order of 2 no longer counts and C travels with its parent.
    a->transform().SetAsLastSibling();
    EXPECT_EQ(NamesOf(BuildUiDrawList(tw.world())), (Strings{"Under", "Back", "B", "A", "C"}));
}

TEST_F(UiFixture, DrawListAppliesCanvasGroupAlphaAndSkipsWhatShowsNothing) {
    GameObject* panel = Fill("Panel", canvas);
    panel->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    GameObject* card = Box("Card", panel, {0, 0}, {300, 300});
    card->GetComponent<Image>()->SetColor(Color(0.2f, 0.4f, 0.6f, 0.8f));
    card->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    GameObject* labelObject = Box("Label", card, {0, 0}, {200, 50});
    // Box always adds an Image. It is removed so that the object's one graphic is the Text added
    // next.
    DestroyImmediate(labelObject->GetComponent<Image>());
    Text* label = labelObject->AddComponent<Text>();
    label->SetText("AMAZING!");
    label->SetOutlineColor(Color(0, 0, 0, 0.5f));
    label->SetOutlineWidth(2);
    Box("Hidden", card, {0, 0}, {10, 10})->GetComponent<Image>()->SetColor(Color(1, 1, 1, 0));
    GameObject* empty = Box("Empty", card, {0, 0}, {10, 10});
    DestroyImmediate(empty->GetComponent<Image>());
    empty->AddComponent<Text>();

    std::vector<UiDrawItem> items = BuildUiDrawList(tw.world());
    ASSERT_EQ(NamesOf(items), (Strings{"Panel", "Card", "Label"}));
    EXPECT_FLOAT_EQ(items[0].color.a, 0.5f);
    // Nested groups multiply: 0.5 for the panel times 0.5 for the card gives 0.25, so the card's
    // own 0.8 becomes 0.2.
    EXPECT_FLOAT_EQ(items[1].color.a, 0.8f * 0.25f);
    EXPECT_FLOAT_EQ(items[1].color.g, 0.4f) << "only alpha is faded";
    EXPECT_EQ(items[2].kind, UiDrawKind::Text);
    EXPECT_FLOAT_EQ(items[2].color.a, 0.25f);
    // The outline has its own alpha and fades with the groups too: 0.5 x 0.25 = 0.125.
    EXPECT_FLOAT_EQ(items[2].outlineColor.a, 0.5f * 0.25f);
    EXPECT_FLOAT_EQ(items[2].outlineWidth, 2);

    // A praise label fading in: alpha 0 draws nothing, any alpha above draws.
    label->SetColor(label->Color().WithAlpha(0));
    // The label leaves the list on its own alpha, even though its outline colour still has alpha
    // 0.5.
    EXPECT_EQ(NamesOf(BuildUiDrawList(tw.world())), (Strings{"Panel", "Card"}));
    panel->GetComponent<CanvasGroup>()->SetAlpha(0);
    EXPECT_TRUE(BuildUiDrawList(tw.world()).empty());
}

// A builder kept from frame to frame: what it gives matches a fresh build as the interface
// grows, shrinks to nothing and comes back, with nothing of an earlier frame left in it.
TEST_F(UiFixture, AReusedDrawListBuilderMatchesAFreshBuild) {
    UiDrawListBuilder builder;
    // Builds both ways from the same state and compares them item by item. It returns the names so
    // the caller can also check them against a written list, since two builds could agree and both
    // be wrong.
    auto same = [&](const char* when) -> Strings {
        SCOPED_TRACE(when);
        const std::vector<UiDrawItem>& reused = builder.Build(tw.world());
        const std::vector<UiDrawItem> fresh = BuildUiDrawList(tw.world());
        EXPECT_EQ(NamesOf(reused), NamesOf(fresh));
        EXPECT_EQ(reused.size(), fresh.size());
        // A size mismatch is reported without stopping the test, so the loop ends at the shorter
        // list to stay in range.
        for (std::size_t i = 0; i < std::min(reused.size(), fresh.size()); ++i) {
            EXPECT_EQ(reused[i].sortingOrder, fresh[i].sortingOrder);
            EXPECT_EQ(reused[i].color, fresh[i].color);
            EXPECT_EQ(reused[i].corners, fresh[i].corners);
        }
        return NamesOf(reused);
    };
    GameObject* back = Fill("Back", canvas);
    GameObject* a = Box("A", canvas, {-50, 0}, {200, 200});
    Box("B", canvas, {50, 0}, {200, 200});
    Fill("Under", MakeCanvas("Underlay", -1));
    EXPECT_EQ(same("two layers"), (Strings{"Under", "Back", "A", "B"}));
    auto* lifted = a->AddComponent<Canvas>();
    lifted->SetOverrideSorting(true);
    lifted->SetSortingOrder(3);
    EXPECT_EQ(same("three layers"), (Strings{"Under", "Back", "B", "A"}));
    // One step drops an item and a layer together: Back turns transparent and A returns from layer
    // 3 to its parent's.
    back->GetComponent<Image>()->SetColor(Color(1, 1, 1, 0));
    lifted->SetOverrideSorting(false);
    EXPECT_EQ(same("fewer items and layers"), (Strings{"Under", "A", "B"}));
    // Underlay is a root canvas of its own, so switching off the main canvas leaves its image.
    canvas->SetActive(false);
    EXPECT_EQ(same("main canvas off"), (Strings{"Under"}));
    canvas->SetActive(true);
    // Back is still transparent, so the main canvas returns with A and B, and the new child C
    // falls between them.
    Box("C", a, {0, 0}, {40, 40});
    EXPECT_EQ(same("back again, one more"), (Strings{"Under", "A", "C", "B"}));
}

TEST_F(UiFixture, DrawListCarriesTheElementsTransformForScaledAndTurnedLabels) {
    GameObject* go = Box("Praise", canvas, {0, 100}, {200, 50});
    DestroyImmediate(go->GetComponent<Image>());
    go->AddComponent<Text>()->SetText("WOW!");
    go->transform().SetLocalScale({0.5f, 0.5f, 1});
    tw.world().SetScreenSize(1440, 2560);  // canvas scale 2
    const std::vector<UiDrawItem> items = BuildUiDrawList(tw.world());
    ASSERT_EQ(items.size(), 1u);
    const UiDrawItem& item = items[0];
    EXPECT_FLOAT_EQ(item.canvasScale, 2);
    // The rect stays in the element's own units; neither the 0.5 scale nor the canvas scale
    // changes its width of 200.
    EXPECT_FLOAT_EQ(item.rect.width, 200);
    // One canvas unit of the label is 2 x 0.5 pixels; its centre is 100 units above the middle.
    EXPECT_NEAR(item.toScreen.axisX.x, 1.0f, 1e-5f);
    // 200 units wide x 2 for the canvas x 0.5 for the object gives 200 pixels between opposite
    // corners.
    EXPECT_NEAR(item.corners[2].x - item.corners[0].x, 200.0f, 1e-3f);
    // The object's own scale does not shrink its offset: the middle of 2560 is 1280, and 100 units
    // x canvas scale 2 adds 200.
    EXPECT_NEAR(item.toScreen.origin.y, 1280 + 200, 1e-3f);
}

}  // namespace
