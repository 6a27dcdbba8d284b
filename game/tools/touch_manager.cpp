/*
 * Accumulates pointer drags into a slide value per axis and reports presses and releases through
 * callbacks. The slide survives between drags and is cleared when the component is enabled or
 * disabled.
 */
#include "game/tools/touch_manager.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/screen.h"
#include "game/framework/main_data.h"

void TouchManager::ClearDelta() {
    _deltaX = 0.0f;
    _deltaY = 0.0f;
}

void TouchManager::OnDrag(const engine::PointerEventData& eventData) {
    const MainData* data = MainData::Data();
    if (!data) {
        // Without the tuning data there is no slide ratio: the slide stays where it is.
        if (!warnedNoTuning_)
            engine::Log::Info("TouchManager: no MainData published; the slide is not accumulated");
        warnedNoTuning_ = true;
        return;
    }
    const float width = static_cast<float>(engine::Screen::Width());
    const float height = static_cast<float>(engine::Screen::Height());
    // Dividing by the screen size makes the slide independent of resolution: 108 pixels on a width
    // of 1080 with ratio 2 add 0.2, and a slide of 0.9 then stops at 1.
    _deltaX = engine::math::Clamp(_deltaX + eventData.delta.x * data->SlideRatioX() / width, -1.0f, 1.0f);
    _deltaY = engine::math::Clamp(_deltaY + eventData.delta.y * data->SlideRatioY() / height, -1.0f, 1.0f);
}

void TouchManager::OnPointerDown(const engine::PointerEventData&) {
    // The callback runs before the flag changes, so a handler still reads the previous isTouch.
    if (PointerDown) PointerDown();
    isTouch = true;
}

void TouchManager::OnPointerUp(const engine::PointerEventData&) {
    if (PointerUp) PointerUp();
    isTouch = false;
}

void TouchManager::OnEnable() {
    ClearDelta();
}

void TouchManager::OnDisable() {
    ClearDelta();
}
