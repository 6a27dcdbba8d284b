// game/ui/level_screen.h — what the start, win and lose screens share: the Panel they sit beside,
// the label that shows the level number, and the label work of every opening.
//
// Each time a screen is opened (OnEnable) its Refresh writes the label. A screen opened again
// within the second in which its hide leaves its object active gets no OnEnable; its panel's show
// event calls Refresh then instead, so the number is never stale.
#pragma once

#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "game/ui/panel.h"

class LevelScreen : public engine::Behaviour {
public:
    /// The panel on this object (found at creation).
    ::Panel* Panel() const { return _panel.Get(); }

    /// Content field "_levelText".
    static void Describe(engine::TypeInfo<LevelScreen>& t);

protected:
    /// Finds the panel and listens to its show event; a screen's own Awake calls this first.
    void Awake() override;
    void OnEnable() override;

    /// The label work of an opening.
    virtual void Refresh() = 0;

    /// Writes LEVEL <n><SUFFIX>, n = LevelManager::CurrentLevelCount(); nothing without a label or
    /// a level manager.
    void SetLevelText(const char* suffix = "");

    /// False, with the log line "<screen>: <button> pressed while the <what> is closing" (or
    /// "still appearing") "; ignored", while the panel does not take taps; true otherwise.
    bool TakesPress(const char* screen, const char* button, const char* what) const;

    engine::Ref<::Panel> _panel;
    engine::Ref<engine::Text> _levelText;

private:
    /// A show of the panel that did not activate its object (see the file comment).
    void OnPanelShown();

    bool enabledForShow_ = false;
};
