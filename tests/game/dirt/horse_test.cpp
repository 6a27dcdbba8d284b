// The horse model: the gate of play and pointer, scrubbing under the sponge up to 40 percent, the
// bubble count fixed when scrubbing ends, rinsing along the tube's rays, the two next buttons,
// the stink clouds, and the final cleaning.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "game/dirt/horse.h"
#include "game/dirt/horse_fixture.h"

namespace {

using engine::Vector3;
using horse_test::HorseWorld;
using HorseOptions = horse_test::Options;

// Drives the horse model frame by frame, from scrubbing to the final fade, without the stage. A
// test steps the world once so that the sponge can fill its pool, builds the horse, marks the
// level played, holds the pointer and calls Wash once per frame. Several tests set the scrubbed
// share by hand to start in the phase they need. Up to 40 percent the sponge lathers; after that
// the bubbles are counted and the tube rinses them. The sponge's bubble list and the world's stink
// list are shared with the model, so changes show on both sides.
HorseOptions HorseModelOnly() {
    HorseOptions o;
    o.stage = false;
    return o;
}

void SetPlayed(bool played) {
    // Sets one half of the gate that Wash checks; the other half is the held pointer.
    LevelManager::Default()->SetPlayed(played);
}

/// Makes the sponge draggable and dragged where it is (no pointer drag, so it does not move).
void HoldSponge(HorseWorld& w) {
    w.sponge->SetCanDragged(true);
    w.sponge->SetDragged(true);
}
/// Makes the tube dragged, looking straight up so that its rays hit nothing.
void HoldTubeAimedAway(HorseWorld& w) {
    // Turning -90 degrees about X swings the forward axis from +Z to +Y. The rinse can then run
    // without the tube bursting a bubble, which leaves the test in control of what is removed.
    w.tube->transform().SetPositionAndRotation(Vector3(0, 3, -2), engine::math::Euler(Vector3(-90, 0, 0)));
    w.tube->SetDragged(true);
}
/// The world points where the tube's rays cross the plane z = `z`.
std::vector<Vector3> RayHits(const Tube& tube, float z) {
    std::vector<Vector3> points;
    for (const engine::Ray& ray : tube.Rays()) {
        // Solves origin.z + t * direction.z = z: a ray from z -2 with direction z 1 meets the
        // plane z = 6 at t = 8. The rays must not run parallel to the plane, so this cannot be
        // used with the tube aimed straight up.
        const float t = (z - ray.origin.z) / ray.direction.z;
        points.push_back(ray.origin + ray.direction * t);
    }
    return points;
}

// --- the gate ----------------------------------------------------------------------------------

struct GateCase {
    const char* name;
    bool played, held;
};
void PrintTo(const GateCase& c, std::ostream* os) {
    *os << c.name;
}

class HorseGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(HorseGate, WashesOnlyWhileThePlayedLevelIsTouched) {
    const GateCase& c = GetParam();
    HorseWorld w(HorseModelOnly());
    w.tw.Step();
    auto horse = w.MakeHorse();
    SetPlayed(c.played);
    if (c.held) w.Press();
    HoldSponge(w);
    horse->Wash(w.sponge, w.tube);
    const bool works = c.played && c.held;
    EXPECT_EQ(horse->MudCleaned() > 0.0f, works);
    // The sponge hangs before the middle of the body, so the paint lands halfway across the 64
    // pixel mask, at 32. The 0 is what the field holds before the first paint.
    EXPECT_EQ(horse->GetFoamTextureCleaner()->lastPaintPixelPosition.x, works ? 32 : 0);
}
INSTANTIATE_TEST_SUITE_P(Cases, HorseGate,
                         ::testing::Values(GateCase{"played and held", true, true},
                                           GateCase{"not played", false, true},
                                           GateCase{"pointer up", true, false},
                                           GateCase{"neither", false, false}));

// --- scrubbing ---------------------------------------------------------------------------------

TEST(Horse, DraggingTheSpongeScrubsTheCoatLeavesBubblesAndFillsTheBarToForty) {
    HorseWorld w(HorseModelOnly());
    // A fixed seed makes the run repeatable.
    engine::Random::Seed(3);
    w.tw.Step();  // the sponge fills its pool
    auto horse = w.MakeHorse();
    SetPlayed(true);
    w.driver->tool = w.sponge;
    // The press has to land on the sponge's own place on the screen, or the drag would not start.
    const engine::Vector2 at = HorseWorld::ScreenOf(w.sponge->transform().Position());
    w.Press(at.x, at.y);
    ASSERT_TRUE(w.sponge->Dragged());
    // A zigzag over the horse's body for 3 s.
    for (int frame = 0; frame < 180; ++frame) {
        // The two sines run at different rates, so the path keeps shifting over the body instead
        // of retracing one line.
        const float x = at.x + 200.0f * std::sin(static_cast<float>(frame) * 0.11f);
        const float y = at.y + 150.0f * std::sin(static_cast<float>(frame) * 0.05f);
        w.MoveTo(x, y);
        horse->Wash(w.sponge, w.tube);
        // Stops once scrubbing is over, because a further Wash would go on to count and rinse the
        // bubbles.
        if (horse->MudCleaned() > Horse::kMudThreshold) break;
    }
    EXPECT_GT(horse->MudCleaned(), 5.0f);
    ASSERT_GT(w.PlacedBubbles(), 3);
    // Bubbles move from the pool to the placed list, so the two together must still make the full
    // capacity; a lost or an extra bubble would break the sum.
    EXPECT_EQ(w.sponge->PoolCount() + w.PlacedBubbles(), FoamBubblePool::kCapacity);
    for (const engine::Ref<FoamBubbles>& bubble : *w.sponge->FoamBubbles()) {
        EXPECT_TRUE(bubble->gameObject().ActiveSelf());
        // Bubbles hang under the body's transform, so they follow the horse when it moves.
        EXPECT_EQ(bubble->transform().Parent(), &w.body->transform());
    }
    // The bar measures scrubbing against 40, not 100: 20 percent scrubbed shows as 0.5. The last
    // stamp may overshoot the mark, hence the cap at 1.
    EXPECT_FLOAT_EQ(w.fill->FillAmount(), std::min(1.0f, horse->MudCleaned() / 40.0f));
}

// The same stroke over the body at frame rates from 20 to 120 fps leaves about as many bubbles
// and about as much scrubbed coat: both go with the stroke, not with the number of frames.
TEST(Horse, AStrokeLathersAsMuchAtAnyFrameRate) {
    struct Result {
        double fps;
        int bubbles;
        float mud;
    };
    std::vector<Result> results;
    // 60 fps stands first because the first result is the base for the comparison.
    for (const double fps : {60.0, 20.0, 30.0, 45.0, 120.0}) {
        HorseWorld w(HorseModelOnly());
        // Reseeded for each rate, so every run starts from the same random sequence.
        engine::Random::Seed(3);
        w.tw.Step();
        auto horse = w.MakeHorse();
        SetPlayed(true);
        w.driver->tool = w.sponge;
        const engine::Vector2 at = HorseWorld::ScreenOf(w.sponge->transform().Position());
        w.Press(at.x, at.y);
        ASSERT_TRUE(w.sponge->Dragged());
        const double start = w.tw.world().time().elapsed;
        // Time is read from the world's clock rather than counted in frames, so each rate strokes
        // for about 2 seconds: some 40 steps at 20 fps and 240 at 120 fps.
        for (double t = 0; t < 2.0; t = w.tw.world().time().elapsed - start) {
            const auto ft = static_cast<float>(t);
            // The position depends on time alone, so a low rate samples the same path at wider
            // gaps. The speeds match the zigzag test at 60 fps: 0.11 * 60 = 6.6 and 0.05 * 60 = 3.
            w.Input().PointerMove({at.x + 200.0f * std::sin(ft * 6.6f), at.y + 150.0f * std::sin(ft * 3.0f)});
            w.tw.Step(1, 1.0 / fps);
            horse->Wash(w.sponge, w.tube);
        }
        results.push_back({fps, w.PlacedBubbles(), horse->MudCleaned()});
    }
    const Result& base = results.front();
    // Without enough bubbles in the base the ratios below would prove nothing; a base of 0 would
    // accept 0 everywhere.
    ASSERT_GT(base.bubbles, 10);
    for (const Result& r : results) {
        SCOPED_TRACE(std::to_string(r.fps) + " fps: " + std::to_string(r.bubbles) + " bubbles, " +
                     std::to_string(r.mud) + " % scrubbed; at 60 fps " + std::to_string(base.bubbles) + ", " +
                     std::to_string(base.mud));
        // Whole-number division rounds down: a base of 20 bubbles accepts 13 to 30.
        EXPECT_GE(r.bubbles, base.bubbles * 2 / 3);
        EXPECT_LE(r.bubbles, base.bubbles * 3 / 2);
        EXPECT_GE(r.mud, base.mud * 0.75f);
        EXPECT_LE(r.mud, base.mud * 1.33f);
    }
}

struct FortyCase {
    const char* name;
    // The scrubbed percentage before the single Wash call, not the one it leaves behind.
    float mud;
    bool skip;
    bool scrubs;   // Lather paints under the sponge
    bool counted;  // the bubble count is fixed
    bool rinses;   // Flush works (the horse puts on the clear material)
};
void PrintTo(const FortyCase& c, std::ostream* os) {
    *os << c.name;
}

// Scrubbing includes 40 and so do the count and the rinse, so at exactly 40 both happen in one
// frame. A skip opens the count and the rinse early but does not stop the sponge.
const FortyCase kForty[] = {
    {"below 40: scrubbing only", 39.5f, false, true, false, false},
    {"exactly 40: still scrubs, counted and rinsed in the same frame", 40.0f, false, true, true, true},
    {"above 40: scrubbing is over", 40.5f, false, false, true, true},
    {"skipped below 40: counted and rinsed, and the sponge still scrubs", 10.0f, true, true, true, true},
};

class HorseForty : public ::testing::TestWithParam<FortyCase> {};

TEST_P(HorseForty, FortyPercentEndsScrubbingAndStartsTheCountAndTheRinse) {
    const FortyCase& c = GetParam();
    HorseWorld w([] {
        HorseOptions o = HorseModelOnly();
        o.maskSize = 10;  // 100 units of dirt: percentages are exact
        return o;
    }());
    w.tw.Step();
    auto horse = w.MakeHorse();
    // Only the counters change. The mask keeps its dirt, so the sponge can still paint whatever
    // percentage is set.
    HorseWorld::SetMudCleaned(*horse, c.mud);
    // Compared exactly, since a rounding error at 40 would push the case to the other side of the
    // limit.
    ASSERT_EQ(horse->MudCleaned(), c.mud);
    horse->SetSkipMud(c.skip);
    SetPlayed(true);
    w.Press();
    HoldSponge(w);
    HoldTubeAimedAway(w);
    horse->Wash(w.sponge, w.tube);
    // 5 is the middle of the 10 pixel mask, where the held sponge paints. At 39.5 this stamp does
    // not yet start the count within the same Wash.
    EXPECT_EQ(horse->GetFoamTextureCleaner()->lastPaintPixelPosition.x == 5, c.scrubs);
    // The model cleaner does not exist until the bubbles are counted, so a null pointer means no
    // count yet.
    EXPECT_EQ(horse->GetModelCleaner() != nullptr, c.counted);
    EXPECT_EQ(w.body->SharedMaterial() == w.Clear(), c.rinses);
}
INSTANTIATE_TEST_SUITE_P(Cases, HorseForty, ::testing::ValuesIn(kForty));

/// Puts the sponge off the horse's body (its lathering ray then misses the coat), held.
void HoldSpongeOffTheCoat(HorseWorld& w) {
    HoldSponge(w);
    // The body is 4 wide around x = 0 and ends at x = 2, so at x = 5 the ray passes it. Wash then
    // leaves the percentage as the test set it.
    w.sponge->transform().SetPosition(Vector3(5, 3, -1));
}

TEST(Horse, TheNextButtonWhileScrubbingFadesTheFoamOutThenPutsOnTheClearCoat) {
    HorseWorld w(HorseModelOnly());  // readiness of dirt 50 percent: offered from 20
    w.tw.Step();
    auto horse = w.MakeHorse();
    // Readiness is a share of the 40 percent mark: 50 percent of 40 is 20.
    EXPECT_FLOAT_EQ(horse->MudFinishThreshold(), 20.0f);
    SetPlayed(true);
    w.Press();
    HoldSpongeOffTheCoat(w);
    HorseWorld::SetMudCleaned(*horse, 19.0f);
    horse->Wash(w.sponge, w.tube);
    EXPECT_FALSE(w.NextShown()) << horse->MudCleaned();
    HorseWorld::SetMudCleaned(*horse, 20.0f);
    horse->Wash(w.sponge, w.tube);
    ASSERT_TRUE(w.NextShown());

    // Raised from the authored 0.3 so that the fade has the full range to cross and its midpoint
    // is easy to tell from both ends.
    w.Foam()->SetFloat("_MaskOpacity", 1.0f);
    w.next->OnClick().Invoke();
    EXPECT_TRUE(horse->SkipMud()) << "at once";
    // The fade takes about a second: at 0.5 s it is under way, and by 1.05 s it has reached 0 and
    // the material has been changed.
    w.tw.RunFor(0.5);
    EXPECT_GT(w.Foam()->GetFloat("_MaskOpacity"), 0.0f);
    EXPECT_LT(w.Foam()->GetFloat("_MaskOpacity"), 1.0f);
    EXPECT_EQ(w.body->SharedMaterial(), w.Foam()) << "the clear coat comes when the fade is over";
    w.tw.RunFor(0.55);
    EXPECT_FLOAT_EQ(w.Foam()->GetFloat("_MaskOpacity"), 0.0f);
    EXPECT_EQ(w.body->SharedMaterial(), w.Clear());
}

/// A horse whose scrubbing next button is on offer.
std::unique_ptr<Horse> OfferScrubbingNext(HorseWorld& w) {
    w.tw.Step();
    auto horse = w.MakeHorse();
    SetPlayed(true);
    w.Press();
    HoldSpongeOffTheCoat(w);
    // 30 lies between the offer at 20 and the end of scrubbing at 40, so the button on show
    // belongs to scrubbing.
    HorseWorld::SetMudCleaned(*horse, 30.0f);
    horse->Wash(w.sponge, w.tube);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(w.NextShown());
    w.Foam()->SetFloat("_MaskOpacity", 1.0f);
    return horse;
}

TEST(Horse, ABodyGoneDuringTheFoamFadeIsNotDressedAfterIt) {
    HorseWorld w(HorseModelOnly());
    auto horse = OfferScrubbingNext(w);
    w.next->OnClick().Invoke();
    // Removes the body between the start of the fade and its end, when the clear material would be
    // put on. The fade works on the material, so it still reaches 0. The body pointer must not be
    // used after this.
    engine::DestroyImmediate(&w.body->gameObject());
    w.tw.RunFor(1.2);
    EXPECT_FLOAT_EQ(w.Foam()->GetFloat("_MaskOpacity"), 0.0f);
}

TEST(Horse, ANextButtonPressedAfterTheHorseIsGoneDoesNothing) {
    HorseWorld w(HorseModelOnly());
    auto horse = OfferScrubbingNext(w);
    // Gone before the click, so not even the fade may start: the opacity stays at 1 and the body
    // keeps its foam.
    horse.reset();
    w.next->OnClick().Invoke();
    w.tw.RunFor(1.2);
    EXPECT_FLOAT_EQ(w.Foam()->GetFloat("_MaskOpacity"), 1.0f);
    EXPECT_EQ(w.body->SharedMaterial(), w.Foam());
}

// --- the bubble count and the rinse ------------------------------------------------------------

TEST(Horse, TheCountIsFixedWhenScrubbingEndsAndLaterBubblesStillBurst) {
    HorseWorld w(HorseModelOnly());
    w.tw.Step();
    auto horse = w.MakeHorse();
    SetPlayed(true);
    w.Press();
    w.AddBubbles(5);
    HorseWorld::SetMudCleaned(*horse, 39.0f);
    horse->Wash(w.sponge, w.tube);
    EXPECT_EQ(horse->GetModelCleaner(), nullptr);
    EXPECT_EQ(horse->FoamCleaned(), 0.0f) << "nothing counted yet";

    HorseWorld::SetMudCleaned(*horse, 45.0f);
    horse->Wash(w.sponge, w.tube);
    ModelCleaner<FoamBubbles>* count = horse->GetModelCleaner();
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->TotalDirt(), 5);
    // The list is shared, not copied, so bubbles placed later can be found and burst even though
    // the total stays at 5.
    EXPECT_EQ(count->Dirts(), w.sponge->FoamBubbles()) << "the sponge's own list";

    // Three more, after the count: the list holds 8 of a count of 5, so nothing reads as rinsed.
    const std::vector<FoamBubbles*> late = w.AddBubbles(3, 5);
    w.tw.RunFor(0.6);
    horse->Wash(w.sponge, w.tube);
    EXPECT_EQ(count->TotalDirt(), 5);
    EXPECT_EQ(horse->FoamCleaned(), 0.0f);
    // Bursting one of the late ones takes it off the list like any other.
    count->Clean(HorseWorld::RayAt(late[2]->transform().Position()),
                 engine::LayerMask::FromLayer(horse_test::kBubbleLayer));
    EXPECT_TRUE(late[2]->Removed());
    // Five counted and three late make 8, and one burst leaves 7.
    EXPECT_EQ(w.PlacedBubbles(), 7);
}

TEST(Horse, TheTubesNineRaysBurstWhatTheyHitAndTheFirstPaintsTheWaterMask) {
    HorseWorld w(HorseModelOnly());
    w.tw.Step();
    auto horse = w.MakeHorse();
    SetPlayed(true);
    w.Press();
    // One bubble where each ray crosses z = 6, beyond the horse (its layer is not rinsed, so the
    // rays pass it), and one bubble no ray reaches.
    std::vector<FoamBubbles*> hit;
    // AddBubble also puts each bubble on the sponge's list, which is the list that the count takes
    // over in the Wash below.
    for (const Vector3& p : RayHits(*w.tube, 6.0f)) hit.push_back(w.AddBubble(p));
    FoamBubbles* spared = w.AddBubble(Vector3(1.8f, 4.8f, -0.2f));
    w.tw.RunFor(0.6);
    HorseWorld::SetMudCleaned(*horse, 41.0f);
    w.tube->SetDragged(true);
    horse->Wash(w.sponge, w.tube);

    for (std::size_t i = 0; i < hit.size(); ++i) EXPECT_TRUE(hit[i]->Removed()) << "ray " << i;
    EXPECT_FALSE(spared->Removed());
    ASSERT_EQ(w.PlacedBubbles(), 1);
    // Nine of the ten bubbles are gone, which is 90 percent.
    EXPECT_FLOAT_EQ(horse->FoamCleaned(), 90.0f);
    // The rinsing bar is full at 97 percent, so 90 shows as about 0.928.
    EXPECT_FLOAT_EQ(w.fill->FillAmount(), 90.0f / 97.0f);
    EXPECT_GT(horse->GetWaterTextureCleaner()->GetDirtCleaned(), 0.0f);
    EXPECT_EQ(horse->GetFoamTextureCleaner()->lastPaintPixelPosition.x, 0) << "the foam mask is left alone";
    EXPECT_EQ(w.body->SharedMaterial(), w.Clear());
}

TEST(Horse, NoBubbleBeforeTheCountLeavesNothingToRinse) {
    HorseWorld w(HorseModelOnly());
    w.tw.Step();
    auto horse = w.MakeHorse();
    SetPlayed(true);
    w.Press();
    HorseWorld::SetMudCleaned(*horse, 41.0f);
    horse->Wash(w.sponge, w.tube);
    // The second call shows that the message is logged once, not on every frame.
    horse->Wash(w.sponge, w.tube);
    ASSERT_NE(horse->GetModelCleaner(), nullptr);
    EXPECT_EQ(horse->GetModelCleaner()->TotalDirt(), 0);
    // With a total of 0 there is no share to work out; it must read as fully rinsed, or the rinse
    // could never end.
    EXPECT_FLOAT_EQ(horse->FoamCleaned(), 100.0f);
    EXPECT_EQ(w.tw.log().Count("Horse: no foam bubble was placed before rinsing; there is nothing to rinse"),
              1);
}

TEST(Horse, TheNextButtonWhileRinsingBurstsEveryBubbleAndStopsTheStinkClouds) {
    HorseWorld w(HorseModelOnly());  // readiness of foam 50 percent: offered from 45
    w.tw.Step();
    auto horse = w.MakeHorse();
    // Readiness is taken here from 90: 50 percent of 90 is 45.
    EXPECT_FLOAT_EQ(horse->FoamFinishThreshold(), 45.0f);
    SetPlayed(true);
    w.Press();
    const std::vector<FoamBubbles*> bubbles = w.AddBubbles(10);
    w.tw.RunFor(0.6);
    HorseWorld::SetMudCleaned(*horse, 41.0f);
    HoldTubeAimedAway(w);
    // This call fixes the count at ten, so each bubble burst below is worth 10 percent. It must
    // come first, because there is no model cleaner before it.
    horse->Wash(w.sponge, w.tube);
    const auto layer = engine::LayerMask::FromLayer(horse_test::kBubbleLayer);
    for (int i = 0; i < 4; ++i)
        horse->GetModelCleaner()->Clean(
            HorseWorld::RayAt(bubbles[static_cast<std::size_t>(i)]->transform().Position()), layer);
    horse->Wash(w.sponge, w.tube);
    EXPECT_FALSE(w.NextShown()) << horse->FoamCleaned();
    // Four bursts gave 40 percent, short of 45; the fifth gives 50. The button is updated in Wash,
    // so another call has to follow.
    horse->GetModelCleaner()->Clean(HorseWorld::RayAt(bubbles[4]->transform().Position()), layer);
    horse->Wash(w.sponge, w.tube);
    ASSERT_TRUE(w.NextShown()) << horse->FoamCleaned();

    // Taken just before the click, because each held Wash above may already have dropped a cloud
    // by chance.
    const std::size_t clouds = w.stinky.size();
    ASSERT_GT(clouds, 0u);
    w.next->OnClick().Invoke();
    EXPECT_TRUE(horse->SkipFoam());
    for (FoamBubbles* b : bubbles) EXPECT_TRUE(b->Removed());
    EXPECT_EQ(w.PlacedBubbles(), 0);
    EXPECT_FLOAT_EQ(horse->FoamCleaned(), 100.0f);
    ASSERT_EQ(w.stinky.size(), clouds) << "stopped, not taken off the list";
    for (const auto& cloud : w.stinky) EXPECT_FALSE(cloud->IsPlaying());
}

// --- stink clouds ------------------------------------------------------------------------------

TEST(Horse, EachHeldFrameStopsTheFirstStinkCloudByTheChanceRuleWithFifteen) {
    HorseWorld w(HorseModelOnly());
    w.tw.Step();
    auto horse = w.MakeHorse();
    SetPlayed(true);
    w.Press();
    const StinkyList clouds = w.stinky;
    for (const auto& cloud : clouds) ASSERT_TRUE(cloud->IsPlaying());
    int passed = 0, failed = 0;
    for (std::uint64_t seed = 1; seed <= 200 && !w.stinky.empty(); ++seed) {
        // Seeds, draws once to learn the outcome, then seeds again so that Wash meets the same
        // draw. A draw of 15 passes and 16 fails. This holds only while Wash makes no earlier
        // draw, so neither tool is dragged here.
        engine::Random::Seed(seed);
        const bool expected = engine::Random::Range(0, 101) <= 15;
        engine::Random::Seed(seed);
        const std::size_t before = w.stinky.size();
        // Taken before Wash, which may erase the front entry of this very list.
        engine::ParticleSystem* first = w.stinky.front().Get();
        horse->Wash(w.sponge, w.tube);
        EXPECT_EQ(w.stinky.size(), before - (expected ? 1u : 0u)) << seed;
        EXPECT_EQ(first->IsPlaying(), !expected) << seed;
        for (const auto& rest : w.stinky) EXPECT_TRUE(rest->IsPlaying());
        (expected ? passed : failed)++;
    }
    // All three clouds of the fixture were stopped, so the loop ended on an empty list and not on
    // the last seed.
    EXPECT_EQ(passed, 3);
    EXPECT_GT(failed, 0);
    // An empty list is left alone: no draw is made for it.
    engine::Random::Seed(99);
    // The first number of this seed. If Wash drew anything, the comparison at the end would get
    // the second number instead.
    const std::uint32_t expected = engine::Random::NextUInt();
    engine::Random::Seed(99);
    horse->Wash(w.sponge, w.tube);
    EXPECT_EQ(engine::Random::NextUInt(), expected);
}

// --- the finish --------------------------------------------------------------------------------

struct FinalCase {
    const char* name;
    bool counted;
};
void PrintTo(const FinalCase& c, std::ostream* os) {
    *os << c.name;
}

class HorseFinal : public ::testing::TestWithParam<FinalCase> {};

TEST_P(HorseFinal, BurstsTheRestHidesTheListedCloudsAndFadesTheWaterLayer) {
    const FinalCase& c = GetParam();
    HorseWorld w(HorseModelOnly());
    w.tw.Step();
    auto horse = w.MakeHorse();
    SetPlayed(true);
    w.Press();
    const std::vector<FoamBubbles*> bubbles = w.AddBubbles(6);
    // 41 is past the 40 mark and gives a count; 10 is below it, so FinalCleaning has to burst the
    // bubbles without one.
    HorseWorld::SetMudCleaned(*horse, c.counted ? 41.0f : 10.0f);
    horse->Wash(w.sponge, w.tube);  // counts the bubbles, or only sees the sponge's list
    ASSERT_EQ(horse->GetModelCleaner() != nullptr, c.counted);
    // One Wash drops at most one of the three clouds, so the list still has a front entry here.
    engine::ParticleSystem* stopped = w.stinky.front().Get();
    w.stinky.erase(w.stinky.begin());  // as if its chance had passed

    w.Clear()->SetFloat("_MaskOpacity", 1.0f);
    horse->FinalCleaning();
    for (FoamBubbles* b : bubbles) EXPECT_TRUE(b->Removed());
    EXPECT_EQ(w.PlacedBubbles(), 0);
    // The finish switches the listed cloud objects off, whereas the next button only stops them
    // playing.
    for (const auto& cloud : w.stinky) EXPECT_FALSE(cloud->gameObject().ActiveSelf());
    EXPECT_TRUE(stopped->gameObject().ActiveSelf()) << "off the list: left as it is";
    EXPECT_EQ(
        w.tw.log().Count("Horse: the rinse ends before the bubbles were counted; every bubble placed bursts"),
        c.counted ? 0 : 1);
    // The water layer fades in about a second, like the foam: partly gone at 0.5 s and at 0 by
    // 1.05 s.
    w.tw.RunFor(0.5);
    EXPECT_GT(w.Clear()->GetFloat("_MaskOpacity"), 0.0f);
    EXPECT_LT(w.Clear()->GetFloat("_MaskOpacity"), 1.0f);
    w.tw.RunFor(0.55);
    EXPECT_FLOAT_EQ(w.Clear()->GetFloat("_MaskOpacity"), 0.0f);
}
INSTANTIATE_TEST_SUITE_P(Cases, HorseFinal,
                         ::testing::Values(FinalCase{"after the count", true},
                                           FinalCase{"without a count", false}));

}  // namespace
