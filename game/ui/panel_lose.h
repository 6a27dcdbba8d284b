// game/ui/panel_lose.h — the lose screen: the failed level and the restart button.
//
// PanelLose sits on the lose screen's interface object next to its Panel (panel.h); the game
// state manager opens it in the Lose state (which nothing in the game enters yet). Each time it
// is opened (OnEnable) the label shows LEVEL <n> FAILED!, n = LevelManager::CurrentLevelCount();
// there is no later refresh.
// The label work of every opening is LevelScreen's (level_screen.h).
//
// The restart button (HandleOnRestartClick), in this order: the log line
// "VorrikGames.Failed: <n>" (no analytics event), LevelManager::RestartLevel() (a fresh copy of
// the same level, the counter unchanged), the state Start, then the interface click sound.
// Without a level manager the press does nothing but log; without the game state manager the
// state change and the click are skipped with one log line. A press while this screen is already
// closing is ignored.
#pragma once

#include "engine/assets/fields.h"
#include "engine/ui/button.h"
#include "game/ui/level_screen.h"

class PanelLose : public LevelScreen {
public:
    /// The restart button's handler (see the file comment).
    void HandleOnRestartClick();

    /// Content fields "_levelText", "_restartButton".
    static void Describe(engine::TypeInfo<PanelLose>& t);

protected:
    void Awake() override;

private:
    void Refresh() override;

    engine::Ref<engine::Button> _restartButton;
};
