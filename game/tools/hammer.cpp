/*
 * Glides the hammer to the nail frame by frame and runs a strike as a chain of tweens, each begun
 * by the completion of the one before. DriveIn is the way in and hands the nail to Strike;
 * _driveIn is set there and cleared by the last callback, so two chains cannot overlap. The glide
 * goes on during a strike, since it writes the position while the strike only turns the hammer.
 */
#include "game/tools/hammer.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/services/haptics.h"
#include "engine/tween/kinds.h"
#include "game/camera/camera_controller.h"
#include "game/framework/main_data.h"

void Hammer::Describe(engine::TypeInfo<Hammer>& t) {
    t.Base<DraggedObject>();
    t.Field("Settings", &Hammer::settings_);
    // Bound through the setter, not the field, so a content value of 3 is stored as 0 here too.
    t.Property("HammeringCount", &Hammer::SetHammeringCount);
}

void Hammer::Start() {
    if (ToolSounds* sounds = Sounds()) {
        sounds->Initialize(&transform());
    } else if (!warnedNoSettings_) {
        warnedNoSettings_ = true;
        engine::Log::Info(gameObject().Name() +
                          ": the hammer has no settings or sound set; its blows are silent");
    }
}

ToolSounds* Hammer::Sounds() const {
    return settings_ ? settings_->Sounds().get() : nullptr;
}

void Hammer::DriveIn(engine::Transform* nail, const engine::Action<>& onEnd) {
    if (!CanDragged()) return;
    if (!nail) {
        if (!warnedNoNail_) {
            warnedNoNail_ = true;
            engine::Log::Info(gameObject().Name() + ": the hammer has no nail to drive in");
        }
        return;
    }
    if (CameraController* camera = CameraController::Default()) camera->ChangeTarget(CameraState::Play, nail);

    // The share is taken of the distance still left: a 0.02 s frame covers 0.2 of it, and a frame
    // of 0.1 s or more lands on the pose. Without the upper limit a long frame would overshoot.
    const float t = engine::math::Clamp(engine::Time::DeltaTime() * kGlideRate, 0.0f, 1.0f);
    const engine::Vector3 at = nail->Position();
    const engine::Vector3 target(at.x, at.y - kBelowNail, at.z - kBehindNail);
    const engine::Vector3 position = transform().Position();
    transform().SetPosition(position + (target - position) * t);

    if (engine::Input::GetMouseButtonDown(0) && !_driveIn)
        Strike(*nail, onEnd);  // copied only when a strike starts
}

void Hammer::Strike(engine::Transform& nailTransform, engine::Action<> onEnd) {
    _driveIn = true;
    // Read before the wind-up, because the two relative turns do not cancel: from 10 degrees z
    // goes to 26, then to 2, and only this value brings it back to 10.
    const float startZ = transform().EulerAngles().z;
    // The steps reach the hammer and the nail weakly: a strike whose hammer is destroyed stops
    // (its tweens die with their target), and a destroyed nail is not pushed.
    const engine::Ref<Hammer> self(this);
    const engine::Ref<engine::Transform> nail(&nailTransform);
    engine::tween::Rotate(&transform(), engine::Vector3(0.0f, 0.0f, kWindUpDegrees), kWindUpSeconds)
        .SetRelative()
        .OnComplete([self, nail, startZ, onEnd] {
            Hammer* hammer = self.Get();
            if (!hammer) return;
            if (ToolSounds* sounds = hammer->Sounds()) sounds->ActionEnd(hammer->HammeringCount(), false);
            engine::tween::Rotate(&hammer->transform(), engine::Vector3(0.0f, 0.0f, -kBlowDegrees),
                                  kBlowSeconds)
                .SetRelative()
                .OnComplete([self, nail, startZ, onEnd] {
                    Hammer* h = self.Get();
                    if (!h) return;
                    // The goal is taken from the nail's height at the blow, so pushes add up over
                    // strikes: 0, 0.09, 0.18.
                    if (engine::Transform* n = nail.Get())
                        engine::tween::MoveLocalY(n, n->LocalPosition().y + kNailPush, kNailPushSeconds);
                    if (const MainData* data = MainData::Data()) {
                        engine::Haptics::Play(data->HammerHaptic());
                    } else if (!h->warnedNoData_) {
                        h->warnedNoData_ = true;
                        engine::Log::Info(h->gameObject().Name() +
                                          ": there is no tuning data; the blow does not vibrate");
                    }
                    const engine::Vector3 now = h->transform().EulerAngles();
                    engine::tween::Rotate(&h->transform(), engine::Vector3(now.x, now.y, startZ),
                                          kReturnSeconds, engine::RotateMode::Fast)
                        .OnComplete([self, onEnd] {
                            // The flag is still set while onEnd runs, so a DriveIn made from
                            // inside it cannot start a strike. The hammer is looked up afterwards
                            // because the callback may destroy it.
                            if (onEnd) onEnd();
                            if (Hammer* back = self.Get()) back->_driveIn = false;
                        });
                });
        });
}
