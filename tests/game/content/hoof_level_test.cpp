// The hoof levels on the real content and the real registration: every template loads; each hoof
// level builds its stage, its mud and its dust; the play view frames the hoof so that every lump
// and all the dust can be reached along the tools' rays; the start view shows the horse and the
// finish camera sweeps round it; the main scene leaves the cameras to the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "content_fixture.h"
#include "engine/anim/animation.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/raycast_hit.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/vcam/camera_path.h"
#include "engine/vcam/virtual_camera.h"
#include "game/camera/camera_controller.h"
#include "game/dirt/hoof.h"
#include "game/dirt/mud.h"
#include "game/dirt/texture_cleaner.h"
#include "game/dirt/texture_cleaner_data.h"
#include "game/stages/hoof_cleaner.h"
#include "game/stages/hoof_cleaner_data.h"
#include "game/tools/grinder.h"
#include "game/tools/spatula.h"

namespace content_test {
namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

class LevelTemplates : public ContentFixture {};

TEST_F(LevelTemplates, EveryTemplateAndTheLevelListLoad) {
    if (!UseRealContent()) GTEST_SKIP() << "STABLEHAND_CONTENT is not set";
    int loaded = 0;
    for (const char* folder : {"levels", "tools", "props"}) {
        const std::filesystem::path dir = std::filesystem::path(RealRoot()) / folder;
        if (!std::filesystem::exists(dir)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() != ".json") continue;
            const std::string id = std::string(folder) + "/" + entry.path().stem().string();
            auto t = Db().LoadTemplate(id);
            EXPECT_TRUE(t.Ok()) << t.ErrorText();
            ++loaded;
        }
    }
    EXPECT_GE(loaded, 4);
    auto list = Db().LoadAny("data/levels");
    EXPECT_TRUE(list.Ok()) << list.ErrorText();
}

// The main scene keeps only the main camera and its brain: a level's own controller and virtual
// cameras are the only ones, so the view follows them from the start view to the play view.
TEST_F(LevelTemplates, TheMainSceneLeavesTheCamerasToTheLevel) {
    if (!UseRealContent()) GTEST_SKIP() << "STABLEHAND_CONTENT is not set";
    tw.world().SetScreenSize(720, 1280);
    auto built = Db().LoadScene("scenes/main");
    ASSERT_TRUE(built.Ok()) << built.ErrorText();
    tw.Step();
    const auto controllers = tw.scene().FindObjectsOfType<CameraController>();
    ASSERT_EQ(controllers.size(), 1u) << "one controller: the level's";
    CameraController* controller = CameraController::Default();
    ASSERT_EQ(controller, controllers[0]);
    GameObject* manager = tw.scene().Find("LevelManager");
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(controller->transform().IsChildOf(manager->transform()));

    engine::Camera* main = engine::Camera::Main();
    ASSERT_NE(main, nullptr);
    engine::VirtualCamera* start = controller->CameraOf(CameraState::Start);
    ASSERT_NE(start, nullptr);
    EXPECT_LT(engine::math::Distance(main->transform().Position(), start->transform().Position()), 0.01f);
    controller->Camera(CameraState::Play, true);
    tw.RunFor(2.5);
    engine::VirtualCamera* play = controller->CameraOf(CameraState::Play);
    ASSERT_TRUE(play && play->Path());
    EXPECT_LT(engine::math::Distance(main->transform().Position(), play->Path()->EvaluatePosition(1.0f)),
              0.01f)
        << "the main camera shows the play view at the end of its path";
}

struct LevelCase {
    const char* id;
    int lumps;
};

class HoofLevel : public ContentFixture, public ::testing::WithParamInterface<LevelCase> {
protected:
    static constexpr int kWidth = 720, kHeight = 1280;

    /// Loads a scene of the tuning data, a main camera with its brain and the level.
    bool Build() {
        if (!UseRealContent()) return false;
        tw.world().SetScreenSize(kWidth, kHeight);
        const std::string scene = (std::filesystem::path(tw.dataDir()) / "hoof_scene.json").string();
        std::ofstream(scene) << R"({"type": "Scene", "roots": [
  {"name": "Initializer", "components": [{"type": "ScriptableInitializer", "_data": ["data/main"]}]},
  {"name": "Main Camera", "components": [{"type": "Camera", "isMain": true, "fieldOfView": 50, "near": 0.1, "far": 200},
                                         {"type": "CameraBrain"}]},
  {"name": "Level", "children": [{"$template": ")"
                             << GetParam().id << R"("}]}]})";
        auto built = Db().LoadScene(scene);
        EXPECT_TRUE(built.Ok()) << built.ErrorText();
        if (!built.Ok()) return false;
        tw.Step();
        stage = tw.scene().FindFirstObjectOfType<HoofCleaner>();
        EXPECT_NE(stage, nullptr);
        return stage != nullptr;
    }

    /// What the player does first: the start clip lifts the leg, the spatula comes in, the camera
    /// moves to the play view; then the blend and the entrance are left to finish.
    void StartPlaying() {
        stage->StartCleaning();
        CameraController::Default()->Camera(CameraState::Play, true);
        tw.RunFor(3.5);
    }

    GameObject* FindHoof() { return tw.scene().Find("Hoof"); }

    /// The screen rectangle of an object's renderers (it and its children).
    static bool ScreenBounds(const GameObject& o, Vector2& lo, Vector2& hi) {
        engine::Camera* cam = engine::Camera::Main();
        lo = Vector2(1e9f);
        hi = Vector2(-1e9f);
        bool any = false;
        for (engine::MeshRenderer* r : o.GetComponentsInChildren<engine::MeshRenderer>()) {
            if (const engine::SkinnedMeshRenderer* skinned = r->AsSkinned(); skinned && r->Mesh()) {
                // The skin as drawn: its box is looser than the picture.
                const engine::Mesh& mesh = *r->Mesh();
                for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
                    const Vector3 s =
                        cam->WorldToScreenPoint(skinned->SkinPoint(mesh.positions[i], mesh.boneWeights[i]));
                    lo = glm::min(lo, Vector2(s));
                    hi = glm::max(hi, Vector2(s));
                    any = true;
                }
                continue;
            }
            const engine::Bounds b = r->WorldBounds();
            for (int i = 0; i < 8; ++i) {
                const Vector3 c = b.center + Vector3((i & 1) ? b.extents.x : -b.extents.x,
                                                     (i & 2) ? b.extents.y : -b.extents.y,
                                                     (i & 4) ? b.extents.z : -b.extents.z);
                const Vector3 s = cam->WorldToScreenPoint(c);
                lo = glm::min(lo, Vector2(s));
                hi = glm::max(hi, Vector2(s));
                any = true;
            }
        }
        return any;
    }
    static bool OnScreen(const Vector3& s) {
        return s.z > 0 && s.x >= 0 && s.y >= 0 && s.x <= kWidth && s.y <= kHeight;
    }

    HoofCleaner* stage = nullptr;
};

TEST_P(HoofLevel, BuildsItsStageItsMudAndItsDust) {
    if (!Build()) GTEST_SKIP() << "no real content";
    Hoof* hoof = stage->GetHoof();
    ASSERT_NE(hoof, nullptr);
    GameObject* hoofObject = FindHoof();
    ASSERT_NE(hoofObject, nullptr);
    EXPECT_EQ(static_cast<int>(hoofObject->GetComponentsInChildren<Mud>().size()), GetParam().lumps);
    EXPECT_EQ(hoof->MudCleaned(), 0.0f);
    ASSERT_NE(hoof->GetTextureCleaner(), nullptr);
    EXPECT_GT(hoof->GetTextureCleaner()->TotalDirt, 500.0f);
    EXPECT_NE(hoofObject->GetComponent<engine::MeshCollider>(), nullptr);
    // The dust material the stage drives is the one the hoof is drawn with.
    const auto& data = stage->Data();
    ASSERT_TRUE(data && data->TextureCleanerData());
    ASSERT_FALSE(data->TextureCleanerData()->Materials().empty());
    EXPECT_EQ(hoofObject->GetComponent<engine::MeshRenderer>()->SharedMaterial(),
              data->TextureCleanerData()->Materials()[0]);
    EXPECT_GT(data->DustThreshold(), 50.0f);
    EXPECT_LE(data->DustThreshold(), 95.0f);
    ASSERT_NE(stage->HorseAnimator(), nullptr);
    EXPECT_EQ(stage->HorseAnimator()->ClipCount(), 3);
    ASSERT_TRUE(stage->GetSpatula() && stage->GetGrinder());
    EXPECT_FALSE(stage->GetSpatula()->gameObject().ActiveSelf()) << "hidden until play starts";
    EXPECT_FALSE(stage->GetGrinder()->gameObject().ActiveSelf());
}

TEST_P(HoofLevel, ThePlayViewReachesEveryLumpAndAllTheDustAlongTheToolsRays) {
    if (!Build()) GTEST_SKIP() << "no real content";
    StartPlaying();
    engine::Camera* cam = engine::Camera::Main();
    ASSERT_NE(cam, nullptr);
    GameObject* hoofObject = FindHoof();
    ASSERT_NE(hoofObject, nullptr);
    const engine::LayerMask dirt = stage->Data()->TextureCleanerData()->LayerMask();

    // The hoof fills a good part of the picture, all of it inside.
    Vector2 lo, hi;
    ASSERT_TRUE(ScreenBounds(*hoofObject, lo, hi));
    EXPECT_GE(lo.x, 0.0f);
    EXPECT_GE(lo.y, 0.0f);
    EXPECT_LE(hi.x, static_cast<float>(kWidth));
    EXPECT_LE(hi.y, static_cast<float>(kHeight));
    EXPECT_GT(hi.x - lo.x, 0.3f * kWidth);

    // The tools look along the view, so the point under the finger is where their rays land.
    Spatula* spatula = stage->GetSpatula();
    Grinder* grinder = stage->GetGrinder();
    ASSERT_TRUE(spatula->CanDragged()) << "the entrance is over";
    const Vector3 forward = cam->transform().Forward();
    EXPECT_LT(engine::math::Angle(spatula->Rays()[0].direction, forward), 3.0f);
    EXPECT_LT(engine::math::Angle(grinder->Ray().direction, forward), 3.0f);
    EXPECT_TRUE(OnScreen(cam->WorldToScreenPoint(spatula->transform().Position())))
        << "the spatula rests in view";

    // Every lump is the first thing a ray through its own screen point meets.
    std::vector<Mud*> lumps = hoofObject->GetComponentsInChildren<Mud>();
    ASSERT_EQ(static_cast<int>(lumps.size()), GetParam().lumps);
    for (Mud* mud : lumps) {
        const Vector3 s = cam->WorldToScreenPoint(mud->transform().Position());
        ASSERT_TRUE(OnScreen(s));
        engine::RaycastHit hit;
        ASSERT_TRUE(engine::Physics::Raycast(cam->ScreenPointToRay(Vector2(s)), hit,
                                             engine::Physics::kInfinity, dirt));
        EXPECT_NE(hit.collider->gameObject().GetComponent<Mud>(), nullptr)
            << mud->gameObject().Name() << " is hidden";
    }

    // With the mud gone, rays over the hoof's picture reach all of its dust: each hit stamps the
    // brush (8 pixels, the tuning's brush size) around its texture coordinate.
    for (Mud* mud : lumps) mud->gameObject().SetActive(false);
    const TextureCleaner* cleaner = stage->GetHoof()->GetTextureCleaner();
    ASSERT_NE(cleaner, nullptr);
    const auto& mask = stage->Data()->TextureCleanerData()->Mask();
    const int w = mask->Width(), h = mask->Height();
    std::vector<bool> reached(static_cast<std::size_t>(w * h), false);
    const engine::Collider* hoofCollider = hoofObject->GetComponent<engine::MeshCollider>();
    for (float y = lo.y; y <= hi.y; y += 3.0f)
        for (float x = lo.x; x <= hi.x; x += 3.0f) {
            engine::RaycastHit hit;
            if (!engine::Physics::Raycast(cam->ScreenPointToRay(Vector2(x, y)), hit,
                                          engine::Physics::kInfinity, dirt))
                continue;
            ASSERT_EQ(hit.collider, hoofCollider) << "only the hoof is on the dirt layer once the mud is off";
            const int px = static_cast<int>(hit.textureCoord.x * static_cast<float>(w));
            const int py = static_cast<int>(hit.textureCoord.y * static_cast<float>(h));
            for (int j = -4; j < 4; ++j)
                for (int i = -4; i < 4; ++i) {
                    const int tx = px + i, ty = py + j;
                    if (tx >= 0 && ty >= 0 && tx < w && ty < h)
                        reached[static_cast<std::size_t>(ty * w + tx)] = true;
                }
        }
    double total = 0, reachable = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double g = static_cast<double>(mask->GetPixel(x, y).g);
            total += g;
            if (reached[static_cast<std::size_t>(y * w + x)]) reachable += g;
        }
    ASSERT_GT(total, 0.0);
    EXPECT_GT(reachable / total, 0.99) << "dust the grinder can never reach would cap the progress";

    // Held over the middle of the sole, both tools' rays land on the hoof.
    const Vector3 sole = hoofObject->transform().Position();
    spatula->transform().SetPosition(sole - forward * 0.3f);
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(spatula->Rays()[0], hit, engine::Physics::kInfinity,
                                         spatula->Settings()->LayerMask()));
    EXPECT_EQ(hit.collider, hoofCollider);
    grinder->gameObject().SetActive(true);
    grinder->transform().SetPosition(sole - forward * 0.2f);
    ASSERT_TRUE(engine::Physics::Raycast(grinder->Ray(), hit, engine::Physics::kInfinity, dirt));
    EXPECT_EQ(hit.collider, hoofCollider);
}

float YawAround(const Vector3& centre, const Vector3& p) {
    return std::atan2(p.x - centre.x, p.z - centre.z) * engine::math::kRad2Deg;
}

TEST_P(HoofLevel, TheStartViewShowsTheHorseAndTheFinishSweepsRoundIt) {
    if (!Build()) GTEST_SKIP() << "no real content";
    GameObject* horse = tw.scene().Find("Horse");
    ASSERT_NE(horse, nullptr);
    Vector2 lo, hi;
    ASSERT_TRUE(ScreenBounds(*horse, lo, hi));
    EXPECT_GE(lo.x, 0.0f);
    EXPECT_LE(hi.x, static_cast<float>(kWidth));
    EXPECT_GE(lo.y, 0.0f);
    EXPECT_LE(hi.y, static_cast<float>(kHeight));
    EXPECT_GT(hi.y - lo.y, 0.35f * kHeight) << "the horse is the picture, not a speck in it";

    StartPlaying();
    engine::VirtualCamera* finish = CameraController::Default()->CameraOf(CameraState::Finish);
    ASSERT_NE(finish, nullptr);
    ASSERT_NE(finish->Path(), nullptr);
    ASSERT_NE(finish->LookAt(), nullptr);
    const Vector3 centre = finish->LookAt()->Position();
    const Vector3 from = finish->Path()->EvaluatePosition(0.0f);
    CameraController::Default()->Camera(CameraState::Finish, true);
    stage->HorseAnimator()->CrossFade("Happy Shake", 1.0f);
    tw.RunFor(3.0);
    engine::Camera* cam = engine::Camera::Main();
    const Vector3 to = cam->transform().Position();
    float turn = std::fabs(YawAround(centre, to) - YawAround(centre, from));
    if (turn > 180.0f) turn = 360.0f - turn;
    EXPECT_GT(turn, 60.0f) << "the finish camera sweeps round the horse";
    ASSERT_TRUE(ScreenBounds(*horse, lo, hi));
    const float margin = 0.02f * kWidth;
    EXPECT_GE(lo.x, -margin);
    EXPECT_LE(hi.x, kWidth + margin);
    EXPECT_GE(lo.y, -margin);
    EXPECT_LE(hi.y, kHeight + margin);
    // The leg the start clip lifted is down again.
    GameObject* hoof = FindHoof();
    ASSERT_NE(hoof, nullptr);
    EXPECT_LT(hoof->transform().Position().y, 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Levels, HoofLevel,
                         ::testing::Values(LevelCase{"levels/hoof_1", 20}, LevelCase{"levels/hoof_2", 24},
                                           LevelCase{"levels/hoof_3", 28}),
                         [](const ::testing::TestParamInfo<LevelCase>& p) {
                             std::string name = p.param.id;
                             return name.substr(name.find('/') + 1);
                         });

}  // namespace
}  // namespace content_test
