// game/tools/drag_controller.h — drag calls on whatever draggable object lies under the pointer.
//
// One pass (DetectDraggable) handles, in this order: a press this frame picks the first collider
// under the pointer in the layer mask and, if its object has an IDraggable component, starts its
// drag; while the button is held the picked object gets OnDrag (in the press frame too, right after
// OnDragStart); a release this frame ends the drag. Picking does not consult CanDragged: the
// object's own handlers decide what a call does. The stages build one of these from their layer
// mask but drive only the FreeDragController.
#pragma once

#include "engine/core/object.h"
#include "engine/physics/layer_mask.h"
#include "game/tools/i_draggable.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

class DragController {
public:
    /// Takes the main camera of the current world (again at the next pass if there is none yet).
    explicit DragController(engine::LayerMask layerMask);

    /// One detection pass: press, hold, release.
    void DetectDraggable();

    /// The object picked by the last successful press, until its release.
    IDraggable* LastDraggedObject() const { return _lastDraggedObject.Get(); }

    /// The first component of `object` that implements IDraggable, or nullptr.
    static IDraggable* FindDraggable(const engine::GameObject& object);

private:
    void MouseButtonDown();
    void MouseButtonHold();
    void MouseButtonUp();

    engine::Ref<engine::Camera> _camera;
    DraggableRef _lastDraggedObject;
    engine::LayerMask _layerMask;
};
