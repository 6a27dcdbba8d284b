/*
 * Refreshes a screen's level label once per opening, whether OnEnable or only the panel's show
 * event announces it, and turns away button presses while the panel does not take taps.
 */
#include "game/ui/level_screen.h"

#include <string>
#include <utility>

#include "engine/core/log.h"
#include "game/framework/level_manager.h"
#include "game/ui/screen_text.h"

void LevelScreen::Describe(engine::TypeInfo<LevelScreen>& t) {
    t.Field("_levelText", &LevelScreen::_levelText);
}

void LevelScreen::Awake() {
    _panel.Reset(GetComponent<::Panel>());
    if (::Panel* panel = _panel.Get())
        panel->OnPanelShow.Add(engine::Action<>::Bind(this, &LevelScreen::OnPanelShown));
}

void LevelScreen::OnEnable() {
    enabledForShow_ = true;
    Refresh();
}

void LevelScreen::OnPanelShown() {
    // The exchange also clears the flag, so it covers one show only; a later show without an
    // OnEnable finds it false and refreshes.
    if (std::exchange(enabledForShow_, false)) return;  // OnEnable did the work of this opening
    if (IsActiveAndEnabled()) Refresh();
}

void LevelScreen::SetLevelText(const char* suffix) {
    engine::Text* label = _levelText.Get();
    const LevelManager* levels = LevelManager::Default();
    if (label && levels) label->SetText(LevelLabel(levels->CurrentLevelCount(), suffix));
}

bool LevelScreen::TakesPress(const char* screen, const char* button, const char* what) const {
    const ::Panel* panel = _panel.Get();
    // A screen without a panel accepts each press, since there is no transition to wait for.
    if (!panel || panel->TakesTaps()) return true;
    engine::Log::Info(std::string(screen) + ": " + button + " pressed while the " + what + " is " +
                      (panel->CurState() == ::Panel::State::Closed ? "closing" : "still appearing") +
                      "; ignored");
    return false;
}
