// game/ui/panel_win.h — the win screen: the level just passed and the next button.
//
// PanelWin sits on the win screen's interface object next to its Panel (panel.h); the game state
// manager opens it in the Win state. Each time it is opened (OnEnable) the label shows
// LEVEL <n> PASSED!, n = LevelManager::CurrentLevelCount(), and from 0.1 s of game time later
// only LEVEL <n>.
// The label work of every opening is LevelScreen's (level_screen.h).
//
// The next button (HandleOnNextClick), in this order: analytics progression complete labelled n
// (the level just completed: the counter is not raised yet), the log line "GA Level Complete <n>",
// the interface click sound, LevelManager::NextLevel() (the counter goes up and the next level
// replaces this one), then the state Start (this screen closes, the start screen opens with the
// new number). Without a level manager the press does nothing but log; without the game state
// manager the click sound and the state change are skipped with one log line. A press while this
// screen is already closing is ignored, so a double tap advances one level only.
#pragma once

#include "engine/assets/fields.h"
#include "engine/routine/routine.h"
#include "engine/ui/button.h"
#include "game/ui/level_screen.h"

class PanelWin : public LevelScreen {
public:
    /// Seconds after opening at which the label drops its " PASSED!".
    static constexpr float kRefreshDelay = 0.1f;

    /// The next button's handler (see the file comment).
    void HandleOnNextClick();

    /// Content fields "_levelText", "_nextButton".
    static void Describe(engine::TypeInfo<PanelWin>& t);

protected:
    void Awake() override;

private:
    void Refresh() override;

    engine::Routine Delay();

    engine::Ref<engine::Button> _nextButton;
};
