#include "game/ui/panel_win.h"

#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/routine/scheduler.h"
#include "engine/services/analytics.h"
#include "game/framework/level_manager.h"
#include "game/framework/ui_manager.h"
#include "game/ui/screen_text.h"

void PanelWin::Describe(engine::TypeInfo<PanelWin>& t) {
    t.Field("_levelText", &PanelWin::_levelText);
    t.Field("_nextButton", &PanelWin::_nextButton);
}

void PanelWin::Awake() {
    _panel.Reset(GetComponent<::Panel>());
    if (::Panel* panel = _panel.Get())
        panel->OnPanelShow.Add(engine::Action<>::Bind(this, &PanelWin::OnPanelShown));
    if (engine::Button* button = _nextButton.Get()) {
        button->OnClick().AddListener(engine::Action<>::Bind(this, &PanelWin::HandleOnNextClick));
    } else {
        engine::Log::Info(
            "PanelWin: no next button; the next level can only be reached by calling HandleOnNextClick");
    }
}

void PanelWin::OnEnable() {
    enabledForShow_ = true;
    Refresh();
}

void PanelWin::OnPanelShown() {
    if (std::exchange(enabledForShow_, false)) return;  // OnEnable did the work of this opening
    if (IsActiveAndEnabled()) Refresh();
}

void PanelWin::Refresh() {
    SetLevelText(" passed!");
    engine::StartRoutine(*this, Delay());
}

engine::Routine PanelWin::Delay() {
    co_await engine::WaitForSeconds(kRefreshDelay);
    SetLevelText("");
}

void PanelWin::SetLevelText(const char* suffix) {
    engine::Text* label = _levelText.Get();
    const LevelManager* levels = LevelManager::Default();
    if (label && levels) label->SetText(LevelLabel(levels->CurrentLevelCount(), suffix));
}

void PanelWin::HandleOnNextClick() {
    if (const ::Panel* panel = _panel.Get(); panel && !panel->TakesTaps()) {
        engine::Log::Info(std::string("PanelWin: next pressed while the win screen is ") +
                          (panel->CurState() == ::Panel::State::Closed ? "closing" : "still appearing") + "; ignored");
        return;
    }
    LevelManager* levels = LevelManager::Default();
    if (!levels) {
        engine::Log::Info("PanelWin: no level manager in the scene; there is no next level");
        return;
    }
    const std::string count = std::to_string(levels->CurrentLevelCount());
    engine::Analytics::ProgressionComplete(count);
    engine::Log::Info("GA Level Complete " + count);
    UIManager* ui = UIManager::Default();
    if (ui) ui->Click();
    levels->NextLevel();
    if (ui) {
        ui->SetCurState(UIManager::State::Start);
    } else {
        engine::Log::Info("PanelWin: no game state manager in the scene; the screens stay as they are");
    }
}
