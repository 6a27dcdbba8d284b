// Interface components read from a template file through their field descriptions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/assets/template.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

using namespace engine;
using namespace ui_test;

namespace {

class UiContentTest : public UiFixture {
protected:
    // An ofstream creates files but not directories, so the "ui" folder has to exist before a test
    // calls Write. The registered strings are the names that the templates below put in each
    // component's "type", and registering here means they are in place before a template loads.
    UiContentTest() {
        root_ = std::filesystem::path(tw.dataDir()) / "content";
        std::filesystem::create_directories(root_ / "ui");
        db().SetContentRoot(root_.string());
        ComponentRegistry& r = db().Components();
        r.Register<RectTransform>("RectTransform");
        r.Register<Canvas>("Canvas");
        r.Register<CanvasGroup>("CanvasGroup");
        r.Register<Image>("Image");
        r.Register<Text>("Text");
        r.Register<Button>("Button");
    }
    AssetDatabase& db() { return tw.world().Service<AssetDatabase>(); }
    // The id is the file's path under the content root without ".json", the same id that
    // LoadTemplate takes. The temporary stream is destroyed at the end of the statement, which
    // flushes and closes the file before the test goes on to load it.
    void Write(const std::string& id, const std::string& text) {
        std::ofstream(root_ / (id + ".json")) << text;
    }

    std::filesystem::path root_;
};

// Takes one template through load, instantiation and use: field values are read back from the
// built components, then a tap checks that the button really reacts. Two written numbers lie
// outside 0..1, matchWidthOrHeight 3 and fillAmount 1.7, and both must come back as 1.
TEST_F(UiContentTest, ScreenTemplateBuildsWorkingComponents) {
    Write("ui/screen", R"({
        "type": "Template", "name": "Screen",
        "components": [{"type": "RectTransform"}, {"type": "Canvas", "matchWidthOrHeight": 3, "sortingOrder": 2}],
        "children": [{
            "name": "Panel",
            "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                           {"type": "CanvasGroup", "alpha": 0.5, "blocksRaycasts": true}],
            "children": [
                {"name": "Bar", "components": [
                    {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                     "anchoredPosition": [0, -20], "sizeDelta": [-40, 30]},
                    {"type": "Image", "imageType": "Filled", "fillOrigin": "Right", "fillAmount": 1.7,
                     "color": "#ff000080", "cornerRadius": 6}]},
                {"name": "NextButton", "components": [
                    {"type": "RectTransform", "sizeDelta": [200, 80]},
                    {"type": "Image", "raycastTarget": true},
                    {"type": "Button", "interactable": true, "targetGraphic": {"$ref": "Panel/NextButton", "component": "Image"},
                     "pressedColor": [0.5, 0.5, 0.5]}],
                 "children": [{"name": "Label", "components": [
                    {"type": "Text", "text": "NEXT", "fontSize": 48, "alignment": "LowerRight",
                     "outlineColor": [0, 0, 0, 1], "outlineWidth": 2, "raycastTarget": false}]}]}
            ]
        }]
    })");
    auto loaded = db().LoadTemplate("ui/screen");
    ASSERT_TRUE(loaded.Ok()) << loaded.ErrorText();
    GameObject* screen = Instantiate(*loaded.Value());
    ASSERT_NE(screen, nullptr);

    auto* canvasComponent = screen->GetComponent<Canvas>();
    EXPECT_FLOAT_EQ(canvasComponent->MatchWidthOrHeight(), 1.0f) << "clamped through the setter";
    EXPECT_EQ(canvasComponent->SortingOrder(), 2);
    EXPECT_FLOAT_EQ(screen->transform().Find("Panel")->gameObject().GetComponent<CanvasGroup>()->Alpha(),
                    0.5f);

    auto* bar = screen->transform().Find("Panel/Bar")->gameObject().GetComponent<Image>();
    EXPECT_EQ(bar->Type(), ImageType::Filled);
    EXPECT_EQ(bar->FillOrigin(), ImageFillOrigin::Right);
    EXPECT_FLOAT_EQ(bar->FillAmount(), 1.0f);
    // The last two digits of "#ff000080" are the alpha: hex 80 is 128 of 255.
    EXPECT_FLOAT_EQ(bar->Color().a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(bar->CornerRadius(), 6);
    // The bar is anchored along the top of a 720 x 1280 screen at scale 1. Its width is 720 - 40 =
    // 680, which leaves 20 on each side, and its top sits 20 below the screen's top edge, at 1260.
    const Rect barRect = bar->rectTransform()->ScreenBounds();
    EXPECT_NEAR(barRect.x, 20, 1e-3f);
    EXPECT_NEAR(barRect.YMax(), 1260, 1e-3f);
    EXPECT_NEAR(barRect.width, 680, 1e-3f);

    GameObject& buttonObject = screen->transform().Find("Panel/NextButton")->gameObject();
    auto* button = buttonObject.GetComponent<Button>();
    // The "$ref" path starts below the template's root, so it does not name Screen. It must
    // resolve to the Image on this instance, which is why pointers are compared.
    EXPECT_EQ(button->TargetGraphic(), buttonObject.GetComponent<Image>());
    // The template gives three colour components; the missing alpha reads as 1.
    EXPECT_EQ(button->PressedColor(), Color(0.5f, 0.5f, 0.5f, 1));
    auto* label = screen->transform().Find("Panel/NextButton/Label")->gameObject().GetComponent<Text>();
    EXPECT_EQ(label->GetText(), "NEXT");
    EXPECT_EQ(label->FontSize(), 48);
    EXPECT_EQ(label->Alignment(), TextAnchor::LowerRight);
    EXPECT_FLOAT_EQ(label->OutlineWidth(), 2);
    EXPECT_FALSE(label->RaycastTarget());

    int clicks = 0;
    button->OnClick().AddListener([&] { ++clicks; });
    // The tap has to get through the hit test to reach the button: the panel's group blocks ray
    // casts and the button's image is a raycast target, while the label on top of it is not.
    Tap(*UiScreenCenter(buttonObject));
    EXPECT_EQ(clicks, 1);
}

// A misspelt enum name must stop the load itself instead of leaving the field at some default, and
// the error has to quote the bad value so that a content author can find it.
TEST_F(UiContentTest, UnknownEnumNameIsAContentError) {
    Write("ui/bad", R"({"type": "Template", "name": "Bad",
        "components": [{"type": "Image", "imageType": "Radial"}]})");
    auto loaded = db().LoadTemplate("ui/bad");
    ASSERT_FALSE(loaded.Ok());
    EXPECT_NE(loaded.ErrorText().find("Radial"), std::string::npos) << loaded.ErrorText();
}

}  // namespace
