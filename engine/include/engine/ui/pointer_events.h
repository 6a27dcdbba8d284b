// engine/ui/pointer_events.h — what a pointer event carries, and the interfaces that receive them.
//
// A component takes part in pointer events by also deriving from one or more of the handler
// interfaces below; the event system (event_system.h) finds handlers by walking up from the
// graphic under the pointer and calls every active handler component of the object it finds.
// Handlers run inside FramePhase::UIEvents (after the fixed steps, before Update) and may destroy
// objects or deactivate panels: the event system holds everything weakly.
//
// The pointer is the primary button or the touch (one pointer). Positions and deltas are screen
// pixels from the bottom-left corner.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

/// The state of the pointer as an event sees it.
struct PointerEventData {
    /// Where the pointer is now.
    Vector2 position{0.0f, 0.0f};
    /// Movement since the previous event of this press (press, drag or release): a drag event
    /// carries the movement since the previous drag event, the first one since the press, so the
    /// deltas of one drag add up to its whole movement.
    Vector2 delta{0.0f, 0.0f};
    /// Where the press went down.
    Vector2 pressPosition{0.0f, 0.0f};
    /// The graphic's object under the pointer now (empty over nothing).
    Ref<GameObject> pointerOver;
    /// The object that took the press (its down handler, or its click handler when it has no down
    /// handler); empty once a drag has taken the press over from it.
    Ref<GameObject> pointerPress;
    /// The graphic's object under the pointer when it went down.
    Ref<GameObject> rawPointerPress;
    /// The object receiving drag events (found from the press target), or empty.
    Ref<GameObject> pointerDrag;
    /// True between the begin-drag and the end-drag events.
    bool dragging = false;
    /// True while a release over the pressed object would click it.
    bool eligibleForClick = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    /// The pointer went down over this object (or a child without a down handler of its own).
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    /// The pointer that went down on this object went up (wherever it is now).
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    /// The pointer went down and up over this object.
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    /// A drag of this object begins (the pointer moved past the drag threshold since the press).
    virtual void OnBeginDrag(const PointerEventData& eventData) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    /// The pointer moved during a drag; eventData.delta is the movement since the previous one.
    virtual void OnDrag(const PointerEventData& eventData) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    /// The drag ended (the pointer went up).
    virtual void OnEndDrag(const PointerEventData& eventData) = 0;
};

}  // namespace engine
