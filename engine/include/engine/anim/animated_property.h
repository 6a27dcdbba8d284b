// engine/anim/animated_property.h — the properties animation clips can drive, by name.
//
// A clip names what it animates as a type ("Transform", "GameObject", "CanvasGroup") and a
// property ("localPosition.x", "active", "alpha"). This registry maps that pair to a group of up
// to four float channels on the target object: how to find the holder (a component of the target,
// or the target itself), how to read and write all channels at once, and how values blend when
// several clips drive the group (lerp, step, rotation slerp). A property "localPosition.x" is
// channel "x" of the group "localPosition"; a group without channel names is one scalar channel
// named by the group alone ("alpha").
//
// The core properties are registered here: Transform localPosition/localScale (x, y, z),
// localEulerAngles (x, y, z, degrees), localRotation (x, y, z, w) and GameObject active (on when
// the value is above 0.5). Other modules register theirs once at start-up (for instance
// RegisterFloat<CanvasGroup>("CanvasGroup", "alpha", ...)). Process-wide, main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

/// How the values of several clips (or of a clip and the pose it fades from) combine.
enum class PropertyBlend {
    Linear,              // weighted average per channel
    Step,                // the contribution with the largest weight wins (on/off values)
    EulerRotation,       // channels are euler degrees; blended as rotations (slerp)
    QuaternionRotation,  // channels are x, y, z, w of a rotation; blended by slerp
};

struct AnimatedProperty {
    static constexpr int kMaxChannels = 4;

    std::string type;                   // "Transform"
    std::string name;                   // "localPosition"
    std::vector<std::string> channels;  // {"x", "y", "z"}; empty: one channel named by `name`
    PropertyBlend blend = PropertyBlend::Linear;
    /// The object holding the property on `target` (one of its components, or itself), or nullptr.
    std::function<Object*(GameObject& target)> find;
    /// Reads every channel of `holder` (an object `find` returned) into `values`.
    std::function<void(Object& holder, float* values)> read;
    /// Writes every channel of `holder` from `values`.
    std::function<void(Object& holder, const float* values)> write;

    int ChannelCount() const { return channels.empty() ? 1 : static_cast<int>(channels.size()); }
};

class AnimatedProperties {
public:
    /// A registered group and the index of one of its channels.
    struct Resolved {
        const AnimatedProperty* property = nullptr;  // nullptr: not registered
        int channel = 0;
    };

    /// Registers `property` (channel count 1..4, find/read/write set; otherwise ignored and
    /// false). Registering the same type and name again replaces the entry for clips started
    /// later; entries are never freed, so clips already playing keep working.
    static bool Register(AnimatedProperty property);

    /// A scalar property of component T (or a subclass) on the target object.
    template <class T>
    static bool RegisterFloat(std::string type, std::string name, std::function<float(const T&)> get,
                              std::function<void(T&, float)> set,
                              PropertyBlend blend = PropertyBlend::Linear) {
        AnimatedProperty p;
        p.type = std::move(type);
        p.name = std::move(name);
        p.blend = blend;
        p.find = [](GameObject& go) -> Object* { return go.GetComponent<T>(); };
        p.read = [get = std::move(get)](Object& o, float* v) { v[0] = get(static_cast<const T&>(o)); };
        p.write = [set = std::move(set)](Object& o, const float* v) { set(static_cast<T&>(o), v[0]); };
        return Register(std::move(p));
    }
    /// A Vector3 property of component T with channels x, y, z.
    template <class T>
    static bool RegisterVector3(std::string type, std::string name, std::function<Vector3(const T&)> get,
                                std::function<void(T&, const Vector3&)> set) {
        AnimatedProperty p;
        p.type = std::move(type);
        p.name = std::move(name);
        p.channels = {"x", "y", "z"};
        p.find = [](GameObject& go) -> Object* { return go.GetComponent<T>(); };
        p.read = [get = std::move(get)](Object& o, float* v) {
            const Vector3 x = get(static_cast<const T&>(o));
            v[0] = x.x, v[1] = x.y, v[2] = x.z;
        };
        p.write = [set = std::move(set)](Object& o, const float* v) {
            set(static_cast<T&>(o), Vector3(v[0], v[1], v[2]));
        };
        return Register(std::move(p));
    }
    /// A Color property of component T with channels r, g, b, a.
    template <class T>
    static bool RegisterColor(std::string type, std::string name, std::function<Color(const T&)> get,
                              std::function<void(T&, const Color&)> set) {
        AnimatedProperty p;
        p.type = std::move(type);
        p.name = std::move(name);
        p.channels = {"r", "g", "b", "a"};
        p.find = [](GameObject& go) -> Object* { return go.GetComponent<T>(); };
        p.read = [get = std::move(get)](Object& o, float* v) {
            const Color c = get(static_cast<const T&>(o));
            v[0] = c.r, v[1] = c.g, v[2] = c.b, v[3] = c.a;
        };
        p.write = [set = std::move(set)](Object& o, const float* v) {
            set(static_cast<T&>(o), Color(v[0], v[1], v[2], v[3]));
        };
        return Register(std::move(p));
    }

    /// The group of `type` named `name` ("localPosition"), or nullptr.
    static const AnimatedProperty* Find(std::string_view type, std::string_view name);
    /// Resolves a clip's property name: "localPosition.x" (group and channel) or "alpha" (a
    /// scalar group). Unknown names give a null property.
    static Resolved Resolve(std::string_view type, std::string_view property);
    /// Every animatable property name as "Type.property" ("Transform.localPosition.x"), sorted.
    static std::vector<std::string> Names();
};

}  // namespace engine
