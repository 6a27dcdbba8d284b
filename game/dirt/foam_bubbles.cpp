/*
 * Places a foam bubble on a surface with a bouncing growth and later bursts it with a bouncing
 * shrink. Initialize wakes the hidden object and keeps its growth tween in grow_, so that Remove
 * can end it before starting the shrink. A burst bubble stays burst, because nothing here clears
 * _removed.
 */
#include "game/dirt/foam_bubbles.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/services/haptics.h"
#include "engine/tween/kinds.h"
#include "game/framework/main_data.h"
#include "game/tools/bool_extension.h"

void FoamBubbles::Describe(engine::TypeInfo<FoamBubbles>&) {}

void FoamBubbles::Awake() {
    // Bubbles wait hidden in the sponge's pool until they are placed.
    gameObject().SetActive(false);
}

void FoamBubbles::Initialize(const engine::Vector3& point, engine::Transform* parent) {
    float size = engine::Random::Range(kMinSize, kMaxSize);
    if (parent) {
        const float parentScale = parent->LossyScale().x;
        if (parentScale == 0.0f || !std::isfinite(parentScale)) {
            engine::Log::Info(
                gameObject().Name() +
                ": the surface a bubble is placed on has no x scale; the bubble keeps its own size");
        } else {
            // The division cancels the parent's scale, leaving the same world width on any
            // surface: a size of 0.8 under a scale of 2 gives 0.8 / 2 * 17.5 = 7 locally, which is
            // 14 in the world.
            size = size / parentScale * kParentScale;
        }
    }
    const float growTime = engine::Random::Range(kMinGrow, kMaxGrow);
    const int angle = engine::Random::Range(0, 360);

    engine::Transform& t = transform();
    gameObject().SetActive(true);
    // The parent comes before the scale, because the tweened size is local and was worked out for
    // this parent.
    t.SetParent(parent, true);
    t.SetPosition(point);
    t.SetLocalScale(engine::Vector3(0.0f));
    grow_ = engine::tween::Scale(&t, size, growTime).SetEase(engine::Ease::OutBounce);
    // The bubble sits on `point`, so turning it about the world x axis through that point only
    // turns it in place.
    t.Rotate(engine::Vector3(static_cast<float>(angle), 0.0f, 0.0f), true);

    if (BoolExtension::Probability(kPlaceHapticChance))
        if (const MainData* data = MainData::Data()) engine::Haptics::Play(data->SpongeHaptic());
}

void FoamBubbles::Remove() {
    // The bubble can be touched again while it shrinks; this keeps the haptic and the tween from
    // starting over.
    if (_removed) return;
    _removed = true;
    if (BoolExtension::Probability(kBurstHapticChance))
        if (const MainData* data = MainData::Data()) engine::Haptics::Play(data->TubeHaptic());

    grow_.Kill();
    grow_ = engine::Tween();  // lets the tween service reuse the grow tween's state
    // The shrink can end over a second later, so its callback holds a reference that can turn
    // null, not `this`.
    const engine::Ref<engine::GameObject> self(&gameObject());
    engine::tween::Scale(&transform(), 0.0f, engine::Random::Range(kMinShrink, kMaxShrink))
        .SetEase(engine::Ease::InBounce)
        .OnComplete([self] {
            if (engine::GameObject* go = self.Get()) go->SetActive(false);
        });
}
