/*
 * Keeps one process-wide table that maps a type name and a property name to the functions that
 * find, read and write that property on a game object as an array of floats. The table fills
 * itself with the Transform and GameObject entries on first use, and Register adds to it. Lookups
 * go from a dotted name through Resolve and Find to an entry and a channel index; the caller then
 * runs the entry's functions itself.
 */
#include "engine/anim/animated_property.h"

#include <algorithm>
#include <memory>

#include "engine/core/transform.h"

namespace engine {
namespace {

struct Registry {
    // Owned for the life of the process: players hold raw pointers to entries.
    std::vector<std::unique_ptr<AnimatedProperty>> all;
    // Holds one entry per type and name pair, in order of first registration. The pointers lead
    // into `all`, which also keeps entries that have since been replaced.
    std::vector<const AnimatedProperty*> live;

    // In each entry the order of `channels` is the order of the floats in `v`, so read and write
    // must both follow it.
    Registry() {
        AnimatedProperty position;
        position.type = "Transform";
        position.name = "localPosition";
        position.channels = {"x", "y", "z"};
        position.find = [](GameObject& go) -> Object* { return &go.transform(); };
        position.read = [](Object& o, float* v) {
            const Vector3& p = static_cast<Transform&>(o).LocalPosition();
            v[0] = p.x, v[1] = p.y, v[2] = p.z;
        };
        position.write = [](Object& o, const float* v) {
            static_cast<Transform&>(o).SetLocalPosition(Vector3(v[0], v[1], v[2]));
        };
        Add(std::move(position));

        AnimatedProperty scale;
        scale.type = "Transform";
        scale.name = "localScale";
        scale.channels = {"x", "y", "z"};
        scale.find = [](GameObject& go) -> Object* { return &go.transform(); };
        scale.read = [](Object& o, float* v) {
            const Vector3& s = static_cast<Transform&>(o).LocalScale();
            v[0] = s.x, v[1] = s.y, v[2] = s.z;
        };
        scale.write = [](Object& o, const float* v) {
            static_cast<Transform&>(o).SetLocalScale(Vector3(v[0], v[1], v[2]));
        };
        Add(std::move(scale));

        AnimatedProperty euler;
        euler.type = "Transform";
        euler.name = "localEulerAngles";
        euler.channels = {"x", "y", "z"};
        euler.blend = PropertyBlend::EulerRotation;
        euler.find = [](GameObject& go) -> Object* { return &go.transform(); };
        euler.read = [](Object& o, float* v) {
            const Vector3 e = static_cast<Transform&>(o).LocalEulerAngles();
            v[0] = e.x, v[1] = e.y, v[2] = e.z;
        };
        euler.write = [](Object& o, const float* v) {
            static_cast<Transform&>(o).SetLocalEulerAngles(Vector3(v[0], v[1], v[2]));
        };
        Add(std::move(euler));

        AnimatedProperty rotation;
        rotation.type = "Transform";
        rotation.name = "localRotation";
        rotation.channels = {"x", "y", "z", "w"};
        rotation.blend = PropertyBlend::QuaternionRotation;
        rotation.find = [](GameObject& go) -> Object* { return &go.transform(); };
        rotation.read = [](Object& o, float* v) {
            const Quaternion& q = static_cast<Transform&>(o).LocalRotation();
            v[0] = q.x, v[1] = q.y, v[2] = q.z, v[3] = q.w;
        };
        rotation.write = [](Object& o, const float* v) {
            // The constructor takes w first while the channels run x, y, z, w, hence v[3] in
            // front.
            Quaternion q(v[3], v[0], v[1], v[2]);
            const float len = glm::length(q);
            // Channels set one by one need not form a unit quaternion, so the length is divided
            // out: (0, 0, 0, 2) becomes (0, 0, 0, 1). A length near zero has no direction to keep
            // and gives the identity.
            static_cast<Transform&>(o).SetLocalRotation(len > 1e-6f ? q / len : math::Identity());
        };
        Add(std::move(rotation));

        AnimatedProperty active;
        active.type = "GameObject";
        active.name = "active";
        active.blend = PropertyBlend::Step;
        active.find = [](GameObject& go) -> Object* { return &go; };
        active.read = [](Object& o, float* v) {
            v[0] = static_cast<GameObject&>(o).ActiveSelf() ? 1.0f : 0.0f;
        };
        active.write = [](Object& o, const float* v) {
            auto& go = static_cast<GameObject&>(o);
            // A blended value counts as on only above one half; exactly 0.5 is off.
            const bool on = v[0] > 0.5f;
            // Writing an unchanged state does not call SetActive again.
            if (go.ActiveSelf() != on) go.SetActive(on);
        };
        Add(std::move(active));
    }

    // Returns false and leaves the table unchanged when the channel count is out of range, a
    // function is missing or a name is empty.
    bool Add(AnimatedProperty p) {
        const int n = p.ChannelCount();
        if (n < 1 || n > AnimatedProperty::kMaxChannels || !p.find || !p.read || !p.write || p.type.empty() ||
            p.name.empty())
            return false;
        all.push_back(std::make_unique<AnimatedProperty>(std::move(p)));
        const AnimatedProperty* added = all.back().get();
        for (auto& entry : live)
            if (entry->type == added->type && entry->name == added->name) {
                // A repeated type and name takes over the old slot. Pointers handed out earlier
                // stay valid but still run the old functions.
                entry = added;
                return true;
            }
        live.push_back(added);
        return true;
    }
};

Registry& TheRegistry() {
    // Construction on the first call puts the built-in entries in before any registered one, so a
    // caller can replace a built-in.
    static Registry registry;
    return registry;
}

}  // namespace

bool AnimatedProperties::Register(AnimatedProperty property) {
    return TheRegistry().Add(std::move(property));
}

const AnimatedProperty* AnimatedProperties::Find(std::string_view type, std::string_view name) {
    for (const AnimatedProperty* p : TheRegistry().live)
        if (p->type == type && p->name == name) return p;
    return nullptr;
}

// "localPosition.y" on "Transform" gives the position entry and index 1. A bare "localPosition"
// has channels but no dot, so it gives the empty result, as does an unknown group or channel.
AnimatedProperties::Resolved AnimatedProperties::Resolve(std::string_view type, std::string_view property) {
    // A scalar group is named by the whole property ("alpha").
    if (const AnimatedProperty* p = Find(type, property); p && p->channels.empty()) return {p, 0};
    // Splitting at the last dot lets a group name hold dots itself: "a.b.x" is channel "x" of
    // "a.b".
    const std::size_t dot = property.rfind('.');
    if (dot == std::string_view::npos) return {};
    const AnimatedProperty* p = Find(type, property.substr(0, dot));
    if (!p) return {};
    const std::string_view channel = property.substr(dot + 1);
    for (std::size_t i = 0; i < p->channels.size(); ++i)
        if (p->channels[i] == channel) return {p, static_cast<int>(i)};
    return {};
}

std::vector<std::string> AnimatedProperties::Names() {
    std::vector<std::string> out;
    for (const AnimatedProperty* p : TheRegistry().live) {
        if (p->channels.empty()) {
            out.push_back(p->type + "." + p->name);
        } else {
            for (const std::string& c : p->channels) out.push_back(p->type + "." + p->name + "." + c);
        }
    }
    // Sorting makes the list independent of registration order.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace engine
