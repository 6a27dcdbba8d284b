// The walk over a world's interface shared by ray casts and the draw list: every graphic that is
// enabled, active and under an enabled canvas, in draw order, with what its ancestors add.
#pragma once

#include <vector>

#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui_detail {

struct UiElement {
    Graphic* graphic = nullptr;
    UiPlacement placement;
    /// The product of the canvas groups' alpha above (and at) the graphic.
    float groupAlpha = 1.0f;
    /// False when a canvas group above switches ray casts off.
    bool blocksRaycasts = true;
    int sortingOrder = 0;
    float canvasScale = 1.0f;
};

/// The elements of `world` in draw order (first drawn first).
std::vector<UiElement> CollectUiElements(World& world);

}  // namespace engine::ui_detail
