/*
 * Owns the play screen's two widgets and lends the next button to whoever offers a next step. The
 * widgets are created on demand by whichever call comes first, and every reset goes through the
 * same accessors. The button's active flag doubles as the record that an offer is pending: Next
 * sets it, and a press, DisableNext or a reset clears it.
 */
#include "game/ui/panel_play.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"

PanelPlay::PanelPlay() = default;
PanelPlay::~PanelPlay() = default;

void PanelPlay::Describe(engine::TypeInfo<PanelPlay>& t) {
    t.Field("_panel", &PanelPlay::_panel);
    t.Field("_next", &PanelPlay::_next);
    t.Field("_bar", &PanelPlay::_bar);
    t.Field("_text", &PanelPlay::_text);
    t.Field("_progressSound", &PanelPlay::_progressSound);
}

void PanelPlay::Awake() {
    // A panel assigned in the scene takes precedence; the lookup on this object is only the
    // fallback.
    if (!_panel) _panel.Reset(GetComponent<::Panel>());
    // A screen reopened within a second of closing was never switched off: the opening itself
    // clears what the previous level left (its next button's action may belong to a level that is
    // gone by now).
    if (::Panel* panel = _panel.Get())
        panel->OnPanelShow.Add(engine::Action<>::Bind(this, &PanelPlay::ResetScreen));
    BuildWidgets();
}

// Can be called repeatedly: an existing widget is kept, so pointers handed out earlier stay valid
// while this object lives.
void PanelPlay::BuildWidgets() {
    if (!_progressBar) _progressBar = std::make_unique<::ProgressBar>(_bar.Get());
    if (!_progressText) _progressText = std::make_unique<::ProgressText>(_text.Get(), _progressSound);
}

::ProgressBar* PanelPlay::ProgressBar() {
    BuildWidgets();
    return _progressBar.get();
}

::ProgressText* PanelPlay::ProgressText() {
    BuildWidgets();
    return _progressText.get();
}

void PanelPlay::OnEnable() {
    ResetScreen();
}

void PanelPlay::OnDisable() {
    ResetScreen();
}

void PanelPlay::ResetScreen() {
    if (engine::Button* next = _next.Get()) next->gameObject().SetActive(false);
    // Uses the accessor and not the member, so a reset that comes before Awake still finds a bar.
    ProgressBar()->Update(0.0f, 1.0f);
}

void PanelPlay::Next(const engine::Action<>& action) {
    engine::Button* next = _next.Get();
    if (!next) {
        if (!warnedNoNext_) engine::Log::Info("PanelPlay: no next button; the next step cannot be offered");
        warnedNoNext_ = true;
        return;
    }
    // A visible button means an earlier offer is still open, so the new action is dropped and not
    // queued.
    if (next->gameObject().ActiveSelf()) return;
    // HideNext leaves the listeners attached, so the previous offer's action must be removed here
    // or one press would run both.
    next->OnClick().RemoveAllListeners();
    next->OnClick().AddListener(action);
    // Added after the action, so the button is still active while the action runs; a Next() call
    // made from inside the action is therefore ignored.
    next->OnClick().AddListener(engine::Action<>::Bind(this, &PanelPlay::HideNext));
    next->gameObject().SetActive(true);
}

void PanelPlay::DisableNext() {
    engine::Button* next = _next.Get();
    if (!next) return;
    next->OnClick().RemoveAllListeners();
    next->gameObject().SetActive(false);
}

// Only hides the button and leaves its listeners alone, since this runs as one of them during the
// press.
void PanelPlay::HideNext() {
    if (engine::Button* next = _next.Get()) next->gameObject().SetActive(false);
}
