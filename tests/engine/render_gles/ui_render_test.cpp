// The interface pass: draw order, canvas-group alpha, filled and rounded images, text with outline.
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "gles_fixture.h"

namespace gles_test {
namespace {

// 360 x 640 pixels: the 720 x 1280 reference canvas at scale 0.5.
class Interface : public GlesFixture {
protected:
    void SetUp() override {
        GlesFixture::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the canvas would be built even for a skipped test.
        if (IsSkipped()) return;
        world().SetScreenSize(360, 640);
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
    }
    // Both anchors sit on the parent's centre, so the position is an offset from that centre and
    // the size delta is the full size; the child does not stretch with its parent. A RectTransform
    // already on the object is reused, not added twice.
    static RectTransform* Place(GameObject* go, Vector2 position, Vector2 size) {
        auto* rt = go->GetComponent<RectTransform>();
        if (!rt) rt = go->AddComponent<RectTransform>();
        rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rt->SetAnchoredPosition(position);
        rt->SetSizeDelta(size);
        return rt;
    }
    /// An image of `size` canvas units centred `position` units from its parent's centre.
    Image* Box(const std::string& name, GameObject* parent, Vector2 position, Vector2 size, Color color) {
        GameObject* go = GameObject::Create(name, &parent->transform());
        Place(go, position, size);
        auto* image = go->AddComponent<Image>();
        image->SetColor(color);
        return image;
    }
    // Built the same way as Box. Colour, font size and outline keep their defaults until the test
    // sets them.
    Text* Label(const std::string& name, GameObject* parent, Vector2 position, Vector2 size,
                const std::string& s) {
        GameObject* go = GameObject::Create(name, &parent->transform());
        Place(go, position, size);
        auto* text = go->AddComponent<Text>();
        text->SetText(s);
        return text;
    }
    /// Screen pixel of canvas point (x, y) measured from the canvas centre.
    static Vector2 Screen(Vector2 canvasFromCentre) {
        // (180, 320) is the middle of the 360 x 640 screen and 0.5 the canvas scale: canvas point
        // (200, 0) lands on pixel (280, 320) and (0, -200) on (180, 220). Y is not flipped.
        return Vector2(180.0f, 320.0f) + canvasFromCentre * 0.5f;
    }
    // The casts drop any half pixel that an odd coordinate would give. The points sampled in these
    // tests are even, so they map to whole pixels.
    static Color32 At(const RenderImage& image, Vector2 canvasFromCentre) {
        const Vector2 s = Screen(canvasFromCentre);
        return image.Pixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    GameObject* canvas = nullptr;
};

TEST_F(Interface, ImagesDrawInListOrderWithGroupAlpha) {
    Box("Back", canvas, {0, 0}, {600, 600}, Color(1, 0, 0));
    Image* front = Box("Front", canvas, {0, 0}, {200, 200}, Color(0, 0, 1));
    // A second root canvas sorted below the first draws under it, whatever its place in the scene.
    GameObject* under = GameObject::Create("Under");
    under->AddComponent<RectTransform>();
    under->AddComponent<Canvas>()->SetSortingOrder(-1);
    Box("Green", under, {0, 0}, {700, 100}, Color(0, 1, 0));

    RenderImage image = Frame();
    // Front reaches x = 100, Back x = 300 and the green strip x = 350, so the samples at 0, 200
    // and 340 each have a different image on top.
    EXPECT_EQ(At(image, {0, 0}), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(At(image, {200, 0}), (Color32{255, 0, 0, 255})) << "red over the green underlay";
    EXPECT_EQ(At(image, {340, 0}), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(device().LastFrameStats().drawCalls, 2) << "the sky and one batch for all plain images";

    // The group is on Front's own object, so Back stays opaque. Half of blue 255 over half of red
    // 255 gives about 127.5 in each channel, hence the tolerance of 2.
    front->gameObject().AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    image = Frame();
    EXPECT_TRUE(Near(At(image, {0, 0}), {128, 0, 128, 255}, 2));
    EXPECT_EQ(At(image, {0, 0}).a, 255) << "blending keeps the frame opaque";
}

TEST_F(Interface, FilledImagesCoverTheirFractionAndCornersRound) {
    Box("Back", canvas, {0, 0}, {700, 1200}, Color(0, 0, 0));
    Image* bar = Box("Bar", canvas, {0, 300}, {400, 40}, Color(1, 1, 1));
    bar->SetType(ImageType::Filled);
    // The bar runs from x = -200 to 200, so a quarter is 100 units and the fill ends at -100. The
    // samples at -110 and -90 lie just on either side of that edge.
    bar->SetFillAmount(0.25f);
    Image* button = Box("Button", canvas, {0, -200}, {300, 120}, Color(1, 1, 0));
    // The button covers x -150 to 150 and y -260 to -140, so one corner circle is centred on
    // (-110, -220). The point (-146, -256) is 36 units off on both axes, about 51 in all, which is
    // beyond the radius of 40. The other edge samples lie 4 units inside a straight side.
    button->SetCornerRadius(40);

    const RenderImage image = Frame();
    EXPECT_EQ(At(image, {-190, 300}), (Color32{255, 255, 255, 255})) << "inside the first quarter";
    EXPECT_EQ(At(image, {-110, 300}), (Color32{255, 255, 255, 255}));
    EXPECT_EQ(At(image, {-90, 300}), (Color32{0, 0, 0, 255})) << "past the fill";
    EXPECT_EQ(At(image, {0, -200}), (Color32{255, 255, 0, 255}));
    EXPECT_EQ(At(image, {-146, -256}), (Color32{0, 0, 0, 255})) << "the rounded corner is cut";
    EXPECT_EQ(At(image, {-146, -200}), (Color32{255, 255, 0, 255})) << "the straight edge is not";
    EXPECT_EQ(At(image, {0, -256}), (Color32{255, 255, 0, 255}));
}

TEST_F(Interface, TextDrawsGlyphsWithAnOutline) {
    // Larger than the 720 x 1280 canvas, so grey fills the whole screen and a pixel outside the
    // label that is not grey 128 counts as changed.
    Box("Back", canvas, {0, 0}, {800, 1400}, Color(0.5f, 0.5f, 0.5f));
    Text* label = Label("Level", canvas, {0, 0}, {600, 160}, "LEVEL 1");
    label->SetFontSize(96);
    label->SetColor(Color::White());
    // Only the colour is set here, not the width, so the first count shows that a colour alone
    // draws no outline.
    label->SetOutlineColor(Color(0.1f, 0.1f, 0.1f));

    const auto count = [&](const RenderImage& image, int& white, int& dark, int& outsideChanged) {
        white = dark = outsideChanged = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const Color32 p = image.Pixel(x, y);
                // The label's 600 x 160 units are 300 x 80 pixels around (180, 320), which gives
                // the half sizes 150 and 40.
                const bool inRect = std::abs(x - 180) < 150 && std::abs(y - 320) < 40;
                if (!inRect) {
                    outsideChanged += ColorDistance(p, {128, 128, 128, 255}) > 1 ? 1 : 0;
                    continue;
                }
                // White fill reads 255, the 0.1 outline about 26 and the grey backdrop 128, so the
                // backdrop counts as neither. Blended glyph edges between the two limits are left
                // out as well.
                white += p.r > 240 ? 1 : 0;
                dark += p.r < 40 ? 1 : 0;
            }
    };
    int white = 0, dark = 0, outside = 0;
    count(Frame(), white, dark, outside);
    EXPECT_GT(white, 600) << "glyph fill";
    EXPECT_EQ(dark, 0) << "no outline asked for";
    EXPECT_EQ(outside, 0);

    label->SetOutlineWidth(4);
    int outlinedWhite = 0;
    count(Frame(), outlinedWhite, dark, outside);
    EXPECT_GT(dark, 300) << "the outline rings the glyphs";
    // Compared with the first count because the outline may take some edge pixels from the fill;
    // at least half of it has to remain.
    EXPECT_GT(outlinedWhite, white / 2) << "and leaves their fill";
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(device().LastFrameStats().drawCalls, 2) << "text batches with the plain images";
    // Each Frame() call draws anew, so the upload counts read below belong to a frame in which
    // nothing had changed.
    EXPECT_EQ(Frame().rgba, Frame().rgba) << "steady frames draw the same picture";
    EXPECT_EQ(device().LastFrameStats().textureUploadBytes, 0) << "the atlas is uploaded once";
    EXPECT_EQ(device().LastFrameStats().meshUploadBytes, 0) << "an unchanged interface is not sent again";
    // One changed character alters the text's geometry, so the interface mesh has to be sent
    // again.
    label->SetText("LEVEL 2");
    Frame();
    EXPECT_GT(device().LastFrameStats().meshUploadBytes, 0);
}

TEST_F(Interface, SpritesSplitBatchesOnlyWhenTheTextureChanges) {
    auto a = std::make_shared<Texture2D>(2, 2, Color(1, 0, 0));
    auto b = std::make_shared<Texture2D>(2, 2, Color(0, 1, 0));
    // Only neighbours in draw order can share a batch. The last `a` cannot join the first two,
    // because `b` and the plain image are drawn between them; that makes four runs, plus one call
    // for the sky.
    const std::shared_ptr<Texture2D> order[] = {a, a, nullptr, b, a};
    float x = -300;
    for (const auto& t : order) {
        // The tint is white, so a sprite shows its texture's own colour and the null entry shows
        // plain white. Items are 100 wide and 150 apart, so they never overlap.
        Box("Item", canvas, {x, 0}, {100, 100}, Color::White())->SetSprite(t);
        x += 150;
    }
    const RenderImage image = Frame();
    EXPECT_EQ(device().LastFrameStats().drawCalls, 1 + 4) << "a a | plain | b | a";
    EXPECT_EQ(At(image, {-300, 0}), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(At(image, {150, 0}), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(At(image, {0, 0}), (Color32{255, 255, 255, 255}));
}

}  // namespace
}  // namespace gles_test
