/*
 * Gates a drag with two flags: a start or an end needs CanDragged, a step also needs the Dragged
 * that the start set.
 */
#include "game/tools/dragged_object.h"

#include <stdexcept>

#include "game/tools/touch_manager.h"

void DraggedObject::Describe(engine::TypeInfo<DraggedObject>& t) {
    t.Field("_speed", &DraggedObject::_speed);
}

void DraggedObject::Awake() {
    // Both helpers exist before the hook runs, so an OnAwake override can use them.
    _dragMovement = std::make_unique<DragMovement>(transform());
    _speedometer = std::make_unique<Speedometer>(transform());
    OnAwake();
}

void DraggedObject::OnAwake() {
    SetCanDragged(true);
}

void DraggedObject::SetTransform(engine::Transform*) {
    throw std::logic_error("DraggedObject: the transform cannot be replaced");
}

void DraggedObject::OnDragStart() {
    if (!CanDragged()) return;
    // Cleared before the grab, so slide gathered earlier does not shift this drag.
    if (TouchManager* touch = TouchManager::Default()) touch->ClearDelta();
    SetDragged(true);
    if (_dragMovement) _dragMovement->Set();
}

void DraggedObject::OnDrag() {
    if (!CanDragged() || !Dragged()) return;
    const TouchManager* touch = TouchManager::Default();
    const float x = touch ? touch->DeltaX() : 0.0f;
    const float y = touch ? touch->DeltaY() : 0.0f;
    if (_dragMovement) _dragMovement->Move(x, y, _speed);
    // Measured after Move, so this step's glide counts.
    if (_speedometer) _speedometer->Calculate();
}

void DraggedObject::OnDragEnd() {
    if (!CanDragged()) return;
    if (_speedometer) _speedometer->SetSpeed(0.0f);
    SetDragged(false);
}
