// engine/ui/draw_list.h — what the interface looks like this frame, as a list for the renderer.
//
// BuildUiDrawList walks the root canvases of a world and returns one item per visible graphic, in
// draw order (first drawn first): sorting layers by sorting order (ties in hierarchy order), and
// inside a layer the hierarchy order (parents first, later siblings on top); see canvas.h. A
// graphic is visible when it would be hit were it a raycast target (enabled, active, under an
// enabled canvas) and, in addition, its drawn alpha is above 0, and it is not a filled image at 0
// or a text with an empty string. The renderer draws after the frame's end-of-frame pass
// (FramePhase::Render), so the list reflects the frame's final state.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Graphic;
class World;
namespace ui_detail {
struct UiWalkBuffers;
}

enum class UiDrawKind { Image, FilledImage, Text };

struct UiDrawItem {
    UiDrawKind kind = UiDrawKind::Image;
    /// The element (a Text for UiDrawKind::Text: its string, font size, alignment and outline).
    Ref<Graphic> graphic;
    /// Screen corners of the drawn part in pixels: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector2, 4> corners{};
    /// Local space (canvas units, origin at the pivot) to screen pixels, for glyph layout.
    UiTransform toScreen;
    /// The element's whole local rectangle (before any fill).
    Rect rect;
    /// Texture coordinates of the drawn part (0..1).
    Rect uv{0.0f, 0.0f, 1.0f, 1.0f};
    /// Graphic colour x tint, alpha x canvas groups.
    Color color;
    /// Text only: the outline colour with its alpha x the drawn alpha, and its width in canvas units.
    Color outlineColor;
    float outlineWidth = 0.0f;
    /// 1 except for filled images.
    float fillAmount = 1.0f;
    /// May be empty: a plain colour.
    std::shared_ptr<Texture2D> texture;
    /// Canvas units (multiply by canvasScale for pixels, before the element's own scale).
    float cornerRadius = 0.0f;
    /// The sorting order of the item's layer.
    int sortingOrder = 0;
    /// Screen pixels per canvas unit of the item's root canvas.
    float canvasScale = 1.0f;
};

/// The visible interface of `world`, in draw order.
std::vector<UiDrawItem> BuildUiDrawList(World& world);

/// Builds the same list into storage it keeps between calls, so a renderer that builds it every
/// frame allocates nothing once the storage has grown to the interface's size.
class UiDrawListBuilder {
public:
    UiDrawListBuilder();
    ~UiDrawListBuilder();
    UiDrawListBuilder(const UiDrawListBuilder&) = delete;
    UiDrawListBuilder& operator=(const UiDrawListBuilder&) = delete;

    /// The visible interface of `world`, in draw order; valid until the next Build.
    const std::vector<UiDrawItem>& Build(World& world);

private:
    std::unique_ptr<ui_detail::UiWalkBuffers> walk_;
    std::vector<UiDrawItem> items_;
};

}  // namespace engine
