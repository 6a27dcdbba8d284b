/*
 * Turns the button's level into start, step and end calls, with hasDown as the memory between
 * passes: the first held pass only starts a drag, later ones step it.
 */
#include "game/tools/free_drag_controller.h"

#include "engine/platform/input.h"

void FreeDragController::DetectDraggable(IDraggable* draggable) {
    if (!draggable) return;
    _lastDraggedObject.Reset(draggable);
    if (engine::Input::GetMouseButton(0)) {
        if (MouseButtonDown(*draggable)) return;
    } else {
        isHold = false;
    }
    MouseButtonUp();
}

bool FreeDragController::MouseButtonDown(IDraggable& draggable) {
    isHold = draggable.CanDragged();
    if (!isHold) return false;
    MouseButtonHold(draggable);
    return true;
}

void FreeDragController::MouseButtonHold(IDraggable& draggable) {
    if (hasDown) {
        draggable.OnDrag();
    } else {
        draggable.OnDragStart();
        hasDown = true;
    }
}

void FreeDragController::MouseButtonUp() {
    if (!hasDown) return;
    // The object may destroy itself in its drag calls: read it through the weak reference.
    IDraggable* last = _lastDraggedObject.Get();
    // Both members are cleared before the call, so an OnDragEnd that reaches this controller finds
    // no drag in progress.
    _lastDraggedObject.Reset();
    hasDown = false;
    if (last) last->OnDragEnd();
}
