// game/tools/free_drag_controller.h — turns the primary button into drag calls on a given object.
//
// The stage base calls DetectDraggable once per physics step with its current tool. A drag starts
// in the first step in which the button is held and the object can be dragged (OnDragStart), goes
// on with one OnDrag per such step, and ends (OnDragEnd) in the first step in which the button is
// up or the object can no longer be dragged. The end goes to the object of that step: when the
// stage changes its tool while the button is held, the incoming tool receives the end. A call with
// no object changes nothing. Input is the frame's latched state (engine/platform/input.h), so
// every physics step of one frame sees the same button.
#pragma once

#include "game/tools/i_draggable.h"

class FreeDragController {
public:
    FreeDragController() = default;

    /// One detection pass for `draggable` (nullptr: nothing happens).
    void DetectDraggable(IDraggable* draggable);

    /// The object of the most recent pass; empty again once that pass ended a drag.
    IDraggable* LastDraggedObject() const { return _lastDraggedObject.Get(); }

    /// True after a step in which the button was held and the object could be dragged.
    bool isHold = false;
    /// True while a drag that this controller started is in progress.
    bool hasDown = false;

private:
    /// Starts or continues the drag; false when the object cannot be dragged (so the drag ends).
    bool MouseButtonDown(IDraggable& draggable);
    void MouseButtonHold(IDraggable& draggable);
    void MouseButtonUp();

    DraggableRef _lastDraggedObject;
};
