/*
 * Builds the tweens that move, rotate, scale or punch a Transform, or drive a value through a
 * getter and setter. Each entry point finds a World from the target or lifetime object, then has
 * StartTweenWith build a driver inside a state taken from that world's TweenManager. Nothing is
 * read or written at that moment: the manager calls the driver's Begin for the start value once
 * any delay has passed, then Apply while the tween runs and Finish at its end. A null or dead
 * target gives an inactive Tween, on which the chained setters do nothing.
 */
#include "engine/tween/kinds.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "tween/tween_state.h"
#include "tween/value_driver.h"

namespace engine::tween {

namespace {

using detail::LerpValue;
using detail::TweenDriver;
using detail::TweenLifetime;
using detail::ValueDriver;

// Liveness is tested before the casts, because the scene lookups go through the object. Objects
// that are neither a GameObject nor a Component fall back to the current world. Callers must take
// null as "no tween".
World* WorldOf(Object* object) {
    if (!object || !object->IsAlive()) return nullptr;
    if (auto* go = dynamic_cast<GameObject*>(object)) return &go->scene().world();
    if (auto* c = dynamic_cast<Component*>(object)) return &c->gameObject().scene().world();
    return World::Current();
}

template <class T>
Tween StartValue(Object* lifetime, std::function<T()> getter, std::function<void(T)> setter, const T& end,
                 float duration, typename ValueDriver<T>::Resolver resolve = nullptr) {
    World* world = WorldOf(lifetime);
    // Calling an empty std::function throws, so a missing getter or setter is refused here rather
    // than failing later inside the manager's pass.
    if (!world || !getter || !setter) return Tween();
    return detail::StartTweenWith<ValueDriver<T>>(world, duration, TweenLifetime::Of(lifetime),
                                                  std::move(getter), std::move(setter), end, resolve);
}

// Turns the given angles into an end reached by the shorter way round on each axis. From 350 to 10
// the delta is 20, so the interpolation runs up to 370 instead of back through 340 degrees.
// ValueDriver still writes the given 10 at the finish. A relative end is a plain offset and needs
// no wrapping.
Vector3 ResolveFast(const Vector3& start, const Vector3& end, bool relative) {
    if (relative) return start + end;
    return start + Vector3(math::DeltaAngle(start.x, end.x), math::DeltaAngle(start.y, end.y),
                           math::DeltaAngle(start.z, end.z));
}
// Keeps the angles unwrapped, so going from 0 to 720 makes two full turns.
Vector3 ResolveBeyond360(const Vector3& start, const Vector3& end, bool relative) {
    return relative ? start + end : end;
}

Tween StartRotation(Transform* target, const Vector3& endEuler, float duration, RotateMode mode, bool local) {
    if (!target) return Tween();
    Transform* t = target;  // only called while the Ref in the driver reads alive
    std::function<Vector3()> get;
    std::function<void(Vector3)> set;
    if (local) {
        get = [t] { return t->LocalEulerAngles(); };
        set = [t](Vector3 e) { t->SetLocalEulerAngles(e); };
    } else {
        get = [t] { return t->EulerAngles(); };
        set = [t](Vector3 e) { t->SetEulerAngles(e); };
    }
    // The resolver runs in the driver's Begin, against the angles read then, so a rotation changed
    // during the delay still counts.
    return StartValue<Vector3>(target, std::move(get), std::move(set), endEuler, duration,
                               mode == RotateMode::Fast ? &ResolveFast : &ResolveBeyond360);
}

Tween StartLocalAxis(Transform* target, int axis, float end, float duration) {
    if (!target) return Tween();
    Transform* t = target;
    return StartValue<float>(
        target, [t, axis] { return t->LocalPosition()[axis]; },
        [t, axis](float v) {
            // Reads the whole position again on each write and replaces one component. Tweens on
            // the other axes can therefore run at the same time without undoing each other.
            Vector3 p = t->LocalPosition();
            p[axis] = v;
            t->SetLocalPosition(p);
        },
        end, duration);
}

// Resizes `v` to `length`; a negative length points the other way.
Vector3 WithLength(const Vector3& v, float length) {
    return math::Normalized(v) * length;
}

// Adds a path's offsets to the scale or local euler angles found at Begin, and ends on that same
// start value.
class PunchDriver : public TweenDriver {
public:
    PunchDriver(Transform* target, bool rotation, PunchPath path, float duration)
        : target_(target), rotation_(rotation), path_(std::move(path)), duration_(duration) {}

    bool TargetAlive() const override { return static_cast<bool>(target_); }
    // The relative flag is ignored, since a punch is always an offset from where the target
    // stands.
    void Begin(bool) override {
        Transform* t = target_.Get();
        if (!t) return;
        startRotation_ = t->LocalRotation();
        start_ = rotation_ ? t->LocalEulerAngles() : t->LocalScale();
    }
    // Progress is turned back into seconds because the path's segments are measured in seconds.
    // The ease shapes each swing on its own, not the punch as a whole. With a duration of zero the
    // manager goes straight to Finish and this is not called.
    void Apply(float t, Ease ease) override { Write(start_ + path_.OffsetAt(t * duration_, ease), false); }
    void Finish() override { Write(start_, true); }

private:
    // The last write puts the start rotation back as it was, not as rebuilt from euler angles.
    void Write(const Vector3& v, bool last) {
        Transform* t = target_.Get();
        if (!t) return;
        if (!rotation_)
            t->SetLocalScale(v);
        else if (last)
            t->SetLocalRotation(startRotation_);
        else
            t->SetLocalEulerAngles(v);
    }

    Ref<Transform> target_;
    bool rotation_;
    PunchPath path_;
    // Must be the duration the path was built with, or the segments would not line up with the
    // progress.
    float duration_;
    // Offsets are added to this fixed value, not to the current one, so they do not pile up from
    // frame to frame.
    Vector3 start_{0};
    Quaternion startRotation_{1, 0, 0, 0};
};

Tween StartPunch(Transform* target, const Vector3& punch, float duration, int vibrato, float elasticity,
                 bool rotation) {
    World* world = WorldOf(target);
    if (!world) return Tween();
    // The first duration sets the tween's length in its state; the second lets the driver turn
    // progress into seconds.
    return detail::StartTweenWith<PunchDriver>(world, duration, target, rotation,
                                               MakePunchPath(punch, duration, vibrato, elasticity), duration);
}

}  // namespace

// --- transforms ---

Tween Move(Transform* target, const Vector3& end, float duration) {
    if (!target) return Tween();
    Transform* t = target;
    return StartValue<Vector3>(
        target, [t] { return t->Position(); }, [t](Vector3 p) { t->SetPosition(p); }, end, duration);
}

Tween MoveLocal(Transform* target, const Vector3& end, float duration) {
    if (!target) return Tween();
    Transform* t = target;
    return StartValue<Vector3>(
        target, [t] { return t->LocalPosition(); }, [t](Vector3 p) { t->SetLocalPosition(p); }, end,
        duration);
}

Tween MoveLocalX(Transform* target, float end, float duration) {
    return StartLocalAxis(target, 0, end, duration);
}
Tween MoveLocalY(Transform* target, float end, float duration) {
    return StartLocalAxis(target, 1, end, duration);
}
Tween MoveLocalZ(Transform* target, float end, float duration) {
    return StartLocalAxis(target, 2, end, duration);
}

Tween Rotate(Transform* target, const Vector3& endEuler, float duration, RotateMode mode) {
    return StartRotation(target, endEuler, duration, mode, false);
}

Tween RotateLocal(Transform* target, const Vector3& endEuler, float duration, RotateMode mode) {
    return StartRotation(target, endEuler, duration, mode, true);
}

Tween Scale(Transform* target, const Vector3& end, float duration) {
    if (!target) return Tween();
    Transform* t = target;
    return StartValue<Vector3>(
        target, [t] { return t->LocalScale(); }, [t](Vector3 s) { t->SetLocalScale(s); }, end, duration);
}

Tween Scale(Transform* target, float end, float duration) {
    return Scale(target, Vector3(end), duration);
}

// --- values ---

Tween To(Object* lifetime, std::function<float()> getter, std::function<void(float)> setter, float end,
         float duration) {
    // With a null lifetime WorldOf finds no world, so the tween is inactive and neither function
    // is called. This holds for the other overloads too.
    return StartValue<float>(lifetime, std::move(getter), std::move(setter), end, duration);
}
Tween To(Object* lifetime, std::function<Vector2()> getter, std::function<void(Vector2)> setter,
         const Vector2& end, float duration) {
    return StartValue<Vector2>(lifetime, std::move(getter), std::move(setter), end, duration);
}
Tween To(Object* lifetime, std::function<Vector3()> getter, std::function<void(Vector3)> setter,
         const Vector3& end, float duration) {
    return StartValue<Vector3>(lifetime, std::move(getter), std::move(setter), end, duration);
}
Tween To(Object* lifetime, std::function<Color()> getter, std::function<void(Color)> setter, const Color& end,
         float duration) {
    return StartValue<Color>(lifetime, std::move(getter), std::move(setter), end, duration);
}

// --- punches ---

PunchPath MakePunchPath(const Vector3& punch, float duration, int vibrato, float elasticity) {
    // For a punch of length 1, duration 1, vibrato 4 and elasticity 0.5 there are four waypoints,
    // at 1, -0.375, 0.5 and 0 along the punch, reached in segments of 0.1, 0.2, 0.3 and 0.4
    // seconds.
    PunchPath path;
    // Vibrato counts swings per second, cut to a whole number: 10 over 0.25 seconds gives 2. The
    // minimum of two leaves room for the punch and the return, and keeps the division below away
    // from zero.
    const int n = std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
    float s = math::Magnitude(punch);
    const float decay = s / static_cast<float>(n);
    path.waypoints.reserve(static_cast<std::size_t>(n));
    path.durations.reserve(static_cast<std::size_t>(n));
    const float total = static_cast<float>(n) * static_cast<float>(n + 1);
    for (int i = 0; i < n; ++i) {
        if (i == 0) {
            path.waypoints.push_back(punch);
        } else if (i < n - 1) {
            // Odd waypoints swing to the opposite side, scaled by elasticity; even ones stay on
            // the punch's side at the full decayed length.
            s -= decay;
            path.waypoints.push_back(i % 2 == 0 ? WithLength(punch, s) : WithLength(punch, -s * elasticity));
        } else {
            path.waypoints.push_back(Vector3(0));
        }
        // Segment lengths grow as 1, 2, 3 and so on. Those weights add up to n(n+1)/2, so the
        // factor of 2 over total makes the segments sum to the duration.
        path.durations.push_back(2.0f * duration * static_cast<float>(i + 1) / total);
    }
    return path;
}

// Walks the segments to the one holding this time and eases between its ends. In the example path,
// 0.2 seconds is halfway from 1 to -0.375, which a linear ease puts at 0.3125.
Vector3 PunchPath::OffsetAt(float seconds, Ease ease) const {
    float segmentStart = 0;
    for (std::size_t i = 0; i < waypoints.size(); ++i) {
        const float d = durations[i];
        if (seconds < segmentStart + d) {
            const Vector3 from = i == 0 ? Vector3(0) : waypoints[i - 1];
            const float local = d > 0 ? (seconds - segmentStart) / d : 1.0f;
            return LerpValue(from, waypoints[i], tween::Evaluate(ease, local < 0 ? 0.0f : local));
        }
        segmentStart += d;
    }
    // Reached past the last segment, which rounding in the summed durations can cause, or with an
    // empty path. Zero matches the last waypoint, so there is no jump.
    return Vector3(0);
}

Tween PunchScale(Transform* target, const Vector3& punch, float duration, int vibrato, float elasticity) {
    return StartPunch(target, punch, duration, vibrato, elasticity, false);
}

Tween PunchRotation(Transform* target, const Vector3& punch, float duration, int vibrato, float elasticity) {
    return StartPunch(target, punch, duration, vibrato, elasticity, true);
}

}  // namespace engine::tween
