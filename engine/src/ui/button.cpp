// Button clicks and the pressed/disabled tint (see button.h).
#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"

namespace engine {

void Button::SetInteractable(bool on) {
    interactable_ = on;
    // Forgets a held press, so turning the button on again before the release does not show it
    // pressed.
    if (!on) pressed_ = false;
    ApplyTint();
}

bool Button::IsInteractable() const {
    return interactable_ && IsAlive() && IsActiveAndEnabled() && GroupsAllowInteraction(gameObject());
}

Graphic* Button::TargetGraphic() const {
    if (Graphic* g = targetGraphic_.Get()) return g;
    return GetComponent<Graphic>();
}

void Button::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    ApplyTint();
}

// No interactable check: a button disabled during the press must still let go.
void Button::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    onClick_.Invoke();
}

void Button::OnEnable() {
    ApplyTint();
}

void Button::OnDisable() {
    pressed_ = false;
    // Tint multiplies the graphic's color, so white restores it; ApplyTint would leave the
    // disabled color here.
    if (Graphic* g = TargetGraphic()) g->SetTint(engine::Color::White());
}

// Polled because a canvas group above can change whether the button is interactable without
// telling it.
void Button::Update() {
    ApplyTint();
}

void Button::ApplyTint() {
    Graphic* g = TargetGraphic();
    if (!g) return;
    if (!IsInteractable())
        g->SetTint(disabledColor_);
    else
        g->SetTint(pressed_ ? pressedColor_ : normalColor_);
}

}  // namespace engine
