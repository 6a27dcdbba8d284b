/*
 * Keeps keys sorted by time, with no two at the same time, and interpolates between neighbours
 * with cubic Hermite segments. The constructor and AddKey both uphold that order, which the binary
 * searches depend on. FromPoints starts from flat keys and lets SetTangents derive slopes from the
 * neighbours, while Oscillation supplies exact slopes itself. Before the first key and after the
 * last the end values hold.
 */
#include "engine/anim/animation_curve.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace engine {
namespace {

bool KeyBefore(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

// Slope of the straight line from key a to key b.
float Slope(const Keyframe& a, const Keyframe& b) {
    const float dt = b.time - a.time;
    return dt > 0 ? (b.value - a.value) / dt : 0.0f;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    // Stability keeps equal times in the order given, so the backward walk meets the last of them
    // first. Times 0, 1, 1 with values 5, 6, 7 leave (0, 5) and (1, 7).
    std::stable_sort(keys.begin(), keys.end(), KeyBefore);
    // Of equal times keep the last given: walk backwards keeping the first seen.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        if (keys_.empty() || keys_.back().time != it->time) keys_.push_back(*it);
    std::reverse(keys_.begin(), keys_.end());
}

AnimationCurve AnimationCurve::Constant(float value) {
    return AnimationCurve({Keyframe{0, value, 0, 0, false}});
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    return FromPoints({{t0, v0}, {t1, v1}}, CurveShape::Linear);
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return FromPoints({{t0, v0}, {t1, v1}}, CurveShape::Eased);
}

AnimationCurve AnimationCurve::FromPoints(const std::vector<CurvePoint>& points, CurveShape shape) {
    std::vector<Keyframe> keys;
    keys.reserve(points.size());
    for (const CurvePoint& p : points) keys.push_back(Keyframe{p.time, p.value, 0, 0, false});
    AnimationCurve curve(std::move(keys));
    // Slopes are set only after the constructor has sorted the keys and dropped duplicates, as
    // they depend on the final neighbours.
    curve.SetTangents(shape);
    return curve;
}

AnimationCurve AnimationCurve::Oscillation(float duration, float centre, float amplitude, float cycles) {
    AnimationCurve curve;
    if (duration <= 0 || cycles <= 0) {
        curve.AddKey(0, centre);
        return curve;
    }
    // Keys at every eighth of a cycle carry the sine's exact value and slope; the Hermite segments
    // between them stay within 0.1 percent of the amplitude (quarter cycles would be off by 1).
    const float omega = 2.0f * math::kPi * cycles / duration;
    // The small subtraction stops rounding just above a whole number from adding a key. One cycle
    // gives 8 steps and 9 keys; 1.05 cycles gives 9 steps, the last cut to duration.
    const int eighths = static_cast<int>(std::ceil(cycles * 8.0f - 1e-4f));
    for (int i = 0; i <= eighths; ++i) {
        const float t = std::min(duration, static_cast<float>(i) * duration / (cycles * 8.0f));
        const float slope = amplitude * omega * std::cos(omega * t);
        curve.AddKey(Keyframe{t, centre + amplitude * std::sin(omega * t), slope, slope, false});
    }
    return curve;
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    // Strictly between the first and last key times, the search below finds a key that has another
    // before it, so both references are valid.
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The segment [a, b] with a.time <= time < b.time.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    // A stepped or non-finite tangent holds the left value until the next key's time.
    if (a.constant || !std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    const float dt = b.time - a.time;
    const float s = (time - a.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Tangents are per second, hence the factor dt below. Flat keys (0, 0) and (2, 10) at time 0.5
    // give s = 0.25, h01 = 0.15625 and a result of 1.5625.
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

// A key at an existing time replaces the old one. Returns the key's index; the neighbours'
// tangents are not recomputed.
int AnimationCurve::AddKey(const Keyframe& key) {
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key, KeyBefore);
    if (at != keys_.end() && at->time == key.time) {
        *at = key;
    } else {
        at = keys_.insert(at, key);
    }
    return static_cast<int>(at - keys_.begin());
}

int AnimationCurve::AddKey(float time, float value) {
    return AddKey(Keyframe{time, value, 0, 0, false});
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= KeyCount()) return;
    keys_.erase(keys_.begin() + index);
}

// Overwrites the tangents and the constant flag of all keys, so slopes set by hand are lost.
void AnimationCurve::SetTangents(CurveShape shape) {
    const std::size_t n = keys_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Keyframe& k = keys_[i];
        k.constant = shape == CurveShape::Constant;
        float in = 0, out = 0;
        switch (shape) {
            case CurveShape::Linear:
                in = i > 0 ? Slope(keys_[i - 1], k) : 0.0f;
                out = i + 1 < n ? Slope(k, keys_[i + 1]) : 0.0f;
                break;
            // Inner keys take the slope between their two neighbours: (0, 0), (1, 4), (3, 6) give
            // the middle key 6 / 3 = 2. The end keys stay flat.
            case CurveShape::Smooth:
                if (i > 0 && i + 1 < n) in = out = Slope(keys_[i - 1], keys_[i + 1]);
                break;
            case CurveShape::Eased:
            case CurveShape::Constant:
                break;
        }
        k.inTangent = in;
        k.outTangent = out;
    }
}

float AnimationCurve::StartTime() const {
    return keys_.empty() ? 0.0f : keys_.front().time;
}
float AnimationCurve::EndTime() const {
    return keys_.empty() ? 0.0f : keys_.back().time;
}

}  // namespace engine
