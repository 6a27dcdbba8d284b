#include "game/framework/processor_deferred_operation.h"

#include <algorithm>
#include <exception>

#include "engine/core/time.h"

ProcessorDeferredOperation::ProcessorDeferredOperation() {
    _default.Reset(this);
}

void ProcessorDeferredOperation::Append(Item item) {
    auto slot = std::make_unique<Slot>();
    slot->item = std::move(item);
    slot->serial = ++serials_;
    items.push_back(std::move(slot));
}

void ProcessorDeferredOperation::Add(engine::Action<> action, bool triggerOnce, bool isUnscaledDelta,
                                     float triggerPeriod) {
    Item item;
    item.action = std::move(action);
    item.triggerOnce = triggerOnce;
    item.isUnscaledDelta = isUnscaledDelta;
    item.triggerPeriod = triggerPeriod;
    Append(std::move(item));
}

void ProcessorDeferredOperation::Add(engine::Action<> action, bool triggerOnce) {
    Add(std::move(action), triggerOnce, 1);
}

void ProcessorDeferredOperation::Add(engine::Action<> action, bool triggerOnce, int triggerPeriodFrames) {
    Item item;
    item.action = std::move(action);
    item.triggerOnce = triggerOnce;
    item.triggerPeriodFrames = triggerPeriodFrames;
    Append(std::move(item));
}

void ProcessorDeferredOperation::Remove(const engine::Action<>& action) {
    auto it = std::find_if(items.begin(), items.end(),
                           [&](const std::unique_ptr<Slot>& s) { return s->item.action == action; });
    if (it != items.end()) items.erase(it);
}

void ProcessorDeferredOperation::Update() {
    const float unscaled = engine::Time::UnscaledDeltaTime();
    const float scaled = engine::Time::DeltaTime();
    const std::uint64_t pass = ++pass_;
    std::size_t i = 0;
    while (i < items.size()) {
        Slot* slot = items[i].get();
        Item& item = slot->item;
        slot->handledInPass = pass;
        if (item.curPeriodBuffer < item.triggerPeriod || item.curFramesBuffer < item.triggerPeriodFrames) {
            item.curPeriodBuffer += item.isUnscaledDelta ? unscaled : scaled;
            item.curFramesBuffer += 1;
            ++i;
            continue;
        }
        item.curPeriodBuffer = 0;
        item.curFramesBuffer = 0;
        const engine::Action<> action = item.action;  // the action may remove its own item
        const std::uint64_t serial = slot->serial;
        bool failed = false;
        try {
            if (action) action();
        } catch (const std::exception&) {
            failed = true;
        } catch (...) {
            failed = true;
        }
        // Looked up again by its serial: an action that removed its own item has freed it, and an
        // item it added since may sit at the same address.
        auto at = std::find_if(items.begin(), items.end(),
                               [&](const std::unique_ptr<Slot>& s) { return s->serial == serial; });
        if (at != items.end() && (failed || (*at)->item.triggerOnce)) items.erase(at);
        // The action may have added or removed items anywhere: go on with the first one this pass
        // has not handled yet (handled items always come before the others).
        i = 0;
        while (i < items.size() && items[i]->handledInPass == pass) ++i;
    }
}
