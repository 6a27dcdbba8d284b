// tests/support/test_world.h — a world for tests: steps exact frames and records log lines.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine::testing {

class TestWorld {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    TestWorld() : log_(std::make_shared<MemoryLogSink>()) { Log::AddSink(log_); }
    ~TestWorld() { Log::RemoveSink(log_); }
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    World& world() { return world_; }
    Scene& scene() { return world_.scene(); }
    MemoryLogSink& log() { return *log_; }

    /// Runs `frames` frames of `dt` seconds each.
    void Step(int frames = 1, double dt = kFrame) {
        for (int i = 0; i < frames; ++i) world_.Step(dt);
    }
    /// Runs frames of `dt` until at least `seconds` of real time have passed.
    void RunFor(double seconds, double dt = kFrame) {
        int frames = static_cast<int>(seconds / dt + 0.5);
        Step(frames < 1 ? 1 : frames, dt);
    }

private:
    World world_;
    std::shared_ptr<MemoryLogSink> log_;
};

}  // namespace engine::testing
