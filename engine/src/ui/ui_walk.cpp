/*
 * Turns the canvases of a world into one flat list of graphics in draw order. Each root canvas is
 * walked depth first, and its graphics go into a layer, with a new layer opened wherever a nested
 * canvas overrides sorting. The layers are then ordered by sorting order and joined into the
 * output. All working storage sits in the caller's buffers, so a second walk into the same buffers
 * overwrites the first one's result.
 */
#include "ui_walk.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"

namespace engine::ui_detail {

namespace {

// Passed by value down the hierarchy, so what a child changes never reaches its siblings or its
// parent.
struct Inherited {
    float alpha = 1.0f;
    bool blocks = true;
    std::size_t layer = 0;
};

}  // namespace

struct Walk {
    UiWalkBuffers& buffers;
    Vector2 screen{0.0f, 0.0f};
    float scale = 1.0f;

    std::size_t OpenLayer(int order) {
        auto& layers = buffers.layers_;
        // Growing the vector can move every layer, so references are taken only after this point,
        // and the walk carries layer indices instead.
        if (buffers.usedLayers_ == layers.size()) layers.emplace_back();
        UiWalkBuffers::Layer& layer = layers[buffers.usedLayers_];
        layer.order = order;
        layer.items.clear();
        return buffers.usedLayers_++;
    }

    void Visit(GameObject& go, const UiPlacement& parent, bool isRoot, Inherited in) {
        // Returning here drops the whole subtree, not just this object; a disabled canvas below
        // does the same.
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
        if (canvas && (isRoot || canvas->OverrideSorting())) in.layer = OpenLayer(canvas->SortingOrder());
        // Groups are gathered in a pass of their own before any graphic is emitted, so a group
        // listed after a graphic on the same object still affects it. Nested alphas multiply: 0.5
        // inside 0.5 gives 0.25.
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
                UiWalkBuffers::Layer& layer = buffers.layers_[in.layer];
                layer.items.push_back(UiElement{graphic, here, in.alpha, in.blocks, layer.order, scale});
            }
        }
        for (Transform* child : go.transform().Children()) Visit(child->gameObject(), here, false, in);
    }
};

std::vector<UiElement> CollectUiElements(World& world) {
    UiWalkBuffers buffers;
    CollectUiElements(world, buffers);
    // The explicit move is needed because a member of a local is not moved implicitly on return.
    return std::move(buffers.out_);
}

const std::vector<UiElement>& CollectUiElements(World& world, UiWalkBuffers& buffers) {
    // Cleared before the registry lookup so that a world without canvases yields an empty list
    // rather than the previous result.
    buffers.usedLayers_ = 0;
    buffers.out_.clear();
    const CanvasRegistry* registry = world.FindService<CanvasRegistry>();
    if (!registry) return buffers.out_;
    Walk walk{buffers};
    walk.screen = Vector2(static_cast<float>(world.ScreenWidth()), static_cast<float>(world.ScreenHeight()));
    registry->RootCanvases(buffers.roots_);
    for (Canvas* root : buffers.roots_) {
        walk.scale = root->ScaleFactor();
        walk.Visit(root->gameObject(), UiPlacement{}, true, Inherited{});
    }
    // Layers were made in hierarchy order; equal orders keep it. An insertion sort of their
    // indices: stable, in place, and there are only a few layers.
    std::vector<std::size_t>& order = buffers.layerOrder_;
    order.clear();
    for (std::size_t i = 0; i < buffers.usedLayers_; ++i) {
        std::size_t j = order.size();
        order.push_back(i);
        const int key = buffers.layers_[i].order;
        // Only strictly greater orders shift, which keeps equal ones in place. Orders 0, 5, 0, -1
        // give the indices 3, 0, 2, 1.
        for (; j > 0 && buffers.layers_[order[j - 1]].order > key; --j) order[j] = order[j - 1];
        order[j] = i;
    }
    for (std::size_t i : order)
        for (const UiElement& e : buffers.layers_[i].items) buffers.out_.push_back(e);
    return buffers.out_;
}

}  // namespace engine::ui_detail
