// engine/ui/event_system.h — turns the frame's pointer state into interface events.
//
// One EventSystem per world (world.Service<EventSystem>(); enabling any canvas creates it). In
// FramePhase::UIEvents — after the fixed steps, before Update — it reads the pointer state that
// InputService latched for the frame and sends, in this order within a frame:
//   1. press: pointer-down to the topmost graphic under the pointer, walking up its parents to the
//      first object with an active down handler. The press target is that object (or, with no down
//      handler, the first object with a click handler). The drag target is the first object with
//      an active drag handler, walking up from the same graphic.
//   2. movement while held: once the pointer is DragThreshold() pixels (10) or more from where it
//      went down, begin-drag and the first drag event go to the drag target; afterwards one drag
//      event per frame in which the pointer moved, each carrying the movement since the previous
//      one (the first: since the press). If the press target is not the drag target, it gets its
//      pointer-up when the drag begins and cannot be clicked any more.
//   3. release (after the movement of that frame): pointer-up to the press target; a click to the
//      press target when the graphic under the pointer now leads (walking up) to the same click
//      handler object; then end-drag to the drag target if a drag was going on.
// Topmost means last in draw order: higher sorting order first, then later in the hierarchy
// (see canvas.h). Graphics that are disabled, inactive, under a disabled canvas, raycastTarget
// off, or under a canvas group with blocksRaycasts off are not hit.
// A handler is a component deriving from a handler interface (pointer_events.h) that is enabled
// (behaviours) on an active object; every such component of the chosen object is called, in
// component order. Handlers may destroy or deactivate anything: targets are held weakly and
// every call checks that its component is still alive and active.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class Graphic;
namespace ui_detail {
struct UiWalkBuffers;
}

/// One graphic hit by a ray cast.
struct UiRaycastHit {
    Ref<Graphic> graphic;
    Ref<GameObject> gameObject;
    /// The sorting order of the graphic's layer.
    int sortingOrder = 0;
};

class EventSystem : public WorldService {
public:
    /// Pixels the pointer must move from the press before a drag begins.
    static constexpr float kDefaultDragThreshold = 10.0f;
    /// Order of the dispatch among the FramePhase::UIEvents hooks.
    static constexpr int kHookOrder = 0;

    explicit EventSystem(World& world);
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    /// The current world's event system (created on first use), or nullptr with no world.
    static EventSystem* Current();

    /// Pixels; negative values count as 0.
    void SetDragThreshold(float pixels) { dragThreshold_ = pixels > 0.0f ? pixels : 0.0f; }
    /// While disabled no events are sent; disabling during a press ends it quietly (no up, no click).
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);

    /// One dispatch pass over the latched input (the UIEvents hook calls it once a frame).
    void Process();

    // --- queries (any time) ---
    /// Every graphic that can be hit at `screen` (pixels), topmost first.
    std::vector<UiRaycastHit> RaycastAll(const Vector2& screen) const;
    /// The object of the topmost graphic hit at `screen`, or nullptr.
    GameObject* Raycast(const Vector2& screen) const;
    /// True when a hittable graphic lies under `screen`.
    bool IsPointerOverUI(const Vector2& screen) const { return Raycast(screen) != nullptr; }
    /// True when a hittable graphic lies under this frame's pointer position.
    bool IsPointerOverUI() const;

    // --- the press in progress ---
    /// True from a press until its release.
    bool Pressing() const { return pressing_; }
    bool Dragging() const { return pressing_ && data_.dragging; }
    /// The pointer as the last event saw it (valid while Pressing()).
    const PointerEventData& Pointer() const { return data_; }

private:
    void Press(const Vector2& position);
    void Move(const Vector2& position);
    void Release(const Vector2& position);
    void EndQuietly();

    World& world_;
    World::HookId hook_ = 0;
    float dragThreshold_ = kDefaultDragThreshold;
    bool enabled_ = true;
    bool pressing_ = false;
    PointerEventData data_;
    Vector2 lastEventPosition_{0.0f, 0.0f};
    // Storage of the interface walk behind Raycast, reused from one cast to the next.
    std::unique_ptr<ui_detail::UiWalkBuffers> walk_;
};

}  // namespace engine
