// game/ui/panel_lose.h — the lose screen: the failed level and the restart button.
//
// PanelLose sits on the lose screen's interface object next to its Panel (panel.h); the game
// state manager opens it in the Lose state (which nothing in the game enters yet). Each time it
// is opened (OnEnable) the label shows LEVEL <n> FAILED!, n = LevelManager::CurrentLevelCount();
// there is no later refresh.
// A screen opened again within the second in which its hide leaves its object active gets no
// OnEnable; its panel's show event does the same label work then, so the number is never stale.
//
// The restart button (HandleOnRestartClick), in this order: the log line
// "VorrikGames.Failed: <n>" (no analytics event), LevelManager::RestartLevel() (a fresh copy of
// the same level, the counter unchanged), the state Start, then the interface click sound.
// Without a level manager the press does nothing but log; without the game state manager the
// state change and the click are skipped with one log line. A press while this screen is already
// closing is ignored.
#pragma once

#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/ui/panel.h"

class PanelLose : public engine::Behaviour {
public:
    /// The panel on this object (found at creation).
    ::Panel* Panel() const { return _panel.Get(); }
    /// The restart button's handler (see the file comment).
    void HandleOnRestartClick();

    /// Content fields "_levelText", "_restartButton".
    static void Describe(engine::TypeInfo<PanelLose>& t);

protected:
    void Awake() override;
    void OnEnable() override;

private:
    /// The label work of an opening (see OnEnable).
    void Refresh();
    /// A show of the panel that did not activate its object (see the file comment).
    void OnPanelShown();

    engine::Ref<::Panel> _panel;
    engine::Ref<engine::Text> _levelText;
    bool enabledForShow_ = false;
    engine::Ref<engine::Button> _restartButton;
};
