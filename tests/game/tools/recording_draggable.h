// tests/game/tools/recording_draggable.h — a draggable component that writes its drag calls down.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "game/tools/i_draggable.h"

/// Writes "label:start", "label:drag", "label:end" into a shared journal.
class RecordingDraggable : public engine::Behaviour, public IDraggable {
public:
    // Not owned. While it is null the calls are still counted, and only the writing is skipped.
    // Several draggables can share one journal, which then keeps their calls in order.
    std::vector<std::string>* journal = nullptr;
    std::string label = "tool";
    int starts = 0, drags = 0, ends = 0;

    void OnDragStart() override { Note("start", starts); }
    void OnDrag() override { Note("drag", drags); }
    void OnDragEnd() override { Note("end", ends); }

    engine::Transform* Transform() const override { return &transform(); }
    // Ignored: Transform() keeps returning this component's own transform.
    void SetTransform(engine::Transform*) override {}
    bool CanDragged() const override { return canDragged_; }
    void SetCanDragged(bool canDragged) override { canDragged_ = canDragged; }
    bool Dragged() const override { return dragged_; }
    // Just a stored flag. The drag calls below and above do not touch it, so whoever drives the
    // drag has to set it.
    void SetDragged(bool dragged) override { dragged_ = dragged; }

private:
    // Counts first, so the counters hold even without a journal. With the default label, OnDrag()
    // appends "tool:drag".
    void Note(const char* what, int& counter) {
        ++counter;
        if (journal) journal->push_back(label + ":" + what);
    }
    bool canDragged_ = true;
    bool dragged_ = false;
};
