/*
 * Reports the finished level and moves on to the next one. Each opening writes the label twice,
 * with the passed ending and then without it. The press handler depends on its order: the counter
 * is read for the reports before the level manager advances it, and the state changes only
 * afterwards.
 */
#include "game/ui/panel_win.h"

#include <string>

#include "engine/core/log.h"
#include "engine/routine/scheduler.h"
#include "engine/services/analytics.h"
#include "game/framework/level_manager.h"
#include "game/framework/ui_manager.h"

void PanelWin::Describe(engine::TypeInfo<PanelWin>& t) {
    t.Base<LevelScreen>();
    t.Field("_nextButton", &PanelWin::_nextButton);
}

void PanelWin::Awake() {
    LevelScreen::Awake();
    if (engine::Button* button = _nextButton.Get()) {
        button->OnClick().AddListener(engine::Action<>::Bind(this, &PanelWin::HandleOnNextClick));
    } else {
        engine::Log::Info(
            "PanelWin: no next button; the next level can only be reached by calling HandleOnNextClick");
    }
}

void PanelWin::Refresh() {
    SetLevelText(" passed!");
    engine::StartRoutine(*this, Delay());
}

engine::Routine PanelWin::Delay() {
    co_await engine::WaitForSeconds(kRefreshDelay);
    SetLevelText("");
}

void PanelWin::HandleOnNextClick() {
    // The first press closes this screen, and this test then refuses a second one, which would
    // otherwise skip a level.
    if (!TakesPress("PanelWin", "next", "win screen")) return;
    LevelManager* levels = LevelManager::Default();
    if (!levels) {
        engine::Log::Info("PanelWin: no level manager in the scene; there is no next level");
        return;
    }
    // Must be read before NextLevel(): when level 3 has been won, this holds "3" for both reports
    // even though the counter then moves on.
    const std::string count = std::to_string(levels->CurrentLevelCount());
    engine::Analytics::ProgressionComplete(count);
    engine::Log::Info("GA Level Complete " + count);
    UIManager* ui = UIManager::Default();
    if (ui) ui->Click();
    levels->NextLevel();
    if (ui) {
        // Entered after NextLevel(), so the start screen reads the raised counter when it opens.
        ui->SetCurState(UIManager::State::Start);
    } else {
        engine::Log::Info("PanelWin: no game state manager in the scene; the screens stay as they are");
    }
}
