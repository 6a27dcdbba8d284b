/*
 * Plays the spatula's entrance and then drives its drag over a surface. The draggable flag
 * separates the two phases: the last entrance tween sets it, or an early OnDragStart does, and
 * OnDrag and OnDragEnd do their own work only once it is set. In a drag step the first ray both
 * steers the drag plane and decides whether the sounds hear the real speed or zero.
 */
#include "game/tools/spatula.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/tween/kinds.h"

void Spatula::Describe(engine::TypeInfo<Spatula>& t) {
    t.Base<DraggedObject>();
}

void Spatula::OnAwake() {
    particle_.Reset(GetComponentInChildren<engine::ParticleSystem>(true));
}

void Spatula::Start() {
    _speed = kFollowRate;
    if (!settings_) {
        WarnNoSettings();
        return;
    }
    if (ToolSounds* sounds = Sounds()) sounds->Initialize(&transform());
}

void Spatula::WarnNoSettings() {
    if (warnedNoSettings_) return;
    warnedNoSettings_ = true;
    engine::Log::Info(gameObject().Name() +
                      ": the spatula has no settings; it follows no surface and is silent");
}

ToolSounds* Spatula::Sounds() const {
    return settings_ ? settings_->Sounds().get() : nullptr;
}

std::array<engine::Ray, 3> Spatula::Rays() const {
    const engine::Transform& t = transform();
    const engine::Vector3 origin = t.Position();
    const engine::Vector3 forward = t.Forward();
    const engine::Vector3 right = t.Right();
    // An offset of 0.1 along right tilts a ray by atan(0.1), about 5.7 degrees.
    return {engine::Ray(origin, forward), engine::Ray(origin, forward + right * kRaySpread),
            engine::Ray(origin, forward - right * kRaySpread)};
}

void Spatula::OnStartAnimation() {
    engine::Transform* self = &transform();
    const engine::Vector3 workingPose(kWorkingPitch, 0.0f, 0.0f);
    self->SetEulerAngles(engine::Vector3(-90.0f, 0.0f, 0.0f));
    // Zero scale is the start value of the growth, so the object does not flash at full size when
    // it is activated.
    self->SetLocalScale(engine::Vector3(0.0f));

    const engine::Ref<engine::GameObject> object(&gameObject());
    engine::Tween grow = engine::tween::Scale(self, engine::Vector3(1.0f), kEntranceDuration)
                             .SetDelay(kEntranceDelay)
                             .SetEase(engine::Ease::OutBounce)
                             .OnStart([object] {
                                 if (engine::GameObject* go = object.Get()) go->SetActive(true);
                             });

    const engine::Ref<Spatula> spatula(this);
    // Two full turns end in the orientation they began with, so a shortest-way rotation would show
    // no movement; Beyond360 makes the tween run through all 720 degrees.
    engine::Tween spin = engine::tween::Rotate(self, engine::Vector3(0.0f, 0.0f, 720.0f), kEntranceDuration,
                                               engine::RotateMode::Beyond360)
                             .SetRelative()
                             .SetDelay(kEntranceDelay)
                             .OnComplete([spatula, workingPose] {
                                 Spatula* s = spatula.Get();
                                 if (!s) return;
                                 engine::tween::RotateLocal(&s->transform(), workingPose, kTiltDuration,
                                                            engine::RotateMode::Fast)
                                     .OnComplete([spatula] {
                                         if (Spatula* done = spatula.Get()) done->SetCanDragged(true);
                                     });
                             });

    _tweens.push_back(grow);
    _tweens.push_back(spin);
    for (const engine::Tween& tween : _tweens) tween.Play();
}

void Spatula::OnDragStart() {
    DraggedObject::OnDragStart();
    // An already draggable spatula needs nothing beyond the base call; the rest handles a grab
    // before the entrance has finished.
    if (CanDragged()) return;
    // While the object is still inactive the grab is ignored and the entrance plays on.
    if (!gameObject().ActiveSelf()) return;
    // A drag start during the entrance cuts it short: working pose, full size, grabbed now.
    for (const engine::Tween& tween : _tweens) tween.Kill();
    transform().SetLocalEulerAngles(engine::Vector3(kWorkingPitch, 0.0f, 0.0f));
    transform().SetLocalScale(engine::Vector3(1.0f));
    SetDragged(true);
    SetCanDragged(true);
    if (_dragMovement) _dragMovement->Set();
}

void Spatula::OnDrag() {
    DraggedObject::OnDrag();
    if (!CanDragged()) return;
    if (!settings_) {
        WarnNoSettings();
        return;
    }
    // Taken after the base step, so the ray starts from where that step left the spatula.
    const engine::Ray surfaceRay = Rays()[0];
    const engine::LayerMask layers = settings_->LayerMask();
    if (_dragMovement) _dragMovement->Set(surfaceRay, layers);
    const bool overSurface = engine::Physics::Raycast(surfaceRay, engine::Physics::kInfinity, layers);
    if (ToolSounds* sounds = Sounds()) sounds->Move(overSurface ? Speed() : 0.0f);
}

void Spatula::OnDragEnd() {
    if (!CanDragged()) return;
    // The speedometer changes its speed only when it measures, so without this reset the last drag
    // speed would remain readable after release.
    if (_speedometer) _speedometer->SetSpeed(0.0f);
    SetDragged(false);
    if (ToolSounds* sounds = Sounds()) sounds->Stop(0.0f);
}
