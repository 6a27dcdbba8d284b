// engine/anim/animation_curve.h — a keyframed float curve over time.
//
// Keys hold a time (seconds), a value and the slopes arriving at and leaving the key. Between two
// keys the curve is a cubic Hermite segment built from the two values and the first key's out
// slope and the second key's in slope; a key marked constant holds its value up to the next key
// (a step, used for on/off properties such as the active flag). Before the first key the curve
// reads the first value, after the last key the last value. A plain value type, no engine state.
#pragma once

#include <vector>

namespace engine {

struct Keyframe {
    float time = 0;  // seconds
    float value = 0;
    float inTangent = 0;    // slope arriving at the key, value per second
    float outTangent = 0;   // slope leaving the key, value per second
    bool constant = false;  // hold `value` until the next key
};

/// A (time, value) pair for the curve builders.
struct CurvePoint {
    float time = 0;
    float value = 0;
};

/// How the builders shape the curve between the given points.
enum class CurveShape {
    Linear,    // straight segments
    Smooth,    // slopes from the neighbouring points, flat at the first and last point
    Eased,     // flat at every point: each segment eases in and out
    Constant,  // steps: each value holds until the next point
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    /// Takes the keys sorted by time; of keys sharing a time the last one given is kept.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// One key at time 0.
    static AnimationCurve Constant(float value);
    /// Straight from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    /// From (t0, v0) to (t1, v1), easing in and out (flat slopes at both ends).
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    /// Through `points` (any order), shaped by `shape`.
    static AnimationCurve FromPoints(const std::vector<CurvePoint>& points, CurveShape shape);
    /// centre + amplitude * sin(2 pi cycles t / duration) over [0, duration], as keys every eighth
    /// of a cycle with the sine's own slopes (a shake, a swish, a flick); within 0.1% of amplitude.
    static AnimationCurve Oscillation(float duration, float centre, float amplitude, float cycles);

    /// The curve's value at `time` seconds; 0 for a curve without keys.
    float Evaluate(float time) const;

    /// Inserts `key` in time order, replacing a key at the same time; returns its index.
    int AddKey(const Keyframe& key);
    /// Inserts a key with flat slopes; returns its index.
    int AddKey(float time, float value);
    /// Removes the key at `index` (ignored when out of range).
    void RemoveKey(int index);
    /// Replaces every key's slopes: `shape` as for FromPoints (Constant marks every key constant).
    void SetTangents(CurveShape shape);

    const std::vector<Keyframe>& Keys() const { return keys_; }
    int KeyCount() const { return static_cast<int>(keys_.size()); }
    bool Empty() const { return keys_.empty(); }
    /// Time of the first / last key; 0 without keys.
    float StartTime() const;
    float EndTime() const;

private:
    std::vector<Keyframe> keys_;
};

}  // namespace engine
