// game/ui/panel_settings.h — the settings screen: sound and vibration switches.
//
// PanelSettings sits on the settings screen's interface object next to its Panel (panel.h). The
// start screen's settings button opens it over the start screen; a tap outside its box (on the
// full-screen shade, `_outside`) or on its close button closes it again. Each switch is a button
// that flips its setting (game_settings.h: stored and applied at once) and shows the new state:
// its label reads ON or OFF and its face takes the on or off colour.
//
// At creation the stored settings are applied to the world (so a restart keeps the player's
// choice before any sound plays) and the switches drawn; each opening draws them again.
#pragma once

#include "engine/assets/fields.h"
#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ui/panel.h"

class PanelSettings : public engine::Behaviour {
public:
    /// The panel on this object (found at creation).
    ::Panel* Panel() const { return _panel.Get(); }

    /// Opens the screen (the start screen's settings button).
    void Open();
    /// The close button's and the outside tap's handler.
    void HandleOnCloseClick();
    /// The switches' handlers: flip the setting.
    void HandleOnSoundToggleClick();
    void HandleOnVibrationToggleClick();

    /// Content fields "_soundToggle", "_vibrationToggle", "_closeButton", "_outside" (buttons),
    /// "_soundFace", "_vibrationFace" (images), "_soundLabel", "_vibrationLabel" (texts),
    /// "onColor", "offColor".
    static void Describe(engine::TypeInfo<PanelSettings>& t);

    engine::Color onColor{0.24f, 0.75f, 0.35f, 1.0f};
    engine::Color offColor{0.55f, 0.57f, 0.62f, 1.0f};

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void Redraw();
    void DrawSwitch(engine::Image* face, engine::Text* label, bool on) const;
    /// A tap on a screen that is still appearing or already closing is not for it.
    bool IgnoresTaps() const;

    engine::Ref<::Panel> _panel;
    engine::Ref<engine::Button> _soundToggle;
    engine::Ref<engine::Button> _vibrationToggle;
    engine::Ref<engine::Button> _closeButton;
    engine::Ref<engine::Button> _outside;
    engine::Ref<engine::Image> _soundFace;
    engine::Ref<engine::Image> _vibrationFace;
    engine::Ref<engine::Text> _soundLabel;
    engine::Ref<engine::Text> _vibrationLabel;
};
