/*
 * Turns a progress ratio into the fill of an image and pulses the bar as a whole. The image is
 * looked up again through its reference in each call, and a null result ends the call.
 */
#include "game/ui/progress_bar.h"

#include "engine/core/transform.h"
#include "engine/tween/kinds.h"

ProgressBar::ProgressBar(engine::Image* bar) : _bar(bar) {
    if (!bar) return;
    bar->SetType(engine::ImageType::Filled);
    bar->SetFillOrigin(engine::ImageFillOrigin::Left);
    bar->SetFillAmount(0.0f);
}

void ProgressBar::Update(float current, float max) {
    engine::Image* bar = _bar.Get();
    if (!bar) return;
    // Update(3, 4) fills 0.75; 5 of 4 gives 1.25, held to 1, and a negative ratio becomes 0.
    const float fill = current / max;
    // 0 / 0 gives NaN, which reads as empty (the comparison below is false for it).
    bar->SetFillAmount(fill > 0.0f ? (fill < 1.0f ? fill : 1.0f) : 0.0f);
}

void ProgressBar::Scaling(float scale, float duration) {
    engine::Image* bar = _bar.Get();
    if (!bar) return;
    engine::Transform* whole = bar->transform().Parent();
    if (!whole) whole = &bar->transform();
    engine::tween::PunchScale(whole, engine::Vector3(scale, scale, scale), duration, 10, 1.0f);
}
