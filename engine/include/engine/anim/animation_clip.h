// engine/anim/animation_clip.h — named keyframe curves over properties of an object tree.
//
// A clip has a name, a length in seconds, a wrap mode and a list of bindings. Each binding names
// an object by its path relative to the animated object ("Leg/Lower"; "" is the object itself), a
// property registered in animated_property.h ("Transform" + "localPosition.x") and the curve that
// drives it. Sampling a clip at a time writes every binding's value to the tree at once; the
// players (animation.h, animator.h) sample and blend clips every frame. A binding whose path,
// property or component is missing is skipped; it is logged once per clip and binding.
// Clips are shared (std::shared_ptr<AnimationClip>) and read-only while they play.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/animation_curve.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace engine {

/// What a clip does with times outside [0, length].
enum class WrapMode {
    Once,          // clamps to the ends; a player stops the clip at its end (the last pose stays)
    Loop,          // repeats from the start
    PingPong,      // forwards, then backwards, and so on
    ClampForever,  // clamps to the ends; a player keeps it playing, holding the last pose
};

struct CurveBinding {
    std::string path;      // relative to the animated object; "" is the object itself
    std::string type;      // "Transform", "GameObject", "CanvasGroup", ...
    std::string property;  // "localPosition.x", "active", "alpha", ...
    AnimationCurve curve;
};

/// A timed Vector3 for the clip builders.
struct Vector3Key {
    float time = 0;
    Vector3 value{0};
};

/// A timed on/off value for the clip builders.
struct BoolKey {
    float time = 0;
    bool value = false;
};

struct ClipDefinition;

class AnimationClip {
public:
    AnimationClip() = default;
    /// Negative lengths read as 0.
    explicit AnimationClip(std::string name, float lengthSeconds = 0, WrapMode wrap = WrapMode::Once);

    /// A clip from its plain description (clip_definition.h). With `error` given, the first
    /// problem found (an unknown wrap mode, shape or property, a negative length) is written
    /// there as "where: what"; the clip is still built, without the faulty parts.
    static AnimationClip FromDefinition(const ClipDefinition& definition, std::string* error = nullptr);

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    /// Seconds.
    float Length() const { return length_; }
    void SetLength(float seconds);
    WrapMode Wrap() const { return wrap_; }
    void SetWrap(WrapMode wrap) { wrap_ = wrap; }

    /// Adds a binding, replacing one with the same path, type and property.
    void AddCurve(std::string path, std::string type, std::string property, AnimationCurve curve);
    /// Transform.localEulerAngles x, y and z (degrees) of `path` through `keys`.
    void AddLocalEulerAngles(const std::string& path, const std::vector<Vector3Key>& keys,
                             CurveShape shape = CurveShape::Smooth);
    /// Transform.localScale x, y and z of `path` through `keys`.
    void AddLocalScale(const std::string& path, const std::vector<Vector3Key>& keys,
                       CurveShape shape = CurveShape::Smooth);
    /// GameObject.active of `path`, stepping at each key.
    void AddActive(const std::string& path, const std::vector<BoolKey>& keys);
    /// Removes every binding.
    void ClearCurves();

    const std::vector<CurveBinding>& Bindings() const { return bindings_; }
    /// Grows whenever the bindings change (players re-read the clip when it differs).
    std::uint64_t Revision() const { return revision_; }
    /// Sets the length to the last key time of any curve.
    void FitLengthToCurves();

    /// `time` mapped into [0, Length()] by the clip's wrap mode.
    float WrapTime(double time) const { return WrapTime(time, length_, wrap_); }
    static float WrapTime(double time, float length, WrapMode wrap);

    /// Writes every binding's value at `time` (wrapped) to `root` and its descendants.
    void SampleAnimation(GameObject& root, float time) const;

    /// True the first time it is asked about `key` for this clip (log-once bookkeeping).
    bool FirstReport(const std::string& key) const { return reported_.insert(key).second; }

private:
    void AddVector3(const std::string& path, const char* property, const std::vector<Vector3Key>& keys,
                    CurveShape shape);

    std::string name_;
    float length_ = 0;
    WrapMode wrap_ = WrapMode::Once;
    std::vector<CurveBinding> bindings_;
    std::uint64_t revision_ = 0;
    mutable std::set<std::string> reported_;
};

/// The name of a wrap mode ("Once", "Loop", "PingPong", "ClampForever").
const char* WrapModeName(WrapMode wrap);
/// Reads a wrap mode name (case-insensitive); false for an unknown name.
bool ParseWrapMode(std::string_view name, WrapMode& out);

}  // namespace engine
