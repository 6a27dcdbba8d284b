// The horse washing stage on a level built from content: creation, the idle loop drawn once per
// level, the hand-over above 40 percent (or a skip), the win at 97 percent (or a skip), the
// finish with its timing and endless finish loop, and the faults it mends.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/core/random.h"
#include "engine/vcam/virtual_camera.h"
#include "game/dirt/horse_fixture.h"

// A namespace of this file's own: its helpers share names with those of other test files built
// in the same unit.
namespace horse_cleaner_cases {

using engine::Vector3;
using horse_test::HorseWorld;
using horse_test::Options;
using State = UIManager::State;

State Current() {
    return UIManager::Default()->CurState();
}
bool Played() {
    return LevelManager::Default()->Played();
}

/// The first frame (the start screen), then the start button.
void Begin(HorseWorld& w) {
    w.tw.Step();
    ASSERT_EQ(Current(), State::Start);
    ASSERT_NE(w.stage, nullptr);
    ASSERT_NE(w.stage->GetHorse(), nullptr);
    w.start->HandleOnStartClick();
    ASSERT_EQ(Current(), State::Play);
}

/// Every new run of a clip on the horse: its name and the game time it began.
struct ClipStart {
    std::string name;
    // Time of the poll that noticed the run, so it is exact to the frame when Poll follows each
    // step.
    double at;
};
// Tells runs apart by serial number and not by name, so a clip that is started again is logged
// again. It looks only at the newest state: of two clips started between two polls, just the later
// one is recorded.
class ClipLog {
public:
    explicit ClipLog(engine::Animation& a) : animation_(a) {}
    void Poll() {
        const engine::AnimationPlayback::State* newest = animation_.Playback().Newest();
        // Newest() is null until something has been played; an unchanged serial means the same run
        // is still the newest.
        if (!newest || newest->serial == serial_) return;
        serial_ = newest->serial;
        starts.push_back({newest->name, engine::Time::Elapsed()});
    }
    std::vector<ClipStart> starts;

private:
    // A reference, so the world that owns the animation must outlive the log; the tests declare
    // the world first.
    engine::Animation& animation_;
    std::uint64_t serial_ = 0;
};
/// Runs `seconds` of frames, polling `log` after each.
void RunLogging(HorseWorld& w, ClipLog& log, double seconds) {
    // Adding 0.5 rounds to the nearest frame, because a product such as 4.05 * 60 may land just
    // below 243 and the cast would drop a frame.
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) {
        w.tw.Step();
        log.Poll();
    }
}

/// Hands over to the tube with a scrubbed share above 40 percent (the pointer is held).
void ScrubPastForty(HorseWorld& w) {
    Horse& horse = *w.stage->GetHorse();
    // 41 is just above the limit, which 40 itself does not pass. Callers read the bubble count
    // right after this helper, so bubbles meant to be counted have to be added before it.
    HorseWorld::SetMudCleaned(horse, 41.0f);
    w.Press(10, 10);  // somewhere off the tools
}

// --- creation ----------------------------------------------------------------------------------

TEST(HorseStage, CreationHidesTheToolsAndTheHoseAndShowsBothCoatLayersFully) {
    HorseWorld w;
    ASSERT_NE(w.stage, nullptr);
    EXPECT_EQ(w.stage->CurrentTool(), w.sponge);
    EXPECT_EQ(w.sponge->Settings(), w.Data()->SpongeSettings());
    EXPECT_EQ(w.tube->Settings(), w.Data()->TubeSettings());
    // The casts give both list entries one type; a braced list of two different pointer types
    // would not compile in this loop.
    for (DraggedObject* tool : {static_cast<DraggedObject*>(w.sponge), static_cast<DraggedObject*>(w.tube)}) {
        EXPECT_FALSE(tool->gameObject().ActiveSelf());
        EXPECT_FALSE(tool->CanDragged());
    }
    EXPECT_FALSE(w.Find("Tools/Tube/Hose")->ActiveSelf());
    // Both layers are authored at 0.3, so a value of 1 proves that creation wrote them.
    EXPECT_FLOAT_EQ(w.Foam()->GetFloat("_MaskOpacity"), 1.0f) << "authored 0.3";
    EXPECT_FLOAT_EQ(w.Clear()->GetFloat("_MaskOpacity"), 1.0f) << "authored 0.3";

    Horse* horse = w.stage->GetHorse();
    ASSERT_NE(horse, nullptr);
    EXPECT_EQ(horse->GetMeshRenderer(), w.body);
    EXPECT_EQ(horse->ClearMaterial(), w.Clear());
    EXPECT_EQ(w.Foam()->GetTexture("Mask"), horse->GetFoamTextureCleaner()->WorkingMask());
    EXPECT_EQ(w.Clear()->GetTexture("Mask"), horse->GetWaterTextureCleaner()->WorkingMask());
    // Foam and water need separate masks, or work on one layer would show on the other.
    EXPECT_NE(horse->GetFoamTextureCleaner()->WorkingMask(), horse->GetWaterTextureCleaner()->WorkingMask());
    EXPECT_EQ(horse->GetFoamTextureCleaner()->LayerMask(), engine::LayerMask(256));
    EXPECT_EQ(w.stage->HorseAnimator(), w.animator);
    EXPECT_FALSE(w.animator->IsPlaying()) << "nothing plays before start";
}

// --- play --------------------------------------------------------------------------------------

TEST(HorseStage, StartBringsInTheSpongeAndLoopsTheIdleClipsWithOnePauseForTheLevel) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        // Seeded before the world exists, so the pause comes from this seed wherever in the
        // level's life it is drawn.
        engine::Random::Seed(seed);
        HorseWorld w;
        ClipLog log(*w.animator);
        Begin(w);
        // Catches a clip that might already have started with the press; RunLogging polls only
        // after its own steps.
        log.Poll();
        // Read once and used for each gap below: a pause drawn anew per clip would fail the
        // comparison.
        const float pause = w.stage->IdlePause();
        EXPECT_GE(pause, 1.0f);
        EXPECT_LE(pause, 2.5f);
        RunLogging(w, log, 4.05);
        EXPECT_TRUE(w.sponge->gameObject().ActiveSelf());
        EXPECT_TRUE(w.sponge->CanDragged()) << "draggable once its entrance is over";
        // With the 4.05 s above this makes about 16 s. At the longest pause of 2.5 s clips start
        // at 0, 3.5, 6.5, 10 and 13 s, which is the minimum of five asked for below.
        RunLogging(w, log, 12.0);

        // idle_a (1 s) and idle_b (0.5 s) in turn, from the start press on, each followed by the
        // same pause.
        ASSERT_GE(log.starts.size(), 5u) << seed;
        const double first = log.starts[0].at;
        EXPECT_NEAR(first, 2.0 / 60.0, 1e-9) << "the first clip comes in the frame after the start press";
        for (std::size_t i = 0; i < log.starts.size(); ++i) {
            EXPECT_EQ(log.starts[i].name, i % 2 == 0 ? "idle_a" : "idle_b") << i;
            if (i == 0) continue;
            // The gap before an odd entry belongs to idle_a, 1 s long, and before an even one to
            // idle_b, 0.5 s. With a pause of 1.5 s the gaps would be 2.5 s and 2 s; clips start on
            // frames, hence the tolerance of one and a half frames.
            const double length = i % 2 == 1 ? 1.0 : 0.5;
            EXPECT_NEAR(log.starts[i].at - log.starts[i - 1].at, length + static_cast<double>(pause),
                        1.5 / 60.0)
                << seed << " gap " << i;
        }
    }
}

struct HandOverCase {
    const char* name;
    float mud;
    bool skip;
    bool switches;
};
// The names hold spaces, which gtest does not allow in test names, so they are only printed as the
// parameter's value.
void PrintTo(const HandOverCase& c, std::ostream* os) {
    *os << c.name;
}

class HorseHandOver : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(HorseHandOver, AboveFortyPercentOrASkipTheTubeTakesOver) {
    const HandOverCase& c = GetParam();
    // A lambda run on the spot changes one option and leaves the rest at their defaults.
    HorseWorld w([] {
        Options o;
        o.maskSize = 10;  // 100 units of dirt: percentages are exact
        return o;
    }());
    Begin(w);
    Horse& horse = *w.stage->GetHorse();
    // Bar and next button are set to the opposite of what the hand-over leaves, so the checks
    // below cannot pass on starting values.
    w.fill->SetFillAmount(0.7f);
    w.play->Next([] {});
    ASSERT_TRUE(w.NextShown());
    HorseWorld::SetMudCleaned(horse, c.mud);
    // Compared exactly on purpose: if 40 came out a little higher, the boundary case would land on
    // the wrong side of the limit.
    ASSERT_EQ(horse.MudCleaned(), c.mud);
    horse.SetSkipMud(c.skip);
    w.tw.Step();

    if (!c.switches) {
        EXPECT_EQ(w.stage->CurrentTool(), w.sponge);
        EXPECT_TRUE(w.NextShown());
        EXPECT_FALSE(w.tube->gameObject().ActiveSelf());
        return;
    }
    EXPECT_EQ(w.stage->CurrentTool(), w.tube);
    EXPECT_TRUE(w.tube->gameObject().ActiveSelf());
    EXPECT_TRUE(w.Find("Tools/Tube/Hose")->ActiveSelf()) << "the hose comes with the tube";
    EXPECT_FLOAT_EQ(w.fill->FillAmount(), 0.0f) << "the bar restarts from empty";
    EXPECT_FALSE(w.NextShown());
    EXPECT_EQ(w.praise->GetText(), c.skip ? "" : "WOW!");
    // 1.4 s is still locked and 1.6 s is free, which places the unlocking around 1.5 s.
    w.tw.RunFor(1.4);
    EXPECT_FALSE(w.tube->CanDragged());
    w.tw.RunFor(0.2);
    EXPECT_TRUE(w.tube->CanDragged()) << "draggable 1.5 s after the hand-over began";
}
// The first two rows show that the limit is strict: 40 stays, 41 switches. The skip row keeps the
// mud at 10 percent, so the flag alone has to do it.
INSTANTIATE_TEST_SUITE_P(
    Cases, HorseHandOver,
    ::testing::Values(HandOverCase{"exactly 40 stays with the sponge", 40.0f, false, false},
                      HandOverCase{"just above 40 hands over", 41.0f, false, true},
                      HandOverCase{"a skip hands over without the praise", 10.0f, true, true}));

// --- the win -----------------------------------------------------------------------------------

struct WinCase {
    const char* name;
    // Entries taken off the counted list; with a total of 100 this is also the percentage.
    int burst;  // of 100 counted bubbles
    bool skip;
    bool wins;
};
void PrintTo(const WinCase& c, std::ostream* os) {
    *os << c.name;
}

class HorseWin : public ::testing::TestWithParam<WinCase> {};

TEST_P(HorseWin, NinetySevenPercentOfTheBubblesOrASkipWinTheStage) {
    const WinCase& c = GetParam();
    HorseWorld w;
    Begin(w);
    // The bubbles must be placed before the hand-over, which is when they are counted.
    w.AddBubbles(100);
    ScrubPastForty(w);
    ModelCleaner<FoamBubbles>* count = w.stage->GetHorse()->GetModelCleaner();
    ASSERT_NE(count, nullptr);
    ASSERT_EQ(count->TotalDirt(), 100);
    // Shortens the list of what is left without bursting the bubbles themselves: 97 erased of 100
    // leaves 3 and reads as 97 percent.
    count->Dirts()->erase(count->Dirts()->begin(), count->Dirts()->begin() + c.burst);
    w.stage->GetHorse()->SetSkipFoam(c.skip);
    w.tw.Step();
    EXPECT_EQ(Played(), !c.wins) << w.stage->GetHorse()->FoamCleaned();
}
// 96 and 97 enclose the limit and show that 97 itself wins; in the skip row 10 percent would not
// be enough without the flag.
INSTANTIATE_TEST_SUITE_P(Cases, HorseWin,
                         ::testing::Values(WinCase{"96 percent plays on", 96, false, false},
                                           WinCase{"exactly 97 percent wins", 97, false, true},
                                           WinCase{"all of them", 100, false, true},
                                           WinCase{"a skip wins", 10, true, true}));

TEST(HorseStage, BeforeTheCountNothingReadsAsRinsed) {
    HorseWorld w;
    Begin(w);
    w.AddBubbles(3);
    // Bubbles exist but no hand-over has taken place, so there is no count yet. That state must
    // not read as fully rinsed, or the stage would be won while still being scrubbed.
    w.tw.Step(30);
    EXPECT_EQ(w.stage->GetHorse()->GetModelCleaner(), nullptr);
    EXPECT_TRUE(Played());
}

// --- the finish --------------------------------------------------------------------------------

struct FinishCase {
    const char* name;
    bool skipFoam;
};
void PrintTo(const FinishCase& c, std::ostream* os) {
    *os << c.name;
}

class HorseFinish : public ::testing::TestWithParam<FinishCase> {};

TEST_P(HorseFinish, ClearsPlayCleansUpAndWinsAfterOnePointOneFiveSecondsWithoutAPathMove) {
    const bool skip = GetParam().skipFoam;
    HorseWorld w;
    Begin(w);
    // The pointers are kept so that each bubble can be asked later whether it was burst, even when
    // it is no longer on the counted list.
    const std::vector<FoamBubbles*> bubbles = w.AddBubbles(10);
    ScrubPastForty(w);
    w.tw.RunFor(1.6);  // the hand-over
    ASSERT_EQ(w.stage->CurrentTool(), w.tube);
    ASSERT_TRUE(w.tube->CanDragged());
    // The tube is put in full use, dragged and spraying, so that the finish has something to stop.
    w.tube->SetDragged(true);
    w.tube->Particle()->Play();
    const Vector3 barScale = w.Find("PanelPlay/ProgressBar")->transform().LocalScale();
    w.praise->SetText("");  // "WOW!" of the hand-over
    w.play->Next([] {});    // the skip of the last phase is on offer
    ASSERT_TRUE(w.NextShown());
    // Set back to full, so that the 0 read after the win must come from the finish.
    w.Clear()->SetFloat("_MaskOpacity", 1.0f);

    ModelCleaner<FoamBubbles>& count = *w.stage->GetHorse()->GetModelCleaner();
    if (skip) {
        w.stage->GetHorse()->SetSkipFoam(true);
    } else {
        count.Dirts()->clear();  // every counted bubble rinsed off (they stay placed)
    }
    w.tw.Step();
    EXPECT_FALSE(Played()) << "the finish clears Played at once";
    EXPECT_FALSE(w.NextShown()) << "the skip hides at the victory, not with the win screen";
    EXPECT_FALSE(w.tube->Dragged()) << "the tools' drags end";
    EXPECT_FALSE(w.tube->Particle()->IsPlaying());
    // After a skip the list still holds all ten, so the final cleaning removes them. In the other
    // case the list was emptied by hand and the bubbles stay unremoved.
    for (FoamBubbles* b : bubbles)
        EXPECT_EQ(b->Removed(), skip) << "the final cleaning bursts what is still listed";
    EXPECT_EQ(w.praise->GetText(), skip ? "" : "EXCELLENT!");
    w.tw.Step(10);
    EXPECT_EQ(w.Find("PanelPlay/ProgressBar")->transform().LocalScale() != barScale, !skip)
        << "the bar's punch";
    // Each cloud was either stopped by a passed chance while the pointer was held, or is hidden now.
    for (const char* cloud : {"Horse/Stink0", "Horse/Stink1", "Horse/Stink2"}) {
        // A cloud may be hidden, or active with its particles stopped; only one that is both
        // active and playing fails. The particle system is looked up only for an active cloud.
        engine::GameObject* go = w.Find(cloud);
        EXPECT_FALSE(go->ActiveSelf() && go->GetComponent<engine::ParticleSystem>()->IsPlaying()) << cloud;
    }

    // One victory frame plus ten more have run. The win is due at 1.15 s, frame 69, and the cap of
    // 120 ends the loop if it does not come.
    int frames = 11;
    while (Current() == State::Play && frames < 120) {
        w.tw.Step();
        ++frames;
    }
    EXPECT_EQ(Current(), State::Win);
    EXPECT_NEAR(frames / 60.0, 1.15, 1.5 / 60.0) << "the win screen opens 1.15 s after the victory frame";
    auto* finish = w.Find("CameraRig/FinishCam")->GetComponent<engine::VirtualCamera>();
    EXPECT_EQ(finish->Priority(), 1);
    EXPECT_FLOAT_EQ(w.Clear()->GetFloat("_MaskOpacity"), 0.0f) << "the water layer faded";
    // Leaves time after the win for a camera path move to show itself, if one were started.
    w.tw.RunFor(1.5);
    EXPECT_FLOAT_EQ(finish->PathPosition(), 0.0f) << "no path move in this stage";
}
INSTANTIATE_TEST_SUITE_P(Cases, HorseFinish,
                         ::testing::Values(FinishCase{"all rinsed", false},
                                           FinishCase{"rinsing skipped", true}));

TEST(HorseStage, AfterTheWinTheIdleLoopStopsAndTheFinishClipsLoopFromTwoPointOneSeconds) {
    HorseWorld w;  // finish clips rear and shake of 1 s, each followed by 0.5 s
    ClipLog log(*w.animator);
    Begin(w);
    w.AddBubbles(2);
    ScrubPastForty(w);
    // An emptied list reads as all rinsed and brings the win without playing the rinse.
    w.stage->GetHorse()->GetModelCleaner()->Dirts()->clear();
    while (Current() != State::Win) {
        w.tw.Step();
        log.Poll();
    }
    const double win = engine::Time::Elapsed();
    // Number of runs logged up to the win; it serves as the index at which the finish clips begin.
    const std::size_t idle = log.starts.size();
    const int neighs = w.audio->StartCount("neigh");
    // Stops just short of the 2.1 s at which the finish clips and the sound are due, so this
    // stretch must stay quiet.
    RunLogging(w, log, 2.0);
    EXPECT_EQ(log.starts.size(), idle) << "no idle clip after the win";
    EXPECT_EQ(w.audio->StartCount("neigh"), neighs);
    // Reaches 12 s after the win. Starts every 1.5 s from 2.1 s on give 2.1, 3.6, 5.1, 6.6, 8.1,
    // 9.6 and 11.1, enough for the six required. The sound must still have played just once
    // although the clips keep looping.
    RunLogging(w, log, 10.0);
    EXPECT_EQ(w.audio->StartCount("neigh"), neighs + 1) << "the random sound at 2.1 s";

    const std::vector<ClipStart> finish(log.starts.begin() + static_cast<long>(idle), log.starts.end());
    ASSERT_GE(finish.size(), 6u);
    EXPECT_NEAR(finish[0].at - win, 2.1, 1.5 / 60.0);
    for (std::size_t i = 0; i < finish.size(); ++i) {
        EXPECT_EQ(finish[i].name, i % 2 == 0 ? "rear" : "shake") << i;
        if (i > 0) {
            // 1 s of clip and 0.5 s of pause, the same for both clips.
            EXPECT_NEAR(finish[i].at - finish[i - 1].at, 1.5, 1.5 / 60.0) << i;
        }
    }
}

// --- mended faults -----------------------------------------------------------------------------

TEST(HorseStage, WithoutAnyBubbleTheRinseHasNothingToCountAndTheStageStillEnds) {
    Options o;
    o.bubbleTemplate = false;  // the sponge's pool stays empty
    HorseWorld w(o);
    Begin(w);
    ScrubPastForty(w);
    // A total of 0 has to count as finished: read as 0 percent, it would leave the player with
    // nothing to rinse and no way to end the stage.
    EXPECT_EQ(w.stage->GetHorse()->GetModelCleaner()->TotalDirt(), 0);
    // Past the 1.15 s between victory and win screen.
    w.tw.RunFor(1.5);
    EXPECT_EQ(Current(), State::Win);
    EXPECT_EQ(w.tw.log().Count("Horse: no foam bubble was placed before rinsing; there is nothing to rinse"),
              1);
}

TEST(HorseStage, ALevelReplacedDuringTheFinishStopsItsRoutines) {
    HorseWorld w;
    Begin(w);
    ScrubPastForty(w);
    w.stage->GetHorse()->GetModelCleaner()->Dirts()->clear();
    w.tw.Step();
    // Makes sure the finish is already under way, so that destroying the stage interrupts running
    // routines.
    ASSERT_FALSE(Played());
    engine::Destroy(&w.stage->gameObject());
    // Well beyond both 1.15 s, when the win screen would open, and the 2.1 s that follow it for
    // the clips.
    w.tw.RunFor(4.0);
    EXPECT_EQ(Current(), State::Play) << "the finish went with its stage";
}

TEST(HorseStage, AStageWithoutItsContentSaysSoAndDoesNotCrash) {
    HorseWorld w;
    // A second stage with none of its fields set, placed beside the complete one. Its object name
    // begins each expected message and so tells its reports from those of the other stage.
    engine::GameObject* bare = w.tw.scene().CreateGameObject("BareStage");
    HorseCleaner* stage = bare->AddComponent<HorseCleaner>();
    // Called directly, because the start button belongs to the complete level.
    stage->StartCleaning();
    w.tw.Step(3);
    for (const char* line :
         {"BareStage: the horse stage has no _data; its tools get no settings",
          "BareStage: the horse stage has no _sponge", "BareStage: the horse stage has no _tube",
          "BareStage: the horse stage has no _horseRenderer; the horse keeps its look",
          "BareStage: the horse stage's data has no _textureCleanerData; the coat cannot be washed",
          "BareStage: the horse stage has an empty clip list; the horse stands still"})
        EXPECT_EQ(w.tw.log().Count(line), 1) << line;
    // The horse is built even without content, and with no dirt to measure its share must be a
    // plain 0; a division by a zero total would give NaN, which equals nothing.
    ASSERT_NE(stage->GetHorse(), nullptr);
    EXPECT_EQ(stage->GetHorse()->MudCleaned(), 0.0f);
}

}  // namespace horse_cleaner_cases
