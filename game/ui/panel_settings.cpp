/*
 * Links the settings screen's buttons to the stored game settings. Each switch handler follows the
 * same path: refuse the tap while the panel is in transition, flip the setting, click, then
 * redraw. No copy of a setting is kept here; drawing reads GameSettings every time, so what is
 * shown follows what is stored.
 */
#include "game/ui/panel_settings.h"

#include "engine/core/log.h"
#include "game/framework/ui_manager.h"
#include "game/ui/game_settings.h"

void PanelSettings::Describe(engine::TypeInfo<PanelSettings>& t) {
    t.Field("_soundToggle", &PanelSettings::_soundToggle);
    t.Field("_vibrationToggle", &PanelSettings::_vibrationToggle);
    t.Field("_closeButton", &PanelSettings::_closeButton);
    t.Field("_outside", &PanelSettings::_outside);
    t.Field("_soundFace", &PanelSettings::_soundFace);
    t.Field("_vibrationFace", &PanelSettings::_vibrationFace);
    t.Field("_soundLabel", &PanelSettings::_soundLabel);
    t.Field("_vibrationLabel", &PanelSettings::_vibrationLabel);
    t.Field("onColor", &PanelSettings::onColor);
    t.Field("offColor", &PanelSettings::offColor);
}

void PanelSettings::Awake() {
    _panel.Reset(GetComponent<::Panel>());
    // Comes before the first Redraw and before any handler is bound.
    GameSettings::Apply();
    // Binds one handler to one button and skips a button that is not assigned, so a scene may
    // leave out any of the four.
    auto listen = [this](const engine::Ref<engine::Button>& button, void (PanelSettings::*handler)()) {
        if (engine::Button* b = button.Get()) b->OnClick().AddListener(engine::Action<>::Bind(this, handler));
    };
    listen(_soundToggle, &PanelSettings::HandleOnSoundToggleClick);
    listen(_vibrationToggle, &PanelSettings::HandleOnVibrationToggleClick);
    listen(_closeButton, &PanelSettings::HandleOnCloseClick);
    listen(_outside, &PanelSettings::HandleOnCloseClick);
    Redraw();
}

void PanelSettings::OnEnable() {
    // Catches settings that changed while the screen was off.
    Redraw();
}

void PanelSettings::Open() {
    if (::Panel* panel = _panel.Get())
        panel->OpenPanel();
    else
        engine::Log::Info("PanelSettings: no panel on the settings screen; it cannot open");
}

// Without a panel there is no transition to wait for, so taps are accepted.
bool PanelSettings::IgnoresTaps() const {
    const ::Panel* panel = _panel.Get();
    return panel && !panel->TakesTaps();
}

void PanelSettings::HandleOnCloseClick() {
    // After the first close the panel is Closed, so a second tap during the fade-out stops here
    // and makes no second click.
    if (IgnoresTaps()) return;
    if (UIManager* ui = UIManager::Default()) ui->Click();
    if (::Panel* panel = _panel.Get()) panel->ClosePanel();
}

void PanelSettings::HandleOnSoundToggleClick() {
    if (IgnoresTaps()) return;
    // The new value is derived from the stored one: with sound on, SoundOn() gives true and false
    // is stored.
    GameSettings::SetSoundOn(!GameSettings::SoundOn());
    // The click sounds when sound has just come on, and not when it has just gone off.
    if (UIManager* ui = UIManager::Default()) ui->Click();
    Redraw();
}

void PanelSettings::HandleOnVibrationToggleClick() {
    if (IgnoresTaps()) return;
    GameSettings::SetVibrationOn(!GameSettings::VibrationOn());
    // Whether this click is heard depends on the sound setting, not on the vibration value just
    // changed.
    if (UIManager* ui = UIManager::Default()) ui->Click();
    Redraw();
}

void PanelSettings::Redraw() {
    DrawSwitch(_soundFace.Get(), _soundLabel.Get(), GameSettings::SoundOn());
    DrawSwitch(_vibrationFace.Get(), _vibrationLabel.Get(), GameSettings::VibrationOn());
}

// Face and label are handled independently, so a switch with only one of them still shows its
// state.
void PanelSettings::DrawSwitch(engine::Image* face, engine::Text* label, bool on) const {
    if (face) face->SetColor(on ? onColor : offColor);
    if (label) label->SetText(on ? "ON" : "OFF");
}
