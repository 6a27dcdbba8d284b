// Resolution of interface rectangles to screen pixels (see rect_transform.h).
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace engine {

// Solves screen = origin + axisX * x + axisY * y for x and y by Cramer's rule. With origin (10,
// 10) and axes (2, 0) and (0, 2), the screen point (14, 12) gives det 4, d (4, 2) and the result
// (2, 1).
std::optional<Vector2> UiTransform::Inverse(const Vector2& screen) const {
    const float det = axisX.x * axisY.y - axisY.x * axisX.y;
    // The negated test also rejects a NaN determinant, besides axes that have collapsed onto a
    // line or a point.
    if (!(std::fabs(det) > 1e-12f)) return std::nullopt;
    const Vector2 d = screen - origin;
    return Vector2((d.x * axisY.y - axisY.x * d.y) / det, (axisX.x * d.y - d.x * axisX.y) / det);
}

std::array<Vector2, 4> UiPlacement::Corners() const {
    return {toScreen.Apply({rect.x, rect.y}), toScreen.Apply({rect.x, rect.YMax()}),
            toScreen.Apply({rect.XMax(), rect.YMax()}), toScreen.Apply({rect.XMax(), rect.y})};
}

Vector2 UiPlacement::Center() const {
    return toScreen.Apply(rect.Center());
}

// The point is taken back into local space because the rectangle may be rotated on screen, where
// its axis-aligned bounds would also cover the empty corners around it.
bool UiPlacement::Contains(const Vector2& screen) const {
    const std::optional<Vector2> local = toScreen.Inverse(screen);
    if (!local) return false;
    // Edges count as inside, and a rectangle turned inside out by a negative size still has an area.
    const float x0 = std::min(rect.x, rect.XMax()), x1 = std::max(rect.x, rect.XMax());
    const float y0 = std::min(rect.y, rect.YMax()), y1 = std::max(rect.y, rect.YMax());
    return local->x >= x0 && local->x <= x1 && local->y >= y0 && local->y <= y1;
}

Rect RectTransform::LocalRect() const {
    return Placement().rect;
}

UiPlacement RectTransform::Placement() const {
    return PlacementOf(gameObject());
}

Rect RectTransform::ScreenBounds() const {
    const std::array<Vector2, 4> c = ScreenCorners();
    Vector2 lo = c[0], hi = c[0];
    for (const Vector2& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// A child's local coordinates start at its pivot, so the pivot's place in the parent becomes the
// origin and the rectangle is laid out around zero. Without a RectTransform the child takes over
// the parent's rectangle, but its own rotation and scale still apply.
UiPlacement PlaceInParent(const GameObject& child, const Rect& parentRect) {
    UiPlacement out;
    Vector2 position(0.0f, 0.0f);
    if (const RectTransform* rt = child.GetComponent<RectTransform>()) {
        const Vector2 pmin(parentRect.x, parentRect.y), psize(parentRect.width, parentRect.height);
        const Vector2 aMin = pmin + psize * rt->AnchorMin();
        const Vector2 aMax = pmin + psize * rt->AnchorMax();
        // SizeDelta adds to the span between the anchors. In a parent of (-50, -50, 100, 100),
        // anchors 0 and 1, a delta of -20, a centred pivot and no anchored offset give size 80,
        // position 0 and the rectangle (-40, -40, 80, 80).
        const Vector2 size = aMax - aMin + rt->SizeDelta();
        position = aMin + (aMax - aMin) * rt->Pivot() + rt->AnchoredPosition();
        out.rect = Rect{-rt->Pivot().x * size.x, -rt->Pivot().y * size.y, size.x, size.y};
    } else {
        out.rect = parentRect;
    }
    const Transform& t = child.transform();
    // Each axis is turned in 3D and then loses its z, so a tilt out of the plane foreshortens it:
    // 60 degrees about y halves the width.
    const Vector3 ax = t.LocalRotation() * Vector3(t.LocalScale().x, 0.0f, 0.0f);
    const Vector3 ay = t.LocalRotation() * Vector3(0.0f, t.LocalScale().y, 0.0f);
    out.toScreen = UiTransform{position, Vector2(ax.x, ax.y), Vector2(ay.x, ay.y)};
    return out;
}

// Fills the screen whatever the pivot, ignoring the canvas object's own anchors, rotation and
// scale. At 1920x1080 with factor 2 and a centred pivot the rectangle is (-480, -270, 960, 540)
// and the origin (960, 540), so the left edge lands on 960 - 480 * 2 = 0.
UiPlacement PlaceRootCanvas(const GameObject& canvasObject, const Vector2& screenSize, float scaleFactor) {
    const float s = scaleFactor > 0.0f ? scaleFactor : 1.0f;
    const RectTransform* rt = canvasObject.GetComponent<RectTransform>();
    const Vector2 pivot = rt ? rt->Pivot() : Vector2(0.5f, 0.5f);
    const Vector2 size = screenSize / s;
    UiPlacement out;
    out.rect = Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    out.toScreen = UiTransform{pivot * size * s, Vector2(s, 0.0f), Vector2(0.0f, s)};
    return out;
}

namespace {
Vector2 ScreenSizeOf(const GameObject& object) {
    const World& w = object.scene().world();
    return Vector2(static_cast<float>(w.ScreenWidth()), static_cast<float>(w.ScreenHeight()));
}
}  // namespace

UiPlacement PlacementOf(const GameObject& object) {
    // The chain from `object` up to its root canvas (or the scene root when there is none).
    std::vector<const GameObject*> chain;
    std::size_t rootCanvasAt = static_cast<std::size_t>(-1);
    for (const Transform* t = &object.transform(); t; t = t->Parent()) {
        chain.push_back(&t->gameObject());
        // Overwritten at each canvas met on the way up, so it ends at the outermost one and nested
        // canvases are placed like ordinary children.
        if (t->gameObject().GetComponent<Canvas>()) rootCanvasAt = chain.size() - 1;
    }
    UiPlacement here;
    std::size_t first = chain.size();
    if (rootCanvasAt != static_cast<std::size_t>(-1)) {
        const GameObject& root = *chain[rootCanvasAt];
        here = PlaceRootCanvas(root, ScreenSizeOf(root), root.GetComponent<Canvas>()->ScaleFactor());
        first = rootCanvasAt;
    } else {
        const Vector2 screen = ScreenSizeOf(object);
        here.rect = Rect{0.0f, 0.0f, screen.x, screen.y};
    }
    // Runs from just below the root down to `object` at index 0, since each rectangle depends on
    // its parent's. For a chain of button, panel, canvas it places index 1, then 0; a root canvas
    // itself skips the loop.
    for (std::size_t i = first; i-- > 0;) {
        const UiPlacement local = PlaceInParent(*chain[i], here.rect);
        here = UiPlacement{here.toScreen.Compose(local.toScreen), local.rect};
    }
    return here;
}

std::optional<Vector2> UiScreenCenter(const GameObject& object) {
    if (!object.GetComponentInParent<Canvas>()) return std::nullopt;
    return PlacementOf(object).Center();
}

}  // namespace engine
