// The interface draw list (see draw_list.h).
#include "engine/ui/draw_list.h"

#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui_walk.h"

namespace engine {

namespace {

// Keeps the order of the walk, back to front: the event system reads the same sequence from its
// end to find the topmost hit.
void BuildInto(const std::vector<ui_detail::UiElement>& elements, std::vector<UiDrawItem>& items) {
    items.clear();
    for (const ui_detail::UiElement& e : elements) {
        const Graphic& g = *e.graphic;
        Color color = g.Color() * g.Tint();
        color.a *= e.groupAlpha;
        // Written as a negated test so that a NaN alpha is skipped along with zero and negative
        // ones.
        if (!(color.a > 0.0f)) continue;

        UiDrawItem item;
        item.graphic.Reset(e.graphic);
        item.toScreen = e.placement.toScreen;
        item.rect = e.placement.rect;
        item.color = color;
        item.sortingOrder = e.sortingOrder;
        item.canvasScale = e.canvasScale;
        // The item keeps the layout rectangle in rect, while the corners come from this one, which
        // an image may alter.
        Rect drawn = e.placement.rect;
        if (const auto* image = dynamic_cast<const Image*>(&g)) {
            if (image->Type() == ImageType::Filled) {
                if (!(image->FillAmount() > 0.0f)) continue;
                item.kind = UiDrawKind::FilledImage;
                item.fillAmount = image->FillAmount();
            }
            drawn = image->DrawnRect(drawn);
            item.uv = image->DrawnUv();
            item.texture = image->Sprite();
            item.cornerRadius = image->CornerRadius();
        } else if (const auto* text = dynamic_cast<const Text*>(&g)) {
            if (text->GetText().empty()) continue;
            item.kind = UiDrawKind::Text;
            item.outlineColor = text->OutlineColor();
            // color.a already holds the tint and group alpha, so the outline fades with its text:
            // 0.8 under a text alpha of 0.5 becomes 0.4.
            item.outlineColor.a *= color.a;
            item.outlineWidth = text->OutlineWidth();
        }
        item.corners = UiPlacement{e.placement.toScreen, drawn}.Corners();
        items.push_back(std::move(item));
    }
}

}  // namespace

std::vector<UiDrawItem> BuildUiDrawList(World& world) {
    std::vector<UiDrawItem> items;
    BuildInto(ui_detail::CollectUiElements(world), items);
    return items;
}

UiDrawListBuilder::UiDrawListBuilder() : walk_(std::make_unique<ui_detail::UiWalkBuffers>()) {}
// Defined here, where UiWalkBuffers is a complete type, as unique_ptr needs to delete it.
UiDrawListBuilder::~UiDrawListBuilder() = default;

// Reuses the walk buffers and the item list between calls. The returned reference is to that list,
// so the next Build overwrites what it shows.
const std::vector<UiDrawItem>& UiDrawListBuilder::Build(World& world) {
    BuildInto(ui_detail::CollectUiElements(world, *walk_), items_);
    return items_;
}

}  // namespace engine
