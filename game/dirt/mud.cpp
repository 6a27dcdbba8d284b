/*
 * Keeps a lump in place with a kinematic body and lets physics take over on the first hit, after
 * which a delayed tween shrinks and destroys it. Awake has to supply the body that Start and
 * OnHighlighted use.
 */
#include "game/dirt/mud.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/services/haptics.h"
#include "engine/tween/kinds.h"
#include "game/framework/main_data.h"
#include "game/tools/bool_extension.h"

void Mud::Describe(engine::TypeInfo<Mud>&) {}

void Mud::Awake() {
    engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
    if (!body) {
        engine::Log::Info(gameObject().Name() + ": a mud lump needs a Rigidbody; one is added");
        body = gameObject().AddComponent<engine::Rigidbody>();
    }
    _rigidbody.Reset(body);
    _mouseInput = std::make_unique<MouseInput>();
}

void Mud::Start() {
    if (engine::Rigidbody* body = _rigidbody.Get()) body->SetIsKinematic(true);
}

void Mud::OnHighlighted() {
    engine::Rigidbody* body = _rigidbody.Get();
    // The kinematic flag is the once-only guard: a second ray finds the body dynamic and starts no
    // second tween.
    if (!body || !body->IsKinematic()) return;
    released_ = true;
    body->SetIsKinematic(false);
    body->AddForce(_mouseInput->GetMouseDirection() * kImpulse, engine::ForceMode::Impulse);

    const engine::Ref<engine::GameObject> self(&gameObject());
    engine::tween::Scale(&transform(), engine::Vector3(0.0f), kShrinkDuration)
        .SetDelay(kShrinkDelay)
        .OnComplete([self] {
            // The weak reference covers a lump destroyed before its shrink ends.
            if (engine::GameObject* go = self.Get()) engine::Destroy(go);
        });

    if (BoolExtension::Probability(kHapticChance)) {
        if (const MainData* data = MainData::Data()) engine::Haptics::Play(data->SpatulaHaptic());
    }
}
