// game/framework/processor_deferred_operation.h — actions run later, by time, frames or both.
//
// A plain list of timer records walked once per frame (Update). For each item, in order, with
// the number of items read anew at every step (items added during the walk are handled in the
// same walk):
//   - when both its counted time has reached triggerPeriod and its counted frames have reached
//     triggerPeriodFrames: both counts restart at 0, the action runs, and a once-only item is
//     removed; the running frame adds nothing to the counts;
//   - otherwise the last frame's duration (real if isUnscaledDelta, else scaled game time, which
//     stands still at time scale 0) is added to the time and 1 to the frames.
// An action that throws (any C++ exception) loses its item, even a repeating one; the error is
// not reported and the walk goes on with the next item. The panels use it to switch a hidden
// panel off one second after its hide began.
//
// The processor registers itself as Default in its constructor; nothing clears it, but it is a
// weak reference, so Default() reads nullptr once the processor is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

class ProcessorDeferredOperation : public engine::Behaviour {
public:
    struct Item {
        engine::Action<> action;
        bool triggerOnce = false;
        bool isUnscaledDelta = false;
        float triggerPeriod = 0;  // seconds
        int triggerPeriodFrames = 0;
        float curPeriodBuffer = 0;  // seconds counted since adding or the last run
        int curFramesBuffer = 0;    // frames counted since adding or the last run
    };

    ProcessorDeferredOperation();

    /// The most recently constructed processor; nullptr once it is destroyed.
    static ProcessorDeferredOperation* Default() { return _default.Get(); }

    /// A time-based item: runs once `triggerPeriod` seconds have been counted.
    void Add(engine::Action<> action, bool triggerOnce, bool isUnscaledDelta, float triggerPeriod);
    /// A one-frame item: runs in the second pass after adding (the first pass counts one frame).
    void Add(engine::Action<> action, bool triggerOnce);
    /// A frame-based item in scaled time.
    void Add(engine::Action<> action, bool triggerOnce, int triggerPeriodFrames);
    /// Removes the first item whose action equals `action`; nothing when there is none.
    void Remove(const engine::Action<>& action);

    /// The items waiting, in order of adding.
    std::size_t Count() const { return items.size(); }

    static void Describe(engine::TypeInfo<ProcessorDeferredOperation>&) {}

protected:
    void Update() override;

private:
    void Append(Item item);

    // An item boxed with the number of the last pass that handled it, so that the walk can find
    // its place again when an action adds or removes items, and with a serial number that names
    // it: an item added by an action may take the memory of one the action removed.
    struct Slot {
        Item item;
        std::uint64_t handledInPass = 0;
        std::uint64_t serial = 0;  // never reused, unlike the slot's address
    };

    static inline engine::Ref<ProcessorDeferredOperation> _default;
    std::vector<std::unique_ptr<Slot>> items;
    std::uint64_t pass_ = 0;
    std::uint64_t serials_ = 0;
};
