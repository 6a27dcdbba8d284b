// The sponge: its entrance (timings, a drag start during it), its pool, lathering (speed, ray,
// chance, exhaustion), the height limit, the particle and scrub sounds over a drag, and a sponge
// without settings.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "wash_tools_fixture.h"

namespace {

using engine::Vector3;
using wash_test::Options;
using wash_test::WashWorld;

/// The sponge as the horse stage leaves it before play: hidden and not draggable.
void AsTheStageLeavesIt(WashWorld& w) {
    w.sponge->SetCanDragged(false);
    w.sponge->gameObject().SetActive(false);
}

float Scale(const WashWorld& w) {
    return w.sponge->transform().LocalScale().x;
}
// The angle in degrees between the local rotation and zero, whichever axis it is turned about.
float Tilt(const WashWorld& w) {
    return engine::math::Angle(w.sponge->transform().LocalRotation(), engine::math::Identity());
}

// --- entrance -----------------------------------------------------------------------------------

struct EntranceCase {
    double seconds;  // after OnStartAnimation
    bool active;
    bool grown;  // at full size
    bool level;  // local rotation back at zero
    bool draggable;
};
void PrintTo(const EntranceCase& c, std::ostream* os) {
    *os << c.seconds << " s";
}

class SpongeEntrance : public ::testing::TestWithParam<EntranceCase> {};

// Checks the zero size right after the call, then plays the entrance for the row's time and
// compares the state reached with the row.
TEST_P(SpongeEntrance, ShownAtTwoSpinsFromTwoAndAHalfAndIsDraggableAtFour) {
    const EntranceCase& c = GetParam();
    WashWorld w;
    AsTheStageLeavesIt(w);
    w.tw.Step();
    w.sponge->OnStartAnimation();
    EXPECT_FLOAT_EQ(Scale(w), 0.0f);
    w.tw.RunFor(c.seconds);
    EXPECT_EQ(w.sponge->gameObject().ActiveSelf(), c.active);
    if (c.grown) {
        EXPECT_FLOAT_EQ(Scale(w), 1.0f);
    } else {
        EXPECT_LT(Scale(w), 1.0f);
    }
    // A row that is not level is held to more than ten degrees only between 2.6 and 3.4 s. The 3.6
    // s row is already levelling out, where the angle may be small, so its tilt is not compared.
    if (c.level) {
        EXPECT_LT(Tilt(w), 0.01f);
    } else if (c.seconds > 2.6 && c.seconds < 3.4) {
        EXPECT_GT(Tilt(w), 10.0f) << "spinning";
    }
    EXPECT_EQ(w.sponge->CanDragged(), c.draggable);
}

// The rows bracket the steps: 1.9 and 2.2 around the showing at 2 s, 3.0 in the middle of growth
// and spin, 3.6 grown but still turning, and 4.1 just after it becomes draggable at 4 s.
INSTANTIATE_TEST_SUITE_P(Table, SpongeEntrance,
                         ::testing::Values(EntranceCase{1.9, false, false, true, false},
                                           EntranceCase{2.2, true, false, true, false},
                                           EntranceCase{3.0, true, false, false, false},
                                           EntranceCase{3.6, true, true, false, false},
                                           EntranceCase{4.1, true, true, true, true}));

// Unlike the spatula, the sponge does not cut its entrance short when taken early: the drag begins
// while the tweens run on to full size and level.
TEST(SpongeEntranceTake, ADragStartWhileNotDraggableTakesItIfShownWithoutTheParticle) {
    WashWorld w;
    AsTheStageLeavesIt(w);
    w.sponge->OnStartAnimation();
    w.sponge->OnDragStart();  // hidden: nothing
    EXPECT_FALSE(w.sponge->Dragged());
    EXPECT_FALSE(w.sponge->CanDragged());

    w.tw.RunFor(2.2);
    ASSERT_TRUE(w.sponge->gameObject().ActiveSelf());
    w.sponge->OnDragStart();
    EXPECT_TRUE(w.sponge->Dragged());
    EXPECT_TRUE(w.sponge->CanDragged());
    // A grab of a draggable sponge does start the particle, as the drag tests show; this early
    // take must not.
    EXPECT_FALSE(w.foam->IsPlaying());
    for (const engine::Tween& t : w.sponge->EntranceTweens())
        EXPECT_TRUE(t.IsActive()) << "the entrance goes on";
    // Brings the time to 4.2 s, past the end of the entrance at 4 s, so growth and turn must both
    // be finished although the sponge is held.
    w.tw.RunFor(2.0);
    EXPECT_FLOAT_EQ(Scale(w), 1.0f);
    EXPECT_LT(Tilt(w), 0.01f);
}

// --- pool and lathering -------------------------------------------------------------------------

TEST(SpongePool, SevenHundredFiftyHiddenBubblesMadeOverTheFirstFrames) {
    WashWorld w;
    EXPECT_EQ(w.sponge->PoolCount(), 0);
    // Counts the inactive bubbles directly under the sponge. A placed bubble is active and a child
    // of the horse, so it drops out of this count.
    const auto hiddenBubbles = [&] {
        int hidden = 0;
        for (const engine::Transform* child : w.sponge->transform().Children())
            if (child->gameObject().GetComponent<FoamBubbles>() && !child->gameObject().ActiveSelf())
                ++hidden;
        return hidden;
    };
    w.tw.Step();
    // PoolCount includes bubbles still to be made, so it reads 750 at once while the objects
    // follow over later frames. That spreads the cost of creating them.
    EXPECT_EQ(w.sponge->PoolCount(), 750) << "every bubble is owed from the first frame";
    EXPECT_GT(hiddenBubbles(), 0);
    EXPECT_LT(hiddenBubbles(), 100) << "not all made in one frame";
    w.tw.RunFor(1.0);  // well before the entrance makes the sponge draggable
    EXPECT_EQ(hiddenBubbles(), 750);
    EXPECT_EQ(w.sponge->PoolCount(), 750);
    // FoamBubbles lists the placed bubbles only, so filling the pool must leave it empty.
    EXPECT_TRUE(w.sponge->FoamBubbles()->empty());
}

/// The sponge grabbed and stroked across the horse, so that its speed is well above 0.1.
void Scrubbing(WashWorld& w) {
    // The first frame fills the pool count; before it the count is 0 and Lather would have nothing
    // to place.
    w.tw.Step();
    w.Grab(*w.sponge);
    w.Stroke(8, 0, 6);
    // A failed ASSERT_ returns from this helper only, and the calling test goes on.
    ASSERT_GT(w.sponge->Speed(), 0.1f);
}

TEST(SpongeLather, PlacesOneBubbleOnTheHorseWhereTheCameraRayThroughTheSpongeMeetsIt) {
    WashWorld w;
    Scrubbing(w);
    // Draws run from 0 to 100, so a chance of 100 passes each time and luck plays no part in the
    // test.
    w.sponge->Lather(100);
    ASSERT_EQ(w.sponge->FoamBubbles()->size(), 1u);
    FoamBubbles* bubble = w.sponge->FoamBubbles()->front().Get();
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->gameObject().ActiveSelf());
    EXPECT_EQ(bubble->transform().Parent(), w.horse);
    const engine::Camera* camera = engine::Camera::Main();
    // Takes the sponge's position to the screen and back out as a ray, the path by which its place
    // on the horse is found.
    const engine::Ray ray =
        camera->ScreenPointToRay(camera->WorldToScreenPoint(w.sponge->transform().Position()));
    // Solves origin.z + along * direction.z = -0.5. With an origin at z = -10 and a direction z of
    // 1, along would be 9.5.
    const float along = (-0.5f - ray.origin.z) / ray.direction.z;  // the horse's front face
    EXPECT_LT(engine::math::Distance(bubble->transform().Position(), ray.GetPoint(along)), 1e-3f);
    EXPECT_EQ(w.sponge->PoolCount(), 749);
}

// Removes one condition at a time while the others hold, so each empty result has a single cause.
TEST(SpongeLather, NothingWhenHeldStillOffTheLayersOrUnlucky) {
    WashWorld w;
    w.tw.Step();
    w.Grab(*w.sponge);
    w.tw.Step(5);  // held still
    ASSERT_LE(w.sponge->Speed(), 0.1f);
    // The chance is certain and the horse is in place, so only the low speed can hold the foam
    // back.
    for (int i = 0; i < 20; ++i) w.sponge->Lather(100);
    EXPECT_TRUE(w.sponge->FoamBubbles()->empty()) << "held still";

    // Gives the sponge its speed for the rest of the test. No frame runs between the later Lather
    // calls, so that speed stays as it is.
    w.Stroke(8, 0, 6);
    w.horse->gameObject().SetLayer(0);
    for (int i = 0; i < 20; ++i) w.sponge->Lather(100);
    EXPECT_TRUE(w.sponge->FoamBubbles()->empty()) << "the horse off the settings' layers";

    w.horse->gameObject().SetLayer(9);
    // Even the lowest draw, 0, is above -1.
    for (int i = 0; i < 20; ++i) w.sponge->Lather(-1);
    EXPECT_TRUE(w.sponge->FoamBubbles()->empty()) << "a chance that never passes";

    // A fixed seed makes the count below the same on every run.
    engine::Random::Seed(11);
    int placed = 0;
    // 404 is 4 times 101, so 26 passing draws (0 to 25) in each 101 give 4 * 26 = 104 bubbles on
    // average. The limits of 70 and 140 leave wide room around that.
    for (int i = 0; i < 404; ++i) {
        const std::size_t before = w.sponge->FoamBubbles()->size();
        w.sponge->Lather(25);
        placed += static_cast<int>(w.sponge->FoamBubbles()->size() - before);
    }
    EXPECT_GT(placed, 70) << "26 in 101 expected: about 104";
    EXPECT_LT(placed, 140);
}

TEST(SpongeLather, AMainCameraReplacedAfterCreationStandsInForTheOneItKept) {
    WashWorld w;
    Scrubbing(w);
    engine::GameObject* old = w.Find("Main Camera");
    ASSERT_NE(old, nullptr);
    engine::GameObject* replacement = w.tw.scene().CreateGameObject("Other Camera");
    // The same place as the old camera, so the ray through the sponge still meets the horse.
    replacement->transform().SetPosition(old->transform().Position());
    engine::Camera* camera = replacement->AddComponent<engine::Camera>();
    camera->isMain = true;
    // The old camera is gone before the next line runs, so Lather cannot still be using the one
    // the sponge kept.
    engine::DestroyImmediate(old);
    w.sponge->Lather(100);
    EXPECT_EQ(w.sponge->FoamBubbles()->size(), 1u);
}

TEST(SpongeLather, AfterSevenHundredFiftyBubblesNoMoreAppear) {
    WashWorld w;
    Scrubbing(w);
    // Ten tries more than the pool holds; the last ten must place nothing and must not take the
    // count below zero.
    for (int i = 0; i < 760; ++i) w.sponge->Lather(100);
    EXPECT_EQ(w.sponge->FoamBubbles()->size(), 750u);
    EXPECT_EQ(w.sponge->PoolCount(), 0);
    w.tw.Step(3);
}

// --- drag ---------------------------------------------------------------------------------------

TEST(SpongeHeight, DraggedDownItStopsAtTwo) {
    WashWorld w;
    w.tw.Step();
    w.Grab(*w.sponge);
    // 30 frames of 60 pixels take the pointer 1800 pixels down, so the limit and not the end of
    // the stroke decides the height.
    w.Stroke(0, -60, 30);  // far below the view's lower edge (about 1.5 at the sponge's depth)
    EXPECT_FLOAT_EQ(w.sponge->transform().Position().y, 2.0f);
    // The limit changes the height only; the depth of the drag stays at -3.
    EXPECT_NEAR(w.sponge->transform().Position().z, -3.0f, 1e-4f);
}

TEST(SpongeDrag, ScrubsWhileMovingStopsWhenStillAndTheParticlePlaysWhileDragged) {
    WashWorld w;
    w.tw.Step();
    w.Grab(*w.sponge);
    EXPECT_TRUE(w.foam->IsPlaying());
    EXPECT_TRUE(w.Sounds().empty()) << "held still: silent";
    w.Stroke(8, 0, 6);
    EXPECT_EQ(w.Sounds(), (std::vector<std::string>{"scrub"}));
    w.tw.Step(6);  // still again
    EXPECT_EQ(w.Sounds(), (std::vector<std::string>{"scrub", "scrub_stop"}));
    // This second stroke adds no second "scrub" to the list below; the only new entry is the stop
    // from the release.
    w.Stroke(8, 0, 6);
    w.Release();
    EXPECT_FALSE(w.foam->IsPlaying());
    EXPECT_FALSE(w.sponge->Dragged());
    EXPECT_FLOAT_EQ(w.sponge->Speed(), 0.0f);
    EXPECT_EQ(w.Sounds(), (std::vector<std::string>{"scrub", "scrub_stop", "scrub_stop"}))
        << "the moving clip is still sounding; the release stops it once";
}

TEST(SpongeDrag, ADragEndWhileNotDraggableLeavesTheParticleAndSoundsRunning) {
    WashWorld w;
    w.tw.Step();
    w.Grab(*w.sponge);
    w.Stroke(8, 0, 6);
    w.sponge->SetCanDragged(false);  // the hand-over freezes it
    w.Release();
    // Called directly as well, so the check does not rest on how the release reaches the sponge.
    w.sponge->OnDragEnd();
    EXPECT_TRUE(w.foam->IsPlaying());
    EXPECT_EQ(w.Sounds(), (std::vector<std::string>{"scrub"}));
    EXPECT_TRUE(w.sponge->Dragged());
}

// --- missing pieces -----------------------------------------------------------------------------

TEST(SpongeMended, WithoutSettingsItGlidesSilentlyLeavesNoFoamAndSaysSoOnce) {
    Options o;
    o.settings = false;
    WashWorld w(o);
    // Also asserts a speed above 0.1, so the missing foam below cannot be put down to a sponge
    // that is too slow.
    Scrubbing(w);
    for (int i = 0; i < 10; ++i) w.sponge->Lather(100);
    w.Release();
    EXPECT_TRUE(w.sponge->FoamBubbles()->empty());
    // Without settings no bubbles are owed at all, in contrast to the usual 750 after the first
    // frame.
    EXPECT_EQ(w.sponge->PoolCount(), 0);
    EXPECT_TRUE(w.Sounds().empty());
    EXPECT_EQ(w.tw.log().Count("the sponge has no settings"), 1);
}

// The parameter is the time in seconds after OnStartAnimation at which the sponge is destroyed.
class SpongeDestroyed : public ::testing::TestWithParam<double> {};

TEST_P(SpongeDestroyed, DuringTheEntranceItsCallbacksDoNothing) {
    WashWorld w;
    AsTheStageLeavesIt(w);
    w.sponge->OnStartAnimation();
    w.tw.RunFor(GetParam());
    engine::Destroy(&w.sponge->gameObject());
    // Carries the clock over steps that were still due: destroyed at 1.0 s, the run goes on to 3.5
    // s, past the showing at 2 and the start of the spin at 2.5.
    w.tw.RunFor(2.5);
    EXPECT_EQ(w.Find("Sponge"), nullptr);
    // Any line above Info fails the test, so a callback that reaches for the destroyed sponge and
    // logs a warning or an error is caught.
    for (const engine::MemoryLogSink::Line& line : w.tw.log().Lines())
        EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
}

// Before it is shown, while it spins, while it levels out.
INSTANTIATE_TEST_SUITE_P(Times, SpongeDestroyed, ::testing::Values(1.0, 3.0, 3.7));

}  // namespace
