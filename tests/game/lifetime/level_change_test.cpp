// The main scene outlives every level: what a level leaves on the screens must not reach into the
// next one, however quickly the player moves on.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/game_object.h"
#include "game/dirt/hoof_fixture.h"
#include "game/framework/processor_deferred_operation.h"
#include "game/ui/panel_win.h"

namespace {

using hoof_test::HoofWorld;
using State = UIManager::State;

State Current() { return UIManager::Default()->CurState(); }

/// A hoof level on the main scene, with the deferred processor that switches closed screens off
/// (the real main scene has one; the stage fixture's does not).
struct LevelChangeWorld : HoofWorld {
    LevelChangeWorld() {
        tw.scene().CreateGameObject("Processor")->AddComponent<ProcessorDeferredOperation>();
        win = Component<PanelWin>("Canvas/PanelWin", true);
    }
    PanelWin* win = nullptr;
};

struct QuickCase {
    double winToNext;    // seconds from the win screen to its next button
    double nextToStart;  // seconds from the start screen to its start button
};
void PrintTo(const QuickCase& c, std::ostream* os) { *os << c.winToNext << " s, then " << c.nextToStart << " s"; }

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
                         ::testing::Values(QuickCase{0.1, 0.1},  // within the second: the screen never went off
                                           QuickCase{1.5, 0.1}   // after it: switched off, reset on the way
                                           ));

}  // namespace
