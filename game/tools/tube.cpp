/*
 * Moves a water nozzle with the drag and aims it, and hands out the rays along which it rinses.
 * Each drag step lets the base move the tube, clamps its height, then turns it towards an aim
 * point derived from its offset to a pivot. Sprays and sound follow the drag hooks, which do their
 * own work only while the tube is draggable. The scene references are optional: each is tested
 * before use.
 */
#include "game/tools/tube.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/tools/quaternion3_extension.h"

void Tube::Describe(engine::TypeInfo<Tube>& t) {
    t.Base<DraggedObject>();
    t.Field("_waterPlane", &Tube::_waterPlane);
    t.Field("_pivot", &Tube::_pivot);
    t.Field("_ray", &Tube::_ray);
    t.Field("_point", &Tube::_point);
    t.Field("_rope", &Tube::_rope);
}

void Tube::OnAwake() {
    particle_.Reset(GetComponentInChildren<engine::ParticleSystem>(true));
}

void Tube::Start() {
    _speed = kFollowRate;
    // Keeps the water off until a drag start calls PlaySprays.
    StopSprays();
    if (ToolSounds* sounds = Sounds()) {
        sounds->Initialize(&transform());
    } else {
        WarnOnce(warnedNoSettings_, "has no settings or sound set; it is silent");
    }
}

void Tube::OnEnable() {
    // Runs on each enable, so it undoes an earlier DisableRope.
    if (engine::Transform* rope = _rope.Get()) {
        rope->gameObject().SetActive(true);
    } else {
        WarnOnce(warnedNoRope_, "has no _rope; no hose is shown");
    }
}

void Tube::DisableRope() {
    if (engine::Transform* rope = _rope.Get()) rope->gameObject().SetActive(false);
}

// The caller's flag, not the text, limits the message: Start and OnDrag share warnedNoSettings_,
// so a silent tube logs once and not in each drag step.
void Tube::WarnOnce(bool& warned, const char* what) {
    if (warned) return;
    warned = true;
    engine::Log::Info(gameObject().Name() + ": the tube " + what);
}

ToolSounds* Tube::Sounds() const {
    return settings_ ? settings_->Sounds().get() : nullptr;
}

engine::Vector3 Tube::_forward() const {
    const engine::Transform& nozzle = _ray ? *_ray.Get() : transform();
    // Forward and up are perpendicular unit axes, so the result is about 1.03 long and tilts about
    // 14 degrees below forward.
    return nozzle.Forward() - nozzle.Up() * kNozzleDrop;
}

std::array<engine::Ray, 9> Tube::Rays() const {
    const engine::Transform& nozzle = _ray ? *_ray.Get() : transform();
    const engine::Vector3 origin = nozzle.Position();
    const engine::Vector3 f = _forward();
    const engine::Vector3 r = nozzle.Right();
    const engine::Vector3 u = nozzle.Up();
    // The centre ray must stay first, as callers tell the rays apart by index. The spread is added
    // to the tilted direction: the outer side rays open about 16 degrees from it, while the outer
    // upper ray (-0.25 + 0.3 = 0.05 up) ends just above the nozzle's forward.
    return {engine::Ray(origin, f),
            engine::Ray(origin, f + r * kOuterSpread),
            engine::Ray(origin, f - r * kOuterSpread),
            engine::Ray(origin, f - u * kOuterSpread),
            engine::Ray(origin, f + u * kOuterSpread),
            engine::Ray(origin, f + r * kInnerSpread),
            engine::Ray(origin, f - r * kInnerSpread),
            engine::Ray(origin, f - u * kInnerSpread),
            engine::Ray(origin, f + u * kInnerSpread)};
}

void Tube::PlaySprays() {
    if (engine::ParticleSystem* jet = particle_.Get()) jet->Play();
    if (engine::ParticleSystem* spray = _waterPlane.Get()) spray->Play();
}

void Tube::StopSprays() {
    if (engine::ParticleSystem* jet = particle_.Get()) jet->Stop();
    if (engine::ParticleSystem* spray = _waterPlane.Get()) spray->Stop();
}

void Tube::OnDragStart() {
    DraggedObject::OnDragStart();
    if (CanDragged()) PlaySprays();
}

void Tube::OnDrag() {
    DraggedObject::OnDrag();
    if (!CanDragged()) return;
    engine::Transform& self = transform();
    engine::Vector3 p = self.Position();
    // The clamp comes before Rotate, which reads the height to place the aim point.
    p.y = engine::math::Clamp(p.y, kMinHeight, kMaxHeight);
    self.SetPosition(p);
    Rotate();
    if (ToolSounds* sounds = Sounds()) {
        sounds->Move();
    } else {
        WarnOnce(warnedNoSettings_, "has no settings or sound set; it is silent");
    }
}

void Tube::Rotate() {
    const engine::Transform* pivot = _pivot.Get();
    engine::Transform* point = _point.Get();
    if (!pivot || !point) {
        WarnOnce(warnedNoAim_, "has no _pivot or _point; it does not aim");
        return;
    }
    engine::Transform& self = transform();
    // Only x and y of the offset are used. A tube 2 right of and 1 above the pivot puts the point
    // 7.5 along its own right axis and 3.75 along its up axis.
    const engine::Vector3 offset = self.Position() - pivot->Position();
    point->SetPosition(pivot->Position() + point->Up() * (offset.y * kSweep) +
                       point->Right() * (offset.x * kSweep));
    self.SetRotation(
        Quaternion3Extension::LookRotation(self, point->Position(), engine::Vector3(1.0f), kTurnSpeed));
    // Read back after the turn, so pitch and yaw keep their new values and only the roll is
    // dropped.
    const engine::Vector3 euler = self.EulerAngles();
    self.SetEulerAngles(engine::Vector3(euler.x, euler.y, 0.0f));
}

void Tube::OnDragEnd() {
    // A tube that is not draggable keeps its dragged flag, sprays and sound as they are.
    if (!CanDragged()) return;
    if (_speedometer) _speedometer->SetSpeed(0.0f);
    SetDragged(false);
    StopSprays();
    if (ToolSounds* sounds = Sounds()) sounds->Stop(0.0f);
}
