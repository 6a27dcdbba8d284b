// The horseshoe (nail sequencing, the index clamp, draggable only once shown, dragged in its
// outline's plane) and the shoeing hoof (fitting distance, the fitting move and the nails popping
// in, one count per blow).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "game/dirt/hoof.h"
#include "game/dirt/horseshoe.h"
#include "game/stages/shoe_fixture.h"
#include "support/test_world.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using shoe_test::ShoeOptions;
using shoe_test::ShoeWorld;

/// A shoe with `nails` nails (children), shown and past its first frame.
struct LoneShoe {
    // The list is filled and handed over before the single Step, so the shoe's first frame already
    // runs with its nails. With `nails` at 0 the loop adds nothing and the shoe gets an empty
    // list.
    explicit LoneShoe(int nails) {
        engine::GameObject* go = tw.scene().CreateGameObject("Horseshoe");
        std::vector<engine::Ref<engine::Transform>> list;
        for (int i = 0; i < nails; ++i) {
            engine::GameObject* nail = tw.scene().CreateGameObject("Nail");
            nail->transform().SetParent(&go->transform(), false);
            list.emplace_back(&nail->transform());
        }
        shoe = go->AddComponent<Horseshoe>();
        shoe->SetNails(std::move(list));
        tw.Step();
    }
    engine::testing::TestWorld tw;
    Horseshoe* shoe = nullptr;
};

// With four nails the expected index is blows / 3 in whole numbers, held at 3: 5 blows give 1, and
// 13 would give 4 but stay at 3.
struct BlowCase {
    int blows;  // strikes counted so far, one at a time
    int index;  // CurrentNailIndex after them
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BlowCase; elsewhere a failing case would print as raw bytes.
void PrintTo(const BlowCase& c, std::ostream* os) {
    *os << c.blows << " blows";
}

class HorseshoeNails : public ::testing::TestWithParam<BlowCase> {};

TEST_P(HorseshoeNails, EveryThirdBlowMovesOnAndTheLastNailHolds) {
    LoneShoe s(4);
    // The count goes up in steps of one because the index moves when a multiple of three is
    // written. Writing 6 straight onto a fresh shoe would move it once, to 1, where six single
    // blows move it twice, to 2.
    for (int i = 1; i <= GetParam().blows; ++i) s.shoe->SetHammeringCount(s.shoe->HammeringCount() + 1);
    EXPECT_EQ(s.shoe->HammeringCount(), GetParam().blows);
    EXPECT_EQ(s.shoe->CurrentNailIndex(), GetParam().index);
    EXPECT_EQ(s.shoe->CurrentNail(), s.shoe->Nails()[static_cast<std::size_t>(GetParam().index)].Get());
}

// The rows sit on both sides of the changes: 2 and 3, 5 and 6. Index 3 is reached at blow 9, so 12
// is the first multiple of three with no nail left to move to.
INSTANTIATE_TEST_SUITE_P(Table, HorseshoeNails,
                         ::testing::Values(BlowCase{0, 0}, BlowCase{2, 0}, BlowCase{3, 1}, BlowCase{5, 1},
                                           BlowCase{6, 2}, BlowCase{11, 3}, BlowCase{12, 3},
                                           BlowCase{13, 3}));

TEST(Horseshoe, WritingTheIndexClampsItToTheNails) {
    LoneShoe s(4);
    for (const auto& [written, stored] :
         {std::pair{-5, 0}, std::pair{2, 2}, std::pair{99, 3}, std::pair{3, 3}}) {
        s.shoe->SetCurrentNailIndex(written);
        EXPECT_EQ(s.shoe->CurrentNailIndex(), stored) << written;
    }
}

// Just the written value decides, not how far the count has moved: 0 takes the index from 0 to 1,
// 7 leaves it, and -3 takes it to 2, since -3 % 3 is 0 as well.
TEST(Horseshoe, WritingAMultipleOfThreeMovesTheIndexOnZeroIncluded) {
    LoneShoe s(4);
    s.shoe->SetHammeringCount(0);
    EXPECT_EQ(s.shoe->HammeringCount(), 0);
    EXPECT_EQ(s.shoe->CurrentNailIndex(), 1) << "0 is a multiple of 3";
    s.shoe->SetHammeringCount(7);
    EXPECT_EQ(s.shoe->CurrentNailIndex(), 1);
    s.shoe->SetHammeringCount(-3);
    EXPECT_EQ(s.shoe->CurrentNailIndex(), 2);
}

// With no nails the last index would be -1, so clamping to the list alone is not enough: the index
// has to stay 0, and the current nail has to be null instead of an element of an empty list.
TEST(HorseshoeMended, AShoeWithoutNailsHasNoCurrentNailAndIndexZero) {
    LoneShoe s(0);
    s.shoe->SetHammeringCount(3);
    s.shoe->SetCurrentNailIndex(5);
    EXPECT_EQ(s.shoe->CurrentNailIndex(), 0);
    EXPECT_EQ(s.shoe->CurrentNail(), nullptr);
}

// The shoe's first frame hides its nails; it is made draggable by whoever brings it in (the
// stage, once the shoe's rise into view has ended), not by being shown.
TEST(Horseshoe, ItsFirstShownFrameHidesTheNailsAndLeavesItUndraggable) {
    engine::testing::TestWorld tw;
    engine::GameObject* go = tw.scene().CreateGameObject("Horseshoe");
    engine::GameObject* nail = tw.scene().CreateGameObject("Nail");
    nail->transform().SetParent(&go->transform(), false);
    // The object is switched off before the component is added, so the three steps below pass
    // without counting as the shoe's first shown frame.
    go->SetActive(false);
    auto* shoe = go->AddComponent<Horseshoe>();
    shoe->SetNails({engine::Ref<engine::Transform>(&nail->transform())});
    tw.Step(3);
    EXPECT_FALSE(shoe->CanDragged());
    go->SetActive(true);
    EXPECT_FALSE(shoe->CanDragged()) << "the creation hook is empty";
    tw.Step();
    EXPECT_FALSE(shoe->CanDragged());
    EXPECT_FALSE(nail->ActiveSelf());
}

// --- fitting ------------------------------------------------------------------------------------

struct FitCase {
    float distance;  // from the outline, along x
    bool fits;
};
void PrintTo(const FitCase& c, std::ostream* os) {
    *os << "distance " << c.distance;
}

class HoofFitting : public ::testing::TestWithParam<FitCase> {};

// The shoe is offset along x alone, and a null hammer leaves only the fitting to test. Losing its
// draggability is the sign that the fitting has begun; Fixed follows only when the move has ended.
TEST_P(HoofFitting, OnlyWithinAQuarterButNotExactlyOnTheOutline) {
    ShoeWorld w(ShoeOptions{false});
    w.tw.Step();
    Hoof hoof(*w.ghost);
    const Vector3 at = w.ghost->Position() + Vector3(GetParam().distance, 0, 0);
    w.shoe->transform().SetPosition(at);
    w.Drive([&] { hoof.Strengthening(w.shoe, nullptr); });
    w.tw.Step();
    EXPECT_EQ(!w.shoe->CanDragged(), GetParam().fits);
    EXPECT_EQ(w.ghost->gameObject().ActiveSelf(), !GetParam().fits) << "the outline hides as the move starts";
    EXPECT_FLOAT_EQ(w.fill->FillAmount(), GetParam().fits ? 1.0f : 0.0f);
    // 0.6 s outlasts the 0.5 s move, so a fitting shoe is fixed by now and one that does not fit
    // has had the same time to stray from `at`.
    w.tw.RunFor(0.6);
    EXPECT_EQ(w.shoe->Fixed(), GetParam().fits);
    if (!GetParam().fits) {
        EXPECT_EQ(w.shoe->transform().Position(), at);
    }
}

// The upper limit is inclusive (0.25 fits, 0.2501 does not), while a distance of exactly 0 does
// not fit.
INSTANTIATE_TEST_SUITE_P(Table, HoofFitting,
                         ::testing::Values(FitCase{0.0f, false}, FitCase{0.1f, true}, FitCase{0.25f, true},
                                           FitCase{0.2501f, false}, FitCase{1.0f, false}));

TEST(HoofFitting, MovesOntoTheOutlineThenPopsTheNailsInAFifteenthOfASecondApart) {
    ShoeWorld w(ShoeOptions{false, 3});
    w.tw.Step();
    Hoof hoof(*w.ghost);
    w.shoe->transform().SetPosition(w.ghost->Position() + Vector3(0.2f, 0, 0));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(w.Nail(i)->gameObject().ActiveSelf());
    int fittings = 0;
    // The bar is emptied after each call, so a full bar seen right after Strengthening was filled
    // by that very call. Together with the shoe having been draggable before it, that marks one
    // start of the fitting.
    w.Drive([&] {
        const bool before = w.shoe->CanDragged();
        hoof.Strengthening(w.shoe, nullptr);
        fittings += before && w.fill->FillAmount() == 1.0f ? 1 : 0;
        w.fill->SetFillAmount(0.0f);
    });
    // The limit of 60 frames ends the loop if the shoe is never fixed; the half-second move should
    // take about 30 steps.
    int frames = 0;
    while (!w.shoe->Fixed() && frames < 60) {
        w.tw.Step();
        ++frames;
    }
    EXPECT_EQ(fittings, 1) << "called every frame, the fitting starts once";
    EXPECT_NEAR(frames, 30, 1) << "fixed when the 0.5 s move ends";
    EXPECT_LT(engine::math::Distance(w.shoe->transform().Position(), w.ghost->Position()), 1e-5f);
    // Nail i shows 0.15 i s after the move ends (its tween starts in the next tween pass).
    std::vector<int> shownAt(3, -1);
    // Frames are counted from the end of the move, and -1 means not seen yet, so only the first
    // showing is kept. 0.15 s is 9 frames: nail 1 is due near frame 10 and nail 2 near frame 19,
    // well inside the 30.
    for (int f = 1; f <= 30; ++f) {
        w.tw.Step();
        for (int i = 0; i < 3; ++i)
            if (shownAt[static_cast<std::size_t>(i)] < 0 && w.Nail(i)->gameObject().ActiveSelf())
                shownAt[static_cast<std::size_t>(i)] = f;
    }
    EXPECT_EQ(shownAt[0], 1);
    EXPECT_NEAR(shownAt[1], 1 + 9, 1);
    EXPECT_NEAR(shownAt[2], 1 + 18, 1);
    w.tw.RunFor(0.5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.Nail(i)->LocalScale(), Vector3(1.0f)) << i;
}

TEST(HoofFittingMended, AShoeDestroyedDuringTheMoveIsLeftAlone) {
    ShoeWorld w(ShoeOptions{false});
    w.tw.Step();
    Hoof hoof(*w.ghost);
    w.shoe->transform().SetPosition(w.ghost->Position() + Vector3(0.2f, 0, 0));
    Horseshoe* shoe = w.shoe;
    // The hoof gets the shoe on the first run only. After that the captured pointer is null, so
    // the runs that follow DestroyImmediate do not pass a pointer to a destroyed object.
    w.Drive([&] {
        hoof.Strengthening(shoe, nullptr);
        shoe = nullptr;
    });
    w.tw.Step();
    engine::DestroyImmediate(&w.shoe->gameObject());
    w.tw.RunFor(1.0);  // the move's end and the nails' tweens find nothing
    EXPECT_EQ(w.tw.scene().Find("Horseshoe"), nullptr);
}

// --- the drag plane -----------------------------------------------------------------------------

// A shoe left off its outline's depth (as a drag under a moving view leaves it) is grabbed off its
// centre: it slides onto the outline's plane without moving on the screen, then follows the finger
// with the grab offset, and a drag onto the outline fits it.
TEST(HorseshoeDrag, AShoeOffItsOutlinesPlaneIsGrabbedOntoItAndFollowsTheFinger) {
    ShoeWorld w(ShoeOptions{false});
    w.tw.Step();
    Hoof hoof(*w.ghost);
    // The hoof has to run before the press, since its call gives the shoe the outline whose plane
    // the drag uses.
    w.Drive([&] { hoof.Strengthening(w.shoe, nullptr); });
    w.tw.scene().CreateGameObject("Drags")->AddComponent<stage_test::ToolDriver>()->tool = w.shoe;
    w.tw.Step();
    ASSERT_EQ(w.shoe->Outline(), w.ghost) << "the hoof hands the shoe its outline";
    const engine::Camera& cam = *engine::Camera::Main();
    const auto depth = [&](const Vector3& p) { return cam.WorldToScreenPoint(p).z; };
    w.shoe->transform().SetPosition(Vector3(1.5f, -1.0f, 3.0f));  // 3 behind the outline

    const Vector2 at = ShoeWorld::ScreenOf(w.shoe->transform().Position());
    // The press lands 40 by 25 pixels off the shoe's centre, so a shoe that snapped its centre to
    // the finger would fail the screen checks below.
    const Vector2 finger = at + Vector2(40, 25);
    w.Press(finger.x, finger.y);
    w.StepWithPhysics();
    EXPECT_NEAR(depth(w.shoe->transform().Position()), depth(w.ghost->Position()), 1e-3f);
    EXPECT_LT(glm::length(ShoeWorld::ScreenOf(w.shoe->transform().Position()) - at), 0.1f);
    const Vector2 step(-60, 80);
    w.MoveTo(finger.x + step.x, finger.y + step.y);
    w.StepWithPhysics();
    EXPECT_LT(glm::length(ShoeWorld::ScreenOf(w.shoe->transform().Position()) - (at + step)), 0.1f)
        << "the grab offset is kept";

    // The finger goes to the outline's screen position plus the grab offset, which brings the
    // shoe's centre, not the finger, onto the outline.
    const Vector2 onto = ShoeWorld::ScreenOf(w.ghost->Position()) + (finger - at);
    w.MoveTo(onto.x, onto.y);
    w.tw.RunFor(0.6);
    EXPECT_TRUE(w.shoe->Fixed());
}

// --- nailing ------------------------------------------------------------------------------------

TEST(HoofNailing, EachBlowCountsOnceAndFillsTheBarAgainstThreePerNail) {
    ShoeWorld w(ShoeOptions{false, 4});
    w.tw.Step();
    Hoof hoof(*w.ghost);
    w.Drive([&] { hoof.Strengthening(w.shoe, w.hammer); });
    // Four nails at three blows make 12. After blow 5, for example, the bar reads 5/12 and the
    // index is 1; at blow 12, strike / 3 is 4 and is held to the last nail, 3.
    for (int strike = 1; strike <= 12; ++strike) {
        w.Tap();
        // Each strike needs time to end before the next tap, because the blow is counted at its
        // end.
        w.tw.RunFor(0.6);
        ASSERT_EQ(w.shoe->HammeringCount(), strike);
        EXPECT_NEAR(w.fill->FillAmount(), static_cast<float>(strike) / 12.0f, 1e-5f);
        EXPECT_EQ(w.shoe->CurrentNailIndex(), std::min(strike / 3, 3));
    }
    EXPECT_FLOAT_EQ(w.fill->FillAmount(), 1.0f) << "full at the 12th blow with 4 nails";
}

TEST(HoofNailingMended, AShoeWithoutNailsGetsNoBlowAndSaysSo) {
    ShoeWorld w(ShoeOptions{false, 0});
    w.tw.Step();
    Hoof hoof(*w.ghost);
    // The callback keeps running through the whole second below, yet the message may appear only
    // once. The bar's target of three blows per nail would be 0 here.
    w.Drive([&] { hoof.Strengthening(w.shoe, w.hammer); });
    w.Tap();
    w.tw.RunFor(1.0);
    EXPECT_FALSE(w.hammer->DrivingIn());
    EXPECT_EQ(w.shoe->HammeringCount(), 0);
    EXPECT_EQ(w.tw.log().Count("the horseshoe has no nails"), 1);
}

TEST(HoofNailingMended, ABlowThatEndsAfterTheHoofIsGoneCountsNothing) {
    ShoeWorld w(ShoeOptions{false});
    w.tw.Step();
    // Held by pointer so that the hoof can be destroyed in mid-strike; the callback outlives it
    // and must test the pointer on every run.
    auto hoof = std::make_unique<Hoof>(*w.ghost);
    w.Drive([&] {
        if (hoof) hoof->Strengthening(w.shoe, w.hammer);
    });
    w.Tap();
    // Without a strike under way at this point, the count of 0 at the end would prove nothing.
    ASSERT_TRUE(w.hammer->DrivingIn());
    hoof.reset();
    w.tw.RunFor(1.0);
    EXPECT_FALSE(w.hammer->DrivingIn()) << "the strike itself ran to its end";
    EXPECT_EQ(w.shoe->HammeringCount(), 0);
}

TEST(HoofShoeing, CleanOnAShoeingHoofDoesNothingButSaySo) {
    ShoeWorld w(ShoeOptions{false});
    w.tw.Step();
    Hoof hoof(*w.ghost);
    // The pointer is down before Clean is called, so the call is made during a touch; the null
    // arguments must not be used on this path.
    w.Input().PointerDown({360, 640});
    w.tw.Step();
    hoof.Clean(nullptr, nullptr, Vector3(0.0f));
    EXPECT_EQ(hoof.MudCleaned(), 0.0f);
    EXPECT_EQ(w.tw.log().Count("Clean before InitializeTextureCleaner"), 1);
}

}  // namespace
