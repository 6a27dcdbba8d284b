// The shoeing stage on a level built from content: creation, the shoe's entrance, the hammer's
// entrance once the shoe is fixed (once, usable a second later, not after the level is gone),
// the victory at three blows per nail and the finish with its timing; a shoe dragged while the
// view moves can still be dragged onto its outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "game/camera/camera_controller.h"
#include "game/stages/shoe_fixture.h"

// A namespace of this file's own: its helpers share names with those of other test files built
// in the same unit.
namespace horseshoe_cleaner_cases {

using engine::Vector2;
using engine::Vector3;
using shoe_test::ShoeOptions;
using shoe_test::ShoeWorld;
using State = UIManager::State;

State Current() {
    return UIManager::Default()->CurState();
}
bool Played() {
    return LevelManager::Default()->Played();
}

TEST(ShoeStage, CreationHidesShoeAndHammerAndHandsTheHammerItsSettings) {
    ShoeWorld w;
    ASSERT_NE(w.stage, nullptr);
    EXPECT_FALSE(w.shoe->gameObject().ActiveSelf());
    EXPECT_FALSE(w.hammer->gameObject().ActiveSelf());
    EXPECT_FALSE(w.shoe->CanDragged());
    EXPECT_FALSE(w.hammer->CanDragged()) << "its own creation hook ran first and made it draggable";
    EXPECT_EQ(w.stage->CurrentTool(), w.shoe);
    EXPECT_EQ(w.hammer->Settings(), w.Data()->HammerSettings());
    ASSERT_NE(w.Data()->HammerSettings()->Sounds(), nullptr);
    EXPECT_EQ(w.Data()->HammerSettings()->Sounds()->ActionEndClips().size(), 2u);
    EXPECT_EQ(w.stage->HorseAnimator(), w.horse);
    ASSERT_NE(w.stage->GetHoof(), nullptr);
    EXPECT_EQ(w.stage->GetHoof()->GhostHorseshoe(), w.ghost);
}

TEST(ShoeStage, StartLiftsTheLegAndTheShoeRisesIntoViewFromTwoSeconds) {
    ShoeWorld w;
    const Vector3 place = w.shoe->transform().LocalPosition();
    w.Begin();
    EXPECT_TRUE(w.horse->IsPlaying("lift"));
    EXPECT_EQ(w.shoe->transform().LocalPosition(), place - Vector3(0, 2, 0));
    w.tw.RunFor(1.95);
    EXPECT_FALSE(w.shoe->gameObject().ActiveSelf());
    EXPECT_FALSE(w.shoe->CanDragged());
    w.tw.RunFor(0.1);
    EXPECT_TRUE(w.shoe->gameObject().ActiveSelf());
    // Shown, but not draggable while the rise still carries it up.
    EXPECT_FALSE(w.shoe->CanDragged());
    const float y = w.shoe->transform().LocalPosition().y;
    EXPECT_LT(y, place.y - 0.5f);
    w.tw.RunFor(0.4);
    EXPECT_FALSE(w.shoe->CanDragged());
    w.tw.RunFor(0.05);
    EXPECT_LT(engine::math::Distance(w.shoe->transform().LocalPosition(), place), 1e-5f);
    EXPECT_TRUE(w.shoe->CanDragged());
}

// A finger that carries the shoe onto its outline whenever it can: the shoe is fitted once, and
// neither the end of the rise nor any later frame starts a second fit that pops the nails again.
TEST(ShoeStage, AShoeCarriedOntoItsOutlineAsSoonAsPossibleIsFittedOnce) {
    ShoeWorld w;
    w.Begin();
    // The finger's drag moves the shoe in the physics steps, before the stage looks at it.
    w.DriveSteps([&] {
        if (w.shoe->gameObject().ActiveSelf() && w.shoe->CanDragged())
            w.shoe->transform().SetPosition(w.ghost->Position() + Vector3(0.1f, 0.0f, 0.0f));
    });
    int fits = 0;
    bool wasDraggable = false;
    w.Drive([&] {
        if (wasDraggable && !w.shoe->CanDragged()) ++fits;
        wasDraggable = w.shoe->CanDragged();
    });
    bool nailShrunk = false;
    std::vector<float> scale(3, -1.0f);
    for (int frame = 0; frame < 6 * 60; ++frame) {
        w.tw.Step();
        for (int i = 0; i < 3; ++i) {
            const float now = w.Nail(i)->LocalScale().x;
            if (now < scale[static_cast<std::size_t>(i)] && w.Nail(i)->gameObject().ActiveSelf())
                nailShrunk = true;
            scale[static_cast<std::size_t>(i)] = now;
        }
    }
    EXPECT_TRUE(w.shoe->Fixed());
    EXPECT_EQ(fits, 1);
    EXPECT_FALSE(nailShrunk) << "a second fit sets every nail back to scale 0";
    EXPECT_FALSE(w.shoe->CanDragged());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.Nail(i)->LocalScale(), Vector3(1.0f)) << i;
}

TEST(ShoeStage, OnceFixedTheHammerComesInOnceAndIsUsableASecondLater) {
    ShoeWorld w;
    w.Begin();
    w.tw.RunFor(2.6);
    w.fill->SetFillAmount(0.4f);
    w.FitShoe();
    EXPECT_FLOAT_EQ(w.fill->FillAmount(), 1.0f) << "the fitting fills the bar";
    w.tw.Step();
    EXPECT_TRUE(w.hammer->gameObject().ActiveSelf());
    EXPECT_EQ(w.praise->GetText(), "BRILLIANT!");
    EXPECT_FALSE(w.hammer->CanDragged());
    const engine::RoutineHandle entrance = w.stage->HammerEntrance();
    EXPECT_TRUE(entrance.IsRunning());

    // Taps during the first second do not strike.
    w.Tap();
    w.tw.RunFor(0.5);
    w.Tap();
    EXPECT_FALSE(w.hammer->DrivingIn());
    EXPECT_FALSE(w.hammer->CanDragged());
    EXPECT_FLOAT_EQ(w.fill->FillAmount(), 1.0f);
    w.tw.RunFor(0.45);
    EXPECT_TRUE(w.hammer->CanDragged());
    EXPECT_FLOAT_EQ(w.fill->FillAmount(), 0.0f) << "the bar restarts from empty";
    EXPECT_FALSE(entrance.IsRunning());
    EXPECT_EQ(w.shoe->HammeringCount(), 0);

    // The shoe is held for 2 s, then joins the hoof where it is.
    const Vector3 at = w.shoe->transform().Position();
    EXPECT_NE(w.shoe->transform().Parent(), w.hoof);
    w.fill->SetFillAmount(0.5f);
    w.tw.RunFor(2.05);
    EXPECT_EQ(w.shoe->transform().Parent(), w.hoof);
    EXPECT_LT(engine::math::Distance(w.shoe->transform().Position(), at), 1e-5f);
    EXPECT_FLOAT_EQ(w.fill->FillAmount(), 0.5f) << "called every frame since, the entrance ran once";
    // The camera's follow offset has moved to the nailing view (over 2 s from the fixing).
    const Vector3 offset = CameraController::Default()->GetFollowOffset(CameraState::Play);
    EXPECT_LT(engine::math::Distance(offset, HorseshoeCleaner::kNailingOffset), 1e-4f);
}

struct VictoryCase {
    int nails;
};
void PrintTo(const VictoryCase& c, std::ostream* os) {
    *os << c.nails << " nails";
}
class ShoeVictory : public ::testing::TestWithParam<VictoryCase> {};

TEST_P(ShoeVictory, ThreeBlowsPerNailFinishAndTheWinScreenOpensOnePointOneFiveSecondsLater) {
    const int nails = GetParam().nails;
    ShoeWorld w(ShoeOptions{true, nails});
    w.Begin();
    w.tw.RunFor(2.6);
    w.FitShoe();
    w.WaitForHammer();
    for (int blow = 1; blow < 3 * nails; ++blow) {
        w.Tap();
        w.tw.RunFor(0.6);
        ASSERT_EQ(w.shoe->HammeringCount(), blow);
        ASSERT_TRUE(Played());
    }
    w.Tap();
    int frames = 0;
    while (Played() && frames < 60) {
        w.tw.Step();
        ++frames;
    }
    EXPECT_EQ(w.shoe->HammeringCount(), 3 * nails);
    EXPECT_NEAR(frames, 33, 2) << "finished in the frame the last blow is counted";
    EXPECT_FALSE(w.hammer->CanDragged());
    EXPECT_EQ(w.praise->GetText(), "BRILLIANT!");
    const float hammerX = w.hammer->transform().LocalPosition().x;

    int toWin = 0;
    while (Current() == State::Play && toWin < 120) {
        w.tw.Step();
        ++toWin;
    }
    EXPECT_EQ(Current(), State::Win);
    EXPECT_NEAR(toWin / 60.0, 1.15, 1.5 / 60.0);
    EXPECT_EQ(w.finishCam->Priority(), 1);
    EXPECT_FALSE(w.hammer->gameObject().ActiveSelf()) << "the hammer slid away and was hidden";
    EXPECT_NEAR(w.hammer->transform().LocalPosition().x, hammerX + 10.0f, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Table, ShoeVictory, ::testing::Values(VictoryCase{1}, VictoryCase{3}));

TEST(ShoeStage, AtTheWinOnlyTheSecondClipAndTheRandomSoundStartTwoPointOneSecondsLater) {
    ShoeWorld w(ShoeOptions{true, 1});
    w.Begin();
    w.shoe->SetHammeringCount(3);
    w.tw.Step();
    ASSERT_FALSE(Played());
    while (Current() != State::Win) w.tw.Step();
    const int neighs = w.audio->StartCount("neigh");
    w.tw.RunFor(2.05);
    EXPECT_FALSE(w.horse->IsPlaying("nod"));
    EXPECT_FALSE(w.horse->IsPlaying("shake")) << "the first finish clip is not played";
    EXPECT_EQ(w.audio->StartCount("neigh"), neighs);
    w.tw.RunFor(0.1);
    EXPECT_TRUE(w.horse->IsPlaying("nod"));
    EXPECT_EQ(w.audio->StartCount("neigh"), neighs + 1);
}

// --- dragging the shoe while the view moves -------------------------------------------------------

struct ViewMove {
    const char* name;
    Vector3 position;  // where the main camera ends (it starts at (0, 0, -10) looking along +Z)
    float yaw;         // its final turn about world up, degrees (it ends looking at the origin)
    bool regrab;       // released while the view moves and grabbed again; else one drag throughout
};
void PrintTo(const ViewMove& c, std::ostream* os) {
    *os << c.name << (c.regrab ? ", grabbed again" : ", one drag");
}
class ShoeDragWhileTheViewMoves : public ::testing::TestWithParam<ViewMove> {};

// The shoe is grabbed the moment it can be, as a player may, while the view still travels (as
// the blend to the play view does). Once the view rests, steering the shoe onto its outline on the
// screen must fit it, whether the finger was lifted meanwhile or not.
TEST_P(ShoeDragWhileTheViewMoves, SteeringTheShoeOntoTheOutlineStillFitsIt) {
    const ViewMove& c = GetParam();
    ShoeWorld w;
    w.Begin();
    w.tw.RunFor(2.55);
    ASSERT_TRUE(w.shoe->CanDragged());
    engine::Camera* cam = engine::Camera::Main();
    ASSERT_NE(cam, nullptr);
    engine::Transform& view = cam->transform();
    const Vector3 fromPosition = view.Position();
    const engine::Quaternion fromRotation = view.Rotation();
    const engine::Quaternion toRotation = engine::math::Euler(0.0f, c.yaw, 0.0f);
    constexpr int kTravel = 90;  // frames; the drag below covers the first 60
    int frame = 0;
    w.Drive([&] {
        const float k = static_cast<float>(std::min(++frame, kTravel)) / kTravel;
        view.SetPositionAndRotation(fromPosition + (c.position - fromPosition) * k,
                                    glm::slerp(fromRotation, toRotation, k));
    });
    Vector2 finger = ShoeWorld::ScreenOf(w.shoe->transform().Position()) + Vector2(25, -15);
    w.Press(finger.x, finger.y);
    for (int i = 0; i < 60; ++i) {
        finger += Vector2(-2, 1);
        w.MoveTo(finger.x, finger.y);
    }
    if (c.regrab) {
        w.Release();
        w.tw.RunFor(1.0);
    } else {
        for (int i = 0; i < 60; ++i) w.MoveTo(finger.x, finger.y);
    }
    ASSERT_GE(frame, kTravel) << "the view has come to rest";
    ASSERT_FALSE(w.shoe->Fixed());

    const Vector2 at = ShoeWorld::ScreenOf(w.shoe->transform().Position());
    const Vector2 onto = ShoeWorld::ScreenOf(w.ghost->Position());
    if (c.regrab) {
        finger = at + Vector2(20, 10);  // off the shoe's centre
        w.Press(finger.x, finger.y);
        w.StepWithPhysics();  // the first drag step, the finger still
        EXPECT_LT(glm::length(ShoeWorld::ScreenOf(w.shoe->transform().Position()) - at), 0.1f)
            << "neither the grab nor the still finger moves the shoe on the screen";
    }
    const Vector2 from = finger;
    for (int i = 1; i <= 40 && w.shoe->CanDragged(); ++i) {
        finger = from + (onto - at) * (static_cast<float>(i) / 40.0f);
        w.MoveTo(finger.x, finger.y);
    }
    w.tw.RunFor(0.6);
    w.Release();
    EXPECT_TRUE(w.shoe->Fixed()) << "shoe "
                                 << engine::math::Distance(w.shoe->transform().Position(),
                                                           w.ghost->Position())
                                 << " from its outline";
}

INSTANTIATE_TEST_SUITE_P(Table, ShoeDragWhileTheViewMoves,
                         ::testing::Values(ViewMove{"pushing in", Vector3(0, 0, -7), 0.0f, true},
                                           ViewMove{"swinging round", Vector3(-4.0f, 0, -6.93f), 30.0f, true},
                                           ViewMove{"pushing in", Vector3(0, 0, -7), 0.0f, false},
                                           ViewMove{"swinging round", Vector3(-4.0f, 0, -6.93f), 30.0f,
                                                    false}));

// --- the hammer's delayed entrance ----------------------------------------------------------------

struct GoneCase {
    const char* name;
    bool replaceLevel;  // else: only the stage component is destroyed
};
void PrintTo(const GoneCase& c, std::ostream* os) {
    *os << c.name;
}
class ShoeEntranceMended : public ::testing::TestWithParam<GoneCase> {};

TEST_P(ShoeEntranceMended, DoesNothingWhenTheStageIsGoneBeforeItsSecondHalf) {
    ShoeWorld w;
    w.Begin();
    w.tw.RunFor(2.6);
    w.FitShoe();
    w.tw.Step();
    ASSERT_TRUE(w.stage->HammerEntrance().IsRunning());
    const engine::Ref<Hammer> oldHammer(w.hammer);
    w.tw.RunFor(0.5);
    if (GetParam().replaceLevel) {
        LevelManager::Default()->RestartLevel();
    } else {
        engine::DestroyImmediate(w.stage);
    }
    w.fill->SetFillAmount(0.6f);
    w.tw.RunFor(1.0);
    EXPECT_FLOAT_EQ(w.fill->FillAmount(), 0.6f) << "the bar is not emptied";
    if (GetParam().replaceLevel) {
        EXPECT_FALSE(oldHammer) << "the old level is gone";
        auto* fresh = dynamic_cast<HorseshoeCleaner*>(Singleton<Cleaner>::Default());
        ASSERT_NE(fresh, nullptr);
        ASSERT_NE(fresh->GetHammer(), nullptr);
        EXPECT_FALSE(fresh->GetHammer()->CanDragged()) << "the new level's hammer waits for its own shoe";
    } else {
        ASSERT_TRUE(oldHammer);
        EXPECT_FALSE(oldHammer->CanDragged()) << "the hammer of a stage that is gone never becomes usable";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ShoeEntranceMended,
                         ::testing::Values(GoneCase{"level replaced", true},
                                           GoneCase{"stage component destroyed", false}));

TEST(ShoeEntranceMended, AShoeDestroyedBeforeTheSecondHalfIsSkippedAndTheHammerStillComes) {
    ShoeWorld w;
    w.Begin();
    w.tw.RunFor(2.6);
    w.FitShoe();
    w.tw.Step();
    engine::DestroyImmediate(&w.shoe->gameObject());
    w.tw.RunFor(1.0);
    EXPECT_TRUE(w.hammer->CanDragged());
}

TEST(ShoeStageMended, AStageWithoutItsContentDoesNotCrashAndSaysWhatIsMissing) {
    engine::testing::TestWorld tw;
    auto* levels = tw.scene().CreateGameObject("LevelManager")->AddComponent<LevelManager>();
    auto* stage = tw.scene().CreateGameObject("Stage")->AddComponent<HorseshoeCleaner>();
    tw.Step();
    stage->StartCleaning();
    levels->SetPlayed(true);
    tw.RunFor(1.0);
    EXPECT_TRUE(levels->Played()) << "without a shoe there is nothing to win";
    for (const char* line : {"the shoeing stage has no _horseshoe;", "the shoeing stage has no _hammer;",
                             "the shoeing stage has no _data", "the shoeing stage has no _horseshoeGhost",
                             "the shoeing stage has no horse animation player"})
        EXPECT_EQ(tw.log().Count(line), 1) << line;
}

TEST(ShoeStageMended, FewerThanTwoFinishClipsStillWinAndSaySo) {
    ShoeWorld w(ShoeOptions{true, 1, 1});
    w.Begin();
    w.shoe->SetHammeringCount(3);
    w.tw.RunFor(1.3);
    EXPECT_EQ(Current(), State::Win);
    EXPECT_EQ(w.tw.log().Count("fewer than two _finalAnimation clips"), 1);
}

}  // namespace horseshoe_cleaner_cases
