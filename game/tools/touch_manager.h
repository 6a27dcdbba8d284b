// game/tools/touch_manager.h — the finger's slide during a drag, as a fraction of the screen.
//
// TouchManager sits on a full-screen interface element below the buttons and receives the event
// system's pointer-down, pointer-up and drag events (they arrive in the frame's UI-event pass,
// between the physics steps and Update). Each drag event adds its movement in pixels, times the
// global slide ratio (MainData), divided by the screen's width (x) or height (y), to the slide;
// each axis saturates at -1 and 1, so movement beyond the limit is lost and movement back counts
// at once. The dragged tools read DeltaX/DeltaY in every drag step and clear them at every drag
// start. Enabling or disabling the component clears them too.
#pragma once

#include "engine/core/event.h"
#include "engine/ui/pointer_events.h"
#include "game/framework/singleton.h"

class TouchManager : public Singleton<TouchManager>,
                     public engine::IDragHandler,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler {
public:
    /// Accumulated horizontal slide, -1..1.
    float DeltaX() const { return _deltaX; }
    /// Accumulated vertical slide, -1..1.
    float DeltaY() const { return _deltaY; }
    /// Sets both slide values to 0.
    void ClearDelta();

    /// A drag event: eventData.delta is the movement in pixels since the previous one.
    void OnDrag(const engine::PointerEventData& eventData) override;
    /// Invokes PointerDown if set, then sets isTouch.
    void OnPointerDown(const engine::PointerEventData& eventData) override;
    /// Invokes PointerUp if set, then clears isTouch.
    void OnPointerUp(const engine::PointerEventData& eventData) override;

    /// True between a pointer-down and the next pointer-up on the element.
    bool isTouch = false;
    /// Called on pointer-down and pointer-up; empty by default.
    engine::Action<> PointerDown;
    engine::Action<> PointerUp;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float _deltaX = 0.0f;
    float _deltaY = 0.0f;
    bool warnedNoTuning_ = false;
};
