// game/tools/i_draggable.h — what the drag detectors drive, and a weak reference to it.
//
// IDraggable is implemented by every hand tool and by the horseshoe (through DraggedObject). The
// detectors (FreeDragController, DragController) call its three drag operations from the physics
// step; the stages read and write CanDragged to hand the pointer from one tool to the next.
//
// DraggableRef holds an IDraggable the way every other reference in the game is held: weakly, so
// that a tool destroyed while a stage or a detector still names it reads as empty instead of
// dangling. Implementers that are engine Objects (every component) are tracked through their
// life token; an IDraggable that is not an engine Object is held as a plain pointer and its owner
// answers for its lifetime.
#pragma once

#include <memory>

#include "engine/core/object.h"

namespace engine {
class Transform;
}

class IDraggable {
public:
    virtual ~IDraggable() = default;

    /// A drag of this object begins.
    virtual void OnDragStart() = 0;
    /// One drag step while the drag lasts (once per physics step).
    virtual void OnDrag() = 0;
    /// The drag ends.
    virtual void OnDragEnd() = 0;

    /// The object's transform (not owned).
    virtual engine::Transform* Transform() const = 0;
    virtual void SetTransform(engine::Transform* transform) = 0;
    /// The object accepts drags now.
    virtual bool CanDragged() const = 0;
    virtual void SetCanDragged(bool canDragged) = 0;
    /// A drag of the object is in progress.
    virtual bool Dragged() const = 0;
    virtual void SetDragged(bool dragged) = 0;
};

/// A weak reference to an IDraggable; reads as nullptr once its object is destroyed.
class DraggableRef {
public:
    DraggableRef() = default;
    DraggableRef(std::nullptr_t) {}
    DraggableRef(IDraggable* draggable) { Reset(draggable); }

    void Reset(IDraggable* draggable = nullptr) {
        ptr_ = draggable;
        weak_ = false;
        token_.reset();
        if (!draggable) return;
        // Every component is an engine Object: follow its life through the shared token.
        if (auto* object = dynamic_cast<engine::Object*>(draggable)) {
            if (!object->IsAlive()) {
                ptr_ = nullptr;
                return;
            }
            token_ = object->LifeToken();
            weak_ = true;
        }
    }
    /// The draggable, or nullptr when empty or destroyed.
    IDraggable* Get() const {
        if (weak_) return token_ && token_->object ? ptr_ : nullptr;
        return ptr_;
    }
    IDraggable* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    /// Equal when both read as the same object (two empty references are equal).
    bool operator==(const DraggableRef& other) const { return Get() == other.Get(); }
    bool operator==(const IDraggable* other) const { return Get() == other; }

private:
    std::shared_ptr<engine::detail::LifeToken> token_;
    IDraggable* ptr_ = nullptr;
    bool weak_ = false;
};
