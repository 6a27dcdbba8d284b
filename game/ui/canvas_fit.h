// game/ui/canvas_fit.h — keeps the whole reference layout on the screen, upright or sideways.
//
// CanvasFit sits beside the root Canvas of the interface. The screens are laid out on a 720 x 1280
// upright reference; matching its width suits phones held upright, which are 9:16 or taller, but
// on a screen wider than 9:16 (a phone held sideways, a desktop window) matching the width makes
// the layout taller than the screen, so the buttons run off its bottom and the widgets pile over
// the middle. CanvasFit therefore matches the width on screens narrower than the reference and the
// height on wider ones: the canvas scale is the smaller of the two ratios and the reference area
// always fits. It sets the canvas's match at creation and again every frame in LateUpdate, before
// the interface is drawn, so a window resized mid-game follows.
#pragma once

#include "engine/assets/fields.h"
#include "engine/core/behaviour.h"

namespace engine {
class Canvas;
}

class CanvasFit : public engine::Behaviour {
public:
    static void Describe(engine::TypeInfo<CanvasFit>&) {}

    /// The match (0 = width, 1 = height) that fits `reference` whole on a `screenW` x `screenH`
    /// screen (pixels): 0 when the screen is as narrow as the reference or narrower, else 1.
    static float FittingMatch(int screenW, int screenH, float referenceW, float referenceH);

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void Fit();
};
