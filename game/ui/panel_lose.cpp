/*
 * Connects the restart button to the level and state managers. Awake binds the handler on top of
 * the base class's own setup, Refresh supplies the label ending for each opening, and a press
 * restarts the level before the game state changes.
 */
#include "game/ui/panel_lose.h"

#include <string>

#include "engine/core/log.h"
#include "game/framework/level_manager.h"
#include "game/framework/ui_manager.h"

void PanelLose::Describe(engine::TypeInfo<PanelLose>& t) {
    t.Base<LevelScreen>();
    t.Field("_restartButton", &PanelLose::_restartButton);
}

void PanelLose::Awake() {
    LevelScreen::Awake();
    if (engine::Button* button = _restartButton.Get()) {
        button->OnClick().AddListener(engine::Action<>::Bind(this, &PanelLose::HandleOnRestartClick));
    } else {
        engine::Log::Info(
            "PanelLose: no restart button; the level can only be restarted by calling HandleOnRestartClick");
    }
}

void PanelLose::Refresh() {
    SetLevelText(" failed!");
}

void PanelLose::HandleOnRestartClick() {
    // This test precedes every side effect, so a refused press neither logs the failure nor
    // restarts the level.
    if (!TakesPress("PanelLose", "restart", "lose screen")) return;
    LevelManager* levels = LevelManager::Default();
    if (!levels) {
        engine::Log::Info("PanelLose: no level manager in the scene; there is no level to restart");
        return;
    }
    engine::Log::Info("VorrikGames.Failed: " + std::to_string(levels->CurrentLevelCount()));
    // The level is replaced before the Start state is entered, so the start screen comes up over
    // the new copy.
    levels->RestartLevel();
    if (UIManager* ui = UIManager::Default()) {
        ui->SetCurState(UIManager::State::Start);
        ui->Click();
    } else {
        engine::Log::Info("PanelLose: no game state manager in the scene; the screens stay as they are");
    }
}
