// engine/ui/rect_transform.h — the 2D layout of an interface element, and where it lands on screen.
//
// A RectTransform sits beside the object's Transform (which every object has) and holds the
// element's rectangle relative to its parent's rectangle:
//   anchorMin, anchorMax  corners of the anchor box, as fractions of the parent's rectangle
//                         (0,0 bottom-left, 1,1 top-right; equal corners anchor to a point);
//   sizeDelta             the element's size minus the anchor box's size (canvas units);
//   pivot                 the point of the element (fractions of its own size) that sits at
//                         the anchor box's pivot-weighted point plus anchoredPosition, and about
//                         which the Transform's local scale and rotation apply;
//   anchoredPosition      offset of the pivot from that point (canvas units).
// Canvas units are reference pixels: the root canvas (canvas.h) spans the screen divided by its
// scale factor, and one canvas unit is ScaleFactor() screen pixels.
//
// Resolution (every query walks the parents up to the root canvas; nothing is cached, so a
// change anywhere is seen at once):
//   - the root canvas's rectangle covers the screen; its own anchors, position and Transform are
//     ignored;
//   - every other element is placed in its parent's rectangle as above, then the object's
//     Transform local scale (x, y) and local rotation apply about the pivot. Rotations are seen
//     as an orthographic view of the rotated plane: a rotation about z turns the rectangle, one
//     about x or y foreshortens it. The Transform's local position is not used by the layout:
//     move an element through its anchoredPosition;
//   - an object with no RectTransform fills its parent's rectangle (anchors 0..1, no size delta);
//   - an object under no canvas is laid out against the screen at one pixel per unit.
// Screen positions are pixels from the bottom-left corner.
//
// Main thread only; read at any time (layout has no phase of its own).
#pragma once

#include <array>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class GameObject;
class Canvas;
template <class T>
class TypeInfo;

/// A 2D affine map from an element's local space (canvas units, origin at its pivot) to screen
/// pixels: p -> origin + axisX * p.x + axisY * p.y.
struct UiTransform {
    Vector2 origin{0.0f, 0.0f};
    Vector2 axisX{1.0f, 0.0f};
    Vector2 axisY{0.0f, 1.0f};

    Vector2 Apply(const Vector2& p) const { return origin + axisX * p.x + axisY * p.y; }
    /// This map after `inner` (inner maps a child's space into this one's).
    UiTransform Compose(const UiTransform& inner) const {
        return {Apply(inner.origin), axisX * inner.axisX.x + axisY * inner.axisX.y,
                axisX * inner.axisY.x + axisY * inner.axisY.y};
    }
    /// The local point that lands on `screen`; empty when the map is degenerate (zero scale).
    std::optional<Vector2> Inverse(const Vector2& screen) const;
};

/// Where an element lands: its local rectangle and the map from local space to screen pixels.
struct UiPlacement {
    UiTransform toScreen;
    /// The element's rectangle in its own local space (canvas units, origin at its pivot).
    Rect rect;
    /// Screen corners: bottom-left, top-left, top-right, bottom-right of the (possibly turned) rectangle.
    std::array<Vector2, 4> Corners() const;
    /// The screen point of the rectangle's centre.
    Vector2 Center() const;
    /// True when `screen` lies inside the rectangle (edges included).
    bool Contains(const Vector2& screen) const;
};

class RectTransform final : public Component {
public:
    RectTransform() = default;

    const Vector2& AnchorMin() const { return anchorMin_; }
    void SetAnchorMin(const Vector2& v) { anchorMin_ = v; }
    const Vector2& AnchorMax() const { return anchorMax_; }
    void SetAnchorMax(const Vector2& v) { anchorMax_ = v; }
    /// Fractions of the element's own size; (0.5, 0.5) is its centre.
    const Vector2& Pivot() const { return pivot_; }
    void SetPivot(const Vector2& v) { pivot_ = v; }
    /// Canvas units.
    const Vector2& AnchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(const Vector2& v) { anchoredPosition_ = v; }
    /// Canvas units: the element's size minus its anchor box's size.
    const Vector2& SizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(const Vector2& v) { sizeDelta_ = v; }
    /// Sets anchorMin and anchorMax together.
    void SetAnchors(const Vector2& min, const Vector2& max) {
        anchorMin_ = min;
        anchorMax_ = max;
    }

    /// The rectangle in local space (canvas units, origin at the pivot), from the parent's size now.
    Rect LocalRect() const;
    /// The resolved placement (see the file comment).
    UiPlacement Placement() const;
    /// Screen corners in pixels: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector2, 4> ScreenCorners() const { return Placement().Corners(); }
    /// The screen point of the rectangle's centre, in pixels.
    Vector2 ScreenCenter() const { return Placement().Center(); }
    /// The axis-aligned screen rectangle holding the corners, in pixels.
    Rect ScreenBounds() const;
    /// True when the screen point (pixels) lies inside the resolved rectangle.
    bool ContainsScreenPoint(const Vector2& screen) const { return Placement().Contains(screen); }

    /// Content fields "anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"
    /// (ui/content_types.cpp).
    static void Describe(TypeInfo<RectTransform>& t);

private:
    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{0.0f, 0.0f};
    Vector2 sizeDelta_{100.0f, 100.0f};
};

/// The placement of any object (with or without a RectTransform; see the file comment).
UiPlacement PlacementOf(const GameObject& object);

/// The placement of `child` inside a parent whose local rectangle is `parentRect`, as a map from
/// the child's local space into the parent's (engine internal: the UI walks share it).
UiPlacement PlaceInParent(const GameObject& child, const Rect& parentRect);

/// The placement of a root canvas on a screen of `screenSize` pixels at `scaleFactor`.
UiPlacement PlaceRootCanvas(const GameObject& canvasObject, const Vector2& screenSize, float scaleFactor);

/// The centre of `object`'s rectangle in screen pixels, or empty when it is under no canvas.
/// Scripts use it to tap an element by name.
std::optional<Vector2> UiScreenCenter(const GameObject& object);

}  // namespace engine
