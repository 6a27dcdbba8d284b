// The interface fitted to upright, tall and sideways screens: the whole 720 x 1280 reference
// layout stays on the screen, and a resize mid-game is followed on the next frame.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "game/ui/canvas_fit.h"
#include "support/test_world.h"

namespace {

struct FitCase {
    int width, height;
    float scale;  // canvas scale expected on this screen
};
void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class CanvasFitScreens : public ::testing::TestWithParam<FitCase> {
protected:
    engine::testing::TestWorld tw_;
};

engine::Canvas* MakeFittedCanvas() {
    engine::GameObject* go = engine::GameObject::Create("Canvas");
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->SetMatchWidthOrHeight(0.0f);
    go->AddComponent<CanvasFit>();
    return canvas;
}

TEST_P(CanvasFitScreens, ScalesSoTheReferenceLayoutFitsWhole) {
    const FitCase& c = GetParam();
    tw_.world().SetScreenSize(c.width, c.height);
    engine::Canvas* canvas = MakeFittedCanvas();
    tw_.Step(1);
    const float scale = canvas->ScaleFactor();
    EXPECT_NEAR(scale, c.scale, 1e-4f);
    // Canvas units across and up the screen: never fewer than the layout needs.
    EXPECT_GE(static_cast<float>(c.width) / scale, engine::Canvas::kReferenceWidth - 0.01f);
    EXPECT_GE(static_cast<float>(c.height) / scale, engine::Canvas::kReferenceHeight - 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Table, CanvasFitScreens,
                         ::testing::Values(FitCase{720, 1280, 1.0f},     // the reference itself
                                           FitCase{1080, 2340, 1.5f},    // a tall phone: width
                                           FitCase{1280, 720, 0.5625f},  // sideways: height
                                           FitCase{1536, 2048, 1.6f},    // a tablet, wider than 9:16
                                           FitCase{360, 640, 0.5f}));    // a small 9:16 screen

TEST(CanvasFit, FollowsAResizeOnTheNextFrame) {
    engine::testing::TestWorld tw;
    tw.world().SetScreenSize(720, 1280);
    engine::Canvas* canvas = MakeFittedCanvas();
    tw.Step(1);
    EXPECT_NEAR(canvas->ScaleFactor(), 1.0f, 1e-4f);
    tw.world().SetScreenSize(1280, 720);
    tw.Step(1);
    EXPECT_NEAR(canvas->ScaleFactor(), 0.5625f, 1e-4f);
    tw.world().SetScreenSize(1080, 2340);
    tw.Step(1);
    EXPECT_NEAR(canvas->ScaleFactor(), 1.5f, 1e-4f);
}

}  // namespace
