// engine/ui/graphic.h — the base of every drawn interface element: a colour and a hit flag.
//
// A Graphic draws its object's rectangle (rect_transform.h) and is what the event system's ray
// casts hit. It is drawn and hit only while it is enabled, its object is active in hierarchy and
// it sits under an enabled canvas; a colour alpha of 0 hides it but it still takes hits (an
// invisible full-screen touch area is a transparent image). It is not hit when raycastTarget is
// off or a canvas group above it blocks no ray casts. Image and Text are the kinds that exist.
//
// Colour is the graphic's own state (tweens and tests read and write it). Tint is a second
// multiplier that buttons set to show their pressed/disabled look; it never changes Color().
// The drawn colour is Color() x Tint(), with the alpha also multiplied by the canvas groups above.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math.h"

namespace engine {

class RectTransform;
template <class T>
class TypeInfo;

class Graphic : public Behaviour {
public:
    /// Components nominally 0..1; the alpha multiplies with the canvas groups' alpha when drawn.
    const engine::Color& Color() const { return color_; }
    void SetColor(const engine::Color& c) { color_ = c; }
    /// Whether ray casts (pointer events) can hit this graphic.
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

    /// The colour a button multiplies in (white = none); see the file comment.
    const engine::Color& Tint() const { return tint_; }
    void SetTint(const engine::Color& c) { tint_ = c; }

    /// The object's RectTransform, or nullptr (the element then fills its parent).
    RectTransform* rectTransform() const;

    /// Content fields "color", "raycastTarget" (the tint is run-time state).
    static void Describe(TypeInfo<Graphic>& t);

protected:
    Graphic() = default;

private:
    engine::Color color_ = engine::Color::White();
    engine::Color tint_ = engine::Color::White();
    bool raycastTarget_ = true;
};

}  // namespace engine
