#include "game/ui/panel_lose.h"

#include <string>
#include <utility>

#include "engine/core/log.h"
#include "game/framework/level_manager.h"
#include "game/framework/ui_manager.h"
#include "game/ui/screen_text.h"

void PanelLose::Describe(engine::TypeInfo<PanelLose>& t) {
    t.Field("_levelText", &PanelLose::_levelText);
    t.Field("_restartButton", &PanelLose::_restartButton);
}

void PanelLose::Awake() {
    _panel.Reset(GetComponent<::Panel>());
    if (::Panel* panel = _panel.Get())
        panel->OnPanelShow.Add(engine::Action<>::Bind(this, &PanelLose::OnPanelShown));
    if (engine::Button* button = _restartButton.Get()) {
        button->OnClick().AddListener(engine::Action<>::Bind(this, &PanelLose::HandleOnRestartClick));
    } else {
        engine::Log::Info(
            "PanelLose: no restart button; the level can only be restarted by calling HandleOnRestartClick");
    }
}

void PanelLose::OnEnable() {
    enabledForShow_ = true;
    Refresh();
}

void PanelLose::OnPanelShown() {
    if (std::exchange(enabledForShow_, false)) return;  // OnEnable did the work of this opening
    if (IsActiveAndEnabled()) Refresh();
}

void PanelLose::Refresh() {
    engine::Text* label = _levelText.Get();
    const LevelManager* levels = LevelManager::Default();
    if (label && levels) label->SetText(LevelLabel(levels->CurrentLevelCount(), " failed!"));
}

void PanelLose::HandleOnRestartClick() {
    if (const ::Panel* panel = _panel.Get(); panel && !panel->TakesTaps()) {
        engine::Log::Info(std::string("PanelLose: restart pressed while the lose screen is ") +
                          (panel->CurState() == ::Panel::State::Closed ? "closing" : "still appearing") + "; ignored");
        return;
    }
    LevelManager* levels = LevelManager::Default();
    if (!levels) {
        engine::Log::Info("PanelLose: no level manager in the scene; there is no level to restart");
        return;
    }
    engine::Log::Info("VorrikGames.Failed: " + std::to_string(levels->CurrentLevelCount()));
    levels->RestartLevel();
    if (UIManager* ui = UIManager::Default()) {
        ui->SetCurState(UIManager::State::Start);
        ui->Click();
    } else {
        engine::Log::Info("PanelLose: no game state manager in the scene; the screens stay as they are");
    }
}
