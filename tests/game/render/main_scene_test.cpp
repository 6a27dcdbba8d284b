// The real main scene on the real content, drawn by the OpenGL ES 3 device with no display: the
// start screen shows the level label and the start button, inside the screen, at phone sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "content/generators/content_generators.h"
#include "engine/assets/asset_database.h"
#include "engine/content/engine_types.h"
#include "engine/core/game_object.h"
#include "engine/render/gles3.h"
#include "engine/render/render_device.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/game_types.h"
#include "support/test_world.h"

namespace gles_test {
namespace {

using namespace engine;

// Draws the main scene with and without its canvas and judges the interface by the pixels that
// differ. The test loads the scene, lets it settle, and only then installs a headless device and
// reads a frame back. Compare reduces each element's rectangle to the counts in this struct, and
// the limits are fractions of the area, so they hold at each screen size. Later checks cover the
// outline of all changed pixels and the corners in the draw list. Without the content folder or a
// graphics context the test is skipped, not failed.
struct Region {
    int changed = 0;  // pixels that differ from the picture without the interface
    int light = 0;    // of those, near white (label fill)
    int dark = 0;     // of those, dark (label outline)
    int total = 0;
};

// Both pictures must have the same size, since the bounds are clipped to the first one only. Edges
// are truncated and the far edge is left out: 10.7 to 20.9 covers columns 10 to 19. Bounds wholly
// off the screen give a total of 0.
Region Compare(const RenderImage& withUi, const RenderImage& without, const Rect& bounds) {
    Region r;
    const int x0 = std::max(0, static_cast<int>(bounds.x)),
              x1 = std::min(withUi.width, static_cast<int>(bounds.XMax()));
    const int y0 = std::max(0, static_cast<int>(bounds.y)),
              y1 = std::min(withUi.height, static_cast<int>(bounds.YMax()));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            ++r.total;
            const Color32 a = withUi.Pixel(x, y), b = without.Pixel(x, y);
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            // Small differences count as unchanged: 100 against 124 in the widest channel is
            // ignored, 100 against 125 is counted.
            if (d <= 24) continue;
            ++r.changed;
            if (a.r > 230 && a.g > 230 && a.b > 230) ++r.light;
            // The sum of the channels decides: 60, 60, 60 gives 180 and is dark, while 70, 70, 70
            // gives 210 and is not.
            if (a.r + a.g + a.b < 200) ++r.dark;
        }
    return r;
}

class MainSceneStartScreen : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(MainSceneStartScreen, ShowsTheLevelLabelAndTheStartButtonInsideTheScreen) {
    const auto [width, height] = GetParam();
    const char* content = std::getenv("STABLEHAND_CONTENT");
    if (!content) GTEST_SKIP() << "STABLEHAND_CONTENT is not set";
    engine::testing::TestWorld tw;
    World& world = tw.world();
    world.SetScreenSize(width, height);
    auto& db = world.Service<AssetDatabase>();
    RegisterEngineContentTypes(db);
    RegisterGameTypes(db);
    RegisterContentGenerators(db);
    db.SetContentRoot(content);
    auto built = db.LoadScene("scenes/main");
    ASSERT_TRUE(built.Ok()) << built.ErrorText();
    // Let the start screen come in (a second and a half), then draw.
    tw.Step(90);
    std::string error;
    std::unique_ptr<RenderDevice> device = CreateHeadlessGles3Device(&error);
    if (!device) GTEST_SKIP() << "no OpenGL ES 3 context through EGL surfaceless here: " << error;
    RenderSystem& render = world.Service<RenderSystem>();
    // The device is moved away here, so later code has to reach it through render.Device().
    render.SetDevice(std::move(device));
    tw.Step();
    RenderImage withUi;
    ASSERT_TRUE(render.Device()->ReadPixels(withUi));
    ASSERT_EQ(withUi.width, width);
    ASSERT_EQ(withUi.height, height);
    EXPECT_LE(render.LastFrameStats().drawCalls, 20) << "the start screen's draw-call budget";
    // The first drawn frame may upload textures, so the upload check needs a second one.
    tw.Step();
    EXPECT_EQ(render.LastFrameStats().textureUploadBytes, 0) << "a steady start screen uploads no texture";
    EXPECT_LE(render.LastFrameStats().drawCalls, 20);

    GameObject* label = world.scene().Find("PanelStart/LevelText");
    GameObject* button = world.scene().Find("PanelStart/StartButton");
    ASSERT_TRUE(label && button);
    ASSERT_NE(label->GetComponent<Text>(), nullptr);
    EXPECT_EQ(label->GetComponent<Text>()->GetText(), "LEVEL 1");

    // The same moment without the interface is the background the interface must stand out from.
    Canvas* canvas = world.scene().FindFirstObjectOfType<Canvas>();
    ASSERT_NE(canvas, nullptr);
    canvas->SetEnabled(false);
    RenderImage without;
    ASSERT_TRUE(render.Capture(without));
    // Switched on again because the bounds and the draw list read below are meant to describe the
    // visible interface.
    canvas->SetEnabled(true);

    const Rect labelBounds = label->GetComponent<RectTransform>()->ScreenBounds();
    const Rect buttonBounds = button->GetComponent<RectTransform>()->ScreenBounds();
    const Region glyphs = Compare(withUi, without, labelBounds);
    ASSERT_GT(glyphs.total, 0);
    // For a label area of 1200 pixels, more than 100 and fewer than 900 must change, with more
    // than 48 light and more than 12 dark.
    EXPECT_GT(glyphs.changed, glyphs.total / 12) << "the label's glyphs stand out";
    EXPECT_GT(glyphs.light, glyphs.total / 25) << "white fill";
    EXPECT_GT(glyphs.dark, glyphs.total / 100) << "dark outline";
    EXPECT_LT(glyphs.changed, glyphs.total * 3 / 4) << "glyphs, not a filled box";
    const Region start = Compare(withUi, without, buttonBounds);
    EXPECT_GT(start.changed, start.total * 3 / 4) << "the button covers its region";

    // Everything the interface drew lies inside the screen, and the two elements are in it.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    // The box starts inside out, so the first differing pixel sets all four sides. This comparison
    // is exact, without the tolerance used in Compare.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (withUi.Pixel(x, y) != without.Pixel(x, y)) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    EXPECT_GT(x0, 0);
    EXPECT_GT(y0, 0);
    // The outermost columns and rows must stay untouched: at width 720 the last changed column may
    // be 718 at most.
    EXPECT_LT(x1, width - 1);
    EXPECT_LT(y1, height - 1);
    for (const Rect& r : {labelBounds, buttonBounds}) {
        EXPECT_GE(r.x, 0.0f);
        EXPECT_GE(r.y, 0.0f);
        EXPECT_LE(r.XMax(), static_cast<float>(width));
        EXPECT_LE(r.YMax(), static_cast<float>(height));
    }
    // Pixels cannot show geometry that runs past the edge, as it is cut off there, so the corners
    // are checked too, with half a pixel of slack.
    for (const UiDrawItem& item : BuildUiDrawList(world))
        for (const Vector2& c : item.corners) {
            EXPECT_GE(c.x, -0.5f);
            EXPECT_GE(c.y, -0.5f);
            EXPECT_LE(c.x, static_cast<float>(width) + 0.5f);
            EXPECT_LE(c.y, static_cast<float>(height) + 0.5f);
        }
    // Saving the picture is optional and gives names such as start_720x1280.png.
    if (const char* dir = std::getenv("STABLEHAND_SHOT_DIR")) {
        const std::string path =
            std::string(dir) + "/start_" + std::to_string(width) + "x" + std::to_string(height) + ".png";
        EXPECT_TRUE(WritePng(path, withUi, &error)) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, MainSceneStartScreen,
                         ::testing::Values(std::pair{720, 1280}, std::pair{1080, 1920}), [](const auto& p) {
                             return std::to_string(p.param.first) + "x" + std::to_string(p.param.second);
                         });

}  // namespace
}  // namespace gles_test
