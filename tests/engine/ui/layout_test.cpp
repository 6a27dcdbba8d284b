/*
 * Checks the arithmetic that turns canvas settings and anchored rectangles into screen pixels. It
 * starts with the scale factor derived from the screen size, goes on to rectangles resolved
 * through anchors, pivots, parent scale and rotation, and ends with the part of a filled image
 * that is drawn. Expected values are worked out by hand in pixels with y pointing up. Several
 * tests change the screen size, a scale or a pivot and read the result at once, so layout must be
 * current without stepping a frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/scene.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/image.h"
#include "ui_fixture.h"

using namespace engine;
using namespace ui_test;

namespace {

constexpr float kEps = 1e-3f;

void ExpectNear(Vector2 actual, Vector2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, kEps) << what;
    EXPECT_NEAR(actual.y, expected.y, kEps) << what;
}

// --- canvas scale ---------------------------------------------------------------------------

struct ScaleCase {
    int width, height;
    float match;
    float expected;
};

// The factor is (width / 720)^(1 - match) * (height / 1280)^match. For 1440 x 640 at match 0.5 the
// ratios are 2 and 0.5, whose product has the square root 1; a plain average would give 1.25.
TEST(CanvasScale, BlendsWidthAndHeightRatiosInLogSpace) {
    const ScaleCase cases[] = {
        {720, 1280, 0.0f, 1.0f},
        {360, 640, 0.0f, 0.5f},
        {1080, 1920, 0.0f, 1.5f},
        {1080, 2340, 0.0f, 1.5f},            // a tall phone: the width decides
        {1080, 2340, 1.0f, 2340.0f / 1280},  // matching the height instead
        {1080, 2340, 0.5f, std::sqrt(1.5f * 2340.0f / 1280)},
        {1536, 2048, 0.0f, 1536.0f / 720},  // a tablet
        {1536, 2048, 1.0f, 1.6f},
        {1440, 640, 0.5f, 1.0f},  // twice as wide, half as tall
        {1280, 720, 0.25f, std::pow(1280.0f / 720, 0.75f) * std::pow(720.0f / 1280, 0.25f)},
        {720, 1280, 7.0f, 1.0f},  // match clamped
    };
    for (const ScaleCase& c : cases) {
        const float s = Canvas::ComputeScaleFactor(
            {static_cast<float>(c.width), static_cast<float>(c.height)},
            {Canvas::kReferenceWidth, Canvas::kReferenceHeight}, math::Clamp01(c.match));
        EXPECT_NEAR(s, c.expected, 1e-4f) << c.width << "x" << c.height << " match " << c.match;
    }
}

// A nested canvas takes its scale from the root, and changes to the screen or to the root's
// settings show up in both at the next read.
TEST_F(UiFixture, CanvasScaleFollowsTheWorldScreenAndNestedCanvasesUseTheRoot) {
    auto* root = canvas->GetComponent<Canvas>();
    EXPECT_EQ(root->MatchWidthOrHeight(), Canvas::kDefaultMatchWidthOrHeight);
    EXPECT_FLOAT_EQ(root->ScaleFactor(), 1.0f);

    GameObject* panel = Box("Panel", canvas, {0, 0}, {100, 100});
    auto* nested = panel->AddComponent<Canvas>();
    nested->SetMatchWidthOrHeight(1.0f);  // ignored: only the root's settings count
    tw.world().SetScreenSize(1080, 2340);
    // The root still matches the width here: 1080 / 720 = 1.5. Had the nested canvas's own match
    // of 1 counted, the result would be 2340 / 1280, about 1.83.
    EXPECT_FLOAT_EQ(root->ScaleFactor(), 1.5f);
    EXPECT_FLOAT_EQ(nested->ScaleFactor(), 1.5f);
    EXPECT_EQ(nested->RootCanvas(), root);
    EXPECT_FALSE(nested->IsRootCanvas());

    root->SetMatchWidthOrHeight(1.0f);
    EXPECT_FLOAT_EQ(nested->ScaleFactor(), 2340.0f / 1280);
    // The root canvas spans the whole screen whatever the scale.
    const Rect bounds = canvas->GetComponent<RectTransform>()->ScreenBounds();
    EXPECT_NEAR(bounds.width, 1080, kEps);
    EXPECT_NEAR(bounds.height, 2340, kEps);
}

// --- rectangles -----------------------------------------------------------------------------

struct RectCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Vector2 bottomLeft, topRight;  // expected, screen pixels
};

// Size is the anchor span plus sizeDelta, and the pivot is placed at the same fraction of the
// anchor span, moved by position. In the last row the anchors span x 180..540, so the width is 360
// + 20 = 380 and the left edge, where the pivot is, lies at 180 + 30 = 210. Times 1.5 that gives
// 315 to 885.
TEST_F(UiFixture, RectTransformsResolveToScreenPixelsThroughTheCanvasScale) {
    tw.world().SetScreenSize(1080, 1920);  // scale 1.5; the canvas is 720 x 1280 units
    const RectCase cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {465, 922.5f},
         {615, 997.5f}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 100}, {15, 30}, {165, 180}},
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {30, 30}, {1050, 1890}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 200}, {0, 1605}, {1080, 1905}},
        {"right edge", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-20, 0}, {200, 100}, {750, 885}, {1050, 1035}},
        {"anchor box", {0.25f, 0.25f}, {0.75f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {270, 480}, {810, 960}},
        {"anchor box, off-centre pivot",
         {0.25f, 0.25f},
         {0.75f, 0.5f},
         {0, 1},
         {30, 0},
         {20, 0},
         {315, 480},
         {885, 960}},
    };
    for (const RectCase& c : cases) {
        GameObject* go = GameObject::Create(c.name, &canvas->transform());
        // Layout takes the pivot last, whereas RectCase lists it before the position; both are
        // Vector2, so a swap would still compile.
        RectTransform* rt = Layout(go, c.anchorMin, c.anchorMax, c.position, c.sizeDelta, c.pivot);
        // Corners run clockwise from the bottom-left: bottom-left, top-left, top-right,
        // bottom-right.
        const auto corners = rt->ScreenCorners();
        ExpectNear(corners[0], c.bottomLeft, c.name);
        ExpectNear(corners[2], c.topRight, c.name);
        ExpectNear(corners[1], {c.bottomLeft.x, c.topRight.y}, c.name);
        ExpectNear(corners[3], {c.topRight.x, c.bottomLeft.y}, c.name);
    }
}

TEST_F(UiFixture, ChildrenResolveInsideTheirParentsRectangleAndScale) {
    // A 200 x 100 parent at the bottom-left with a child stretched inside it less a 10-unit margin.
    GameObject* parent = GameObject::Create("Parent", &canvas->transform());
    Layout(parent, {0, 0}, {0, 0}, {100, 100}, {200, 100}, {0, 0});
    GameObject* child = GameObject::Create("Child", &parent->transform());
    // The child spans its parent's 200 x 100 less 20 each way, so it is 180 x 80 and centred,
    // which leaves 10 on each side.
    RectTransform* rt = Layout(child, {0, 0}, {1, 1}, {0, 0}, {-20, -20});
    ExpectNear(rt->ScreenCorners()[0], {110, 110}, "child bottom-left");
    ExpectNear(rt->ScreenCorners()[2], {290, 190}, "child top-right");
    EXPECT_FLOAT_EQ(rt->LocalRect().width, 180);

    // The parent's Transform scale grows it about its pivot (its bottom-left corner), child included.
    parent->transform().SetLocalScale({2, 2, 1});
    // Distances from the pivot at (100,100) double: the child's near corner goes from 10 to 20
    // away, and its far corner from (190,90) to (380,180).
    ExpectNear(rt->ScreenCorners()[0], {120, 120}, "scaled child bottom-left");
    ExpectNear(rt->ScreenCorners()[2], {480, 280}, "scaled child top-right");
    // Its size in canvas units is unchanged: scale is a transform, not layout.
    EXPECT_FLOAT_EQ(rt->LocalRect().width, 180);

    // An object with no RectTransform fills its parent.
    GameObject* plain = GameObject::Create("Plain", &parent->transform());
    // There is no RectTransform to ask, so the placement is computed from the object. It equals
    // the parent's scaled rectangle, 400 x 200 from (100,100).
    const UiPlacement p = PlacementOf(*plain);
    ExpectNear(p.Corners()[0], {100, 100}, "plain bottom-left");
    ExpectNear(p.Corners()[2], {500, 300}, "plain top-right");
}

TEST_F(UiFixture, LocalRotationTurnsTheRectangleAboutItsPivot) {
    GameObject* go = Box("Turned", canvas, {0, 0}, {200, 100});
    auto* rt = go->GetComponent<RectTransform>();
    go->transform().SetLocalEulerAngles({0, 0, 90});
    const Rect b = rt->ScreenBounds();
    EXPECT_NEAR(b.width, 100, kEps);
    EXPECT_NEAR(b.height, 200, kEps);
    ExpectNear(rt->ScreenCenter(), {360, 640}, "centre stays on the pivot");
    // Inside the turned rectangle but outside the upright one, and the other way round.
    EXPECT_TRUE(rt->ContainsScreenPoint({360, 730}));
    EXPECT_FALSE(rt->ContainsScreenPoint({450, 640}));

    // A pivot at the left edge: the rectangle swings about that edge.
    rt->SetPivot({0, 0.5f});
    go->transform().SetLocalEulerAngles({0, 0, 180});
    ExpectNear(rt->ScreenCenter(), {260, 640}, "centre swung round the left-edge pivot");

    // Zero scale: nothing is inside, nothing divides by zero.
    go->transform().SetLocalScale({0, 0, 1});
    // The point tested is the pivot itself, to which the rectangle has collapsed, and even that
    // counts as outside.
    EXPECT_FALSE(rt->ContainsScreenPoint({360, 640}));
}

TEST_F(UiFixture, ScreenCentreOfAnElementForTappingItByName) {
    GameObject* button = Box("Button", canvas, {100, -200}, {80, 40});
    tw.world().SetScreenSize(1440, 2560);  // scale 2
    const auto centre = UiScreenCenter(*button);
    // Stops the test before an empty optional is dereferenced.
    ASSERT_TRUE(centre.has_value());
    ExpectNear(*centre, {720 + 200, 1280 - 400}, "button centre");
    // This object has no canvas above it, so it has no place on screen and the result is empty.
    GameObject* loose = GameObject::Create("NotUi");
    EXPECT_FALSE(UiScreenCenter(*loose).has_value());
}

// --- filled images --------------------------------------------------------------------------

struct FillCase {
    float written;
    float read;
};

// Amounts are limited to 0..1 and NaN becomes 0. The filled part keeps its origin edge fixed while
// the other edge moves.
TEST_F(UiFixture, FilledImageCoversTheFilledFractionFromItsOrigin) {
    GameObject* bar = Box("Bar", canvas, {0, 0}, {400, 20});  // x 160 .. 560 on screen
    auto* image = bar->GetComponent<Image>();
    image->SetType(ImageType::Filled);
    const FillCase cases[] = {{0.5f, 0.5f}, {0.25f, 0.25f}, {1.0f, 1.0f},
                              {1.5f, 1.0f}, {-0.05f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                              {0.0f, 0.0f}};
    for (ImageFillOrigin origin : {ImageFillOrigin::Left, ImageFillOrigin::Right}) {
        image->SetFillOrigin(origin);
        for (const FillCase& c : cases) {
            image->SetFillAmount(c.written);
            EXPECT_FLOAT_EQ(image->FillAmount(), c.read) << c.written;
            const std::vector<UiDrawItem> items = BuildUiDrawList(tw.world());
            // Exact comparison is fine here because c.read is a literal from the table, not a
            // computed value.
            if (c.read == 0.0f) {
                EXPECT_TRUE(items.empty()) << "an empty bar draws nothing";
                continue;
            }
            ASSERT_EQ(items.size(), 1u);
            const UiDrawItem& item = items[0];
            EXPECT_EQ(item.kind, UiDrawKind::FilledImage);
            EXPECT_FLOAT_EQ(item.fillAmount, c.read);
            // From the right, the edge at 560 stays put: a fill of 0.25 covers 100 px, from 460 to
            // 560.
            const float left = origin == ImageFillOrigin::Left ? 160.0f : 560.0f - 400.0f * c.read;
            ExpectNear(item.corners[0], {left, 630}, "filled bottom-left");
            ExpectNear(item.corners[2], {left + 400.0f * c.read, 650}, "filled top-right");
            // The texture is cropped along with the rectangle rather than squeezed into it. At
            // 0.25 from the right, u runs from 0.75 to 1.
            EXPECT_NEAR(item.uv.width, c.read, kEps);
            EXPECT_NEAR(item.uv.x, origin == ImageFillOrigin::Left ? 0.0f : 1.0f - c.read, kEps);
        }
    }
    // Fill changes nothing for a simple image, and hits cover the whole bar whatever the fill.
    image->SetFillOrigin(ImageFillOrigin::Left);
    image->SetFillAmount(0.1f);
    // At 0.1 from the left only x 160..200 is drawn, yet x 550 still hits the bar.
    EXPECT_EQ(HitAt(550, 640), "Bar");
    image->SetType(ImageType::Simple);
    const std::vector<UiDrawItem> items = BuildUiDrawList(tw.world());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, UiDrawKind::Image);
    // The fill amount is still 0.1 at this point, but a simple image ignores it and reaches the
    // bar's right edge at 560.
    ExpectNear(items[0].corners[2], {560, 650}, "simple image covers the bar");
}

}  // namespace
