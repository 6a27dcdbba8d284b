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
    const Transform* parent = canvas.transform().Parent();
    return parent ? parent->gameObject().GetComponentInParent<Canvas>() : nullptr;
}
}  // namespace

void Canvas::SetReferenceResolution(const Vector2& size) {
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
    const Canvas* root = this;
    while (const Canvas* above = CanvasAbove(*root)) root = above;
    const World& w = root->gameObject().scene().world();
    return ComputeScaleFactor(
        Vector2(static_cast<float>(w.ScreenWidth()), static_cast<float>(w.ScreenHeight())),
        root->referenceResolution_, root->matchWidthOrHeight_);
}

int Canvas::EffectiveSortingOrder() const {
    const Canvas* c = this;
    for (;;) {
        const Canvas* above = CanvasAbove(*c);
        if (!above || c->overrideSorting_) return c->sortingOrder_;
        c = above;
    }
}

float Canvas::ComputeScaleFactor(const Vector2& screenSize, const Vector2& referenceResolution, float match) {
    const float w = std::max(screenSize.x, 1.0f), h = std::max(screenSize.y, 1.0f);
    const float rw = std::max(referenceResolution.x, 1.0f), rh = std::max(referenceResolution.y, 1.0f);
    const float logW = std::log2(w / rw), logH = std::log2(h / rh);
    return std::exp2(math::Lerp(logW, logH, match));
}

void Canvas::OnEnable() {
    World& w = gameObject().scene().world();
    w.Service<CanvasRegistry>().Add(this);
    w.Service<EventSystem>();
}

void Canvas::OnDisable() {
    if (CanvasRegistry* r = gameObject().scene().world().FindService<CanvasRegistry>()) r->Remove(this);
}

// --- registry ---

void CanvasRegistry::Add(Canvas* canvas) {
    if (!canvas) return;
    for (const Ref<Canvas>& c : canvases_)
        if (c.Get() == canvas) return;
    canvases_.emplace_back(canvas);
}

void CanvasRegistry::Remove(Canvas* canvas) {
    std::erase_if(canvases_, [canvas](const Ref<Canvas>& c) { return !c || c.Get() == canvas; });
}

namespace {
// Sibling indices from the scene root down to `object`: sorting them gives hierarchy order.
std::vector<int> HierarchyKey(const GameObject& object) {
    std::vector<int> key;
    const Transform* t = &object.transform();
    for (; t->Parent(); t = t->Parent()) key.push_back(t->SiblingIndex());
    const std::vector<GameObject*>& roots = object.scene().Roots();
    const auto at = std::find(roots.begin(), roots.end(), &t->gameObject());
    key.push_back(static_cast<int>(at - roots.begin()));
    std::reverse(key.begin(), key.end());
    return key;
}
}  // namespace

std::vector<Canvas*> CanvasRegistry::RootCanvases() const {
    struct Entry {
        Canvas* canvas;
        std::vector<int> key;
    };
    std::vector<Entry> entries;
    for (const Ref<Canvas>& r : canvases_) {
        Canvas* c = r.Get();
        if (!c || !c->IsActiveAndEnabled() || !c->IsRootCanvas()) continue;
        entries.push_back({c, HierarchyKey(c->gameObject())});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    std::vector<Canvas*> out;
    out.reserve(entries.size());
    for (const Entry& e : entries) out.push_back(e.canvas);
    return out;
}

}  // namespace engine
