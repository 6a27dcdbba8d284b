// engine/ui/canvas.h — the root of an interface, drawn over the 3D view, and its sorting.
//
// A Canvas on an object makes that object's subtree an interface. A canvas with no canvas above it
// is a root canvas: its rectangle covers the whole screen and is drawn in screen space over
// everything else (the only render mode). It scales its content from a reference resolution
// (720 x 1280, portrait) to the screen:
//   scale = 2 ^ lerp(log2(screenW / refW), log2(screenH / refH), matchWidthOrHeight)
// so 0 fits the reference width exactly, 1 the reference height, and values between blend the two
// in log space (a screen twice as wide and half as tall is scale 1 at 0.5). The default is 0,
// matching the width: phones held upright are 9:16 or taller, so the width is the tight side, and
// matching it keeps all 720 reference units across the screen while taller screens gain height.
//
// A canvas below another one (a nested canvas) takes its scale from the root. With overrideSorting
// off it sorts with its parent; with it on, its subtree draws and takes hits as a separate layer
// ordered by its own sortingOrder against every other sorting layer (root canvases always sort by
// their own sortingOrder). Equal orders keep hierarchy order. Inside one layer, elements draw in
// hierarchy order: parents before children, later siblings on top. A disabled canvas hides its
// whole subtree.
//
// Enabled canvases register with the world's CanvasRegistry, which the event system and the draw
// list walk; enabling a canvas also creates the world's EventSystem (event_system.h).
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

template <class T>
class TypeInfo;

class Canvas : public Behaviour {
public:
    static constexpr float kReferenceWidth = 720.0f;
    static constexpr float kReferenceHeight = 1280.0f;
    /// See the file comment for why width is matched by default.
    static constexpr float kDefaultMatchWidthOrHeight = 0.0f;

    Canvas() = default;

    /// Reference resolution in canvas units; components below 1 are raised to 1.
    const Vector2& ReferenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(const Vector2& size);
    /// 0 = match the width, 1 = the height; clamped to 0..1.
    float MatchWidthOrHeight() const { return matchWidthOrHeight_; }
    void SetMatchWidthOrHeight(float match) { matchWidthOrHeight_ = math::Clamp01(match); }

    /// Nested canvases only: draw and take hits as a layer of their own (see the file comment).
    bool OverrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool on) { overrideSorting_ = on; }
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    /// True when no canvas sits above this one.
    bool IsRootCanvas() const;
    /// The topmost canvas at or above this one.
    Canvas* RootCanvas();
    /// Screen pixels per canvas unit, from the root canvas's settings and its world's screen size.
    float ScaleFactor() const;

    /// The scale for a screen of `screenSize` pixels: see the file comment.
    static float ComputeScaleFactor(const Vector2& screenSize, const Vector2& referenceResolution,
                                    float match);

    /// Content fields "referenceResolution", "matchWidthOrHeight", "overrideSorting", "sortingOrder".
    static void Describe(TypeInfo<Canvas>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Vector2 referenceResolution_{kReferenceWidth, kReferenceHeight};
    float matchWidthOrHeight_ = kDefaultMatchWidthOrHeight;
    bool overrideSorting_ = false;
    int sortingOrder_ = 0;
};

/// The enabled canvases of one world (world.Service<CanvasRegistry>()).
class CanvasRegistry : public WorldService {
public:
    explicit CanvasRegistry(World& world) : world_(world) {}

    void Add(Canvas* canvas);
    void Remove(Canvas* canvas);
    /// The live root canvases that are enabled and active in hierarchy, in hierarchy order.
    std::vector<Canvas*> RootCanvases() const;
    /// The same into `out` (cleared first), reusing its storage.
    void RootCanvases(std::vector<Canvas*>& out) const;
    World& world() const { return world_; }

private:
    World& world_;
    std::vector<Ref<Canvas>> canvases_;
};

}  // namespace engine
