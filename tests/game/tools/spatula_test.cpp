// The spatula: its entrance (timings, the cut short by an early drag start), its rays, its drag
// over the hoof's surface (surface following) and its scrape sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "game/dirt/hoof_fixture.h"

// A namespace of this file's own: its helpers share names with those of other test files built
// in the same unit.
namespace spatula_cases {

using engine::Vector3;
using hoof_test::HoofWorld;
using hoof_test::Options;

// Turns off the fixture's stage and asks for zero lumps, so the tests below start the entrance,
// place the spatula and drag it themselves.
Options NoLumps() {
    Options o;
    o.stage = false;
    o.lumps = 0;
    return o;
}

/// The spatula hidden, as the stage leaves it before play.
void Hide(HoofWorld& w) {
    w.spatula->gameObject().SetActive(false);
}

// Reads x alone, which stands for the whole size as long as the spatula scales evenly on its three
// axes.
float Scale(const HoofWorld& w) {
    return w.spatula->transform().LocalScale().x;
}

// Compares the local rotation, so a turned parent would not matter, and allows a hundredth of a
// degree for rounding.
bool InWorkingPose(const HoofWorld& w) {
    return engine::math::Angle(w.spatula->transform().LocalRotation(), engine::math::Euler(-30, 0, 0)) <
           0.01f;
}

// --- entrance -----------------------------------------------------------------------------------

struct EntranceCase {
    double seconds;  // after OnStartAnimation
    bool active;
    // False asks for a scale strictly below 1, so a row with the spatula still hidden at size zero
    // passes too.
    bool fullSize;
    bool draggable;
};
void PrintTo(const EntranceCase& c, std::ostream* os) {
    *os << c.seconds << " s";
}

class SpatulaEntrance : public ::testing::TestWithParam<EntranceCase> {};

// Plays the entrance for the row's time and checks the state it has reached. A fresh world per row
// keeps one row's tweens out of the next.
TEST_P(SpatulaEntrance, HiddenTwoSecondsThenGrowsSpinsTiltsAndIsDraggableAtTwoPointSevenFive) {
    HoofWorld w(NoLumps());
    Hide(w);
    w.spatula->OnStartAnimation();
    w.tw.RunFor(GetParam().seconds);
    const EntranceCase& c = GetParam();
    EXPECT_EQ(w.spatula->gameObject().ActiveSelf(), c.active);
    if (c.fullSize) {
        EXPECT_FLOAT_EQ(Scale(w), 1.0f);
    } else {
        EXPECT_LT(Scale(w), 1.0f);
    }
    EXPECT_EQ(w.spatula->CanDragged(), c.draggable);
    // The pose is compared only once dragging is allowed; in the earlier rows the spin or the tilt
    // may still be under way.
    if (c.draggable) {
        EXPECT_TRUE(InWorkingPose(w));
    }
}

// The rows bracket each change: 1.9 and 2.2 lie either side of the showing at 2 s, 2.6 is full
// size but not yet draggable, and 2.85 is just past 2.75.
INSTANTIATE_TEST_SUITE_P(Table, SpatulaEntrance,
                         ::testing::Values(EntranceCase{1.9, false, false, false},
                                           EntranceCase{2.2, true, false, false},
                                           EntranceCase{2.6, true, true, false},
                                           EntranceCase{2.85, true, true, true}));

// No frame runs after OnStartAnimation, so the zero size and the edge-on rotation must be set by
// the call itself and not by the first tween update.
TEST(SpatulaEntranceStart, BeginsEdgeOnAtZeroSizeAndTakesNoDragsWhileHidden) {
    HoofWorld w(NoLumps());
    Hide(w);
    w.spatula->OnStartAnimation();
    EXPECT_FLOAT_EQ(Scale(w), 0.0f);
    EXPECT_LT(engine::math::Angle(w.spatula->transform().Rotation(), engine::math::Euler(-90, 0, 0)), 0.01f);
    w.spatula->OnDragStart();  // the object is still inactive: nothing happens
    EXPECT_FALSE(w.spatula->Dragged());
    EXPECT_FALSE(w.spatula->CanDragged());
    // The ignored drag start must also leave the entrance running, or the spatula would never
    // appear.
    for (const engine::Tween& t : w.spatula->EntranceTweens()) EXPECT_TRUE(t.IsActive());
}

TEST(SpatulaEntranceCut, ADragStartDuringTheEntranceKillsItAndGrabsAtOnce) {
    HoofWorld w(NoLumps());
    Hide(w);
    w.spatula->OnStartAnimation();
    w.spatula->OnStartAnimation();  // a second call appends two more tweens
    // Each call adds two tweens, so two calls give four. Having two pairs proves that the drag
    // start kills every tween in the list and not just the latest pair.
    ASSERT_EQ(w.spatula->EntranceTweens().size(), 4u);
    // At 2.2 s the spatula is shown but neither full size nor draggable, so the drag start itself
    // has to bring it to its final size and pose.
    w.tw.RunFor(2.2);
    ASSERT_TRUE(w.spatula->gameObject().ActiveSelf());

    w.spatula->OnDragStart();  // a caller that does not ask CanDragged
    for (const engine::Tween& t : w.spatula->EntranceTweens()) EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(w.spatula->Dragged());
    EXPECT_TRUE(w.spatula->CanDragged());
    EXPECT_FLOAT_EQ(Scale(w), 1.0f);
    EXPECT_TRUE(InWorkingPose(w));

    // Runs on to 3.2 s, past the 2.75 s at which the entrance would have ended, so a tween that
    // survived would have moved the size or the pose by now.
    w.tw.RunFor(1.0);
    EXPECT_FLOAT_EQ(Scale(w), 1.0f) << "the killed growth does not go on";
    EXPECT_TRUE(InWorkingPose(w)) << "nor the killed spin";
}

// --- rays ---------------------------------------------------------------------------------------

TEST(SpatulaRays, ForwardAndTiltedATenthToEitherSideFromItsPosition) {
    HoofWorld w(NoLumps());
    // The second rotation turns about all three axes, so rays built on world axes instead of the
    // spatula's own would fail.
    for (const Vector3 euler : {Vector3(0, 0, 0), Vector3(-30, 45, 10)}) {
        engine::Transform& t = w.spatula->transform();
        t.SetPosition(Vector3(0.5f, -0.25f, -3));
        t.SetEulerAngles(euler);
        const auto rays = w.spatula->Rays();
        const Vector3 f = t.Forward(), r = t.Right();
        // The order is middle, right, left. Unrotated, the right ray is (0.1, 0, 1) normalized,
        // about (0.0995, 0, 0.995), which leans some 5.7 degrees off forward.
        const Vector3 expected[3] = {f, engine::math::Normalized(f + r * 0.1f),
                                     engine::math::Normalized(f - r * 0.1f)};
        for (int i = 0; i < 3; ++i) {
            EXPECT_LT(engine::math::Distance(rays[static_cast<std::size_t>(i)].origin, t.Position()), 1e-6f);
            EXPECT_LT(engine::math::Distance(rays[static_cast<std::size_t>(i)].direction, expected[i]), 1e-5f)
                << "ray " << i;
        }
    }
}

// --- drag ---------------------------------------------------------------------------------------

/// The spatula ready over the hoof's surface, driven from the pointer; the press grabs it.
void ReadyOverTheSurface(HoofWorld& w) {
    w.surface->gameObject().SetActive(true);
    // The identity rotation points the middle ray along +z, from z = -2 towards the surface.
    w.spatula->transform().SetPositionAndRotation(Vector3(0, 0, -2), engine::math::Identity());
    // Allows dragging directly, so the drag tests need not play the entrance first.
    w.spatula->SetCanDragged(true);
    w.driver->tool = w.spatula;
    w.tw.Step();  // its first frame: follow rate and sounds
    // The press goes to the spatula's own screen point; pressed elsewhere, the pointer would not
    // be on it.
    const engine::Vector2 at = HoofWorld::ScreenOf(w.spatula->transform().Position());
    w.Press(at.x, at.y);
    while (!w.spatula->Dragged()) w.tw.Step();  // the drag start, in the first physics step
}

/// Moves the pointer by (dx, dy) pixels per frame for `frames` frames.
void Stroke(HoofWorld& w, float dx, float dy, int frames) {
    for (int i = 0; i < frames; ++i) {
        // Reads the pointer anew each frame, so the steps add up: (10, 0) for 10 frames moves it
        // 100 pixels.
        const engine::Vector2 p = w.Input().Position();
        w.MoveTo(p.x + dx, p.y + dy);
    }
}

TEST(SpatulaDrag, ScrapesWhileMovingOverTheSurfaceAndStopsOnRelease) {
    HoofWorld w(NoLumps());
    ReadyOverTheSurface(w);
    ASSERT_TRUE(w.spatula->Dragged());
    EXPECT_TRUE(w.Sounds().empty()) << "held still: silent";
    Stroke(w, 10, 0, 10);
    EXPECT_GT(w.spatula->Speed(), 0.2f);
    // Ten moving frames leave a single entry, so the sound starts when the movement begins and is
    // not restarted every frame.
    EXPECT_EQ(w.Sounds(), (std::vector<std::string>{"scrape"}));
    w.Release();
    EXPECT_FALSE(w.spatula->Dragged());
    EXPECT_FLOAT_EQ(w.spatula->Speed(), 0.0f);
    EXPECT_EQ(w.Sounds(), (std::vector<std::string>{"scrape", "scrape_stop"}));
}

TEST(SpatulaDrag, LeavingTheSurfaceStopsTheScrapeAndKeepsTheDragDepth) {
    HoofWorld w(NoLumps());
    ReadyOverTheSurface(w);
    Stroke(w, 0, 10, 10);
    ASSERT_EQ(w.Sounds(), (std::vector<std::string>{"scrape"}));
    const float depth = w.spatula->transform().Position().z;
    EXPECT_NEAR(depth, -2.0f, 1e-4f) << "the gap to the surface at the first hit is kept";

    Stroke(w, 0, 40, 12);  // up past the surface's top edge (y = 2)
    ASSERT_GT(w.spatula->transform().Position().y, 2.05f);
    EXPECT_EQ(w.Sounds(), (std::vector<std::string>{"scrape", "scrape_stop"})) << "off the surface: speed 0";
    EXPECT_NEAR(w.spatula->transform().Position().z, depth, 1e-4f) << "a missing ray keeps the depth";
    w.Release();
    EXPECT_EQ(w.Sounds().size(), 2u) << "already stopped: the release adds nothing";
}

TEST(SpatulaDrag, TheDragPlaneFollowsTheSurfaceAtItsFirstDistance) {
    HoofWorld w(NoLumps());
    ReadyOverTheSurface(w);
    // This first stroke over the surface fixes the distance that the drag keeps from then on, so
    // it has to come before the surface moves.
    Stroke(w, 5, 0, 3);
    w.surface->transform().SetPosition(Vector3(0, 0, 1.5f));  // the surface one unit deeper
    Stroke(w, 5, 0, 3);
    // The surface went one unit deeper and the spatula follows by the same amount, from -2 to -1.
    // A plane fixed at the grab would leave it at -2.
    EXPECT_NEAR(w.spatula->transform().Position().z, -1.0f, 1e-3f);
}

TEST(SpatulaDrag, ADragEndWhileNotDraggableLeavesTheSoundsAlone) {
    HoofWorld w(NoLumps());
    ReadyOverTheSurface(w);
    Stroke(w, 10, 0, 10);
    ASSERT_EQ(w.Sounds(), (std::vector<std::string>{"scrape"}));
    w.spatula->SetCanDragged(false);  // a hand-over freezes it
    // Tries both ways to end the drag, the pointer's release and a direct call; neither may add
    // "scrape_stop" while dragging is not allowed.
    w.Release();
    w.spatula->OnDragEnd();
    EXPECT_EQ(w.Sounds(), (std::vector<std::string>{"scrape"}));
    EXPECT_TRUE(w.spatula->Dragged()) << "Dragged stays until a drag end while draggable";
}

}  // namespace spatula_cases

namespace spatula_cases {

TEST(SpatulaMended, WithoutSettingsItGlidesSilentlyAndSaysSoOnce) {
    HoofWorld w(NoLumps());
    // Must come before ReadyOverTheSurface, whose first frame sets up the sounds.
    w.spatula->SetSettings(nullptr);
    ReadyOverTheSurface(w);
    Stroke(w, 10, 0, 10);
    EXPECT_GT(w.spatula->Speed(), 0.2f) << "the base drag still glides";
    w.Release();
    EXPECT_TRUE(w.Sounds().empty());
    // Many frames have passed since the first one, so a count of 1 shows that the message is not
    // repeated each frame.
    EXPECT_EQ(w.tw.log().Count("the spatula has no settings"), 1);
}

}  // namespace spatula_cases
