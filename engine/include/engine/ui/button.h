// engine/ui/button.h — a clickable element: listeners run when the pointer goes down and up on it.
//
// A Button needs a graphic to be hit: one on its own object or on a child (the event system walks
// up from the child to the button). A click fires OnClick() when the pointer was pressed and
// released over the button, the button is enabled, its object active in hierarchy, it is
// interactable, and no canvas group above it switches interaction off; a drag that starts on a
// handler above the button takes the press away and cancels the click. While pressed the target
// graphic (by default the graphic on the button's object) is tinted with PressedColor(); a
// non-interactable button is tinted with DisabledColor(). The tint never changes the graphic's
// own colour (graphic.h).
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"

namespace engine {

template <class T>
class TypeInfo;

/// The listeners of a button's click, run in the order they were added.
class ClickEvent {
public:
    void AddListener(Action<> listener) { event_.Add(std::move(listener)); }
    /// Listeners may call this while the click runs: the ones not yet run are skipped.
    void RemoveAllListeners() { event_.Clear(); }
    int ListenerCount() const { return event_.Count(); }
    /// Runs every listener (listeners added meanwhile wait for the next click).
    void Invoke() { event_.Invoke(); }

private:
    Event<> event_;
};

class Button : public Behaviour,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
public:
    Button() = default;

    ClickEvent& OnClick() { return onClick_; }
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on);
    /// Interactable, enabled and active, with no canvas group above switching interaction off.
    bool IsInteractable() const;
    /// True between a pointer down on the button and the pointer going up.
    bool IsPressed() const { return pressed_; }

    /// The graphic tinted by the button's state; defaults to the graphic on the button's object.
    Graphic* TargetGraphic() const;
    const engine::Color& NormalColor() const { return normalColor_; }
    const engine::Color& PressedColor() const { return pressedColor_; }
    const engine::Color& DisabledColor() const { return disabledColor_; }

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnPointerClick(const PointerEventData& eventData) override;

    /// Content fields "interactable", "targetGraphic", "normalColor", "pressedColor", "disabledColor".
    /// Click listeners are added by code.
    static void Describe(TypeInfo<Button>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    /// Follows interaction switches made elsewhere (canvas groups) in the tint.
    void Update() override;

private:
    void ApplyTint();

    ClickEvent onClick_;
    Ref<Graphic> targetGraphic_;
    engine::Color normalColor_ = engine::Color::White();
    engine::Color pressedColor_{0.78f, 0.78f, 0.78f, 1.0f};
    engine::Color disabledColor_{0.78f, 0.78f, 0.78f, 0.5f};
    bool interactable_ = true;
    bool pressed_ = false;
};

}  // namespace engine
