// The solar panel: stamp spacing and painting through the pointer, the flip order with the space
// key (also while a stamp is skipped), the dirt left, and a panel missing its parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "content/generators/content_generators.h"
#include "engine/anim/animation.h"
#include "engine/assets/asset_database.h"
#include "engine/content/engine_types.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_primitives.h"
#include "game/dirt/dirt_fixture.h"
#include "game/dirt/solar_panel.h"
#include "game/game_types.h"
#include "support/test_world.h"

using dirt_test::Green;
using engine::Color;
using engine::Texture2D;
using engine::Vector2;
using engine::Vector3;

namespace {

/// Which parts the panel gets before it is created.
struct Parts {
    bool mask = true;
    bool brush = true;
    bool material = true;
    bool animation = true;
    bool camera = true;
    float dirt = 1.0f;        // green of every mask pixel
    float brushGreen = 0.0f;  // green of every 8 x 8 brush pixel
};

/// A 4 x 4 panel facing a camera 10 units in front of it; its 64 x 64 mask spans the panel, so a
/// mask pixel is 1/16 of a unit wide. The two flip clips turn the panel about X in 0.5 s.
class PanelWorld {
public:
    static constexpr int kMask = 64;
    static constexpr float kSize = 4.0f;
    static constexpr float kClipSeconds = 0.5f;

    explicit PanelWorld(const Parts& parts = {}) {
        tw.world().SetScreenSize(720, 1280);
        if (parts.camera) {
            engine::GameObject* cam = tw.scene().CreateGameObject("Main Camera");
            cam->transform().SetPosition(Vector3(0, 0, -10));
            camera = cam->AddComponent<engine::Camera>();
            camera->isMain = true;
        }
        object = tw.scene().CreateGameObject("Panel");
        object->SetActive(false);
        object->AddComponent<engine::MeshCollider>()->SetSharedMesh(
            engine::primitives::Quad(Vector2(kSize, kSize)));
        if (parts.animation) {
            animation = object->AddComponent<engine::Animation>();
            animation->AddClip(FlipClip("SolarPanelFlip", 0, 180));
            animation->AddClip(FlipClip("SolarPanelFlipBack", 180, 0));
        }
        panel = object->AddComponent<SolarPanel>();
        if (parts.mask) base = Green(kMask, kMask, parts.dirt);
        panel->dirtMaskTextureBase = base;
        if (parts.brush) panel->dirtBrush = Green(8, 8, parts.brushGreen);
        if (parts.material) panel->material = material = std::make_shared<engine::Material>("DirtMask");
        object->SetActive(true);
    }

    static std::shared_ptr<engine::AnimationClip> FlipClip(const char* name, float from, float to) {
        auto clip = std::make_shared<engine::AnimationClip>(name, kClipSeconds);
        clip->AddLocalEulerAngles("", {{0, Vector3(from, 0, 0)}, {kClipSeconds, Vector3(to, 0, 0)}});
        return clip;
    }

    engine::InputService& Input() { return tw.world().Service<engine::InputService>(); }
    /// The screen point over the centre of mask pixel (px, py).
    Vector2 Screen(int px, int py) const {
        const float x = ((static_cast<float>(px) + 0.5f) / kMask - 0.5f) * kSize;
        const float y = ((static_cast<float>(py) + 0.5f) / kMask - 0.5f) * kSize;
        const Vector3 s = engine::Camera::Main()->WorldToScreenPoint(Vector3(x, y, 0));
        return {s.x, s.y};
    }
    /// Presses (or, held, moves) over pixel (px, py) and runs the frame that sees it.
    void Hold(int px, int py, bool space = false) {
        const Vector2 at = camera ? Screen(px, py) : Vector2(360, 640);
        if (Input().RawHeld())
            Input().PointerMove(at);
        else
            Input().PointerDown(at);
        if (space) Input().KeyDown(engine::Key::Space);
        tw.Step();
    }
    void Release() {
        Input().PointerUp(Input().Position());
        tw.Step();
    }
    void Space() {
        Input().KeyDown(engine::Key::Space);
        tw.Step();
    }
    std::uint8_t G(int x, int y) const { return panel->dirtMaskTexture->GetPixel32(x, y).g; }
    float MaskSum() const {
        float sum = 0;
        for (int x = 0; x < kMask; ++x)
            for (int y = 0; y < kMask; ++y) sum += panel->dirtMaskTexture->GetPixel(x, y).g;
        return sum;
    }

    engine::testing::TestWorld tw;
    engine::Camera* camera = nullptr;
    engine::GameObject* object = nullptr;
    engine::Animation* animation = nullptr;
    SolarPanel* panel = nullptr;
    std::shared_ptr<Texture2D> base;
    std::shared_ptr<engine::Material> material;
};

// --- creation -------------------------------------------------------------------------------

TEST(SolarPanel, CreationShowsAWorkingCopyOfTheMaskAndCountsItsDirt) {
    PanelWorld w(Parts{.dirt = 0.6f});
    SolarPanel& p = *w.panel;
    ASSERT_TRUE(p.dirtMaskTexture);
    EXPECT_NE(p.dirtMaskTexture, w.base);
    EXPECT_EQ(p.dirtMaskTexture->RawData(), w.base->RawData());
    EXPECT_EQ(w.material->GetTexture("_DirtMask"), p.dirtMaskTexture);
    EXPECT_EQ(p.solarAnimation.Get(), w.animation);
    const float pixel = static_cast<float>(Texture2D::ToByte(0.6f)) / 255.0f;
    EXPECT_NEAR(p.dirtAmountTotal, pixel * 64 * 64, 0.5f);
    EXPECT_EQ(p.dirtAmount, p.dirtAmountTotal);
    EXPECT_FLOAT_EQ(p.GetDirtAmount(), 1.0f);
    EXPECT_FALSE(p.isFlipped);

    // Wiping paints the copy only.
    w.Hold(32, 32);
    EXPECT_EQ(w.G(32, 32), 0);
    EXPECT_EQ(w.base->GetPixel32(32, 32).g, Texture2D::ToByte(0.6f));
}

// --- spacing --------------------------------------------------------------------------------

struct PanelHit {
    int px, py;
    bool paints;
};
struct PanelSpacingCase {
    const char* name;
    std::vector<PanelHit> hits;  // one frame each, the pointer held throughout
};
void PrintTo(const PanelSpacingCase& c, std::ostream* os) {
    *os << c.name;
}

const PanelSpacingCase kPanelSpacing[] = {
    {"a first hit 6 from the origin paints nothing", {{3, 3, false}}},
    {"a first hit 7 from the origin paints", {{4, 3, true}}},
    {"6 from the last stamp paints nothing, 7 paints", {{20, 20, true}, {23, 23, false}, {24, 23, true}}},
    {"a pointer held still paints once", {{30, 30, true}, {30, 30, false}, {30, 30, false}}},
    {"a skipped hit leaves the last stamp where it was", {{20, 20, true}, {25, 21, false}, {27, 20, true}}},
    {"distance counts both ways",
     {{30, 30, true}, {24, 30, false}, {23, 30, true}, {23, 24, false}, {23, 23, true}}},
};

class SolarPanelSpacing : public ::testing::TestWithParam<PanelSpacingCase> {};

TEST_P(SolarPanelSpacing, NeedsSevenMaskPixelsManhattanFromTheLastStamp) {
    PanelWorld w;
    SolarPanel& p = *w.panel;
    SolarPanel::PixelPosition last{0, 0};
    for (const PanelHit& h : GetParam().hits) {
        SCOPED_TRACE(std::to_string(h.px) + "," + std::to_string(h.py));
        const float before = p.dirtAmount;
        w.Hold(h.px, h.py);
        if (h.paints) {
            last = {h.px, h.py};
            EXPECT_LT(p.dirtAmount, before);
        } else {
            EXPECT_EQ(p.dirtAmount, before);
        }
        EXPECT_EQ(p.lastPaintPixelPosition.x, last.x);
        EXPECT_EQ(p.lastPaintPixelPosition.y, last.y);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SolarPanelSpacing, ::testing::ValuesIn(kPanelSpacing));

TEST(SolarPanel, StampsMultiplyTheDirtWrapAcrossTheEdgeAndCountWhatTheyRemove) {
    PanelWorld w(Parts{.brushGreen = 128.0f / 255.0f});
    SolarPanel& p = *w.panel;
    w.Hold(20, 20);
    w.Hold(40, 40);
    w.Hold(20, 20);  // the same spot again: the dirt there halves twice
    EXPECT_EQ(w.G(20, 20), 64);
    EXPECT_EQ(w.G(16, 16), 64);  // the 8 x 8 stamp covers 16..23, one pixel low of the centre
    EXPECT_EQ(w.G(23, 23), 64);
    EXPECT_EQ(w.G(24, 24), 255);
    EXPECT_EQ(w.G(40, 40), 128);
    // A stamp at the left edge (columns -3..4) lands partly on the right edge.
    w.Hold(1, 40);
    EXPECT_EQ(w.G(0, 40), 128);
    EXPECT_EQ(w.G(4, 40), 128);
    EXPECT_EQ(w.G(5, 40), 255);
    EXPECT_EQ(w.G(61, 36), 128);
    EXPECT_EQ(w.G(63, 43), 128);
    EXPECT_EQ(w.G(60, 40), 255);
    // The counter follows the mask up to the rounding of 8-bit pixels.
    EXPECT_NEAR(p.dirtAmount, w.MaskSum(), 64 * 4 * 0.5f / 255.0f);
    EXPECT_LT(p.GetDirtAmount(), 1.0f);
    const engine::Color32 px = p.dirtMaskTexture->GetPixel32(20, 20);
    EXPECT_EQ(px.r, 0);
    EXPECT_EQ(px.b, 0);
    EXPECT_EQ(px.a, 255);
}

TEST(SolarPanel, AWipedCleanPanelReadsZeroAndAnUntouchedOneReadsOne) {
    PanelWorld w;
    EXPECT_FLOAT_EQ(w.panel->GetDirtAmount(), 1.0f);
    // Rows of stamps 8 apart cover the whole mask with the 8 x 8 brush (the first at 4, 4).
    for (int y = 4; y < 64; y += 8)
        for (int x = 4; x < 64; x += 8) w.Hold(x, y);
    w.Release();
    EXPECT_EQ(w.MaskSum(), 0.0f);
    EXPECT_EQ(w.panel->GetDirtAmount(), 0.0f);
    EXPECT_TRUE(w.tw.log().Contains("SolarPanel: 0.0% of the dirt left"));
}

TEST(SolarPanel, AStrokeThatPaintedEndsWithOneLineOfTheDirtLeft) {
    PanelWorld w;
    w.Hold(32, 32);
    w.Hold(32, 32);  // held still: nothing more
    w.Hold(48, 32);
    EXPECT_EQ(w.tw.log().Count("of the dirt left"), 0);
    w.Release();
    w.tw.Step(3);
    EXPECT_EQ(w.tw.log().Count("SolarPanel: 96.9% of the dirt left"), 1);  // 128 of 4096 pixels
    // A stroke that paints nothing says nothing.
    w.Hold(48, 33);
    w.Release();
    EXPECT_EQ(w.tw.log().Count("of the dirt left"), 1);
}

TEST(SolarPanel, AHitOnAnotherColliderPaintsNothing) {
    PanelWorld w;
    w.Hold(32, 32);
    w.Release();
    // A box in front of the panel's lower left: its hits carry no texture coordinate of the mask
    // (they read 0, 0, which is 64 pixels from the last stamp).
    engine::GameObject* box = w.tw.scene().CreateGameObject("Box");
    box->transform().SetPosition(Vector3(-1.5f, -1.5f, -1));
    box->AddComponent<engine::BoxCollider>();
    const float before = w.panel->dirtAmount;
    w.Hold(8, 8);
    EXPECT_EQ(w.panel->dirtAmount, before);
    EXPECT_EQ(w.G(0, 0), 255);
    EXPECT_EQ(w.panel->lastPaintPixelPosition.x, 32);
}

// --- flipping -------------------------------------------------------------------------------

struct FlipCase {
    const char* name;
    int presses;
    bool heldStill;  // the pointer held over the panel where it stamped, so each frame skips
    std::vector<const char*> clips;
};
void PrintTo(const FlipCase& c, std::ostream* os) {
    *os << c.name;
}

const FlipCase kFlips[] = {
    {"one press flips", 1, false, {"SolarPanelFlip"}},
    {"two presses flip and flip back", 2, false, {"SolarPanelFlip", "SolarPanelFlipBack"}},
    {"three presses flip again", 3, false, {"SolarPanelFlip", "SolarPanelFlipBack", "SolarPanelFlip"}},
    {"presses count while a held pointer stamps nothing", 2, true, {"SolarPanelFlip", "SolarPanelFlipBack"}},
};

class SolarPanelFlip : public ::testing::TestWithParam<FlipCase> {};

TEST_P(SolarPanelFlip, EachPressOfSpacePlaysTheNextClipInTurn) {
    const FlipCase& c = GetParam();
    PanelWorld w;
    if (c.heldStill) w.Hold(32, 32);
    for (int i = 0; i < c.presses; ++i) {
        SCOPED_TRACE(i);
        const float before = w.panel->dirtAmount;
        if (c.heldStill)
            w.Hold(32, 32, true);
        else
            w.Space();
        EXPECT_EQ(w.panel->dirtAmount, before);
        EXPECT_TRUE(w.animation->IsPlaying(c.clips[static_cast<std::size_t>(i)]));
        EXPECT_EQ(w.panel->isFlipped, i % 2 == 0);
        w.tw.RunFor(static_cast<double>(PanelWorld::kClipSeconds) + 0.1);
        EXPECT_FALSE(w.animation->IsPlaying());
    }
    std::vector<std::string> played;
    for (const auto& line : w.tw.log().Lines())
        if (line.text.rfind("SolarPanel: plays ", 0) == 0) played.push_back(line.text.substr(18));
    EXPECT_EQ(played, std::vector<std::string>(c.clips.begin(), c.clips.end()));
    // Turned over after an odd number of presses, back where it was after an even one.
    const Vector3 normal = w.object->transform().Forward();
    EXPECT_NEAR(normal.z, c.presses % 2 == 1 ? -1.0f : 1.0f, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, SolarPanelFlip, ::testing::ValuesIn(kFlips));

// --- missing parts --------------------------------------------------------------------------

struct MissingCase {
    const char* name;
    Parts parts;
    const char* line;  // the one line that says what is missing
    bool wipes;
    bool flips;
};
void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.name;
}

const MissingCase kMissing[] = {
    {"no mask", {.mask = false}, "no dirt mask set; there is nothing to wipe", false, true},
    {"a mask without dirt",
     {.dirt = 0.0f},
     "the dirt mask has no dirt; the panel counts as clean",
     false,
     true},
    {"no brush", {.brush = false}, "no brush set; wiping with a clearing 8x8 brush", true, true},
    {"no material", {.material = false}, "no material set; the dirt is wiped but not shown", true, true},
    {"no animation player",
     {.animation = false},
     "no animation player on the object; the panel cannot flip",
     true,
     false},
    {"no main camera", {.camera = false}, "there is no main camera to wipe through", false, true},
};

class SolarPanelMissing : public ::testing::TestWithParam<MissingCase> {};

TEST_P(SolarPanelMissing, SaysSoOnceAndDoesTheRest) {
    const MissingCase& c = GetParam();
    PanelWorld w(c.parts);
    SolarPanel& p = *w.panel;
    w.Hold(32, 32, true);
    w.Hold(48, 32);
    w.Release();
    w.Space();
    EXPECT_EQ(w.tw.log().Count(c.line), 1);
    if (c.wipes) {
        EXPECT_LT(p.GetDirtAmount(), 1.0f);
        EXPECT_EQ(w.G(32, 32), 0);
    } else {
        EXPECT_EQ(p.dirtAmount, p.dirtAmountTotal);
    }
    if (!c.parts.mask || c.parts.dirt == 0.0f) {
        EXPECT_EQ(p.GetDirtAmount(), 0.0f);
    }
    EXPECT_EQ(w.tw.log().Count("SolarPanel: plays "), c.flips ? 2 : 0);
    EXPECT_FALSE(p.isFlipped);  // two presses either way
}

INSTANTIATE_TEST_SUITE_P(Cases, SolarPanelMissing, ::testing::ValuesIn(kMissing));

// --- the real scene -------------------------------------------------------------------------

TEST(SolarScene, ThePointerWipesTheGlassAndSpaceTurnsThePanelOverAndBack) {
    const char* content = std::getenv("STABLEHAND_CONTENT");
    if (!content) GTEST_SKIP() << "STABLEHAND_CONTENT is not set";
    engine::testing::TestWorld tw;
    tw.world().SetScreenSize(720, 1280);
    auto& db = tw.world().Service<engine::AssetDatabase>();
    engine::RegisterEngineContentTypes(db);
    RegisterGameTypes(db);
    RegisterContentGenerators(db);
    db.SetContentRoot(content);
    auto built = db.LoadScene("scenes/solar");
    ASSERT_TRUE(built.Ok()) << built.ErrorText();
    engine::GameObject* object = tw.scene().Find("SolarPanel");
    ASSERT_NE(object, nullptr);
    SolarPanel* panel = object->GetComponent<SolarPanel>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->solarAnimation);
    EXPECT_EQ(panel->material->GetTexture("_DirtMask"), panel->dirtMaskTexture);
    EXPECT_FLOAT_EQ(panel->GetDirtAmount(), 1.0f);
    const std::vector<std::uint8_t> base = panel->dirtMaskTextureBase->RawData();

    auto& input = tw.world().Service<engine::InputService>();
    const engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    const Vector3 centre = camera->WorldToScreenPoint(object->transform().Position());
    auto stroke = [&] {
        input.PointerDown(Vector2(centre.x - 150, centre.y));
        for (int i = 0; i <= 30; ++i) {
            input.PointerMove(Vector2(centre.x - 150 + 10.0f * static_cast<float>(i), centre.y));
            tw.Step();
        }
        input.PointerUp(input.Position());
        tw.Step();
    };
    // The glass faces the camera: a stroke across its middle wipes a band of it.
    auto facing = [&] {
        return glm::dot(object->transform().Forward(),
                        camera->transform().Position() - object->transform().Position());
    };
    EXPECT_LT(facing(), 0.0f);
    stroke();
    const float wiped = panel->GetDirtAmount();
    EXPECT_LT(wiped, 0.99f);
    EXPECT_GT(wiped, 0.5f);
    EXPECT_EQ(tw.log().Count("% of the dirt left"), 1);
    EXPECT_EQ(panel->dirtMaskTextureBase->RawData(), base);

    // Turned over, the glass faces away: the same stroke finds nothing to wipe.
    input.KeyDown(engine::Key::Space);
    tw.RunFor(1.0);
    EXPECT_TRUE(panel->isFlipped);
    EXPECT_GT(facing(), 0.0f);
    stroke();
    EXPECT_EQ(panel->GetDirtAmount(), wiped);

    // And back, the way it came.
    input.KeyDown(engine::Key::Space);
    tw.RunFor(1.0);
    EXPECT_FALSE(panel->isFlipped);
    const Vector3 euler = object->transform().LocalEulerAngles();
    EXPECT_NEAR(std::min(euler.x, 360.0f - euler.x), 0.0f, 1e-3f);
    EXPECT_EQ(tw.log().Count("SolarPanel: plays SolarPanelFlip"), 2);  // Flip, then FlipBack
    EXPECT_EQ(tw.log().Count("SolarPanel: plays SolarPanelFlipBack"), 1);
}

}  // namespace
