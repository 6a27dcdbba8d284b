// A behaviour that writes each life-cycle call into a shared trace, for order tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"

namespace engine::testing {

inline std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

class TraceBehaviour : public Behaviour {
public:
    std::string label;
    std::function<void(TraceBehaviour&)> onAwake, onStart, onUpdate, onDestroy;

    void Awake() override {
        Record("Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override {
        Record("Start");
        if (onStart) onStart(*this);
    }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void Update() override {
        Record("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Record("LateUpdate"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override {
        Record("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }

private:
    void Record(const char* what) {
        Trace().push_back((label.empty() ? gameObject().Name() : label) + ":" + what);
    }
};

/// Adds a TraceBehaviour; the label defaults to the object's name.
inline TraceBehaviour* AddTrace(GameObject* go, std::string label = "") {
    auto* t = go->AddComponent<TraceBehaviour>();
    t->label = std::move(label);
    return t;
}

/// The trace entries that end with one of `calls` (filters out per-frame noise).
inline std::vector<std::string> TraceOf(std::initializer_list<const char*> calls) {
    std::vector<std::string> out;
    for (auto& e : Trace())
        for (const char* c : calls)
            if (e.size() > std::char_traits<char>::length(c) && e.ends_with(std::string(":") + c))
                out.push_back(e);
    return out;
}

}  // namespace engine::testing
