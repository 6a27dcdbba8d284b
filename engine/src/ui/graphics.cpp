// Graphic, Image and CanvasGroup helpers.
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

void Image::SetFillAmount(float amount) {
    fillAmount_ = std::isnan(amount) ? 0.0f : math::Clamp01(amount);
}

Rect Image::DrawnRect(const Rect& rect) const {
    if (type_ != ImageType::Filled) return rect;
    Rect out = rect;
    out.width = rect.width * fillAmount_;
    if (fillOrigin_ == ImageFillOrigin::Right) out.x = rect.XMax() - out.width;
    return out;
}

Rect Image::DrawnUv() const {
    if (type_ != ImageType::Filled) return Rect{0.0f, 0.0f, 1.0f, 1.0f};
    const float x = fillOrigin_ == ImageFillOrigin::Right ? 1.0f - fillAmount_ : 0.0f;
    return Rect{x, 0.0f, fillAmount_, 1.0f};
}

namespace {
// Calls `f` on each live canvas group of `go` in component order while it answers true; false
// when one answered false. Visited in place: buttons ask on every frame.
template <class F>
bool ForEachGroup(const GameObject& go, const F& f) {
    for (const auto& c : go.Components())
        if (c->IsAlive())
            if (const auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && !f(*g)) return false;
    return true;
}
}  // namespace

float GroupAlphaOf(const GameObject& object) {
    float alpha = 1.0f;
    for (const Transform* t = &object.transform(); t; t = t->Parent())
        ForEachGroup(t->gameObject(), [&](const CanvasGroup& g) {
            if (g.Enabled()) alpha *= g.Alpha();
            return true;
        });
    return alpha;
}

bool GroupsAllowInteraction(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->Parent()) {
        const bool allowed = ForEachGroup(
            t->gameObject(), [](const CanvasGroup& g) { return !(g.Enabled() && !g.Interactable()); });
        if (!allowed) return false;
    }
    return true;
}

}  // namespace engine
