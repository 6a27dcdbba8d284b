// engine/anim/clip_definition.h — plain descriptions of clips, as content files hold them.
//
// Plain structs of strings, numbers and lists, so that a content loader can fill them field by
// field from JSON and hand them to AnimationClip::FromDefinition (animation_clip.h). Scalar
// curves only: a Vector3 property is three curves ("localPosition.x", ".y", ".z"). The content
// fields are the members' names (anim/content_types.cpp reads an "AnimationClip" asset into them).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_curve.h"

namespace engine {

template <class T>
class TypeInfo;

struct KeyDefinition {
    float time = 0;  // seconds
    float value = 0;
    float inTangent = 0;   // used only with the "tangents" shape
    float outTangent = 0;  // used only with the "tangents" shape

    static void Describe(TypeInfo<KeyDefinition>& t);
};

struct CurveDefinition {
    std::string path;  // relative to the animated object; "" is the object itself
    std::string type = "Transform";
    std::string property;  // "localPosition.x", "active", "alpha", ...
    /// "linear", "smooth", "eased", "constant" (see CurveShape), or "tangents" to take each
    /// key's own slopes.
    std::string shape = "smooth";
    std::vector<KeyDefinition> keys;

    static void Describe(TypeInfo<CurveDefinition>& t);
};

struct ClipDefinition {
    std::string name;
    float length = 0;               // seconds; 0: the time of the last key
    std::string wrapMode = "Once";  // "Once", "Loop", "PingPong", "ClampForever"
    std::vector<CurveDefinition> curves;

    static void Describe(TypeInfo<ClipDefinition>& t);
};

/// Reads a curve shape name of CurveDefinition::shape other than "tangents" (case-insensitive);
/// false for an unknown name.
bool ParseCurveShape(std::string_view name, CurveShape& out);

}  // namespace engine
