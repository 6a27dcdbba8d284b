// A world with behaviours that run test code in Update/LateUpdate, and a trace of
// "frame:label" lines, for checking when routine segments run.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/routine/scheduler.h"
#include "support/test_world.h"

namespace routine_test {

class Host : public engine::Behaviour {
public:
    std::function<void()> onUpdate;
    std::function<void()> onLateUpdate;

protected:
    void Update() override {
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override {
        if (onLateUpdate) onLateUpdate();
    }
};

/// "frame:label" lines in the order they happened.
class Trace {
public:
    void Add(const std::string& label) {
        lines_.push_back(std::to_string(engine::Time::FrameCount()) + ":" + label);
    }
    const std::vector<std::string>& Lines() const { return lines_; }
    /// The frame of the first line with `label`, or -1.
    int FrameOf(const std::string& label) const {
        for (const auto& l : lines_) {
            auto colon = l.find(':');
            if (l.substr(colon + 1) == label) return std::stoi(l.substr(0, colon));
        }
        return -1;
    }
    int Count(const std::string& label) const {
        int n = 0;
        for (const auto& l : lines_)
            if (l.substr(l.find(':') + 1) == label) ++n;
        return n;
    }

private:
    std::vector<std::string> lines_;
};

/// Counts its own destruction; put one in a routine's body to see when its frame is freed.
struct FrameGuard {
    explicit FrameGuard(int* freed) : freed_(freed) {}
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;
    ~FrameGuard() { ++*freed_; }
    int* freed_;
};

/// Names parameterised cases after their `name` field.
struct CaseName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& p) const {
        return p.param.name;
    }
};

/// Prints a case by its name in test output.
template <class C>
requires requires(const C& c) {
    std::string(c.name);
}
void PrintTo(const C& c, std::ostream* os) {
    *os << c.name;
}

class RoutineTest : public ::testing::Test {
protected:
    static constexpr double kFrame = engine::testing::TestWorld::kFrame;

    Host& MakeHost(const std::string& name = "Host", engine::GameObject* parent = nullptr) {
        engine::GameObject* go =
            world_.scene().CreateGameObject(name, parent ? &parent->transform() : nullptr);
        return *go->AddComponent<Host>();
    }
    void Step(int frames = 1, double dt = kFrame) { world_.Step(frames, dt); }
    engine::RoutineScheduler& Scheduler() { return world_.world().Service<engine::RoutineScheduler>(); }
    engine::MemoryLogSink& Log() { return world_.log(); }

    // Declared before the world so that routine frames freed with the world may still use them.
    Trace trace_;
    int freed_ = 0;  // FrameGuard count
    engine::testing::TestWorld world_;
};

}  // namespace routine_test
