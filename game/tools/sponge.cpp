/*
 * Turns the drag of a tool into foam: Lather casts a ray from the camera through a world point and
 * puts a pooled bubble where it hits. Start readies the pool and sounds from the settings, so
 * SetSettings has to come before it, and Update builds the rest of the pool a little each frame.
 * The drag hooks drive the particle effect and sounds, and the draggable flag decides what they
 * do. OnStartAnimation queues the tweens that end by setting that flag.
 */
#include "game/tools/sponge.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/tween/kinds.h"
#include "game/tools/bool_extension.h"

void Sponge::Describe(engine::TypeInfo<Sponge>& t) {
    t.Base<DraggedObject>();
}

void Sponge::OnAwake() {
    SetCanDragged(true);
    particle_.Reset(GetComponentInChildren<engine::ParticleSystem>(true));
    _camera.Reset(engine::Camera::Main());
}

void Sponge::Start() {
    // Set ahead of the settings check, so a sponge without settings still follows at this rate.
    _speed = kFollowRate;
    if (!settings_) {
        engine::Log::Info(gameObject().Name() +
                          ": the sponge has no settings; it leaves no foam and is silent");
        return;
    }
    _foamBubbles.Start(settings_->FoamBubble(), transform(), kPoolSize);
    if (ToolSounds* sounds = Sounds()) sounds->Initialize(&transform());
}

void Sponge::Update() {
    // At 16 a frame the 750 bubbles are spread over about 47 frames instead of stalling the first
    // one.
    if (_foamBubbles.Owed() > 0) _foamBubbles.Grow(kFillPerFrame);
}

// The pointer is borrowed from the settings, so callers fetch it anew for each use and test it for
// null.
ToolSounds* Sponge::Sounds() const {
    return settings_ ? settings_->Sounds().get() : nullptr;
}

void Sponge::Lather(float probality) {
    Lather(probality, transform().Position());
}

void Sponge::Lather(float probality, const engine::Vector3& at) {
    // The camera kept at creation; a later main camera stands in once that one is gone.
    const engine::Camera* camera = _camera ? _camera.Get() : engine::Camera::Main();
    if (!camera || !settings_) return;
    // Going through screen space aims the ray at what the sponge covers in the camera's view, not
    // at what lies straight below it.
    const engine::Ray ray = camera->ScreenPointToRay(camera->WorldToScreenPoint(at));
    if (Speed() <= kLatherSpeed) return;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(ray, hit, engine::Physics::kInfinity, settings_->LayerMask())) return;
    // The chance is drawn only after a hit, so a ray that misses the layers uses up no draw.
    if (!BoolExtension::Probability(probality)) return;
    if (_foamBubbles.Empty()) return;
    _foamBubbles.Place(hit.point, hit.transform);
}

void Sponge::OnStartAnimation() {
    engine::Transform* self = &transform();
    // Applied at once, while the growth waits out its delay, so the sponge has no size for the
    // first 2 s.
    self->SetLocalScale(engine::Vector3(0.0f));

    // The callbacks run seconds later, so they hold references they can test instead of a bare
    // pointer to an object that may be gone.
    const engine::Ref<engine::GameObject> object(&gameObject());
    engine::Tween grow = engine::tween::Scale(self, engine::Vector3(1.0f), kGrowDuration)
                             .SetDelay(kGrowDelay)
                             .SetEase(engine::Ease::OutBounce)
                             .OnStart([object] {
                                 if (engine::GameObject* go = object.Get()) go->SetActive(true);
                             });

    const engine::Ref<Sponge> sponge(this);
    // The relative 720 degrees end at 2.5 + 1.0 = 3.5 s, the moment the growth ends (2.0 + 1.5).
    engine::Tween spin = engine::tween::Rotate(self, engine::Vector3(0.0f, 0.0f, 720.0f), kSpinDuration,
                                               engine::RotateMode::Beyond360)
                             .SetRelative()
                             .SetDelay(kSpinDelay)
                             .OnComplete([sponge] {
                                 Sponge* s = sponge.Get();
                                 if (!s) return;
                                 engine::tween::RotateLocal(&s->transform(), engine::Vector3(0.0f),
                                                            kLevelDuration, engine::RotateMode::Fast)
                                     .OnComplete([sponge] {
                                         if (Sponge* done = sponge.Get()) done->SetCanDragged(true);
                                     });
                             });

    _tweens.push_back(grow);
    _tweens.push_back(spin);
    // This plays the whole list, so the method counts on being called once.
    for (const engine::Tween& tween : _tweens) tween.Play();
}

void Sponge::OnDragStart() {
    DraggedObject::OnDragStart();
    if (CanDragged()) {
        if (engine::ParticleSystem* particle = particle_.Get()) particle->Play();
        return;
    }
    if (!gameObject().ActiveSelf()) return;
    // Taken while not draggable (the entrance still running): grabbed now, the entrance goes on.
    SetDragged(true);
    SetCanDragged(true);
    if (_dragMovement) _dragMovement->Set();
}

void Sponge::OnDrag() {
    DraggedObject::OnDrag();
    if (!CanDragged()) return;
    engine::Transform& self = transform();
    engine::Vector3 p = self.Position();
    // Runs after the base has moved the sponge, so it has the last word on height: y = 1.4 becomes
    // 2.
    p.y = engine::math::Clamp(p.y, kMinHeight, kMaxHeight);
    self.SetPosition(p);
    if (ToolSounds* sounds = Sounds()) sounds->Move(Speed());
}

void Sponge::OnDragEnd() {
    if (!CanDragged()) return;
    if (_speedometer) _speedometer->SetSpeed(0.0f);
    SetDragged(false);
    if (engine::ParticleSystem* particle = particle_.Get()) particle->Stop();
    if (ToolSounds* sounds = Sounds()) sounds->Stop(0.0f);
}
