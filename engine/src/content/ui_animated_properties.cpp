// The interface properties that animation clips can drive (panels fade, tint and slide).
#include <string>
#include <utility>

#include "engine/anim/animated_property.h"
#include "engine/content/engine_types.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

template <class G>
void RegisterGraphicColor(const char* type) {
    AnimatedProperties::RegisterColor<G>(
        type, "color", [](const G& g) { return g.Color(); },
        [](G& g, const engine::Color& c) { g.SetColor(c); });
}

void RegisterAll() {
    AnimatedProperties::RegisterFloat<CanvasGroup>(
        "CanvasGroup", "alpha", [](const CanvasGroup& g) { return g.Alpha(); },
        [](CanvasGroup& g, float a) { g.SetAlpha(a); });

    // "Graphic" takes the object's first graphic, whichever kind it is.
    RegisterGraphicColor<Graphic>("Graphic");
    RegisterGraphicColor<Image>("Image");
    RegisterGraphicColor<Text>("Text");

    AnimatedProperty position;
    position.type = "RectTransform";
    position.name = "anchoredPosition";
    position.channels = {"x", "y"};
    position.find = [](GameObject& go) -> Object* { return go.GetComponent<RectTransform>(); };
    position.read = [](Object& o, float* v) {
        const Vector2& p = static_cast<RectTransform&>(o).AnchoredPosition();
        v[0] = p.x, v[1] = p.y;
    };
    position.write = [](Object& o, const float* v) {
        static_cast<RectTransform&>(o).SetAnchoredPosition(Vector2(v[0], v[1]));
    };
    AnimatedProperties::Register(std::move(position));
}

}  // namespace

void RegisterUiAnimatedProperties() {
    // The property registry is process-wide and keeps every entry it was given: register once,
    // however many worlds are made.
    static const bool registered = [] {
        RegisterAll();
        return true;
    }();
    (void)registered;
}

}  // namespace engine
