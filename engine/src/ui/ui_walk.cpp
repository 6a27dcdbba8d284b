#include "ui_walk.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"

namespace engine::ui_detail {

namespace {

struct Layer {
    int order;
    std::vector<UiElement> items;
};

struct Inherited {
    float alpha = 1.0f;
    bool blocks = true;
    std::size_t layer = 0;
};

struct Walk {
    std::vector<Layer> layers;
    Vector2 screen{0.0f, 0.0f};
    float scale = 1.0f;

    void Visit(GameObject& go, const UiPlacement& parent, bool isRoot, Inherited in) {
        if (!go.ActiveSelf()) return;
        Canvas* canvas = go.GetComponent<Canvas>();
        if (canvas && !canvas->Enabled()) return;

        UiPlacement here;
        if (isRoot) {
            here = PlaceRootCanvas(go, screen, scale);
        } else {
            const UiPlacement local = PlaceInParent(go, parent.rect);
            here = UiPlacement{parent.toScreen.Compose(local.toScreen), local.rect};
        }
        if (canvas && (isRoot || canvas->OverrideSorting())) {
            layers.push_back(Layer{canvas->SortingOrder(), {}});
            in.layer = layers.size() - 1;
        }
        for (const auto& c : go.Components()) {
            if (!c->IsAlive()) continue;
            if (auto* group = dynamic_cast<CanvasGroup*>(c.get()); group && group->Enabled()) {
                in.alpha *= group->Alpha();
                in.blocks = in.blocks && group->BlocksRaycasts();
            }
        }
        for (const auto& c : go.Components()) {
            if (!c->IsAlive()) continue;
            if (auto* graphic = dynamic_cast<Graphic*>(c.get()); graphic && graphic->Enabled()) {
                Layer& layer = layers[in.layer];
                layer.items.push_back(UiElement{graphic, here, in.alpha, in.blocks, layer.order, scale});
            }
        }
        for (Transform* child : go.transform().Children()) Visit(child->gameObject(), here, false, in);
    }
};

}  // namespace

std::vector<UiElement> CollectUiElements(World& world) {
    const CanvasRegistry* registry = world.FindService<CanvasRegistry>();
    if (!registry) return {};
    Walk walk;
    walk.screen = Vector2(static_cast<float>(world.ScreenWidth()), static_cast<float>(world.ScreenHeight()));
    for (Canvas* root : registry->RootCanvases()) {
        walk.scale = root->ScaleFactor();
        walk.Visit(root->gameObject(), UiPlacement{}, true, Inherited{});
    }
    // Layers were made in hierarchy order; equal orders keep it.
    std::stable_sort(walk.layers.begin(), walk.layers.end(),
                     [](const Layer& a, const Layer& b) { return a.order < b.order; });
    std::vector<UiElement> out;
    for (Layer& layer : walk.layers)
        for (UiElement& e : layer.items) out.push_back(std::move(e));
    return out;
}

}  // namespace engine::ui_detail
