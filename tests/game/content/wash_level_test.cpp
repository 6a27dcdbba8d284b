// The washing levels on the real content: every asset of theirs loads; the washable body's two
// flanks share one coat layout; each level builds its stage with the foam material on the horse
// and its tools hidden; the play view reaches nearly all of the coat's dirt along the camera's
// rays, and the tube's aiming rule lands the jet on what lies under the tube on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "content_fixture.h"
#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/skinned_mesh_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/camera/camera_controller.h"
#include "game/dirt/horse.h"
#include "game/dirt/texture_cleaner.h"
#include "game/dirt/texture_cleaner_data.h"
#include "game/stages/horse_cleaner.h"
#include "game/stages/horse_cleaner_data.h"
#include "game/tools/sponge.h"
#include "game/tools/sponge_settings.h"
#include "game/tools/tube.h"
#include "game/tools/tube_settings.h"

namespace content_test {
namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

bool IsWashFile(const std::string& folder, const std::string& stem) {
    if (folder == "levels") return stem.rfind("horse_", 0) == 0;
    for (const char* prefix :
         {"horse_wash_", "coat_", "sponge", "tube", "foam_", "horse_cleaner_", "texture_cleaner_horse_"})
        if (stem.rfind(prefix, 0) == 0) return true;
    return false;
}

class WashContent : public ContentFixture {};

// Everything the washing levels are made of loads as its own type; levels load with every
// reference inside them resolved.
TEST_F(WashContent, EveryWashAssetLoads) {
    if (!UseRealContent()) GTEST_SKIP() << "STABLEHAND_CONTENT is not set";
    std::set<std::string> folders;
    int loaded = 0;
    for (const char* folder :
         {"meshes", "textures", "materials", "clips", "data", "props", "tools", "levels"}) {
        const std::filesystem::path dir = std::filesystem::path(RealRoot()) / folder;
        ASSERT_TRUE(std::filesystem::exists(dir)) << dir;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string stem = entry.path().stem().string();
            if (entry.path().extension() != ".json" || !IsWashFile(folder, stem)) continue;
            const std::string id = std::string(folder) + "/" + stem;
            auto asset = Db().LoadAny(id);
            EXPECT_TRUE(asset.Ok()) << id << ": " << asset.ErrorText();
            folders.insert(folder);
            ++loaded;
        }
    }
    EXPECT_EQ(folders.size(), 8u) << "each folder holds some of the washing levels' content";
    EXPECT_GE(loaded, 50);
}

// The mirrored layout: the same spot on either flank has the same mask texel, u runs from the
// rump to the chest and v up the side, so what the sponge scrubs on the near side shows on both.
TEST_F(WashContent, TheWashableBodysFlanksShareOneCoatLayout) {
    Write("body", R"({"type": "HorseBodyMesh", "part": "coat", "rig": "wash", "cell": 0.3})");
    auto mesh = Load<engine::Mesh>("body");
    ASSERT_TRUE(mesh);
    GameObject* body = tw.scene().CreateGameObject("Body");
    body->AddComponent<engine::MeshCollider>()->SetSharedMesh(mesh);

    auto hitFrom = [&](float side, float y, float z, Vector2& uv) {
        engine::RaycastHit hit;
        const engine::Ray ray(Vector3(side * 10.0f, y, z), Vector3(-side, 0.0f, 0.0f));
        if (!engine::Physics::Raycast(ray, hit)) return false;
        uv = hit.textureCoord;
        return true;
    };
    float lastU = -1.0f;
    for (float z : {-3.0f, -1.0f, 0.0f, 1.5f, 3.0f}) {
        float lastV = -1.0f;
        for (float y : {5.1f, 5.7f, 6.3f, 6.9f}) {
            Vector2 right, left;
            ASSERT_TRUE(hitFrom(1.0f, y, z, right)) << "y " << y << " z " << z;
            ASSERT_TRUE(hitFrom(-1.0f, y, z, left)) << "y " << y << " z " << z;
            EXPECT_NEAR(right.x, left.x, 0.01f) << "y " << y << " z " << z;
            EXPECT_NEAR(right.y, left.y, 0.01f) << "y " << y << " z " << z;
            EXPECT_GT(right.y, lastV) << "v grows up the flank (y " << y << ", z " << z << ")";
            EXPECT_GE(right.y, 0.0f);
            EXPECT_LE(right.y, 1.0f);
            lastV = right.y;
            if (y == 6.3f) {
                EXPECT_GT(right.x, lastU) << "u grows toward the chest (z " << z << ")";
                lastU = right.x;
            }
        }
    }
}

class WashLevel : public ContentFixture, public ::testing::WithParamInterface<const char*> {
protected:
    static constexpr int kWidth = 720, kHeight = 1280;

    /// Loads a scene of the tuning data, a main camera with its brain and the level.
    bool Build() {
        if (!UseRealContent()) return false;
        tw.world().SetScreenSize(kWidth, kHeight);
        const std::string scene = (std::filesystem::path(tw.dataDir()) / "wash_scene.json").string();
        std::ofstream(scene) << R"({"type": "Scene", "roots": [
  {"name": "Initializer", "components": [{"type": "ScriptableInitializer", "_data": ["data/main"]}]},
  {"name": "Main Camera", "components": [{"type": "Camera", "isMain": true, "fieldOfView": 50, "near": 0.1, "far": 200},
                                         {"type": "CameraBrain"}]},
  {"name": "Level", "children": [{"$template": ")"
                             << GetParam() << R"("}]}]})";
        auto built = Db().LoadScene(scene);
        EXPECT_TRUE(built.Ok()) << built.ErrorText();
        if (!built.Ok()) return false;
        tw.Step();
        stage = tw.scene().FindFirstObjectOfType<HorseCleaner>();
        EXPECT_NE(stage, nullptr);
        return stage != nullptr;
    }

    GameObject* Body() { return tw.scene().Find("Body"); }

    HorseCleaner* stage = nullptr;
};

TEST_P(WashLevel, BuildsItsStageWithTheFoamOnTheHorseAndItsToolsHidden) {
    if (!Build()) GTEST_SKIP() << "no real content";
    ASSERT_TRUE(stage->Data());
    const auto& cleanerData = stage->Data()->TextureCleanerData();
    ASSERT_TRUE(cleanerData);
    ASSERT_EQ(cleanerData->Materials().size(), 2u);
    ASSERT_EQ(cleanerData->BrushesList().size(), 2u);
    for (const auto& material : cleanerData->Materials()) {
        EXPECT_EQ(material->Shader(), "DirtMask");
        EXPECT_EQ(material->GetFloat("_MaskOpacity", -1.0f), 1.0f) << material->name;
    }
    GameObject* body = Body();
    ASSERT_NE(body, nullptr);
    // The horse wears the foam material itself (not a copy), so the sponge's painting shows.
    EXPECT_EQ(body->GetComponent<engine::MeshRenderer>()->SharedMaterial(), cleanerData->Materials()[1]);
    ASSERT_NE(stage->GetHorse(), nullptr);
    EXPECT_EQ(stage->GetHorse()->ClearMaterial(), cleanerData->Materials()[0]);
    EXPECT_GT(stage->GetHorse()->GetFoamTextureCleaner()->TotalDirt, 1000.0f);
    EXPECT_EQ(stage->GetHorse()->MudCleaned(), 0.0f);

    // The layers: the lathering ray and both masks hit the body; the rinsing rays hit bubbles.
    ASSERT_NE(body->GetComponent<engine::SkinnedMeshCollider>(), nullptr);
    const auto& sponge = stage->Data()->SpongeSettings();
    const auto& tube = stage->Data()->TubeSettings();
    ASSERT_TRUE(sponge && tube && sponge->FoamBubble());
    EXPECT_TRUE(sponge->LayerMask().Contains(body->Layer()));
    EXPECT_TRUE(cleanerData->LayerMask().Contains(body->Layer()));
    GameObject& bubble = *engine::Instantiate(sponge->FoamBubble());
    EXPECT_NE(bubble.GetComponent<engine::SphereCollider>(), nullptr);
    EXPECT_TRUE(tube->LayerMask().Contains(bubble.Layer()));
    EXPECT_FALSE(sponge->LayerMask().Contains(bubble.Layer())) << "bubbles must not catch the lathering ray";

    ASSERT_TRUE(stage->GetSponge() && stage->GetTube());
    EXPECT_FALSE(stage->GetSponge()->gameObject().ActiveSelf());
    EXPECT_FALSE(stage->GetTube()->gameObject().ActiveSelf());
    engine::Transform* hose = stage->GetTube()->transform().Parent()->Find("Hose");
    ASSERT_NE(hose, nullptr);
    EXPECT_FALSE(hose->gameObject().ActiveSelf()) << "the hose waits hidden with its tube";
    ASSERT_NE(stage->HorseAnimator(), nullptr);
}

TEST_P(WashLevel, ThePlayViewReachesTheCoatAndTheJetLandsUnderTheTube) {
    if (!Build()) GTEST_SKIP() << "no real content";
    CameraController::Default()->Camera(CameraState::Play, true);
    tw.RunFor(2.5);
    engine::Camera* cam = engine::Camera::Main();
    ASSERT_NE(cam, nullptr);
    const auto& cleanerData = stage->Data()->TextureCleanerData();
    const engine::Texture2D& mask = *cleanerData->Mask();

    // Rays from the camera through a grid over the screen: the dirt of every patch of the mask
    // they reach (patches of at most 64 x 32 over the texture, so that the figure does not hang on
    // the mask's resolution), against all the dirt there is.
    const int cellsX = std::min(64, mask.Width()), cellsY = std::min(32, mask.Height());
    std::vector<bool> reached(static_cast<std::size_t>(cellsX * cellsY), false);
    for (int y = 0; y < kHeight; y += 2) {
        for (int x = 0; x < kWidth; x += 2) {
            engine::RaycastHit hit;
            if (!engine::Physics::Raycast(
                    cam->ScreenPointToRay(Vector2(static_cast<float>(x), static_cast<float>(y))), hit,
                    engine::Physics::kInfinity, cleanerData->LayerMask()))
                continue;
            const int cx = static_cast<int>(hit.textureCoord.x * static_cast<float>(cellsX));
            const int cy = static_cast<int>(hit.textureCoord.y * static_cast<float>(cellsY));
            if (cx >= 0 && cy >= 0 && cx < cellsX && cy < cellsY)
                reached[static_cast<std::size_t>(cy * cellsX + cx)] = true;
        }
    }
    double all = 0.0, seen = 0.0;
    for (int py = 0; py < mask.Height(); ++py)
        for (int px = 0; px < mask.Width(); ++px) {
            const double g = static_cast<double>(mask.GetPixel(px, py).g);
            all += g;
            const int cx = px * cellsX / mask.Width(), cy = py * cellsY / mask.Height();
            if (reached[static_cast<std::size_t>(cy * cellsX + cx)]) seen += g;
        }
    ASSERT_GT(all, 0.0);
    EXPECT_GT(seen / all, 0.85) << "the play view must show nearly all of the coat's dirt";

    // The aiming rule: the aim point goes 3.75 times the tube's offset from the pivot along the
    // aim point's axes. Wherever the tube is at its authored depth, that point lies on the camera's
    // line through the tube, so the jet lands on what the player sees under the tube.
    Tube* tube = stage->GetTube();
    engine::Transform* rig = tube->transform().Parent();
    engine::Transform* pivot = rig->Find("Pivot");
    engine::Transform* aim = rig->Find("AimPoint");
    ASSERT_TRUE(pivot && aim);
    const float depth = cam->WorldToScreenPoint(tube->transform().Position()).z;
    for (const Vector2 screen :
         {Vector2(360, 640), Vector2(120, 560), Vector2(600, 720), Vector2(300, 500)}) {
        const Vector3 at = cam->ScreenToWorldPoint(Vector3(screen, depth));
        const Vector3 d = at - pivot->Position();
        const Vector3 point =
            pivot->Position() + aim->Up() * (d.y * Tube::kSweep) + aim->Right() * (d.x * Tube::kSweep);
        const Vector3 onScreen = cam->WorldToScreenPoint(point);
        EXPECT_NEAR(onScreen.x, screen.x, 12.0f) << "tube at " << screen.x << ", " << screen.y;
        EXPECT_NEAR(onScreen.y, screen.y, 12.0f) << "tube at " << screen.x << ", " << screen.y;
    }
}

// Every curve of the idle and finish clips (all on the horse's player) drives a part the rig has (a wrong
// path would animate nothing, silently) and ends where it began, so the cross-fades from clip to clip start
// from the horse at rest.
TEST_P(WashLevel, ItsClipsMoveTheRigsPartsAndEndAtRest) {
    if (!Build()) GTEST_SKIP() << "no real content";
    engine::Animation* player = stage->HorseAnimator();
    ASSERT_NE(player, nullptr);
    const engine::Transform& rig = player->transform();
    ASSERT_EQ(player->ClipCount(), 5) << "three idle clips and two finish clips";
    for (const engine::Animation::Entry& entry : player->Clips()) {
        const auto& clip = entry.clip;
        ASSERT_TRUE(clip);
        ASSERT_FALSE(clip->Bindings().empty()) << clip->Name();
        for (const engine::CurveBinding& b : clip->Bindings()) {
            EXPECT_NE(rig.Find(b.path), nullptr) << clip->Name() << ": no part " << b.path;
            EXPECT_NEAR(b.curve.Evaluate(0.0f), b.curve.Evaluate(clip->Length()), 1e-3f)
                << clip->Name() << ": " << b.path << " " << b.property;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, WashLevel,
                         ::testing::Values("levels/horse_1", "levels/horse_2", "levels/horse_3"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param).substr(std::string("levels/").size());
                         });

}  // namespace
}  // namespace content_test
