// The hoof model: the force chosen by the stroke's direction, the mud phase up to 95 percent and
// the release of the last lumps, the dust phase, the progress bar, the next button and its skips.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "engine/core/math.h"
#include "game/dirt/hoof.h"
#include "game/dirt/hoof_fixture.h"

namespace {

using engine::Vector3;
using hoof_test::HoofWorld;
using hoof_test::Options;

// Drives the hoof model one frame at a time and reads back the mud, the dust, the bar and the next
// button. Each test builds a HoofWorld without the stage, makes a Hoof over it, sets up a tool and
// the pointer, and calls Clean, one call standing for one frame. Mud comes first, and the grinder
// takes effect only once the lumps are off. The dust layer must be set up before the first Clean,
// or the call has no effect.
Options ModelOnly(int lumps = 4) {
    Options o;
    o.stage = false;
    o.lumps = lumps;
    return o;
}

/// A hoof model over the fixture's hoof, with its dust layer.
std::unique_ptr<Hoof> MakeHoof(HoofWorld& w) {
    auto hoof = std::make_unique<Hoof>(*w.hoof, w.surface);
    const auto data = w.Data();
    const TextureCleanerData& dust = *data->TextureCleanerData();
    hoof->SetDustThreshold(data->DustThreshold());
    // Uses the first brush set and material entry 0. Clean stays idle until this call has been
    // made.
    hoof->InitializeTextureCleaner(dust.Mask(), dust.BrushesList()[0].Brushes(), dust.Materials()[0],
                                   dust.LayerMask());
    return hoof;
}

/// Puts the spatula in front of lump `i`, looking at it, and makes it dragged.
void AimSpatulaAt(HoofWorld& w, int i) {
    const Vector3 at = w.lumps[static_cast<std::size_t>(i)]->transform().Position();
    // The identity rotation looks along +Z, so standing 2 units back on Z puts the lump straight
    // ahead. The pointer is not pressed here; a test must do that itself.
    w.spatula->transform().SetPositionAndRotation(at + Vector3(0, 0, -2), engine::math::Identity());
    w.spatula->SetCanDragged(true);
    w.spatula->SetDragged(true);
}

int Released(const HoofWorld& w) {
    int n = 0;
    for (const engine::Ref<Mud>& m : w.lumps) n += m->Released() ? 1 : 0;
    return n;
}

// --- the force by the stroke's direction -------------------------------------------------------

struct StrokeCase {
    const char* name;
    Vector3 direction;
    bool maximum;  // the maximum force (100 here) applies; the minimum never passes
};
void PrintTo(const StrokeCase& c, std::ostream* os) {
    *os << c.name;
}

Vector3 FromUp(float degrees) {
    // Angles turn from up towards +X: 59 gives about (0.857, 0.515) and 61 about (0.875, 0.485).
    const float r = degrees * 3.14159265f / 180.0f;
    return Vector3(std::sin(r), std::cos(r), 0.0f);
}

class HoofStroke : public ::testing::TestWithParam<StrokeCase> {};

// One force passes for certain and the other never does, so a single Clean tells which of them the
// direction selected. Each of the four lumps is worth 100 / 4 = 25 percent.
TEST_P(HoofStroke, UpwardStrokesAndAStillPointerScrapeWithTheMaximumForce) {
    HoofWorld w(ModelOnly());
    auto hoof = MakeHoof(w);
    AimSpatulaAt(w, 0);
    w.Press();
    hoof->Clean(w.spatula, w.grinder, GetParam().direction);
    EXPECT_FLOAT_EQ(hoof->MudCleaned(), GetParam().maximum ? 25.0f : 0.0f);
    EXPECT_EQ(w.lumps[0]->Released(), GetParam().maximum);
}

// 59 and 61 degrees bracket the limit, and -59 shows that left counts like right. The zero vector
// has no angle, yet it must land on the maximum side.
INSTANTIATE_TEST_SUITE_P(Table, HoofStroke,
                         ::testing::Values(StrokeCase{"straight up", Vector3(0, 1, 0), true},
                                           StrokeCase{"still pointer (zero vector)", Vector3(0.0f), true},
                                           StrokeCase{"59 degrees from up", FromUp(59), true},
                                           StrokeCase{"-59 degrees from up", FromUp(-59), true},
                                           StrokeCase{"61 degrees from up", FromUp(61), false},
                                           StrokeCase{"sideways", Vector3(1, 0, 0), false},
                                           StrokeCase{"straight down", Vector3(0, -1, 0), false}));

TEST(HoofMud, NothingHappensUnlessThePointerIsHeldAndTheSpatulaDragged) {
    struct Case {
        bool held, dragged, cleans;
    };
    for (const Case c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
        HoofWorld w(ModelOnly());
        auto hoof = MakeHoof(w);
        AimSpatulaAt(w, 0);
        // Overrides the drag that AimSpatulaAt has just switched on, so it must come after that
        // call.
        w.spatula->SetDragged(c.dragged);
        if (c.held) w.Press();
        hoof->Clean(w.spatula, w.grinder, Vector3(0, 1, 0));
        EXPECT_EQ(Released(w), c.cleans ? 1 : 0) << "held " << c.held << ", dragged " << c.dragged;
        EXPECT_FLOAT_EQ(w.fill->FillAmount(), c.cleans ? 0.25f : 0.0f) << "the bar shows MudCleaned of 100";
    }
}

TEST(HoofMud, TheStrokeReachingNinetyFiveLeavesTheLastLumpsUntilTheNextHeldFrame) {
    // Twenty lumps are worth 5 percent each: 18 off gives 90, the nineteenth lands exactly on 95,
    // and the last is left to show when the release happens.
    HoofWorld w(ModelOnly(20));
    auto hoof = MakeHoof(w);
    for (int i = 0; i < 18; ++i) {
        const Vector3 at = w.lumps[static_cast<std::size_t>(i)]->transform().Position();
        // Casts at the lump through the model cleaner, which bypasses the pointer, drag and force
        // checks of Clean. The mask 256 is bit 8, so the ray sees layer 8 only.
        hoof->GetModelCleaner()->Clean(engine::Ray(at - Vector3(0, 0, 1), Vector3(0, 0, 1)),
                                       engine::LayerMask(256));
    }
    ASSERT_FLOAT_EQ(hoof->MudCleaned(), 90.0f);
    AimSpatulaAt(w, 18);
    w.Press();
    hoof->Clean(w.spatula, w.grinder, Vector3(0, 1, 0));
    EXPECT_FLOAT_EQ(hoof->MudCleaned(), 95.0f);
    EXPECT_FALSE(w.lumps[19]->Released()) << "the frame that reached 95 leaves the rest in place";

    w.Release();
    hoof->Clean(w.spatula, w.grinder, Vector3(0, 1, 0));
    EXPECT_FALSE(w.lumps[19]->Released()) << "a frame without the pointer does nothing";

    w.Press();
    // With the spatula let go, no scrape can take lump 19 off, so its release can only come from
    // the 95 percent rule.
    w.spatula->SetDragged(false);
    hoof->Clean(w.spatula, w.grinder, Vector3(0, 1, 0));
    EXPECT_TRUE(w.lumps[19]->Released())
        << "the next held frame releases every remaining lump, dragged or not";
    EXPECT_FLOAT_EQ(hoof->MudCleaned(), 100.0f);
}

TEST(HoofMud, TheNextButtonIsOfferedFromTheReadinessOfMudAndSkipsTheRest) {
    HoofWorld w(ModelOnly(4));  // readiness of mud 50 percent
    auto hoof = MakeHoof(w);
    EXPECT_FLOAT_EQ(hoof->MudFinishThreshold(), 50.0f);
    w.Press();
    AimSpatulaAt(w, 0);
    hoof->Clean(w.spatula, w.grinder, Vector3(0, 1, 0));
    EXPECT_FALSE(w.NextShown()) << "25 percent";
    AimSpatulaAt(w, 1);
    hoof->Clean(w.spatula, w.grinder, Vector3(0, 1, 0));
    EXPECT_TRUE(w.NextShown()) << "50 percent: the threshold itself offers it";
    EXPECT_FALSE(hoof->SkipMud());

    // No Clean follows the click, so the handler itself must release the two lumps left, set the
    // flag and hide the button.
    w.next->OnClick().Invoke();
    EXPECT_TRUE(hoof->SkipMud());
    EXPECT_EQ(Released(w), 4) << "the press releases every lump";
    EXPECT_FLOAT_EQ(hoof->MudCleaned(), 100.0f);
    EXPECT_FALSE(w.NextShown());
}

// --- dust ---------------------------------------------------------------------------------------

void GrinderOn(HoofWorld& w) {
    w.grinder->SetCanDragged(true);
    w.grinder->SetDragged(true);
}

TEST(HoofDust, TheGrinderWorksOnlyOnceTheMudIsOffAndSwitchesTheSurfaceOn) {
    HoofWorld w(ModelOnly(4));
    auto hoof = MakeHoof(w);
    GrinderOn(w);
    w.Press();
    hoof->Clean(nullptr, w.grinder, Vector3(0.0f));
    EXPECT_FALSE(w.surface->gameObject().ActiveSelf()) << "mud below 95: no dust work";
    EXPECT_FLOAT_EQ(hoof->DustCleaned(), 0.0f);

    w.KnockOffWith(*hoof->GetModelCleaner(), 4);
    hoof->Clean(nullptr, w.grinder, Vector3(0.0f));
    EXPECT_TRUE(w.surface->gameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(hoof->DustCleaned(), 100.0f * 64.0f / 4096.0f) << "one 8 x 8 stamp of a 64 x 64 mask";
    // 1.5625 of 80 fills the bar to about 0.0195. The mud bar is measured against 100 instead.
    EXPECT_FLOAT_EQ(w.fill->FillAmount(), hoof->DustCleaned() / 80.0f)
        << "the bar shows DustCleaned of DustThreshold";
}

TEST(HoofDust, TheNextButtonIsOfferedFromTheDustFinishThresholdAndSkipsTheDust) {
    Options o = ModelOnly(4);
    // Lowered so that one stamp is enough: half of 3 is 1.5, and a stamp cleans 1.5625. It must be
    // set before the world is built from the options.
    o.dustThreshold = 3;  // readiness of dust 50 percent: offered from 1.5 percent
    HoofWorld w(o);
    auto hoof = MakeHoof(w);
    EXPECT_FLOAT_EQ(hoof->DustFinishThreshold(), 1.5f);
    w.KnockOffWith(*hoof->GetModelCleaner(), 4);
    GrinderOn(w);
    w.Press();
    hoof->Clean(nullptr, w.grinder, Vector3(0.0f));
    EXPECT_TRUE(w.NextShown()) << "1.5625 percent is past 1.5";
    EXPECT_FALSE(hoof->SkipDust());
    w.next->OnClick().Invoke();
    EXPECT_TRUE(hoof->SkipDust());
}

TEST(HoofDust, TheGrindersForceIsAChancePerFrame) {
    Options o = ModelOnly(4);
    // A certain failure exposes the order inside Clean: the surface comes on, then the chance is
    // taken, and only a success paints and moves the bar.
    o.grinderForce = -1;  // never passes
    HoofWorld w(o);
    auto hoof = MakeHoof(w);
    w.KnockOffWith(*hoof->GetModelCleaner(), 4);
    GrinderOn(w);
    w.Press();
    hoof->Clean(nullptr, w.grinder, Vector3(0.0f));
    EXPECT_TRUE(w.surface->gameObject().ActiveSelf()) << "the surface is switched on before the chance";
    EXPECT_FLOAT_EQ(hoof->DustCleaned(), 0.0f);
    EXPECT_FLOAT_EQ(w.fill->FillAmount(), 0.0f) << "a failed chance leaves the bar";
}

// --- mended faults ------------------------------------------------------------------------------

TEST(HoofMended, CleanBeforeTheDustLayerDoesNothingAndSaysSoOnce) {
    HoofWorld w(ModelOnly(4));
    // Built without MakeHoof, so InitializeTextureCleaner is never called. Clean then runs twice,
    // to show that the message is not repeated on each frame.
    Hoof hoof(*w.hoof, w.surface);
    AimSpatulaAt(w, 0);
    w.Press();
    hoof.Clean(w.spatula, w.grinder, Vector3(0, 1, 0));
    hoof.Clean(w.spatula, w.grinder, Vector3(0, 1, 0));
    EXPECT_EQ(Released(w), 0);
    EXPECT_EQ(w.tw.log().Count("Clean before InitializeTextureCleaner"), 1);
}

TEST(HoofMended, ANextPressAfterTheHoofIsGoneDoesNothing) {
    HoofWorld w(ModelOnly(2));  // one lump of two reaches the 50 percent readiness
    auto hoof = MakeHoof(w);
    AimSpatulaAt(w, 0);
    w.Press();
    hoof->Clean(w.spatula, w.grinder, Vector3(0, 1, 0));
    ASSERT_TRUE(w.NextShown());
    // Destroys the model while its button is still on offer. The button outlives it, so the click
    // must find the hoof gone and leave lump 1 alone.
    hoof.reset();
    w.next->OnClick().Invoke();
    EXPECT_FALSE(w.lumps[1]->Released());
}

}  // namespace
