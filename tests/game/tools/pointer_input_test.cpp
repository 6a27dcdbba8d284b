// The slide reader on the touch area, and the pointer's screen direction and world point.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/assets/json.h"
#include "engine/assets/read_context.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/framework/main_data.h"
#include "game/tools/mouse_input.h"
#include "game/tools/touch_manager.h"
#include "support/test_world.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

std::shared_ptr<MainData> PublishTuning(const std::string& json) {
    auto data = std::make_shared<MainData>();
    engine::ReadContext ctx(nullptr, "test");
    engine::ReadFields(engine::ParseJson(json, "test"), *data, ctx);
    data->Init();
    return data;
}

// Sets only the movement, since the tests that use it feed the slide reader directly and leave the
// rest of the event at its defaults.
engine::PointerEventData Delta(float x, float y) {
    engine::PointerEventData e;
    e.delta = Vector2(x, y);
    return e;
}

// --- the slide ------------------------------------------------------------------------------

struct SlideCase {
    const char* name;
    float ratioX, ratioY;
    // An event adds ratio times pixels over the screen size on that axis, and the sum is limited
    // to -1 to 1 after every event.
    std::vector<Vector2> deltas;  // pixels, one drag event each, on a 720x1280 screen
    float deltaX, deltaY;         // expected afterwards
};
void PrintTo(const SlideCase& c, std::ostream* os) {
    *os << c.name;
}

// The order of the events matters because of the limit: 720, 720, -360 goes 1, 1, 0.5. Adding
// first and limiting at the end would give 1.5 and so 1.
const SlideCase kSlides[] = {
    {"a full width to the right reaches 1", 1, 1, {{720, 0}}, 1.0f, 0.0f},
    {"further right stays at 1, half back lowers to 0.5", 1, 1, {{720, 0}, {720, 0}, {-360, 0}}, 0.5f, 0.0f},
    {"left saturates at -1", 1, 1, {{-500, 0}, {-500, 0}}, -1.0f, 0.0f},
    {"events add up", 1, 1, {{72, 128}, {72, 128}, {-36, -64}}, 0.15f, 0.15f},
    {"the ratio scales each axis", 2, 0.5f, {{180, 640}}, 0.5f, 0.25f},
    {"y uses the height", 1, 1, {{0, 1280}, {0, 1280}, {0, -640}}, 0.0f, 0.5f},
    {"a zero ratio keeps the slide at zero", 0, 0, {{720, 1280}}, 0.0f, 0.0f},
};

class Slide : public ::testing::TestWithParam<SlideCase> {};

TEST_P(Slide, AccumulatesAsAFractionOfTheScreenAndSaturates) {
    const SlideCase& c = GetParam();
    engine::testing::TestWorld tw;
    tw.world().SetScreenSize(720, 1280);
    // Held until the test ends, so the tuning is there while the events are read. The ratios are
    // written as plain decimals such as 0.500000, which JSON accepts.
    auto tuning = PublishTuning("{\"_slideRatioX\": " + std::to_string(c.ratioX) +
                                ", \"_slideRatioY\": " + std::to_string(c.ratioY) + "}");
    auto* touch = tw.scene().CreateGameObject("Touch")->AddComponent<TouchManager>();
    // The events go straight to the reader without a canvas or event system, so this covers the
    // arithmetic alone.
    for (const Vector2& d : c.deltas) touch->OnDrag(Delta(d.x, d.y));
    EXPECT_NEAR(touch->DeltaX(), c.deltaX, 1e-5f);
    EXPECT_NEAR(touch->DeltaY(), c.deltaY, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Slide, ::testing::ValuesIn(kSlides));

TEST(TouchManager, EnablingDisablingAndClearDeltaResetTheSlide) {
    engine::testing::TestWorld tw;
    auto tuning = PublishTuning(R"({"_slideRatioX": 1, "_slideRatioY": 1})");
    auto* touch = tw.scene().CreateGameObject("Touch")->AddComponent<TouchManager>();
    // Half the width and half the height, so both axes stand at 0.5 before a reset. Repeating it
    // without a reset in between would add up to 1.
    const auto slide = [&] { touch->OnDrag(Delta(360, 640)); };

    slide();
    ASSERT_GT(touch->DeltaX(), 0.0f);
    touch->SetEnabled(false);
    EXPECT_EQ(touch->DeltaX(), 0.0f);
    EXPECT_EQ(touch->DeltaY(), 0.0f);

    slide();  // events may still reach a disabled component; enabling clears what they left
    touch->SetEnabled(true);
    EXPECT_EQ(touch->DeltaX(), 0.0f);
    EXPECT_EQ(touch->DeltaY(), 0.0f);

    slide();
    touch->ClearDelta();
    EXPECT_EQ(touch->DeltaX(), 0.0f);
    EXPECT_EQ(touch->DeltaY(), 0.0f);
}

TEST(TouchManager, WithoutTuningDataTheSlideStaysAndOneLineSaysWhy) {
    engine::testing::TestWorld tw;
    auto* touch = tw.scene().CreateGameObject("Touch")->AddComponent<TouchManager>();
    touch->OnDrag(Delta(360, 640));
    touch->OnDrag(Delta(360, 640));
    EXPECT_EQ(touch->DeltaX(), 0.0f);
    // Two events without tuning data give one line, so a drag does not fill the log.
    EXPECT_EQ(tw.log().Count("TouchManager: no MainData published"), 1);
}

TEST(TouchManager, PointerDownAndUpCallTheirCallbacksThenSetIsTouch) {
    engine::testing::TestWorld tw;
    auto* touch = tw.scene().CreateGameObject("Touch")->AddComponent<TouchManager>();
    std::vector<std::string> calls;
    // Records the flag as it is while the callback runs. Both callbacks see the state from before
    // their event, so a handler cannot use isTouch to learn the new state.
    touch->PointerDown = [&] { calls.push_back(touch->isTouch ? "down:touching" : "down:idle"); };
    touch->PointerUp = [&] { calls.push_back(touch->isTouch ? "up:touching" : "up:idle"); };
    touch->OnPointerDown({});
    EXPECT_TRUE(touch->isTouch);
    touch->OnPointerUp({});
    EXPECT_FALSE(touch->isTouch);
    EXPECT_EQ(calls, (std::vector<std::string>{"down:idle", "up:touching"}));
}

TEST(TouchManager, ReceivesTheEventSystemsDragsOnAFullScreenArea) {
    engine::testing::TestWorld tw;
    tw.world().SetScreenSize(720, 1280);
    auto tuning = PublishTuning(R"({"_slideRatioX": 1, "_slideRatioY": 1})");
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    GameObject* area = GameObject::Create("TouchArea", &canvas->transform());
    auto* rect = area->AddComponent<engine::RectTransform>();
    // Anchors at opposite corners of the parent together with a size delta of zero stretch the
    // area over the whole canvas.
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
    area->AddComponent<engine::Image>();
    auto* touch = area->AddComponent<TouchManager>();
    auto& input = tw.world().Service<engine::InputService>();
    tw.world().Service<engine::EventSystem>();

    // The press has a frame to itself, so the movement counted afterwards starts at (100, 100).
    input.PointerDown({100, 100});
    tw.Step();
    EXPECT_TRUE(touch->isTouch);
    for (int i = 1; i <= 4; ++i) {  // 4 x 90 px right, 4 x 160 px up
        input.PointerMove({100.0f + 90.0f * static_cast<float>(i), 100.0f + 160.0f * static_cast<float>(i)});
        tw.Step();
    }
    // The four moves add up to 360 of 720 pixels across and 640 of 1280 up, half of the screen on
    // both axes.
    EXPECT_NEAR(touch->DeltaX(), 0.5f, 1e-5f);
    EXPECT_NEAR(touch->DeltaY(), 0.5f, 1e-5f);
    // This is where the last move ended, so the release brings no further movement.
    input.PointerUp({460, 740});
    tw.Step();
    EXPECT_FALSE(touch->isTouch);
    EXPECT_TRUE(touch == TouchManager::Default());
}

// --- MouseInput -----------------------------------------------------------------------------

class MouseInputTest : public ::testing::Test {
protected:
    // The camera stays at the origin looking along +z, so the middle of the screen, (360, 640),
    // looks straight down the z axis.
    MouseInputTest() {
        tw.world().SetScreenSize(720, 1280);
        GameObject* cam = tw.scene().CreateGameObject("Main Camera");
        cam->AddComponent<engine::Camera>()->isMain = true;
    }
    engine::InputService& input() { return tw.world().Service<engine::InputService>(); }
    // Runs a frame after the move, so the new position is in place before the test asks for a
    // direction or a point.
    void PointerAt(Vector2 p) {
        input().PointerMove(p);
        tw.Step();
    }
    engine::testing::TestWorld tw;
};

TEST_F(MouseInputTest, DirectionIsTheUnitMovementSinceThePreviousCall) {
    MouseInput mouse;
    PointerAt({300, 400});
    // The first call has no earlier position and measures from (0, 0): (300, 400) is 500 long,
    // which gives 0.6 and 0.8.
    const Vector3 first = mouse.GetMouseDirection();  // measured from the screen origin
    EXPECT_NEAR(first.x, 0.6f, 1e-6f);
    EXPECT_NEAR(first.y, 0.8f, 1e-6f);
    EXPECT_EQ(first.z, 0.0f);
    // The call above made the present position the new reference, so the movement is zero. A zero
    // movement must give a zero direction and not a division by its length.
    EXPECT_EQ(mouse.GetMouseDirection(), Vector3(0.0f)) << "a second call in the same frame";

    PointerAt({300, 350});
    EXPECT_EQ(mouse.GetMouseDirection(), Vector3(0, -1, 0));
    tw.Step();
    EXPECT_EQ(mouse.GetMouseDirection(), Vector3(0.0f)) << "a stationary pointer";
}

TEST_F(MouseInputTest, EachInstanceMeasuresFromItsOwnLastCall) {
    MouseInput a, b;
    PointerAt({0, 10});
    EXPECT_EQ(a.GetMouseDirection(), Vector3(0, 1, 0));
    PointerAt({10, 10});
    // Measured from this instance's last call at (0, 10), so the movement is (10, 0). From the
    // screen origin it would be diagonal.
    EXPECT_EQ(a.GetMouseDirection(), Vector3(1, 0, 0));
    // This instance has not been asked before, so it still measures from the origin although the
    // other one has moved on: (10, 10) becomes 0.7071 on both axes.
    const Vector3 fromOrigin = b.GetMouseDirection();
    EXPECT_NEAR(fromOrigin.x, 0.70710678f, 1e-6f);
    EXPECT_NEAR(fromOrigin.y, 0.70710678f, 1e-6f);
}

TEST_F(MouseInputTest, PositionIsThePointHitOrTheLastOne) {
    GameObject* wall = tw.scene().CreateGameObject("Wall");
    wall->transform().SetPosition(Vector3(0, 0, 10));
    // One unit thick and centred at z 10, so the face towards the camera is at 9.5, which is where
    // the ray must stop.
    wall->AddComponent<engine::BoxCollider>()->SetSize(Vector3(2, 2, 1));
    MouseInput mouse;

    PointerAt({5, 5});  // nothing under a screen corner
    // Zero stands for no hit so far. A caller cannot tell it from a real hit at the world origin.
    EXPECT_EQ(mouse.GetMousePosition(), Vector3(0.0f)) << "no hit yet";
    PointerAt({360, 640});
    const Vector3 hit = mouse.GetMousePosition();
    EXPECT_NEAR(hit.x, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.z, 9.5f, 1e-4f);
    PointerAt({5, 5});
    EXPECT_EQ(mouse.GetMousePosition(), hit) << "a miss keeps the last point";
}

TEST_F(MouseInputTest, PositionIgnoresTheIgnoreRaycastLayer) {
    GameObject* wall = tw.scene().CreateGameObject("Wall");
    wall->transform().SetPosition(Vector3(0, 0, 10));
    // The wall stands and is sized as in the test above, where the same pointer position hits it,
    // so its layer is the sole reason for the miss.
    wall->SetLayer(engine::kIgnoreRaycastLayer);
    wall->AddComponent<engine::BoxCollider>()->SetSize(Vector3(2, 2, 1));
    MouseInput mouse;
    PointerAt({360, 640});
    EXPECT_EQ(mouse.GetMousePosition(), Vector3(0.0f));
}

}  // namespace
