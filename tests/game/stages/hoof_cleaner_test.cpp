// The hoof stage on a level built from content: creation, start, the hand-over at 95 percent of
// the mud (or its skip), the victory test's log line, and the finish with its timing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/anim/animation.h"
#include "engine/vcam/virtual_camera.h"
#include "game/dirt/hoof_fixture.h"

namespace {

using engine::Vector3;
using hoof_test::HoofWorld;
using hoof_test::Options;
using State = UIManager::State;

// Changes the lump count and leaves the other options at their defaults; a test that needs another
// threshold or clip count sets it on the result before the world is built.
Options Lumps(int n) {
    Options o;
    o.lumps = n;
    return o;
}

State Current() {
    return UIManager::Default()->CurState();
}
bool Played() {
    return LevelManager::Default()->Played();
}

/// The first frame (the start screen), then the start button.
void Begin(HoofWorld& w) {
    // A failed ASSERT_ ends this helper only, not the test that called it, so a start that goes
    // wrong is followed by the failures of the calling test.
    w.tw.Step();
    ASSERT_EQ(Current(), State::Start);
    ASSERT_NE(w.stage, nullptr);
    ASSERT_NE(w.stage->GetHoof(), nullptr) << "the hoof is built before the first frame";
    w.start->HandleOnStartClick();
    ASSERT_EQ(Current(), State::Play);
}

std::shared_ptr<engine::Material> DustMaterial(HoofWorld& w) {
    return w.Data()->TextureCleanerData()->Materials()[0];
}

/// Log lines that are exactly `text`.
int Lines(HoofWorld& w, const std::string& text) {
    // Whole-line equality matters: a substring search for "0 80" would also hit "10 80".
    int n = 0;
    for (const auto& line : w.tw.log().Lines()) n += line.text == text ? 1 : 0;
    return n;
}

// The per-frame line is a debug line: shown while one of these lives.
struct DebugLines {
    // The log level is shared by the whole process, so it has to be put back or later tests would
    // see debug lines. The destructor sets Info, not the level found on entry, so nested instances
    // would end debug output early.
    DebugLines() { engine::Log::SetLevel(engine::LogLevel::Debug); }
    ~DebugLines() { engine::Log::SetLevel(engine::LogLevel::Info); }
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;
};

TEST(HoofStage, CreationHidesTheToolsAndPreparesTheDustLayer) {
    // The checks up to the first Step run before any frame, so what they see was done while the
    // level was created.
    HoofWorld w(Lumps(4));
    ASSERT_NE(w.stage, nullptr);
    EXPECT_FALSE(w.spatula->gameObject().ActiveSelf());
    EXPECT_FALSE(w.grinder->gameObject().ActiveSelf());
    EXPECT_FALSE(w.grinder->CanDragged());
    EXPECT_EQ(w.stage->CurrentTool(), w.spatula);
    EXPECT_EQ(w.spatula->Settings(), w.Data()->SpatulaSettings());
    EXPECT_EQ(w.grinder->Settings(), w.Data()->GrinderSettings());
    EXPECT_EQ(w.stage->HorseAnimator(), w.horse);
    const auto material = DustMaterial(w);
    // The expected values differ from the authored ones, so they can pass only if the stage wrote
    // to the material.
    EXPECT_FLOAT_EQ(material->GetFloat("Smoothness"), 0.0f) << "authored 0.5";
    EXPECT_FLOAT_EQ(material->GetFloat("_MaskOpacity"), 1.0f) << "authored 0.3";

    w.tw.Step();
    Hoof* hoof = w.stage->GetHoof();
    ASSERT_NE(hoof, nullptr);
    EXPECT_FLOAT_EQ(hoof->DustThreshold(), 80.0f);
    EXPECT_EQ(hoof->GetModelCleaner()->TotalDirt(), 4);
    ASSERT_NE(hoof->GetTextureCleaner(), nullptr);
    // The material must hold the cleaner's own working mask, not an equal copy; changes to that
    // mask would otherwise not show on the layer.
    EXPECT_EQ(material->GetTexture("Mask"), hoof->GetTextureCleaner()->WorkingMask());
    EXPECT_EQ(hoof->GetTextureCleaner()->LayerMask(), engine::LayerMask(256));
}

TEST(HoofStage, StartLiftsTheLegAndBringsInTheSpatula) {
    HoofWorld w(Lumps(4));
    Begin(w);
    EXPECT_TRUE(w.horse->IsPlaying("lift"));
    EXPECT_FALSE(w.spatula->CanDragged());
    // The spatula is still locked right after the start press and must be out and usable by 2.85
    // s; the moment in between is left open.
    w.tw.RunFor(2.85);
    EXPECT_TRUE(w.spatula->gameObject().ActiveSelf());
    EXPECT_TRUE(w.spatula->CanDragged());
}

struct SwitchCase {
    int knockedOff;  // of 20 lumps
    bool skip;       // the next button skipped the mud
    // Expected result: when false, the test checks that nothing changed and returns early.
    bool switches;
};
// gtest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of its type;
// without it a failing case is printed as raw bytes.
void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.knockedOff << " of 20, skip " << c.skip;
}

class HoofHandOver : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(HoofHandOver, AtNinetyFivePercentOrASkipTheGrinderTakesOver) {
    const SwitchCase& c = GetParam();
    HoofWorld w(Lumps(20));
    Begin(w);
    // The bar is filled and the next button shown beforehand, so that an empty bar and a hidden
    // button after the hand-over prove a change and not a starting state.
    w.fill->SetFillAmount(0.7f);
    w.play->Next([] {});
    ASSERT_TRUE(w.NextShown());
    w.KnockOff(c.knockedOff);
    if (c.skip) w.stage->GetHoof()->SetSkipMud(true);
    // One frame is enough for the stage to notice the share or the skip.
    w.tw.Step();

    if (!c.switches) {
        EXPECT_EQ(w.stage->CurrentTool(), w.spatula);
        EXPECT_TRUE(w.NextShown());
        return;
    }
    EXPECT_EQ(w.stage->CurrentTool(), w.grinder);
    EXPECT_TRUE(w.grinder->gameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(w.fill->FillAmount(), 0.0f) << "the bar restarts from empty";
    EXPECT_FALSE(w.NextShown());
    // Praise is for mud that was really knocked off; a skip hands over silently.
    EXPECT_EQ(w.praise->GetText(), c.skip ? "" : "AMAZING!");
    // 1.4 s and then 1.6 s after the hand-over frame lie on either side of the 1.5 s lock.
    w.tw.RunFor(1.4);
    EXPECT_FALSE(w.grinder->CanDragged());
    w.tw.RunFor(0.2);
    EXPECT_TRUE(w.grinder->CanDragged()) << "draggable 1.5 s after the hand-over began";
}

// 18 and 19 of 20 sit on either side of the limit, and 19 shows that the limit itself counts. The
// last row has only 2 of 20 off, 10 percent, so the skip alone must cause the switch.
INSTANTIATE_TEST_SUITE_P(Table, HoofHandOver,
                         ::testing::Values(SwitchCase{18, false, false},  // 90 percent
                                           SwitchCase{19, false, true},   // exactly 95
                                           SwitchCase{20, false, true}, SwitchCase{2, true, true}));

TEST(HoofStage, TheVictoryTestLogsDustAndThresholdInEveryPlayedFrameAtTheDebugLevel) {
    HoofWorld w(Lumps(4));
    w.tw.Step(5);
    EXPECT_EQ(Lines(w, "0 80"), 0) << "nothing is tested before play";
    Begin(w);
    w.tw.Step(3);
    EXPECT_EQ(Lines(w, "0 80"), 0) << "not at the default level";
    {
        // The inner block ends the debug level after exactly 12 frames, which gives the count of
        // 12 below.
        DebugLines debug;
        w.tw.Step(12);
    }
    EXPECT_EQ(Lines(w, "0 80"), 12);
    for (const auto& line : w.tw.log().Lines()) {
        if (line.text == "0 80") {
            EXPECT_EQ(line.level, engine::LogLevel::Debug);
        }
    }
    // Dust at 0 stays below the threshold of 80, so the test ran 12 times without a win.
    EXPECT_TRUE(Played());
}

// --- finish -------------------------------------------------------------------------------------

struct FinishCase {
    bool skipDust;
};
void PrintTo(const FinishCase& c, std::ostream* os) {
    *os << (c.skipDust ? "dust skipped" : "dust threshold reached");
}

class HoofFinish : public ::testing::TestWithParam<FinishCase> {};

TEST_P(HoofFinish, ClearsPlayFadesTheDustSendsTheGrinderOffAndWinsAfterOnePointOneFiveSeconds) {
    const bool skip = GetParam().skipDust;
    Options o = Lumps(4);
    o.dustThreshold = 1;  // one stamp (1.5625 percent) reaches it
    HoofWorld w(o);
    Begin(w);
    // All four lumps are off, which is 100 percent and past the hand-over limit.
    w.KnockOff(4);
    w.tw.Step();
    w.tw.RunFor(1.6);  // the hand-over
    ASSERT_EQ(w.stage->CurrentTool(), w.grinder);
    ASSERT_TRUE(w.grinder->CanDragged());
    w.grinder->SetDragged(true);
    // Taken before the victory: the slide off the screen is measured from here.
    const Vector3 grinderAt = w.grinder->transform().LocalPosition();
    const Vector3 barScale = w.Find("PanelPlay/ProgressBar")->transform().LocalScale();
    // Cleared so that an empty text after a skip shows that no new praise was given.
    w.praise->SetText("");  // "AMAZING!" of the hand-over
    w.play->Next([] {});    // the skip of the last phase is on offer
    ASSERT_TRUE(w.NextShown());

    if (skip) {
        w.stage->GetHoof()->SetSkipDust(true);
    } else {
        // The surface must be active before the ray is cast, since the cleaning depends on hitting
        // it.
        w.surface->gameObject().SetActive(true);
        w.stage->GetHoof()->GetTextureCleaner()->Clean(engine::Ray(Vector3(0, -1, -1), Vector3(0, 0, 1)));
        ASSERT_GE(w.stage->GetHoof()->DustCleaned(), 1.0f);
    }
    w.tw.Step();
    EXPECT_FALSE(Played()) << "the finish clears Played at once";
    EXPECT_FALSE(w.NextShown()) << "the skip hides at the victory, not with the win screen";
    EXPECT_FALSE(w.grinder->Dragged()) << "the tools' drags end";
    EXPECT_EQ(w.praise->GetText(), skip ? "" : "BRILLIANT!");
    w.tw.Step(10);
    // Ten frames in, the punch is still under way, so the scale differs from the saved one; after
    // a skip there is no punch and the scale must be unchanged.
    EXPECT_EQ(w.Find("PanelPlay/ProgressBar")->transform().LocalScale() != barScale, !skip)
        << "the bar's punch";

    // The victory frame and the ten after it are already counted. 1.15 s is 69 frames, and the cap
    // of 120 keeps a missing win from hanging the test.
    int frames = 11;
    while (Current() == State::Play && frames < 120) {
        w.tw.Step();
        ++frames;
    }
    EXPECT_EQ(Current(), State::Win);
    EXPECT_NEAR(frames / 60.0, 1.15, 1.5 / 60.0) << "the win screen opens 1.15 s after the victory frame";
    EXPECT_EQ(w.Find("CameraRig/FinishCam")->GetComponent<engine::VirtualCamera>()->Priority(), 1);
    const auto material = DustMaterial(w);
    EXPECT_FLOAT_EQ(material->GetFloat("_MaskOpacity"), 0.0f) << "the dust fades out in every case";
    // Smoothness goes from 0 to 1 only when the dust was really cleaned; a skip leaves it at the
    // creation value.
    EXPECT_FLOAT_EQ(material->GetFloat("Smoothness"), skip ? 0.0f : 1.0f);
    EXPECT_FALSE(w.grinder->gameObject().ActiveSelf()) << "the grinder left and was hidden";
    EXPECT_NEAR(engine::math::Distance(w.grinder->transform().LocalPosition(),
                                       grinderAt + w.grinder->transform().Right() * 5.0f),
                0.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Table, HoofFinish, ::testing::Values(FinishCase{false}, FinishCase{true}));

int Neighs(const HoofWorld& w) {
    return w.audio->StartCount("neigh");
}

TEST(HoofStage, TheSecondFinishClipAndTheRandomSoundStartTwoPointOneSecondsAfterTheWin) {
    Options o = Lumps(4);
    // With a threshold of 0 the stage is won without any cleaning, which leads straight to the win
    // screen.
    o.dustThreshold = 0;
    HoofWorld w(o);
    Begin(w);
    while (Current() != State::Win) w.tw.Step();
    const int before = Neighs(w);  // the endless sequence's first clip played at scene start
    w.tw.Step();
    EXPECT_TRUE(w.horse->IsPlaying("shake")) << "the first finish clip cross-fades in at once";
    EXPECT_FALSE(w.horse->IsPlaying("nod"));
    // Together with the single step above this is about 2.02 s after the win; the next 0.15 s
    // reach 2.17 s, so the two checks enclose 2.1 s.
    w.tw.RunFor(2.0);
    EXPECT_FALSE(w.horse->IsPlaying("nod"));
    EXPECT_EQ(Neighs(w), before);
    w.tw.RunFor(0.15);
    EXPECT_TRUE(w.horse->IsPlaying("nod")) << "not after the first clip's end (1 s), but 2.1 s after the win";
    EXPECT_EQ(Neighs(w), before + 1);
}

class HoofNoDustThreshold : public ::testing::TestWithParam<float> {};

TEST_P(HoofNoDustThreshold, FinishesInTheFirstPlayedFrameBeforeAnyMud) {
    Options o = Lumps(4);
    // No dust is cleaned yet, and 0 already reaches a threshold of 0 or -5.
    o.dustThreshold = GetParam();
    HoofWorld w(o);
    // Raised before play begins, so that the line of the first played frame is kept.
    DebugLines debug;
    Begin(w);
    w.tw.Step();
    EXPECT_FALSE(Played());
    EXPECT_EQ(w.stage->CurrentTool(), w.spatula) << "still the mud phase";
    w.tw.Step(5);
    char expected[32];
    // %g prints whole numbers without decimals, so the lines looked for are "0 0" and "0 -5".
    std::snprintf(expected, sizeof expected, "0 %g", static_cast<double>(GetParam()));
    EXPECT_EQ(Lines(w, expected), 1) << "tested once: the finish cleared Played";
    w.tw.RunFor(1.2);
    EXPECT_EQ(Current(), State::Win);
}

INSTANTIATE_TEST_SUITE_P(Table, HoofNoDustThreshold, ::testing::Values(0.0f, -5.0f));

TEST(HoofStageMended, FewerThanTwoFinishClipsStillWinAndSaySo) {
    Options o = Lumps(4);
    o.dustThreshold = 0;
    o.finalClips = 1;
    HoofWorld w(o);
    Begin(w);
    // Longer than the 1.15 s from victory to win screen, so the finish has reached its clips.
    w.tw.RunFor(1.3);
    EXPECT_EQ(Current(), State::Win);
    EXPECT_EQ(w.tw.log().Count("fewer than two _finalAnimation clips"), 1);
}

}  // namespace

namespace {

TEST(HoofStageMended, AStageWithoutItsContentDoesNotCrashSaysWhatIsMissingAndStillEnds) {
    engine::testing::TestWorld tw;
    auto* levels = tw.scene().CreateGameObject("LevelManager")->AddComponent<LevelManager>();
    auto* stage = tw.scene().CreateGameObject("Stage")->AddComponent<HoofCleaner>();
    tw.Step();
    EXPECT_EQ(stage->GetHoof(), nullptr);
    // There is no start button in this bare world, so the start and the Played flag are set by
    // hand.
    stage->StartCleaning();
    levels->SetPlayed(true);
    tw.Step();
    EXPECT_FALSE(levels->Played()) << "without data there is no threshold to wait for";
    tw.RunFor(1.3);
    // Each message must appear once although many frames have run, so a missing part is not
    // reported again in each frame.
    for (const char* line :
         {"the hoof stage has no _data", "the hoof stage has no _spatula", "the hoof stage has no _grinder",
          "the hoof stage has no _hoofTransform", "the hoof stage has no horse animation player",
          "fewer than two _finalAnimation clips"})
        EXPECT_EQ(tw.log().Count(line), 1) << line;
}

}  // namespace
