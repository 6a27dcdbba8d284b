#include "game/framework/processor_deferred_operation.h"

#include <algorithm>
#include <exception>

#include "engine/core/time.h"

ProcessorDeferredOperation::ProcessorDeferredOperation() { _default.Reset(this); }

void ProcessorDeferredOperation::Append(Item item) { items.push_back(std::make_unique<Item>(std::move(item))); }

void ProcessorDeferredOperation::Add(engine::Action<> action, bool triggerOnce, bool isUnscaledDelta,
                                     float triggerPeriod) {
    Item item;
    item.action = std::move(action);
    item.triggerOnce = triggerOnce;
    item.isUnscaledDelta = isUnscaledDelta;
    item.triggerPeriod = triggerPeriod;
    Append(std::move(item));
}

void ProcessorDeferredOperation::Add(engine::Action<> action, bool triggerOnce) { Add(std::move(action), triggerOnce, 1); }

void ProcessorDeferredOperation::Add(engine::Action<> action, bool triggerOnce, int triggerPeriodFrames) {
    Item item;
    item.action = std::move(action);
    item.triggerOnce = triggerOnce;
    item.triggerPeriodFrames = triggerPeriodFrames;
    Append(std::move(item));
}

void ProcessorDeferredOperation::Remove(const engine::Action<>& action) {
    auto it = std::find_if(items.begin(), items.end(), [&](const std::unique_ptr<Item>& i) { return i->action == action; });
    if (it != items.end()) items.erase(it);
}

void ProcessorDeferredOperation::Update() {
    const float unscaled = engine::Time::UnscaledDeltaTime();
    const float scaled = engine::Time::DeltaTime();
    std::size_t i = 0;
    while (i < items.size()) {
        Item* item = items[i].get();
        if (item->curPeriodBuffer >= item->triggerPeriod && item->curFramesBuffer >= item->triggerPeriodFrames) {
            item->curPeriodBuffer = 0;
            item->curFramesBuffer = 0;
            const engine::Action<> action = item->action;  // the action may remove its own item
            bool failed = false;
            try {
                if (action) action();
            } catch (const std::exception&) {
                failed = true;
            } catch (...) {
                failed = true;
            }
            // The action may have added or removed items: find this one again.
            auto at = std::find_if(items.begin(), items.end(), [&](const std::unique_ptr<Item>& p) { return p.get() == item; });
            if (at == items.end()) {
                i = std::min(i, items.size());  // removed by its own action: go on with what moved up
                continue;
            }
            i = static_cast<std::size_t>(at - items.begin());
            if (failed || item->triggerOnce) {
                items.erase(at);
                continue;
            }
            ++i;
        } else {
            item->curPeriodBuffer += item->isUnscaledDelta ? unscaled : scaled;
            item->curFramesBuffer += 1;
            ++i;
        }
    }
}
