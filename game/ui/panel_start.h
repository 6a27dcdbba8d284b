// game/ui/panel_start.h — the start screen: the number of the level about to be played and the
// start button.
//
// PanelStart sits on the start screen's interface object next to its Panel (panel.h); the game
// state manager opens it in the Start state. Each time it is opened (OnEnable) the label shows
// LEVEL <n>, n = LevelManager::CurrentLevelCount(), and 0.1 s of game time later it is written
// once more from the counter read again.
// The label work of every opening is LevelScreen's (level_screen.h).
//
// The start button (HandleOnStartClick), in this order: analytics progression start labelled n,
// the log line "GA Level Start <n>", Played = true, the stage controller's StartCleaning(), the
// camera's play view (tracked-path move included), then the state Play (which closes this screen
// and opens the play screen).
//
// Missing pieces: a scene without a camera controller or without the game state manager each
// skip their own step with one log line and the rest goes on (the player pressed start; the game
// enters Play as far as it can). Without a level manager, or without a stage controller (a level
// without one, or no level instantiated at all), there is no level that could be played or won:
// the press does nothing but log, and the start screen stays. A press while this screen is
// closing (its fade-out still shows the button) or still appearing (a double tap on the previous
// screen's button lands here) is ignored, so a double tap starts the level once.
//
// The settings button (HandleOnSettingsClick) opens the settings screen over this one; a press
// while this screen is closing or still appearing is ignored like the start button's.
#pragma once

#include "engine/assets/fields.h"
#include "engine/routine/routine.h"
#include "engine/ui/button.h"
#include "game/ui/level_screen.h"

class PanelSettings;

class PanelStart : public LevelScreen {
public:
    /// Seconds after opening at which the label is written again.
    static constexpr float kRefreshDelay = 0.1f;

    /// The start button's handler (see the file comment).
    void HandleOnStartClick();
    /// The settings button's handler: opens the settings screen.
    void HandleOnSettingsClick();

    /// Content fields "_levelText", "_startButton", "_settingsButton", "_settingsPanel".
    static void Describe(engine::TypeInfo<PanelStart>& t);

protected:
    void Awake() override;

private:
    void Refresh() override;

    engine::Routine Delay();

    engine::Ref<engine::Button> _startButton;
    engine::Ref<engine::Button> _settingsButton;
    engine::Ref<PanelSettings> _settingsPanel;
};
