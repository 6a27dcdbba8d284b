// game/tools/hammer.h — the tool of the shoeing stage that drives the nails in.
//
// Not dragged: the horseshoe stays the stage's current tool, and the hoof model calls DriveIn
// every played frame with the shoe's current nail. The hammer is a DraggedObject only for its
// CanDragged switch, which the stage uses to say when the hammer is usable.
//
// While usable, each DriveIn makes the play camera follow the nail, glides the hammer a share
// clamp(Δt × 10, 0, 1) of the way to its striking pose (1.26 below and 0.58 behind the nail, world
// units), and a new press of the pointer (anywhere) starts a strike unless one is running:
//   0     wind-up: world z euler angle +16 degrees over 0.2 s;
//   0.2   the blow's sound (action-end clip HammeringCount of the settings' sound set), then the
//         blow: -24 degrees over 0.1 s;
//   0.3   the nail is pushed 0.09 along its parent's y over 0.05 s, the hammer's haptic preset
//         (MainData) plays, and the hammer turns back to its z angle of the press, the shortest
//         way, over 0.25 s;
//   0.55  the strike's `onEnd` runs, and the next press may strike.
// The nail, `onEnd` and the z angle are those of the press. Tweens use the default ease. A strike
// already running when the hammer becomes unusable runs to its end; one whose hammer is destroyed
// stops silently without its `onEnd`, and a destroyed nail is simply not pushed.
//
// Creation: the base hook makes it draggable (the stage makes it non-draggable and hides it).
// Before its first frame the sound set of Settings is initialised on it. Missing pieces do not
// crash: without Settings (or its sounds) it is silent, without tuning data there is no haptic,
// and DriveIn without a nail does nothing; each says so once.
#pragma once

#include <memory>

#include "engine/assets/fields.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "game/tools/dragged_object.h"
#include "game/tools/hammer_settings.h"

class Hammer : public DraggedObject {
public:
    /// Glide rate towards the striking pose (1/s).
    static constexpr float kGlideRate = 10.0f;
    /// The striking pose: this far below and behind the nail (world y and z).
    static constexpr float kBelowNail = 1.26f;
    static constexpr float kBehindNail = 0.58f;
    /// The strike: angles in degrees, times in seconds, the nail's push in its parent's units.
    static constexpr float kWindUpDegrees = 16.0f;
    static constexpr float kWindUpSeconds = 0.2f;
    static constexpr float kBlowDegrees = 24.0f;
    static constexpr float kBlowSeconds = 0.1f;
    static constexpr float kNailPush = 0.09f;
    static constexpr float kNailPushSeconds = 0.05f;
    static constexpr float kReturnSeconds = 0.25f;
    /// HammeringCount wraps to 0 when this is written.
    static constexpr int kSoundCount = 3;

    /// The settings assigned by the shoeing stage (shared asset); may be null.
    const std::shared_ptr<HammerSettings>& Settings() const { return settings_; }
    void SetSettings(std::shared_ptr<HammerSettings> settings) { settings_ = std::move(settings); }

    /// Index of the blow's sound among the action-end clips; writing 3 stores 0.
    int HammeringCount() const { return hammeringCount_; }
    void SetHammeringCount(int count) { hammeringCount_ = count == kSoundCount ? 0 : count; }

    /// True while a strike runs.
    bool DrivingIn() const { return _driveIn; }

    /// The per-frame call of the hoof model (see the file comment); `onEnd` may be empty.
    void DriveIn(engine::Transform* nail, const engine::Action<>& onEnd);

    /// Content fields: those of DraggedObject ("_speed"), then "Settings" (a HammerSettings, which
    /// the stage replaces with its own) and "HammeringCount".
    static void Describe(engine::TypeInfo<Hammer>& t);

protected:
    void Start() override;

private:
    void Strike(engine::Transform& nail, engine::Action<> onEnd);
    ToolSounds* Sounds() const;

    std::shared_ptr<HammerSettings> settings_;
    bool _driveIn = false;
    int hammeringCount_ = 0;
    bool warnedNoSettings_ = false;
    bool warnedNoNail_ = false;
    bool warnedNoData_ = false;
};
