/*
 * Each drag step first lets the base glide the tool, then adds sound, body jitter, disk spin and
 * vibration on top. Start must run before the first drag, because it sets the follow rate and
 * records the rest position that the jitter is measured from. The sound set is looked up through
 * the settings on every use, so without settings the sound calls are skipped while the motion goes
 * on.
 */
#include "game/tools/grinder.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/services/haptics.h"
#include "game/framework/main_data.h"

void Grinder::Describe(engine::TypeInfo<Grinder>& t) {
    t.Base<DraggedObject>();
    t.Field("_disk", &Grinder::_disk);
    t.Field("_grinder", &Grinder::_grinder);
    t.Field("_ray", &Grinder::_ray);
}

void Grinder::OnAwake() {
    particle_.Reset(GetComponentInChildren<engine::ParticleSystem>(true));
}

// Settings assigned after this has run would be played without being initialised on this
// transform.
void Grinder::Start() {
    if (ToolSounds* sounds = Sounds()) {
        sounds->Initialize(&transform());
    } else if (!warnedNoSettings_) {
        warnedNoSettings_ = true;
        engine::Log::Info(gameObject().Name() + ": the grinder has no settings or sound set; it is silent");
    }
    // Replaces a follow rate loaded from the content field "_speed".
    _speed = kFollowRate;
    if (const engine::Transform* body = _grinder.Get()) {
        _grinderStartPosition = body->LocalPosition();
    } else {
        engine::Log::Info(gameObject().Name() + ": the grinder has no _grinder body; nothing shakes");
    }
    if (!_disk) engine::Log::Info(gameObject().Name() + ": the grinder has no _disk; nothing spins");
}

ToolSounds* Grinder::Sounds() const {
    return settings_ ? settings_->Sounds().get() : nullptr;
}

engine::Ray Grinder::Ray() const {
    const engine::Transform* origin = _ray.Get();
    return engine::Ray(origin ? origin->Position() : transform().Position(), transform().Forward());
}

void Grinder::OnDrag() {
    DraggedObject::OnDrag();
    // The base returns silently when dragging is off, so the check is repeated here to hold back
    // the effects too.
    if (!CanDragged()) return;
    if (ToolSounds* sounds = Sounds()) sounds->Move();
    ShakeGrinder(kShakeSpeed, kShakeDistance);
    RotateDisk(kDiskSpeed);
    if (const MainData* data = MainData::Data()) engine::Haptics::Play(data->GrinderHaptic());
}

void Grinder::ShakeGrinder(float speed, float distance) {
    // Drawn before the body check, so a grinder without a body still uses three numbers of the
    // global random generator.
    const float rx = engine::Random::Range(-1.0f, 1.0f);
    const float ry = engine::Random::Range(-1.0f, 1.0f);
    const float rz = engine::Random::Range(-1.0f, 1.0f);
    engine::Transform* body = _grinder.Get();
    if (!body) return;
    // The reach scales with the frame's real time; a frame of no real time has no reach.
    const float realStep = engine::Time::UnscaledDeltaTime();
    const float k = realStep > 0.0f ? kShakeScale / realStep : 0.0f;
    // With a real frame time of 0.017 s, k is 0.5 and each axis reaches at most 0.05 from rest.
    const engine::Vector3 target = _grinderStartPosition + engine::Vector3(rx, ry, rz) * (distance * k);
    // A 0.02 s step gives 0.5, closing half the gap; the clamp prevents overshooting on long
    // steps.
    const float t = engine::math::Clamp(engine::Time::DeltaTime() * speed, 0.0f, 1.0f);
    const engine::Vector3 current = body->LocalPosition();
    body->SetLocalPosition(current + (target - current) * t);
}

void Grinder::RotateDisk(float speed) {
    if (engine::Transform* disk = _disk.Get())
        disk->Rotate(engine::Vector3(engine::Time::DeltaTime() * speed, 0.0f, 0.0f));
}

void Grinder::OnDragEnd() {
    if (!CanDragged()) return;
    if (_speedometer) _speedometer->SetSpeed(0.0f);
    SetDragged(false);
    if (ToolSounds* sounds = Sounds()) sounds->Stop(0.0f);
    engine::Haptics::StopAll();
}
