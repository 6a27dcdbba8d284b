/*
 * Turns the state of mouse button 0 into drag calls on one picked object. A press casts a ray from
 * the camera and stores the draggable it finds, and the hold and release steps act on that stored
 * reference, not on what is under the pointer by then. A press and release seen in one pass
 * therefore still give a start and an end.
 */
#include "game/tools/drag_controller.h"

#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"

DragController::DragController(engine::LayerMask layerMask)
    : _camera(engine::Camera::Main()), _layerMask(layerMask) {}

void DragController::DetectDraggable() {
    MouseButtonDown();
    MouseButtonHold();
    MouseButtonUp();
}

IDraggable* DragController::FindDraggable(const engine::GameObject& object) {
    // Components are tried in their stored order and dead ones are skipped, so the first live
    // match wins.
    for (const auto& component : object.Components())
        if (component->IsAlive())
            if (auto* draggable = dynamic_cast<IDraggable*>(component.get())) return draggable;
    return nullptr;
}

void DragController::MouseButtonDown() {
    if (!engine::Input::GetMouseButtonDown(0)) return;
    // A stage built before the scene's camera takes it at its first press instead.
    if (!_camera) _camera.Reset(engine::Camera::Main());
    if (!_camera) return;
    engine::RaycastHit hit;
    const engine::Ray ray = _camera->ScreenPointToRay(engine::Input::MousePosition());
    if (!engine::Physics::Raycast(ray, hit, engine::Physics::kInfinity, _layerMask) || !hit.transform) return;
    IDraggable* draggable = FindDraggable(hit.transform->gameObject());
    if (!draggable) return;
    _lastDraggedObject.Reset(draggable);
    draggable->OnDragStart();
}

void DragController::MouseButtonHold() {
    if (!engine::Input::GetMouseButton(0)) return;
    if (IDraggable* draggable = _lastDraggedObject.Get()) draggable->OnDrag();
}

void DragController::MouseButtonUp() {
    if (!engine::Input::GetMouseButtonUp(0)) return;
    IDraggable* draggable = _lastDraggedObject.Get();
    // The pick is cleared before the handler runs, so LastDraggedObject is already null inside
    // OnDragEnd.
    _lastDraggedObject.Reset();
    if (draggable) draggable->OnDragEnd();
}
