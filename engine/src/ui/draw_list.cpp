// The interface draw list (see draw_list.h).
#include "engine/ui/draw_list.h"

#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui_walk.h"

namespace engine {

std::vector<UiDrawItem> BuildUiDrawList(World& world) {
    std::vector<UiDrawItem> items;
    for (const ui_detail::UiElement& e : ui_detail::CollectUiElements(world)) {
        const Graphic& g = *e.graphic;
        Color color = g.Color() * g.Tint();
        color.a *= e.groupAlpha;
        if (!(color.a > 0.0f)) continue;

        UiDrawItem item;
        item.graphic.Reset(e.graphic);
        item.toScreen = e.placement.toScreen;
        item.rect = e.placement.rect;
        item.color = color;
        item.sortingOrder = e.sortingOrder;
        item.canvasScale = e.canvasScale;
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
            item.outlineColor.a *= color.a;
            item.outlineWidth = text->OutlineWidth();
        }
        item.corners = UiPlacement{e.placement.toScreen, drawn}.Corners();
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace engine
