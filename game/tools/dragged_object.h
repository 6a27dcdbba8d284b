// game/tools/dragged_object.h — the base of everything the player drags (tools, the horseshoe).
//
// DraggedObject implements IDraggable so that the stage's drag detector can drive it, and gives
// every subclass the same drag: at drag start the object is grabbed where it is, at its depth in
// front of the camera (the slide of TouchManager is cleared); every drag step glides it towards
// the point under the finger plus the grab offset plus the slide (camera-right × DeltaX,
// camera-up × DeltaY, world units), at the follow rate _speed (1/s), keeps it inside the camera's
// view, and measures its speed; drag end sets the speed to 0 and Dragged to false.
//
// States: not draggable (CanDragged false: every drag call does nothing, so a drag end leaves
// Dragged and Speed as they were), ready, and dragging. Subclasses override OnDragStart/OnDrag
// and call the base first, and repeat the base's work in OnDragEnd instead of calling it; what
// they add runs only while CanDragged is true.
//
// Creation (Awake, final): the mover and the speedometer are built for the object's own
// transform, then the hook OnAwake() runs; the base hook makes the object draggable, so a
// subclass that overrides it without calling the base stays non-draggable until someone sets
// CanDragged. Without a TouchManager in the scene the slide reads 0. The drag calls arrive in the
// physics step (FixedUpdate); main thread only.
#pragma once

#include <memory>

#include "engine/assets/fields.h"
#include "engine/core/behaviour.h"
#include "game/tools/drag_movement.h"
#include "game/tools/i_draggable.h"
#include "game/tools/speedometer.h"

class DraggedObject : public engine::Behaviour, public IDraggable {
public:
    /// Grab (nothing unless CanDragged): clear the slide, Dragged ← true, grab at the pointer.
    void OnDragStart() override;
    /// One drag step (nothing unless CanDragged and Dragged): glide with the slide, measure speed.
    void OnDrag() override;
    /// Drag end (nothing unless CanDragged): Speed ← 0, Dragged ← false.
    void OnDragEnd() override;

    /// The object's own transform.
    engine::Transform* Transform() const final { return &transform(); }
    /// Not supported: throws std::logic_error.
    void SetTransform(engine::Transform* transform) final;
    bool CanDragged() const final { return canDragged_; }
    void SetCanDragged(bool canDragged) final { canDragged_ = canDragged; }
    bool Dragged() const final { return dragged_; }
    void SetDragged(bool dragged) final { dragged_ = dragged; }

    /// The speedometer's speed, world units per second (0 before creation).
    float Speed() const { return _speedometer ? _speedometer->Speed() : 0.0f; }

    /// Content field "_speed" (follow rate, 1/s); subclasses call t.Base<DraggedObject>().
    static void Describe(engine::TypeInfo<DraggedObject>& t);

protected:
    DraggedObject() = default;

    /// Builds the mover and speedometer, then calls OnAwake().
    void Awake() final;
    /// Creation hook. Base: CanDragged ← true.
    virtual void OnAwake();

    /// Follow rate of the drag step, 1/s; 0 unless a subclass (or content) sets it.
    float _speed = 0.0f;
    /// Built at creation for the object's own transform; live as long as the object.
    std::unique_ptr<DragMovement> _dragMovement;
    std::unique_ptr<Speedometer> _speedometer;

private:
    bool dragged_ = false;
    bool canDragged_ = false;
};
