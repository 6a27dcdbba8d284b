// The horseshoe levels on the real content, in the real main scene: the shoe lies in the plane the
// play view drags it in, turned as the lifted hoof's outline is, so dragging alone fits it; its
// nails stand in their holes and end flush with the shoe after three blows each; the hammer's
// face meets each nail at the end of its blow, moving along the nail; the nailing view frames the
// nail and the hammer; the finish camera sweeps round the horse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content_fixture.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/vcam/camera_path.h"
#include "engine/vcam/virtual_camera.h"
#include "game/camera/camera_controller.h"
#include "game/dirt/horseshoe.h"
#include "game/framework/level_manager.h"
#include "game/framework/ui_manager.h"
#include "game/stages/horseshoe_cleaner.h"
#include "game/tools/hammer.h"
#include "game/ui/panel_start.h"

namespace content_test {
namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

struct ShoeCase {
    const char* id;
    int nails;
};

class ShoeLevel : public ContentFixture, public ::testing::WithParamInterface<ShoeCase> {
protected:
    static constexpr int kWidth = 720, kHeight = 1280;

    /// The main scene with the level under test as the only level, and the start button pressed.
    bool StartLevel() {
        if (!UseRealContent()) return false;
        tw.world().SetScreenSize(kWidth, kHeight);
        auto built = Db().LoadScene("scenes/main");
        EXPECT_TRUE(built.Ok()) << built.ErrorText();
        if (!built.Ok()) return false;
        LevelManager* manager = LevelManager::Default();
        EXPECT_NE(manager, nullptr);
        if (!manager) return false;
        auto level = Db().LoadTemplate(GetParam().id);
        EXPECT_TRUE(level.Ok()) << level.ErrorText();
        if (!level.Ok()) return false;
        Level entry;
        entry.LevelPrefab = *level;
        manager->Levels = {entry};
        manager->SelectLevel(0, false);
        tw.Step(2);
        stage = tw.scene().FindFirstObjectOfType<HorseshoeCleaner>();
        EXPECT_NE(stage, nullptr);
        if (!stage) return false;
        shoe = stage->GetHorseshoe();
        hammer = stage->GetHammer();
        ghost = tw.scene().Find("HorseshoeGhost");
        EXPECT_TRUE(shoe && hammer && ghost);
        if (!shoe || !hammer || !ghost) return false;
        PanelStart* start = tw.scene().FindFirstObjectOfType<PanelStart>();
        EXPECT_NE(start, nullptr);
        if (!start) return false;
        tw.RunFor(0.5);  // the start screen has come in: its button takes taps
        start->HandleOnStartClick();
        // The lift and the blend to the play view are over; the shoe has risen and is draggable.
        tw.RunFor(3.0);
        return true;
    }

    /// Puts the shoe next to its outline, as a drag would, and lets the fit and the hammer's
    /// entrance run until the hammer is usable and has glided to the first nail.
    void FitShoe() {
        const Vector3 to = ghost->transform().Position();
        shoe->transform().SetPosition(to + (shoe->transform().Position() - to) *
                                               (0.1f / Distance(shoe->transform().Position(), to)));
        tw.RunFor(3.6);
    }

    /// A finger drag from `from` to `to` (screen pixels) over `frames` frames, then lifted.
    void Drag(const Vector2& from, const Vector2& to, int frames) {
        auto& input = tw.world().Service<engine::InputService>();
        input.PointerDown(from);
        tw.Step();
        for (int i = 1; i <= frames; ++i) {
            input.PointerMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
            tw.Step();
        }
        tw.Step(15);  // held a moment on the spot
        input.PointerUp(to);
        tw.Step();
    }

    /// One strike: a press and its release.
    void Press() {
        auto& input = tw.world().Service<engine::InputService>();
        input.PointerDown(Vector2(kWidth * 0.5f, kHeight * 0.5f));
        tw.Step();
        input.PointerUp(Vector2(kWidth * 0.5f, kHeight * 0.5f));
    }

    static float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
    static float Depth(const engine::Camera& cam, const Vector3& p) { return cam.WorldToScreenPoint(p).z; }

    const engine::MeshRenderer& HammerModel() const {
        return *hammer->gameObject().GetComponentInChildren<engine::MeshRenderer>();
    }
    /// A point of the hammer's model (its mesh: head along X, face at +X, handle down -Y), in
    /// the model's bounds: (1, 0) is the face, (-1, 0) the peen, (0, -1) the handle's end.
    Vector3 HammerPoint(float x, float y) const {
        const engine::MeshRenderer& model = HammerModel();
        const engine::Bounds& b = model.Mesh()->GetBounds();
        const Vector3 lo = b.center - b.extents, hi = b.center + b.extents;
        return model.transform().TransformPoint(
            Vector3(x > 0 ? hi.x * x : -lo.x * x, y < 0 ? -lo.y * y : 0.0f, 0.0f));
    }
    Vector3 HammerFace() const { return HammerPoint(1.0f, 0.0f); }

    HorseshoeCleaner* stage = nullptr;
    Horseshoe* shoe = nullptr;
    Hammer* hammer = nullptr;
    GameObject* ghost = nullptr;
};

TEST_P(ShoeLevel, DraggingAloneFitsTheShoeOntoItsOutline) {
    if (!StartLevel()) GTEST_SKIP() << "no real content";
    engine::Camera* cam = engine::Camera::Main();
    ASSERT_NE(cam, nullptr);
    ASSERT_TRUE(shoe->CanDragged()) << "the shoe has risen";
    ASSERT_EQ(static_cast<int>(shoe->Nails().size()), GetParam().nails);

    const Vector3 from = shoe->transform().Position();
    const Vector3 to = ghost->transform().Position();
    // A drag keeps the depth it grabbed at: the outline must lie at the shoe's depth, or the shoe
    // would pass in front of or behind it and never come within the fitting distance.
    EXPECT_NEAR(Depth(*cam, from), Depth(*cam, to), 0.05f);
    EXPECT_GT(Distance(from, to), 0.6f) << "the shoe starts clear of its outline";
    // Its way there lies in the sole's plane: a straight drag does not pass through the hoof.
    EXPECT_LT(std::fabs(glm::dot(from - to, ghost->transform().Up())), 0.03f);
    // Both in view, the outline where a finger can bring the shoe.
    for (const Vector3& p : {from, to}) {
        const Vector3 s = cam->WorldToScreenPoint(p);
        EXPECT_GT(s.x, 0.1f * kWidth);
        EXPECT_LT(s.x, 0.9f * kWidth);
        EXPECT_GT(s.y, 0.08f * kHeight);
        EXPECT_LT(s.y, 0.85f * kHeight);
    }
    // The snap only moves the shoe: it must already be turned as the outline is.
    EXPECT_LT(engine::math::Angle(shoe->transform().Rotation(), ghost->transform().Rotation()), 0.5f);

    // A finger that runs off the screen first leaves the shoe on the edge of the view, still at
    // the outline's depth; then a drag onto the outline fits it.
    const Vector2 start(cam->WorldToScreenPoint(from));
    Drag(start, Vector2(-300.0f, -400.0f), 20);
    Drag(Vector2(kWidth * 0.5f, kHeight * 0.5f), Vector2(kWidth + 300.0f, kHeight + 500.0f), 20);
    EXPECT_NEAR(Depth(*cam, shoe->transform().Position()), Depth(*cam, to), 0.05f)
        << "the view clamp moved the shoe off the plane of its outline";
    ASSERT_FALSE(shoe->Fixed());
    const Vector2 at(cam->WorldToScreenPoint(shoe->transform().Position()));
    Drag(at, Vector2(cam->WorldToScreenPoint(to)), 40);
    tw.RunFor(0.6);
    EXPECT_TRUE(shoe->Fixed());
    tw.RunFor(3.6);
    EXPECT_LT(Distance(shoe->transform().Position(), to), 1e-3f);
    EXPECT_EQ(shoe->transform().Parent(), &ghost->transform().Parent()->gameObject().transform())
        << "the fixed shoe belongs to the hoof";
    for (const auto& nail : shoe->Nails()) {
        ASSERT_TRUE(nail);
        EXPECT_TRUE(nail->gameObject().ActiveInHierarchy());
    }
}

TEST_P(ShoeLevel, EveryBlowLandsOnItsNailAndThreeDriveItFlush) {
    if (!StartLevel()) GTEST_SKIP() << "no real content";
    FitShoe();
    ASSERT_TRUE(shoe->Fixed());
    ASSERT_TRUE(hammer->CanDragged()) << "the hammer is usable a second after the fit";
    engine::Camera* cam = engine::Camera::Main();

    // The shoe's ground face, in its own space: where a driven nail's head must end.
    const engine::MeshRenderer* shoeRenderer = shoe->gameObject().GetComponent<engine::MeshRenderer>();
    const engine::Bounds shoeBounds = shoeRenderer->Mesh()->GetBounds();
    const float groundY = shoeBounds.center.y - shoeBounds.extents.y;

    for (int n = 0; n < GetParam().nails; ++n) {
        SCOPED_TRACE("nail " + std::to_string(n));
        Transform* nail = shoe->CurrentNail();
        ASSERT_EQ(nail, shoe->Nails()[static_cast<std::size_t>(n)].Get());
        tw.RunFor(1.0);  // the hammer glides over from the last nail, the view follows
        // The nailing view has the nail near the middle.
        const Vector3 ns = cam->WorldToScreenPoint(nail->Position());
        EXPECT_NEAR(ns.x, 0.5f * kWidth, 0.1f * kWidth);
        EXPECT_NEAR(ns.y, 0.5f * kHeight, 0.1f * kHeight);
        const Vector3 drive =
            glm::normalize(nail->Parent()->Up());  // a blow pushes the nail along its parent's y
        for (int blow = 0; blow < 3; ++blow) {
            SCOPED_TRACE("blow " + std::to_string(blow));
            // Follow the face through the strike; where it comes closest to the nail's head is
            // the blow's end, and the frames before it say which way it came.
            const Vector3 head = nail->Position();
            Press();
            std::vector<Vector3> path;
            for (int frame = 0; frame < 30; ++frame) {
                path.push_back(HammerFace());
                // The whole hammer stays in the picture, wound up too.
                for (const Vector3& p : {HammerPoint(1, 0), HammerPoint(-1, 0), HammerPoint(0, -1)}) {
                    const Vector3 s = cam->WorldToScreenPoint(p);
                    EXPECT_TRUE(s.z > 0 && s.x > 0 && s.x < kWidth && s.y > 0 && s.y < kHeight)
                        << "frame " << frame << ": the hammer reaches out of the picture at " << s.x << ", "
                        << s.y;
                }
                tw.Step();
            }
            std::size_t closest = 0;
            for (std::size_t i = 0; i < path.size(); ++i)
                if (Distance(path[i], head) < Distance(path[closest], head)) closest = i;
            EXPECT_LT(Distance(path[closest], head), 0.05f) << "the face misses the nail's head";
            ASSERT_GE(closest, 3u);
            const Vector3 swing = path[closest] - path[closest - 3];
            ASSERT_GT(glm::length(swing), 1e-3f);
            EXPECT_LT(engine::math::Angle(glm::normalize(swing), drive), 20.0f)
                << "the blow does not drive along the nail";
            EXPECT_LT(engine::math::Angle(HammerModel().transform().Right(), drive), 20.0f)
                << "the face does not look along the nail";
            // At rest the face waits outside the nail's head, not inside the hoof.
            tw.RunFor(0.3);
            EXPECT_LT(glm::dot(HammerFace() - nail->Position(), drive), -0.05f);
        }
        EXPECT_NEAR(nail->LocalPosition().y, groundY, 0.01f)
            << "three blows leave the head flush with the shoe";
    }
    EXPECT_EQ(shoe->HammeringCount(), 3 * GetParam().nails);
}

float ShoeYawAround(const Vector3& centre, const Vector3& p) {
    return std::atan2(p.x - centre.x, p.z - centre.z) * engine::math::kRad2Deg;
}

TEST_P(ShoeLevel, TheWinSweepsRoundTheHorseWithItsHoofDown) {
    if (!StartLevel()) GTEST_SKIP() << "no real content";
    FitShoe();
    for (int i = 0; i < 3 * GetParam().nails; ++i) {
        Press();
        tw.RunFor(0.6);
    }
    tw.RunFor(1.5);
    ASSERT_EQ(UIManager::Default()->CurState(), UIManager::State::Win);
    engine::VirtualCamera* finish = CameraController::Default()->CameraOf(CameraState::Finish);
    ASSERT_TRUE(finish && finish->Path() && finish->LookAt());
    const Vector3 centre = finish->LookAt()->Position();
    const Vector3 from = finish->Path()->EvaluatePosition(0.0f);
    tw.RunFor(3.5);
    const Vector3 to = engine::Camera::Main()->transform().Position();
    float turn = std::fabs(ShoeYawAround(centre, to) - ShoeYawAround(centre, from));
    if (turn > 180.0f) turn = 360.0f - turn;
    EXPECT_GT(turn, 60.0f) << "the finish camera sweeps round the horse";
    EXPECT_FALSE(hammer->gameObject().ActiveSelf()) << "the hammer has gone";
    // The shod hoof is back on the ground, its shoe with it.
    EXPECT_LT(shoe->transform().Position().y, 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShoeLevel,
                         ::testing::Values(ShoeCase{"levels/shoe_1", 3}, ShoeCase{"levels/shoe_2", 4},
                                           ShoeCase{"levels/shoe_3", 6}),
                         [](const ::testing::TestParamInfo<ShoeCase>& p) {
                             std::string name = p.param.id;
                             return name.substr(name.find('/') + 1);
                         });

}  // namespace
}  // namespace content_test
