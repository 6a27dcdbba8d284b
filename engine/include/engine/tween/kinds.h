// engine/tween/kinds.h — the tweens the game starts: transforms, values through a getter and a
// setter, and punches.
//
// Every function starts a tween in the world of its target (see tween.h for the timing) and
// returns its handle. Targets are held weakly: a null or destroyed target gives an inactive
// handle, and a target destroyed later kills its tween silently. Durations and delays are seconds
// of scaled game time; angles are degrees. Start values are read when the tween starts (after its
// delay), never at the call.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"

namespace engine {

/// How a rotation tween turns between euler angles.
enum class RotateMode {
    Fast,       // each axis the shortest way (350 -> 10 turns +20)
    Beyond360,  // each axis straight from the start angle to the end angle (350 -> 10 turns -340)
};

namespace tween {

// --- transforms ---
/// World position to `end`.
Tween Move(Transform* target, const Vector3& end, float duration);
/// Local position to `end`.
Tween MoveLocal(Transform* target, const Vector3& end, float duration);
/// One component of the local position; the other two are left as they are each frame.
Tween MoveLocalX(Transform* target, float end, float duration);
Tween MoveLocalY(Transform* target, float end, float duration);
Tween MoveLocalZ(Transform* target, float end, float duration);
/// World euler angles to `endEuler`. With SetRelative the angles are added to the start angles
/// and never shortened, whatever the mode.
Tween Rotate(Transform* target, const Vector3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
/// Local euler angles to `endEuler`; as Rotate otherwise.
Tween RotateLocal(Transform* target, const Vector3& endEuler, float duration,
                  RotateMode mode = RotateMode::Fast);
/// Local scale to `end`.
Tween Scale(Transform* target, const Vector3& end, float duration);
/// Local scale to (end, end, end).
Tween Scale(Transform* target, float end, float duration);

// --- values through a getter and a setter ---
// `lifetime` is the Object whose destruction ends the tween (usually the component that owns the
// value); the getter and setter are only called while it lives. A null lifetime gives an inactive
// handle.
Tween To(Object* lifetime, std::function<float()> getter, std::function<void(float)> setter, float end,
         float duration);
Tween To(Object* lifetime, std::function<Vector2()> getter, std::function<void(Vector2)> setter,
         const Vector2& end, float duration);
Tween To(Object* lifetime, std::function<Vector3()> getter, std::function<void(Vector3)> setter,
         const Vector3& end, float duration);
Tween To(Object* lifetime, std::function<Color()> getter, std::function<void(Color)> setter, const Color& end,
         float duration);

// --- punches ---
/// The path of a punch, as offsets from the start value. Segment i runs from waypoint i-1 (the
/// start value for i = 0) to waypoint i over durations[i] seconds; the last waypoint is zero.
struct PunchPath {
    std::vector<Vector3> waypoints;
    std::vector<float> durations;

    /// The offset at `seconds` after the start, each segment shaped by `ease`; zero at or past the
    /// end.
    Vector3 OffsetAt(float seconds, Ease ease = Ease::OutQuad) const;
};
/// With s = |punch| and N = max(2, int(vibrato * duration)), decay = s / N: waypoint 0 is `punch`;
/// waypoint i (0 < i < N-1), after s -= decay, is `punch` resized to length s (even i) or to
/// s * elasticity pointing the other way (odd i); waypoint N-1 is zero. Segment i lasts
/// 2 * duration * (i + 1) / (N (N + 1)), so they add up to `duration`.
PunchPath MakePunchPath(const Vector3& punch, float duration, int vibrato, float elasticity);

/// Swings the local scale around its start value along MakePunchPath and ends exactly on it. The
/// tween's ease (OutQuad unless set) shapes each segment; SetRelative has no effect.
Tween PunchScale(Transform* target, const Vector3& punch, float duration, int vibrato = 10,
                 float elasticity = 1.0f);
/// As PunchScale, for the local euler angles; ends exactly on the start rotation.
Tween PunchRotation(Transform* target, const Vector3& punch, float duration, int vibrato = 10,
                    float elasticity = 1.0f);

}  // namespace tween
}  // namespace engine
