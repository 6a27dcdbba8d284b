// The built-in player on small levels of each kind: it plays through the screens to the count
// asked for, with and without the play screen's next button, and fails or stops with a reason.
#include <gtest/gtest.h>

#include <string>

#include "engine/services/key_value_store.h"
#include "game/dirt/hoof_fixture.h"
#include "game/dirt/horse_fixture.h"
#include "game/stages/shoe_fixture.h"
#include "host/autoplay.h"

namespace {

using hoof_test::HoofWorld;
using hoof_test::Options;
using Outcome = app::Autoplayer::Outcome;

Options Level() {
    return hoof_test::Playable();
}

template <class World, class WorldOptions = Options>
struct PlayedOn {
    explicit PlayedOn(const WorldOptions& o, app::AutoplaySettings s, int frameLimit = -1) : w(o) {
        app::Autoplayer player(
            w.tw.world(),
            [&] {
                if (frameLimit >= 0 && frames >= frameLimit) return false;
                w.tw.Step();
                ++frames;
                return true;
            },
            s);
        outcome = player.Run();
        failure = player.Failure();
        done = player.LevelsDone();
    }
    int Stored() {
        return w.tw.world().template Service<engine::PrefsService>().Store().GetInt("CurrentLevelCount", -1);
    }

    World w;
    int frames = 0;
    Outcome outcome = Outcome::Failed;
    std::string failure;
    int done = 0;
};

using Played = PlayedOn<HoofWorld>;

app::AutoplaySettings Settings(int levels, double nextChance) {
    app::AutoplaySettings s;
    s.levels = levels;
    s.nextButtonChance = nextChance;
    s.levelTimeout = 120;
    return s;
}

// Sweeping alone on a level the tools clean in seconds; and pressing the play screen's next button
// at every chance on a level whose dust skip is offered from a tenth of a threshold beyond all the
// dust, so that the skip is there long before the level could be won by grinding.
struct NextCase {
    double chance;
    float dustThreshold;
    float readinessOfDust;  // percent of the threshold at which the skip is offered
    double patience;
    bool pressesExpected;
};

class AutoplayPlays : public ::testing::TestWithParam<NextCase> {};

TEST_P(AutoplayPlays, EveryLevelThroughTheScreensToTheCountAskedFor) {
    const NextCase& c = GetParam();
    Options o = Level();
    o.dustThreshold = c.dustThreshold;
    o.readinessOfDust = c.readinessOfDust;
    app::AutoplaySettings settings = Settings(3, c.chance);
    settings.patience = c.patience;
    Played r(o, settings);
    ASSERT_EQ(r.outcome, Outcome::Done) << r.failure;
    EXPECT_EQ(r.done, 3);
    EXPECT_EQ(r.Stored(), 3);
    for (int level = 1; level <= 3; ++level) {
        EXPECT_EQ(r.w.tw.log().Count("GA Level Start " + std::to_string(level)), 1) << level;
        EXPECT_EQ(r.w.tw.log().Count("GA Level Complete " + std::to_string(level)), 1) << level;
    }
    EXPECT_EQ(UIManager::Default()->CurState(), UIManager::State::Start);
    const int presses = r.w.tw.log().Count("autoplay: the play screen's next button");
    if (c.pressesExpected)
        EXPECT_GE(presses, 3) << "at least the dust's skip on each level";
    else
        EXPECT_EQ(presses, 0);
}

INSTANTIATE_TEST_SUITE_P(NextButtonChance, AutoplayPlays,
                         ::testing::Values(NextCase{0.0, 8.0f, 50.0f, 120.0, false},
                                           NextCase{1.0, 101.0f, 10.0f, 120.0, true}));

// The other kinds: a washing level (sponge, then tube, swept over the horse) and a shoeing level
// (the shoe carried onto its outline, then taps for the hammer).
TEST(AutoplayPlaysEachKind, AWashingLevel) {
    PlayedOn<horse_test::HorseWorld, horse_test::Options> r({}, Settings(2, 0));
    ASSERT_EQ(r.outcome, Outcome::Done) << r.failure;
    EXPECT_EQ(r.Stored(), 2);
}

TEST(AutoplayPlaysEachKind, AShoeingLevel) {
    PlayedOn<shoe_test::ShoeWorld, shoe_test::ShoeOptions> r({}, Settings(2, 0));
    ASSERT_EQ(r.outcome, Outcome::Done) << r.failure;
    EXPECT_EQ(r.Stored(), 2);
}

TEST(AutoplayFails, OnALevelWithoutAStageAtOnceAndNamesIt) {
    Options o = Level();
    o.stage = false;
    Played r(o, Settings(1, 0));
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(
        r.failure,
        "autoplay: level 1 (entry 0, levels/hoof): the level has no stage controller, so it cannot be won");
    EXPECT_LT(r.frames, 120);
}

TEST(AutoplayFails, WhenALevelIsNotWonInTime) {
    Options o = Level();
    o.dustThreshold = 101;  // more than all the dust: never won without the next button
    Played r(o, Settings(1, 0));
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(r.failure.rfind(
                  "autoplay: level 1 (entry 0, levels/hoof): no win screen within 120 s of game time", 0),
              0u)
        << r.failure;
    EXPECT_NEAR(r.frames / 60.0, 120.0, 20.0);
    EXPECT_EQ(r.Stored(), -1);
}

TEST(AutoplayStops, WhenTheHostRefusesAFrame) {
    Played r(Level(), Settings(-1, 0), 600);
    EXPECT_EQ(r.outcome, Outcome::Stopped);
    EXPECT_EQ(r.done, 0);
    EXPECT_EQ(r.frames, 600);
}

}  // namespace
