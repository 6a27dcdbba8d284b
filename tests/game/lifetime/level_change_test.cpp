// The main scene outlives every level: what a level leaves on the screens must not reach into the
// next one, however quickly the player moves on.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/game_object.h"
#include "game/dirt/hoof_fixture.h"
#include "game/dirt/horse_fixture.h"
#include "game/framework/processor_deferred_operation.h"
#include "game/ui/panel_win.h"

namespace {

using hoof_test::HoofWorld;
using State = UIManager::State;

State Current() {
    return UIManager::Default()->CurState();
}

/// A hoof level on the main scene, with the deferred processor that switches closed screens off
/// (the real main scene has one; the stage fixture's does not).
struct LevelChangeWorld : HoofWorld {
    explicit LevelChangeWorld(const hoof_test::Options& o = {}) : HoofWorld(o) {
        tw.scene().CreateGameObject("Processor")->AddComponent<ProcessorDeferredOperation>();
        win = Component<PanelWin>("Canvas/PanelWin", true);
    }
    PanelWin* win = nullptr;
};

struct QuickCase {
    double winToNext;    // seconds from the win screen to its next button
    double nextToStart;  // seconds from the start screen to its start button
};
void PrintTo(const QuickCase& c, std::ostream* os) {
    *os << c.winToNext << " s, then " << c.nextToStart << " s";
}

class NextButtonAcrossLevels : public ::testing::TestWithParam<QuickCase> {};

// The play screen is switched off a second after it closes. A player who leaves the win screen
// and starts the next level within that second reopens it while it is still on: the next button
// the old level offered (its action bound to a level now destroyed) must not be there, and the
// new level's own offer must be the one a press runs.
TEST_P(NextButtonAcrossLevels, TheNewLevelStartsWithoutTheOldLevelsOffer) {
    const QuickCase& c = GetParam();
    LevelChangeWorld w;
    ASSERT_NE(w.win, nullptr);
    w.tw.Step();
    w.start->HandleOnStartClick();
    ASSERT_EQ(Current(), State::Play);

    int oldPresses = 0, newPresses = 0;
    const engine::Ref<HoofCleaner> oldStage(w.stage);
    w.play->Next([oldStage, &oldPresses] {
        if (oldStage) ++oldPresses;
    });
    w.fill->SetFillAmount(0.6f);
    ASSERT_TRUE(w.NextShown());

    w.stage->GetHoof()->SetSkipDust(true);  // the level is won with the button still offered
    w.tw.RunFor(1.2);
    ASSERT_EQ(Current(), State::Win);
    w.tw.RunFor(c.winToNext);
    w.win->HandleOnNextClick();
    ASSERT_EQ(Current(), State::Start);
    ASSERT_FALSE(oldStage) << "the old level is gone";
    w.tw.RunFor(c.nextToStart);
    w.start->HandleOnStartClick();
    ASSERT_EQ(Current(), State::Play);
    w.tw.RunFor(0.5);

    EXPECT_FALSE(w.NextShown()) << "nothing earned yet on the new level";
    EXPECT_FLOAT_EQ(w.fill->FillAmount(), 0.0f);
    w.play->Next([&newPresses] { ++newPresses; });
    ASSERT_TRUE(w.NextShown());
    w.next->OnClick().Invoke();
    EXPECT_EQ(newPresses, 1) << "the new level's offer is what the press runs";
    EXPECT_EQ(oldPresses, 0);
    EXPECT_FALSE(w.NextShown());
}

INSTANTIATE_TEST_SUITE_P(Quick, NextButtonAcrossLevels,
                         ::testing::Values(QuickCase{0.1,
                                                     0.1},  // within the second: the screen never went off
                                           QuickCase{1.5, 0.1}  // after it: switched off, reset on the way
                                           ));

// The dust layer's material belongs to the level's data, which every copy of that level shares.
// The finish fades it out over a second; a level replaced by a fresh copy of itself within that
// second (a restart) must start with its dust fully shown, not faded by the old copy's finish.
TEST(DustFadeAcrossLevels, ARestartDuringTheFinishLeavesTheFreshCopysDustShown) {
    for (const bool skipped : {false, true}) {
        SCOPED_TRACE(skipped ? "dust skipped" : "dust ground off");
        hoof_test::Options o;
        if (!skipped) o.dustThreshold = 0;  // nothing to grind: won in the first played frame
        LevelChangeWorld w(o);
        w.tw.Step();
        w.start->HandleOnStartClick();
        const auto material = w.Data()->TextureCleanerData()->Materials()[0];
        if (skipped) w.stage->GetHoof()->SetSkipDust(true);
        w.tw.RunFor(0.3);
        ASSERT_FALSE(LevelManager::Default()->Played()) << "the finish has begun";
        ASSERT_LT(material->GetFloat("_MaskOpacity"), 1.0f) << "the fade runs";

        LevelManager::Default()->RestartLevel();
        UIManager::Default()->SetCurState(State::Start);
        ASSERT_NE(Singleton<Cleaner>::Default(), nullptr);
        EXPECT_FLOAT_EQ(material->GetFloat("_MaskOpacity"), 1.0f) << "the fresh copy shows its dust";
        w.tw.RunFor(1.0);
        EXPECT_FLOAT_EQ(material->GetFloat("_MaskOpacity"), 1.0f) << "and keeps it";
        EXPECT_FLOAT_EQ(material->GetFloat("Smoothness"), 0.0f);
    }
}

// The same for the horse's coat: the scrubbing's skip fades the foam layer out, the finish the
// water layer, each over a second, on materials every copy of the level shares.
TEST(CoatFadeAcrossLevels, ARestartDuringAFadeLeavesTheFreshCopysCoatShown) {
    for (const bool finish : {false, true}) {
        SCOPED_TRACE(finish ? "the finish's water fade" : "the skip's foam fade");
        horse_test::HorseWorld w;
        w.tw.Step();
        w.start->HandleOnStartClick();
        Horse& horse = *w.stage->GetHorse();
        const auto material = finish ? w.Clear() : w.Foam();
        if (finish) {
            horse_test::HorseWorld::SetMudCleaned(horse, 41.0f);  // on to the rinse
            w.Press(10, 10);
            w.stage->GetHorse()->GetModelCleaner()->Dirts()->clear();  // nothing to rinse: won
        } else {
            w.sponge->SetCanDragged(true);  // held off the coat, with enough scrubbed for the offer
            w.sponge->SetDragged(true);
            w.sponge->transform().SetPosition(engine::Vector3(5, 3, -1));
            horse_test::HorseWorld::SetMudCleaned(horse, 30.0f);
            w.Press(10, 10);
            ASSERT_TRUE(w.NextShown());
            w.next->OnClick().Invoke();
        }
        w.tw.RunFor(0.3);
        ASSERT_LT(material->GetFloat("_MaskOpacity"), 1.0f) << "the fade runs";

        LevelManager::Default()->RestartLevel();
        UIManager::Default()->SetCurState(State::Start);
        ASSERT_NE(Singleton<Cleaner>::Default(), nullptr);
        EXPECT_FLOAT_EQ(material->GetFloat("_MaskOpacity"), 1.0f) << "the fresh copy shows its coat";
        w.tw.RunFor(1.0);
        EXPECT_FLOAT_EQ(material->GetFloat("_MaskOpacity"), 1.0f) << "and keeps it";
    }
}

}  // namespace
