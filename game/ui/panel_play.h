// game/ui/panel_play.h — the play screen: progress bar, praise text and the next button.
//
// PanelPlay sits on the play screen's interface object next to its Panel (panel.h) and is reached
// by the stages and models as PanelPlay::Default(). It builds its two widgets once, at creation
// (or at the first call that needs them, should a stage ask before the screen was created), and
// hands them out: ProgressBar() (progress_bar.h) and ProgressText() (progress_text.h). Every time
// the screen is switched on or off (OnEnable / OnDisable), and at every opening of its panel (a
// screen reopened before its deferred switch-off was never off), the next button is hidden and
// the bar is emptied, so nothing is left over from the previous level.
//
// Next(action) offers the next button: the first action offered stays until the button is pressed
// or DisableNext() is called; a press runs the action, then hides the button.
#pragma once

#include <memory>

#include "engine/assets/fields.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/framework/singleton.h"
#include "game/ui/panel.h"
#include "game/ui/progress_bar.h"
#include "game/ui/progress_text.h"

class PanelPlay : public Singleton<PanelPlay> {
public:
    PanelPlay();
    ~PanelPlay() override;

    /// The play screen's panel (set in the scene; the one on this object when it is not).
    ::Panel* Panel() const { return _panel.Get(); }
    /// The progress bar widget; never null (a bar without an image does nothing).
    ::ProgressBar* ProgressBar();
    /// The praise text widget; never null (one without a label does nothing).
    ::ProgressText* ProgressText();

    /// Shows the next button with `action` as what a press does, unless it is already shown (the
    /// first action offered stays). A press runs `action`, then hides the button.
    void Next(const engine::Action<>& action);
    /// Hides the next button and forgets its action.
    void DisableNext();

    /// Content fields "_panel", "_next", "_bar", "_text", "_progressSound".
    static void Describe(engine::TypeInfo<PanelPlay>& t);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void BuildWidgets();
    void ResetScreen();
    void HideNext();

    engine::Ref<::Panel> _panel;
    engine::Ref<engine::Button> _next;
    engine::Ref<engine::Image> _bar;
    engine::Ref<engine::Text> _text;
    std::shared_ptr<engine::AudioClip> _progressSound;
    std::unique_ptr<::ProgressBar> _progressBar;
    std::unique_ptr<::ProgressText> _progressText;
    bool warnedNoNext_ = false;
};
