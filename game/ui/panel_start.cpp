/*
 * Turns a press on the start button into a running level, and opens the settings screen on
 * request. The start handler has two phases: first the checks that can refuse the press (screen in
 * transition, no level manager, no stage), then the steps that report and start the level. Nothing
 * is changed or reported until all the checks have passed, so a refused press leaves the game as
 * it was.
 */
#include "game/ui/panel_start.h"

#include <string>

#include "engine/core/log.h"
#include "engine/routine/scheduler.h"
#include "engine/services/analytics.h"
#include "game/camera/camera_controller.h"
#include "game/framework/level_manager.h"
#include "game/framework/ui_manager.h"
#include "game/stages/cleaner.h"
#include "game/ui/panel_settings.h"

void PanelStart::Describe(engine::TypeInfo<PanelStart>& t) {
    // Registers the base screen's fields too; without it the label field would not be filled from
    // content.
    t.Base<LevelScreen>();
    t.Field("_startButton", &PanelStart::_startButton);
    t.Field("_settingsButton", &PanelStart::_settingsButton);
    t.Field("_settingsPanel", &PanelStart::_settingsPanel);
}

void PanelStart::Awake() {
    LevelScreen::Awake();
    if (engine::Button* button = _startButton.Get()) {
        button->OnClick().AddListener(engine::Action<>::Bind(this, &PanelStart::HandleOnStartClick));
    } else {
        engine::Log::Info(
            "PanelStart: no start button; the level can only be started by calling HandleOnStartClick");
    }
    if (engine::Button* button = _settingsButton.Get())
        button->OnClick().AddListener(engine::Action<>::Bind(this, &PanelStart::HandleOnSettingsClick));
}

void PanelStart::HandleOnSettingsClick() {
    // Without a panel the press is accepted, since there is no transition to guard against.
    if (const ::Panel* panel = _panel.Get(); panel && !panel->TakesTaps()) return;
    if (PanelSettings* settings = _settingsPanel.Get()) {
        if (UIManager* ui = UIManager::Default()) ui->Click();
        // Only the settings panel is opened; this screen's own panel and the game state stay
        // untouched.
        settings->Open();
    } else {
        engine::Log::Info("PanelStart: no settings screen in the scene");
    }
}

void PanelStart::Refresh() {
    SetLevelText();
    // The label is written at once above, so the screen never waits for the routine to show its
    // text.
    engine::StartRoutine(*this, Delay());
}

engine::Routine PanelStart::Delay() {
    co_await engine::WaitForSeconds(kRefreshDelay);
    SetLevelText();
}

void PanelStart::HandleOnStartClick() {
    if (!TakesPress("PanelStart", "start", "start screen")) return;
    LevelManager* levels = LevelManager::Default();
    if (!levels) {
        engine::Log::Info("PanelStart: no level manager in the scene; there is no level to start");
        return;
    }
    // Without a stage (a level without one, or none instantiated at all) nothing could ever end
    // Play again: the start screen stays.
    Cleaner* stage = Singleton<Cleaner>::Default();
    if (!stage) {
        engine::Log::Info("PanelStart: the level has no stage controller; it cannot be played");
        return;
    }
    // Read once, so that analytics and the log line carry the same level number.
    const std::string count = std::to_string(levels->CurrentLevelCount());
    engine::Analytics::ProgressionStart(count);
    engine::Log::Info("GA Level Start " + count);
    // The level is marked as played before cleaning starts, so code run by StartCleaning() already
    // finds the flag set.
    levels->SetPlayed(true);
    stage->StartCleaning();
    if (CameraController* camera = CameraController::Default()) {
        // A missing camera controller does not stop the start, because the stage is already
        // running by this point.
        camera->Camera(CameraState::Play, true);
    } else {
        engine::Log::Info("PanelStart: no camera controller in the scene; the view stays as it is");
    }
    if (UIManager* ui = UIManager::Default()) {
        // Comes last because it closes this screen and opens the play screen, by which time the
        // stage and camera have been set going.
        ui->SetCurState(UIManager::State::Play);
    } else {
        engine::Log::Info("PanelStart: no game state manager in the scene; the screens stay as they are");
    }
}
