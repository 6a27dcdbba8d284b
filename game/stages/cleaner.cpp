#include "game/stages/cleaner.h"

#include <functional>
#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/tween/kinds.h"
#include "game/framework/level_manager.h"

void Cleaner::Describe(engine::TypeInfo<Cleaner>& t) {
    t.Property("_layerMask", &Cleaner::SetLayerMaskBits);
    t.Field("_toolPosition", &Cleaner::_toolPosition);
}

bool Cleaner::IsPlayed() {
    const LevelManager* levels = LevelManager::Default();
    return levels && levels->Played();
}

void Cleaner::Awake() {
    _dragController = std::make_unique<DragController>(_layerMask);
    _freeDragController = std::make_unique<FreeDragController>();
    Initialize();
    if (!_currentTool)
        engine::Log::Info(gameObject().Name() +
                          ": the stage has no current tool; the pointer drives nothing");
    OnAwake();
}

void Cleaner::FixedUpdate() {
    if (!IsPlayed()) return;
    _freeDragController->DetectDraggable(_currentTool.Get());
}

void Cleaner::Update() {
    if (!IsPlayed()) return;
    if (VictoryCondition(false) && IsPlayed()) {
        if (!victoryRoutine_.IsRunning()) {
            victoryRoutine_ = engine::StartRoutine(*this, Victory());
        } else if (!warnedVictoryRunning_) {
            warnedVictoryRunning_ = true;
            engine::Log::Info(gameObject().Name() +
                              ": the finish routine left Played set; it is not started again while it runs");
        }
    }
    OnUpdate();
}

engine::Routine Cleaner::Victory() {
    co_await engine::NextFrame();
}

engine::Vector3 Cleaner::RestingPosition(const engine::Vector3& fallback) {
    if (const engine::Transform* rest = _toolPosition.Get()) return rest->LocalPosition();
    if (!warnedNoToolPosition_) {
        warnedNoToolPosition_ = true;
        engine::Log::Info(gameObject().Name() +
                          ": _toolPosition is not set; the incoming tool rests where it is");
    }
    return fallback;
}

void Cleaner::SwitchTools(IDraggable* old, IDraggable* to, engine::Action<> onStart, engine::Action<> onEnd) {
    if (_currentTool.Get() == to) return;
    engine::Transform* toTransform = to ? to->Transform() : nullptr;
    if (!toTransform || !toTransform->IsAlive()) {
        if (!warnedNoTarget_) {
            warnedNoTarget_ = true;
            engine::Log::Info(gameObject().Name() +
                              ": SwitchTools has no tool to hand over to; the current tool stays");
        }
        return;
    }
    if (onStart) onStart();
    _currentTool.Reset(to);
    if (old) old->SetCanDragged(false);
    to->SetCanDragged(false);
    toTransform->gameObject().SetActive(true);

    const engine::Vector3 from = toTransform->LocalPosition();
    const engine::Vector3 rest = RestingPosition(from);
    engine::tween::MoveLocal(toTransform, engine::Vector3(from.x, rest.y, from.z), kRiseDuration);

    if (engine::Transform* oldTransform = old ? old->Transform() : nullptr) {
        const engine::Vector3 away = oldTransform->LocalPosition() + oldTransform->Right() * kLeaveDistance;
        engine::tween::MoveLocal(oldTransform, away, kLeaveDuration).SetDelay(kLeaveDelay);
    }

    // The settle waits for the outgoing move to end. Its clock is a tween of the same delay and
    // length held by the stage rather than the old tool's own tween, so that an outgoing tool
    // destroyed mid-move does not leave the incoming one undraggable for good.
    auto clock = std::make_shared<float>(0.0f);
    const DraggableRef incoming(to);
    const engine::Ref<engine::Transform> incomingTransform(toTransform);
    const engine::Ref<engine::Transform> restRef(_toolPosition.Get());
    engine::tween::To(this, std::function<float()>([clock] { return *clock; }),
                      std::function<void(float)>([clock](float v) { *clock = v; }), 1.0f, kLeaveDuration)
        .SetDelay(kLeaveDelay)
        .OnComplete([incoming, incomingTransform, restRef, rest, onEnd = std::move(onEnd)] {
            engine::Transform* target = incomingTransform.Get();
            if (!target || !incoming) return;
            const engine::Vector3 place = restRef ? restRef->LocalPosition() : rest;
            engine::tween::MoveLocal(target, engine::Vector3(place.x, place.y, target->LocalPosition().z),
                                     kSettleDuration)
                .OnComplete([incoming, onEnd] {
                    IDraggable* tool = incoming.Get();
                    if (!tool) return;
                    tool->SetCanDragged(true);
                    if (onEnd) onEnd();
                });
        });
}
