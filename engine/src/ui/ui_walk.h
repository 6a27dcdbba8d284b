// The walk over a world's interface shared by ray casts and the draw list: every graphic that is
// enabled, active and under an enabled canvas, in draw order, with what its ancestors add.
#pragma once

#include <vector>

#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class Canvas;
}  // namespace engine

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

/// Storage a walk keeps between calls: once its buffers have grown to the interface's size, a
/// walk allocates nothing (the event system walks on every frame the pointer moves).
struct UiWalkBuffers {
    struct Layer {
        int order = 0;
        std::vector<UiElement> items;
    };
    std::vector<Layer> layers_;  // the first `usedLayers_` are the last walk's; the rest keep capacity
    std::size_t usedLayers_ = 0;
    std::vector<std::size_t> layerOrder_;
    std::vector<Canvas*> roots_;
    std::vector<UiElement> out_;  // the last walk's elements, in draw order
};

/// The elements of `world` in draw order (first drawn first).
std::vector<UiElement> CollectUiElements(World& world);
/// The same walk into `buffers`, reusing their storage; the result lives until the next walk.
const std::vector<UiElement>& CollectUiElements(World& world, UiWalkBuffers& buffers);

}  // namespace engine::ui_detail
