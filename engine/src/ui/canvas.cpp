// Canvas scaling and sorting, and the world's registry of canvases (see canvas.h).
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/event_system.h"

namespace engine {

namespace {
// The next canvas strictly above `canvas`, or nullptr.
Canvas* CanvasAbove(const Canvas& canvas) {
    // The search starts at the parent so that a canvas does not find itself.
    const Transform* parent = canvas.transform().Parent();
    return parent ? parent->gameObject().GetComponentInParent<Canvas>() : nullptr;
}
}  // namespace

void Canvas::SetReferenceResolution(const Vector2& size) {
    // At least 1 on each axis, as ComputeScaleFactor divides by these sizes.
    referenceResolution_ = Vector2(std::max(size.x, 1.0f), std::max(size.y, 1.0f));
}

bool Canvas::IsRootCanvas() const {
    return CanvasAbove(*this) == nullptr;
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    while (Canvas* above = CanvasAbove(*root)) root = above;
    return root;
}

float Canvas::ScaleFactor() const {
    // A nested canvas takes the root's reference resolution and match; its own are not used.
    const Canvas* root = this;
    while (const Canvas* above = CanvasAbove(*root)) root = above;
    const World& w = root->gameObject().scene().world();
    return ComputeScaleFactor(
        Vector2(static_cast<float>(w.ScreenWidth()), static_cast<float>(w.ScreenHeight())),
        root->referenceResolution_, root->matchWidthOrHeight_);
}

// Blends the width and height ratios as logarithms, so doubling and halving weigh the same. A
// 1600x600 screen with an 800x600 reference has ratios 2 and 1: match 0 gives 2, match 1 gives 1,
// and 0.5 gives about 1.41.
float Canvas::ComputeScaleFactor(const Vector2& screenSize, const Vector2& referenceResolution, float match) {
    // A zero-sized screen would otherwise send log2 to minus infinity.
    const float w = std::max(screenSize.x, 1.0f), h = std::max(screenSize.y, 1.0f);
    const float rw = std::max(referenceResolution.x, 1.0f), rh = std::max(referenceResolution.y, 1.0f);
    const float logW = std::log2(w / rw), logH = std::log2(h / rh);
    return std::exp2(math::Lerp(logW, logH, match));
}

void Canvas::OnEnable() {
    World& w = gameObject().scene().world();
    w.Service<CanvasRegistry>().Add(this);
    // The result is not needed; the call makes sure the world has an EventSystem once a canvas is
    // enabled.
    w.Service<EventSystem>();
}

void Canvas::OnDisable() {
    // A null registry just means there is nothing to remove from.
    if (CanvasRegistry* r = gameObject().scene().world().FindService<CanvasRegistry>()) r->Remove(this);
}

// --- registry ---

void CanvasRegistry::Add(Canvas* canvas) {
    if (!canvas) return;
    // Enabling again must not list a canvas twice, or RootCanvases would return it twice.
    for (const Ref<Canvas>& c : canvases_)
        if (c.Get() == canvas) return;
    canvases_.emplace_back(canvas);
}

void CanvasRegistry::Remove(Canvas* canvas) {
    // Also sweeps out entries whose canvas has gone.
    std::erase_if(canvases_, [canvas](const Ref<Canvas>& c) { return !c || c.Get() == canvas; });
}

namespace {
int Depth(const Transform* t) {
    int depth = 0;
    for (; t->Parent(); t = t->Parent()) ++depth;
    return depth;
}

// Whether `a` comes before `b` in hierarchy order (depth first, a parent before its children, the
// scene's roots in their order). Climbs to the common ancestor instead of building paths, so a
// sort by it allocates nothing.
bool BeforeInHierarchy(const GameObject& a, const GameObject& b) {
    const Transform* x = &a.transform();
    const Transform* y = &b.transform();
    const int depthA = Depth(x), depthB = Depth(y);
    // Brings both to the same depth, so that the climb below reaches a shared parent in step.
    for (int d = depthA; d > depthB; --d) x = x->Parent();
    for (int d = depthB; d > depthA; --d) y = y->Parent();
    // The shallower one is the ancestor and comes first. Equal objects give false, as std::sort
    // requires.
    if (x == y) return depthA < depthB;  // one holds the other
    // Stops at siblings, or at two scene roots, whose parents are both null.
    while (x->Parent() != y->Parent()) {
        x = x->Parent();
        y = y->Parent();
    }
    if (x->Parent()) return x->SiblingIndex() < y->SiblingIndex();
    const std::vector<GameObject*>& roots = a.scene().Roots();
    return std::find(roots.begin(), roots.end(), &x->gameObject()) <
           std::find(roots.begin(), roots.end(), &y->gameObject());
}
}  // namespace

std::vector<Canvas*> CanvasRegistry::RootCanvases() const {
    std::vector<Canvas*> out;
    RootCanvases(out);
    return out;
}

void CanvasRegistry::RootCanvases(std::vector<Canvas*>& out) const {
    // Clearing keeps the capacity, so a caller reusing its vector avoids allocating again.
    out.clear();
    for (const Ref<Canvas>& r : canvases_) {
        Canvas* c = r.Get();
        if (c && c->IsActiveAndEnabled() && c->IsRootCanvas()) out.push_back(c);
    }
    // The registry holds canvases in the order they were enabled, so hierarchy order has to be
    // restored here.
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return BeforeInHierarchy(a->gameObject(), b->gameObject());
    });
}

}  // namespace engine
