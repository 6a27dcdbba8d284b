// Framing on the real main scene and levels, on phone and tablet screens: each camera moment shows
// what the player needs. The start and finish views show the horse's head, the start screen's
// LEVEL label stays off the horse; the play view shows the whole worked hoof (or the whole horse
// when washing) below the progress bar, with the tools' resting places inside the screen, and the
// hammer's view the whole hoof and the nail it drives; a
// sideways screen keeps the bar off the work.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "content_fixture.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/ui/rect_transform.h"
#include "game/camera/camera_controller.h"
#include "game/dirt/horseshoe.h"
#include "game/stages/horseshoe_cleaner.h"
#include "game/ui/panel_start.h"

namespace content_test {
namespace {

using engine::GameObject;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;

struct Screen {
    const char* name;
    int width, height;
};

constexpr Screen kPortraits[] = {{"9:16", 720, 1280}, {"9:19.5", 720, 1560}, {"3:4", 960, 1280}};

// What a level works on and with, by object name under the level.
struct FramingCase {
    const char* level;
    int index;                       // in content/data/levels.json
    std::vector<const char*> work;   // shown whole in the play view
    std::vector<const char*> tools;  // where the tools are picked up: inside the play view
};

const FramingCase kLevels[] = {
    {"hoof_1", 0, {"Hoof"}, {"Tools/ToolPosition"}},
    {"shoe_1", 1, {"Hoof", "HorseshoeGhost"}, {"Horseshoe"}},
    {"horse_1", 2, {"HorseRig"}, {"Tools/Sponge"}},
    {"hoof_2", 3, {"Hoof"}, {"Tools/ToolPosition"}},
    {"shoe_2", 4, {"Hoof", "HorseshoeGhost"}, {"Horseshoe"}},
    {"horse_2", 5, {"HorseRig"}, {"Tools/Sponge"}},
    {"hoof_3", 6, {"Hoof"}, {"Tools/ToolPosition"}},
    {"shoe_3", 7, {"Hoof", "HorseshoeGhost"}, {"Horseshoe"}},
    {"horse_3", 8, {"HorseRig"}, {"Tools/Sponge"}},
};

class Framing : public ContentFixture, public ::testing::WithParamInterface<std::tuple<FramingCase, Screen>> {
protected:
    /// The main scene on a store that makes the case's level current, at `screen`'s size.
    bool Build(int width, int height) {
        if (!UseRealContent()) return false;
        std::ofstream(std::filesystem::path(tw.dataDir()) / "prefs.json")
            << "{\"CurrentLevelCount\": " << std::get<0>(GetParam()).index << "}";
        tw.world().SetScreenSize(width, height);
        auto built = Db().LoadScene("scenes/main");
        EXPECT_TRUE(built.Ok()) << built.ErrorText();
        if (!built.Ok()) return false;
        tw.Step();
        return CameraController::Default() != nullptr;
    }

    /// Shows the camera of `state` as the game does and waits for the blend and the path.
    void Show(CameraState state) {
        CameraController::Default()->Camera(state, true);
        tw.RunFor(3.5);
    }

    /// Taps START once the start screen has come in, and waits for the lift, the blend and the
    /// tools' entrance.
    void StartPlay() {
        PanelStart* start = tw.scene().FindFirstObjectOfType<PanelStart>();
        ASSERT_NE(start, nullptr);
        start->HandleOnStartClick();
        tw.RunFor(3.5);
    }

    /// Screen points of every vertex of the renderers at or under `object` (active or not), and of
    /// every skinned vertex whose main bone is `object` or lies under it, as posed now.
    std::vector<Vector3> ScreenPoints(GameObject& object, std::vector<std::string>* names = nullptr) {
        std::vector<Vector3> points;
        const engine::Camera& camera = *engine::Camera::Main();
        auto add = [&](const Vector3& world, const GameObject& from) {
            points.push_back(camera.WorldToScreenPoint(world));
            if (names) names->push_back(from.Name());
        };
        for (engine::MeshRenderer* r : object.GetComponentsInChildren<engine::MeshRenderer>(true)) {
            if (!r->Mesh() || r->AsSkinned()) continue;
            const engine::Matrix4x4 m = r->transform().LocalToWorldMatrix();
            for (const Vector3& p : r->Mesh()->positions)
                add(Vector3(m * engine::Vector4(p, 1.0f)), r->gameObject());
        }
        for (GameObject* root : tw.scene().Roots())
            for (engine::SkinnedMeshRenderer* r :
                 root->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
                const engine::Mesh* mesh = r->Mesh().get();
                if (!mesh) continue;
                for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
                    const engine::BoneWeights& w = mesh->boneWeights[i];
                    const engine::Transform* bone = r->Bones()[w.bones[0]].Get();
                    if (!bone || !(bone == &object.transform() || bone->IsChildOf(object.transform())))
                        continue;
                    add(r->SkinPoint(mesh->positions[i], w), bone->gameObject());
                }
            }
        return points;
    }

    /// Names the points of `object` outside x in [0, width], y in [0, top] or behind the camera;
    /// "" when none is.
    std::string Outside(GameObject& object, float top) {
        const auto w = static_cast<float>(tw.world().ScreenWidth());
        int outside = 0, all = 0;
        Vector3 worst(0.0f);
        std::vector<std::string> names;
        std::string part;
        for (const Vector3& s : ScreenPoints(object, &names)) {
            ++all;
            if (s.z > 0.0f && s.x >= 0.0f && s.x <= w && s.y >= 0.0f && s.y <= top) continue;
            if (outside++ == 0) worst = s, part = names[static_cast<std::size_t>(all - 1)];
        }
        if (all == 0) return object.Name() + " draws nothing";
        if (outside == 0) return "";
        return object.Name() + ": " + std::to_string(outside) + " of " + std::to_string(all) +
               " points off the view, e.g. " + part + " at (" + std::to_string(worst.x) + ", " +
               std::to_string(worst.y) + ")";
    }

    /// How many vertices of `object` fall inside `rect` (pixels).
    int PointsIn(GameObject& object, const Rect& rect) {
        int n = 0;
        for (const Vector3& s : ScreenPoints(object))
            if (s.z > 0.0f && s.x >= rect.x && s.x <= rect.XMax() && s.y >= rect.y && s.y <= rect.YMax()) ++n;
        return n;
    }

    GameObject* LevelRoot() {
        // The level's root holds its camera rig ("Cameras", with the controller).
        CameraController* c = CameraController::Default();
        engine::Transform* rig = c ? c->transform().Parent() : nullptr;
        return rig ? &rig->gameObject() : nullptr;
    }
    GameObject* Find(const char* path) {
        GameObject* root = LevelRoot();
        if (!root) return nullptr;
        engine::Transform* t = root->transform().Find(path);
        if (t) return &t->gameObject();
        for (engine::Transform* child : root->GetComponentsInChildren<engine::Transform>(true))
            if (child->gameObject().Name() == path) return &child->gameObject();
        return nullptr;
    }
    Rect BarBounds() {
        // The play panel is closed until play starts: looked up among inactive objects too.
        for (GameObject* root : tw.scene().Roots())
            for (engine::RectTransform* r : root->GetComponentsInChildren<engine::RectTransform>(true)) {
                engine::Transform* parent = r->transform().Parent();
                if (r->gameObject().Name() == "ProgressBar" && parent &&
                    parent->gameObject().Name() == "PanelPlay")
                    return r->ScreenBounds();
            }
        ADD_FAILURE() << "no PanelPlay/ProgressBar";
        return Rect();
    }
};

TEST_P(Framing, EveryMomentShowsTheHorseTheWorkAndTheTools) {
    const Screen& screen = std::get<1>(GetParam());
    if (!Build(screen.width, screen.height)) GTEST_SKIP() << "no real content";
    const auto height = static_cast<float>(screen.height);
    GameObject* head = Find("Head");
    ASSERT_NE(head, nullptr);

    // The start screen: the head in view, the LEVEL label off the horse.
    Show(CameraState::Start);
    EXPECT_EQ(Outside(*head, height), "") << "start view";
    GameObject* label = tw.scene().Find("PanelStart/LevelText");
    ASSERT_NE(label, nullptr);
    const Rect labelBounds = label->GetComponent<engine::RectTransform>()->ScreenBounds();
    GameObject* horse = Find("HorseRig") ? Find("HorseRig") : Find("Horse");
    ASSERT_NE(horse, nullptr);
    float horseTop = 0.0f;
    for (const Vector3& p : ScreenPoints(*horse)) horseTop = std::max(horseTop, p.y);
    EXPECT_EQ(PointsIn(*horse, labelBounds), 0) << "the LEVEL label (from y " << labelBounds.y
                                                << ") lies over the horse (up to y " << horseTop << ")";

    // The play view, after START as a player taps it (the hoof lifts, the tools come in): the
    // work whole, under the bar; the tools' places on the screen.
    StartPlay();
    const float barBottom = BarBounds().y;
    for (const char* name : std::get<0>(GetParam()).work) {
        GameObject* work = Find(name);
        ASSERT_NE(work, nullptr) << name;
        EXPECT_EQ(Outside(*work, barBottom), "")
            << "play view from " << engine::Camera::Main()->transform().Position().x << ", "
            << engine::Camera::Main()->transform().Position().y << ", "
            << engine::Camera::Main()->transform().Position().z;
    }
    for (const char* name : std::get<0>(GetParam()).tools) {
        GameObject* tool = Find(name);
        ASSERT_NE(tool, nullptr) << name;
        const Vector3 s = engine::Camera::Main()->WorldToScreenPoint(tool->transform().Position());
        EXPECT_TRUE(s.z > 0.0f && s.x >= 0.0f && s.x <= static_cast<float>(screen.width) && s.y >= 0.0f &&
                    s.y <= barBottom)
            << name << " rests off the view at (" << s.x << ", " << s.y << ")";
    }

    // Shoeing: once the shoe is fitted the view swings round for the hammer, which must show the
    // whole hoof and the nail being driven.
    if (auto* shoeing = tw.scene().FindFirstObjectOfType<HorseshoeCleaner>()) {
        Horseshoe* shoe = shoeing->GetHorseshoe();
        GameObject* ghost = Find("HorseshoeGhost");
        ASSERT_TRUE(shoe && ghost);
        const Vector3 to = ghost->transform().Position();
        const Vector3 from = shoe->transform().Position();
        shoe->transform().SetPosition(to + (from - to) * (0.1f / engine::math::Distance(from, to)));
        tw.RunFor(3.6);
        ASSERT_TRUE(shoe->Fixed());
        GameObject* hoof = Find("Hoof");
        ASSERT_NE(hoof, nullptr);
        EXPECT_EQ(Outside(*hoof, barBottom), "") << "hammer view";
        ASSERT_NE(shoe->CurrentNail(), nullptr);
        EXPECT_EQ(Outside(shoe->CurrentNail()->gameObject(), barBottom), "") << "hammer view";
    }

    // The win: the head in view again.
    Show(CameraState::Finish);
    EXPECT_EQ(Outside(*head, height), "") << "finish view";
}

INSTANTIATE_TEST_SUITE_P(Levels, Framing,
                         ::testing::Combine(::testing::ValuesIn(kLevels), ::testing::ValuesIn(kPortraits)),
                         [](const auto& p) {
                             std::string name = std::string(std::get<0>(p.param).level) + "_" +
                                                std::to_string(std::get<1>(p.param).width) + "x" +
                                                std::to_string(std::get<1>(p.param).height);
                             return name;
                         });

// Sideways the view is shallow: the bar across the top must still leave the work free.
class FramingSideways : public Framing {};

TEST_P(FramingSideways, KeepsTheBarOffTheWork) {
    if (!Build(1280, 720)) GTEST_SKIP() << "no real content";
    StartPlay();
    const Rect bar = BarBounds();
    for (const char* name : std::get<0>(GetParam()).work) {
        GameObject* work = Find(name);
        ASSERT_NE(work, nullptr) << name;
        EXPECT_EQ(PointsIn(*work, bar), 0) << name << " under the progress bar";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, FramingSideways,
                         ::testing::Combine(::testing::ValuesIn(kLevels),
                                            ::testing::Values(Screen{"16:9", 1280, 720})),
                         [](const auto& p) { return std::string(std::get<0>(p.param).level); });

}  // namespace
}  // namespace content_test
