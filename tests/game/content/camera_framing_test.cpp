// Every level's cameras stay inside its stable: the start view, the blend into play, the play view
// (the shoe's nailing offset too), the finish camera's path move, and the blend from any level's
// finish to any other level's start view. A camera outside a wall shows the back of the wall; the
// test follows the main camera frame by frame on the real main scene and content, and fails when
// the line from the middle of the stable to the camera crosses the stable's walls or floor.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "content_fixture.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/mesh_bvh.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/camera/camera_controller.h"
#include "game/framework/level_manager.h"
#include "game/framework/ui_manager.h"
#include "game/stages/horseshoe_cleaner.h"
#include "game/ui/panel_start.h"

namespace content_test {
namespace {

using engine::Vector3;

class CameraFraming : public ContentFixture {
protected:
    bool Begin() {
        if (!UseRealContent()) return false;
        tw.world().SetScreenSize(720, 1280);
        auto built = Db().LoadScene("scenes/main");
        EXPECT_TRUE(built.Ok()) << built.ErrorText();
        levels = LevelManager::Default();
        EXPECT_NE(levels, nullptr);
        if (!built.Ok() || !levels) return false;
        EXPECT_EQ(levels->Levels.size(), 9u);
        tw.Step();
        startScreen = tw.scene().FindFirstObjectOfType<PanelStart>();
        EXPECT_NE(startScreen, nullptr);
        return startScreen != nullptr;
    }

    /// The stable's surfaces of the level now instantiated, and a point in its middle.
    struct Stable {
        struct Surface {
            std::shared_ptr<const engine::MeshBvh> tree;
            engine::Matrix4x4 toLocal;
        };
        std::vector<Surface> surfaces;
        Vector3 middle{0.0f};
    };

    Stable CurrentStable() {
        Stable stable;
        engine::Transform* level =
            levels->transform().ChildCount() ? levels->transform().GetChild(0) : nullptr;
        engine::Transform* root = level ? level->Find("Stable") : nullptr;
        EXPECT_NE(root, nullptr) << Name() << " has no Stable";
        if (!root) return stable;
        for (const char* part : {"Walls", "Floor"}) {
            engine::Transform* t = root->Find(part);
            const engine::MeshRenderer* r =
                t ? t->gameObject().GetComponent<engine::MeshRenderer>() : nullptr;
            EXPECT_TRUE(r && r->Mesh()) << Name() << ": no Stable/" << part;
            if (!r || !r->Mesh()) continue;
            stable.surfaces.push_back(
                {engine::MeshBvh::Build(*r->Mesh()), glm::inverse(t->LocalToWorldMatrix())});
        }
        // Above the middle of the floor, well inside the walls.
        stable.middle = engine::math::MultiplyPoint(root->LocalToWorldMatrix(), Vector3(0.0f, 4.0f, 0.0f));
        return stable;
    }

    /// True when the line from the stable's middle to `camera` passes through a wall or the floor.
    static bool Outside(const Stable& stable, const Vector3& camera) {
        for (const Stable::Surface& s : stable.surfaces) {
            const Vector3 from = engine::math::MultiplyPoint(s.toLocal, stable.middle);
            const Vector3 to = engine::math::MultiplyPoint(s.toLocal, camera);
            engine::MeshHit hit;
            if (s.tree->Raycast(engine::WatertightRay(from, to - from), 1.0f, hit)) return true;
        }
        return false;
    }

    std::string Name() const {
        const auto index = static_cast<std::size_t>(levels->CurrentLevelIndex);
        return index < levels->Levels.size() && levels->Levels[index].LevelPrefab
                   ? levels->Levels[index].LevelPrefab->Id()
                   : "no level";
    }

    /// Runs `seconds` of frames, checking the main camera against the current level's stable after
    /// each; the first frame outside of each watch is kept as a failure.
    void Watch(double seconds, const std::string& what) {
        const Stable stable = CurrentStable();
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        bool seen = false;
        for (int f = 1; f <= frames; ++f) {
            tw.Step();
            const Vector3 at = engine::Camera::Main()->transform().Position();
            if (seen || !Outside(stable, at)) continue;
            seen = true;
            char line[200];
            std::snprintf(line, sizeof line, "%s, %s: outside the stable %.2f s in, at (%.2f, %.2f, %.2f)",
                          Name().c_str(), what.c_str(), f / 60.0, static_cast<double>(at.x),
                          static_cast<double>(at.y), static_cast<double>(at.z));
            failures.emplace_back(line);
        }
    }

    /// Replaces the level as the win screen's next button does, leaving play first.
    void Select(int index) {
        levels->SetPlayed(false);
        if (UIManager* ui = UIManager::Default()) ui->SetCurState(UIManager::State::Start);
        levels->SelectLevel(index, false);
    }

    /// The finish as a stage's victory brings it: the win screen and the finish camera's move.
    void Finish() {
        levels->SetPlayed(false);
        if (UIManager* ui = UIManager::Default()) ui->SetCurState(UIManager::State::Win);
        CameraController::Default()->Camera(CameraState::Finish, true);
    }

    LevelManager* levels = nullptr;
    PanelStart* startScreen = nullptr;
    std::vector<std::string> failures;
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "\n  " + l;
    return out;
}

// Each level from its start view to the end of its finish, in the list's order (so each start also
// blends from the level before it).
TEST_F(CameraFraming, EveryLevelsViewsStayInsideItsStable) {
    if (!Begin()) GTEST_SKIP() << "no real content";
    const int count = static_cast<int>(levels->Levels.size());
    for (int i = 0; i < count; ++i) {
        Select(i);
        Watch(2.5, "start view");
        startScreen->HandleOnStartClick();
        ASSERT_EQ(UIManager::Default()->CurState(), UIManager::State::Play) << Name();
        Watch(3.0, "into play");
        if (Singleton<Cleaner>::Default() && dynamic_cast<HorseshoeCleaner*>(Singleton<Cleaner>::Default())) {
            CameraController::Default()->ChangeFollowOffset(
                CameraState::Play, HorseshoeCleaner::kNailingOffset, HorseshoeCleaner::kOffsetMove, 0.0f);
            Watch(2.5, "nailing view");
        }
        Finish();
        Watch(4.0, "finish");
    }
    EXPECT_TRUE(failures.empty()) << Lines(failures);
}

// After the list the levels come at random: the blend from any level's finish view to any other
// level's start view.
TEST_F(CameraFraming, EveryBlendFromOneLevelToAnotherStaysInsideTheStable) {
    if (!Begin()) GTEST_SKIP() << "no real content";
    const int count = static_cast<int>(levels->Levels.size());
    for (int from = 0; from < count; ++from) {
        for (int to = 0; to < count; ++to) {
            if (to == from) continue;
            Select(from);
            Finish();
            tw.RunFor(2.5);
            const std::string left = Name();
            Select(to);
            Watch(2.2, "the blend from " + left + "'s finish");
        }
    }
    EXPECT_TRUE(failures.empty()) << Lines(failures);
}

}  // namespace
}  // namespace content_test
