/*
 * Stores curves that each drive one float channel, addressed by object path, type name and
 * property name, and samples them at a wrapped time. Resolve turns those strings into a live
 * object and channel, both for one-off sampling here and for the playback's binding. Changes to
 * the curve list raise revision_, which the playback compares with its own copy to know when to
 * bind again. FromDefinition builds a clip from parsed data, keeps the curves it can use and
 * reports the first problem it met.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "binding_resolver.h"
#include "engine/anim/animated_property.h"
#include "engine/anim/clip_definition.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string ClipLabel(const AnimationClip& clip) {
    return "Animation clip '" + clip.Name() + "'";
}

}  // namespace

namespace anim_detail {

// Goes from path to object, from names to property and channel, then from object to the holder the
// property lives on. A failure at any step returns an empty result, so callers test holder before
// using the rest.
ResolvedBinding Resolve(const AnimationClip& clip, const CurveBinding& binding, GameObject& root) {
    const std::string what = binding.type + "." + binding.property;
    Transform* at = root.transform().Find(binding.path);
    if (!at) {
        if (clip.FirstReport("path:" + binding.path))
            Log::Warning(ClipLabel(clip) + ": no object at path '" + binding.path + "' under '" +
                         root.Name() + "'");
        return {};
    }
    const AnimatedProperties::Resolved r = AnimatedProperties::Resolve(binding.type, binding.property);
    if (!r.property) {
        // The key leaves out the path, so one unknown property used on several objects counts as
        // the same report.
        if (clip.FirstReport("property:" + what))
            Log::Warning(ClipLabel(clip) + ": unknown property " + what);
        return {};
    }
    Object* holder = r.property->find(at->gameObject());
    if (!holder) {
        if (clip.FirstReport("holder:" + binding.path + ":" + binding.type))
            Log::Warning(ClipLabel(clip) + ": '" + at->gameObject().Name() + "' has no " + binding.type +
                         " for " + what);
        return {};
    }
    return {holder, r.property, r.channel};
}

}  // namespace anim_detail

// A negative or NaN length becomes 0, since std::max returns its first argument when the
// comparison is false.
AnimationClip::AnimationClip(std::string name, float lengthSeconds, WrapMode wrap)
    : name_(std::move(name)), length_(std::max(0.0f, lengthSeconds)), wrap_(wrap) {}

// Does not touch revision_: the playback reads the length anew at each evaluation, so no binding
// depends on it.
void AnimationClip::SetLength(float seconds) {
    length_ = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
}

void AnimationClip::AddCurve(std::string path, std::string type, std::string property, AnimationCurve curve) {
    // Replacing a curve counts as a change too, because binding skips empty curves and a new curve
    // may be empty where the old one was not.
    ++revision_;
    for (CurveBinding& b : bindings_)
        if (b.path == path && b.type == type && b.property == property) {
            b.curve = std::move(curve);
            return;
        }
    bindings_.push_back(
        CurveBinding{std::move(path), std::move(type), std::move(property), std::move(curve)});
}

// Splits vector keys into one curve per axis. A key at 0.5 with value (1, 2, 3) puts 1, 2 and 3 at
// time 0.5 in the .x, .y and .z curves.
void AnimationClip::AddVector3(const std::string& path, const char* property,
                               const std::vector<Vector3Key>& keys, CurveShape shape) {
    static constexpr const char* kAxes[] = {"x", "y", "z"};
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<CurvePoint> points;
        points.reserve(keys.size());
        for (const Vector3Key& k : keys) points.push_back({k.time, k.value[axis]});
        AddCurve(path, "Transform", std::string(property) + "." + kAxes[axis],
                 AnimationCurve::FromPoints(points, shape));
    }
}

// Each angle is interpolated as a plain number, not the short way round: two keys at 350 and 10
// pass through 180 halfway.
void AnimationClip::AddLocalEulerAngles(const std::string& path, const std::vector<Vector3Key>& keys,
                                        CurveShape shape) {
    AddVector3(path, "localEulerAngles", keys, shape);
}
void AnimationClip::AddLocalScale(const std::string& path, const std::vector<Vector3Key>& keys,
                                  CurveShape shape) {
    AddVector3(path, "localScale", keys, shape);
}

// Constant shape keeps the flag at exactly 0 or 1. With true at 0 and false at 1, the curve reads
// 1 until time 1 and 0 from there on.
void AnimationClip::AddActive(const std::string& path, const std::vector<BoolKey>& keys) {
    std::vector<CurvePoint> points;
    points.reserve(keys.size());
    for (const BoolKey& k : keys) points.push_back({k.time, k.value ? 1.0f : 0.0f});
    AddCurve(path, "GameObject", "active", AnimationCurve::FromPoints(points, CurveShape::Constant));
}

void AnimationClip::ClearCurves() {
    ++revision_;
    bindings_.clear();
}

// Starts from 0, so a clip with no curves, or with curves that end before 0, gets length 0 and is
// then sampled at time 0.
void AnimationClip::FitLengthToCurves() {
    float end = 0;
    for (const CurveBinding& b : bindings_) end = std::max(end, b.curve.EndTime());
    length_ = end;
}

float AnimationClip::WrapTime(double time, float length, WrapMode wrap) {
    if (length <= 0 || !std::isfinite(time)) return 0.0f;
    const double len = static_cast<double>(length);
    switch (wrap) {
        // std::floor also brings negative times into range: with length 2, time 5 gives 1 and time
        // -0.5 gives 1.5. Exactly 2 gives 0, so the end wraps to the start.
        case WrapMode::Loop: {
            double r = time - std::floor(time / len) * len;
            // Rounding can lift a tiny negative time to exactly len, which must count as the
            // start.
            return r >= len ? 0.0f : static_cast<float>(r);
        }
        // One period is there and back, twice the length. With length 2, time 3 gives 1 on the way
        // back, and time 2 still shows the end.
        case WrapMode::PingPong: {
            double r = time - std::floor(time / (2 * len)) * (2 * len);
            if (r >= 2 * len) r = 0;
            return static_cast<float>(r <= len ? r : 2 * len - r);
        }
        // Both modes clamp alike here; they differ in the playback, which removes a Once run when
        // it reaches its end.
        case WrapMode::Once:
        case WrapMode::ClampForever:
            break;
    }
    return static_cast<float>(std::clamp(time, 0.0, len));
}

void AnimationClip::SampleAnimation(GameObject& root, float time) const {
    const float t = WrapTime(static_cast<double>(time));
    // Resolve everything first: writing one binding (the active flag) can run life-cycle code.
    struct Write {
        // Held as a Ref so that a holder destroyed by an earlier write reads as null and is
        // skipped below.
        Ref<Object> holder;
        const AnimatedProperty* property;
        int channel;
        float value;
    };
    std::vector<Write> writes;
    writes.reserve(bindings_.size());
    for (const CurveBinding& b : bindings_) {
        if (b.curve.Empty()) continue;
        anim_detail::ResolvedBinding r = anim_detail::Resolve(*this, b, root);
        if (r.holder) writes.push_back({Ref<Object>(r.holder), r.property, r.channel, b.curve.Evaluate(t)});
    }
    for (const Write& w : writes) {
        Object* holder = w.holder.Get();
        if (!holder) continue;
        float values[AnimatedProperty::kMaxChannels] = {};
        // Writes take the whole property, so the other channels are read back first. Reading
        // inside this loop, not earlier, keeps what previous bindings wrote: the y write preserves
        // the new x.
        w.property->read(*holder, values);
        values[w.channel] = w.value;
        w.property->write(*holder, values);
    }
}

const char* WrapModeName(WrapMode wrap) {
    switch (wrap) {
        case WrapMode::Once:
            return "Once";
        case WrapMode::Loop:
            return "Loop";
        case WrapMode::PingPong:
            return "PingPong";
        case WrapMode::ClampForever:
            return "ClampForever";
    }
    return "Once";
}

// Matches the names WrapModeName returns, so renaming one there changes what parses. On failure
// out is left untouched, and FromDefinition relies on that for its fallback.
bool ParseWrapMode(std::string_view name, WrapMode& out) {
    for (WrapMode m : {WrapMode::Once, WrapMode::Loop, WrapMode::PingPong, WrapMode::ClampForever})
        if (EqualsIgnoreCase(name, WrapModeName(m))) {
            out = m;
            return true;
        }
    return false;
}

bool ParseCurveShape(std::string_view name, CurveShape& out) {
    static constexpr struct {
        const char* name;
        CurveShape shape;
    } kShapes[] = {{"linear", CurveShape::Linear},
                   {"smooth", CurveShape::Smooth},
                   {"eased", CurveShape::Eased},
                   {"constant", CurveShape::Constant}};
    for (const auto& s : kShapes)
        if (EqualsIgnoreCase(name, s.name)) {
            out = s.shape;
            return true;
        }
    return false;
}

// Problems do not stop the build. Only the first message is kept, and only if the caller's string
// is empty on entry; a null error drops messages.
AnimationClip AnimationClip::FromDefinition(const ClipDefinition& def, std::string* error) {
    auto fail = [error](const std::string& message) {
        if (error && error->empty()) *error = message;
    };
    WrapMode wrap = WrapMode::Once;
    if (!ParseWrapMode(def.wrapMode, wrap))
        fail("wrapMode: unknown wrap mode '" + def.wrapMode +
             "' (expected Once, Loop, PingPong or ClampForever)");
    // Written as a negation so that NaN is reported as well.
    if (!(def.length >= 0)) fail("length: must be 0 or more seconds");
    AnimationClip clip(def.name, def.length, wrap);
    for (std::size_t i = 0; i < def.curves.size(); ++i) {
        const CurveDefinition& c = def.curves[i];
        const std::string where = "curves/" + std::to_string(i);
        // Only the names are checked here; the path can be resolved only once there is a root
        // object.
        if (!AnimatedProperties::Resolve(c.type, c.property).property) {
            fail(where + "/property: unknown property " + c.type + "." + c.property);
            continue;
        }
        if (c.keys.empty()) {
            fail(where + "/keys: a curve needs at least one key");
            continue;
        }
        AnimationCurve curve;
        // This shape takes the slopes stored in the keys, so it bypasses FromPoints, which would
        // compute its own.
        if (EqualsIgnoreCase(c.shape, "tangents")) {
            std::vector<Keyframe> keys;
            keys.reserve(c.keys.size());
            for (const KeyDefinition& k : c.keys)
                keys.push_back(Keyframe{k.time, k.value, k.inTangent, k.outTangent, false});
            curve = AnimationCurve(std::move(keys));
        } else {
            // Smooth stays in force when the name is unknown, so the curve is still added.
            CurveShape shape = CurveShape::Smooth;
            if (!ParseCurveShape(c.shape, shape))
                fail(where + "/shape: unknown shape '" + c.shape +
                     "' (expected linear, smooth, eased, constant or tangents)");
            std::vector<CurvePoint> points;
            points.reserve(c.keys.size());
            for (const KeyDefinition& k : c.keys) points.push_back({k.time, k.value});
            curve = AnimationCurve::FromPoints(points, shape);
        }
        clip.AddCurve(c.path, c.type, c.property, std::move(curve));
    }
    // A length of exactly 0 means taking it from the curves: ends at 1.5 and 2 give 2.
    if (def.length == 0) clip.FitLengthToCurves();
    return clip;
}

}  // namespace engine
