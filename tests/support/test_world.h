// tests/support/test_world.h — a world for tests: steps exact frames and records what happened.
//
// Each TestWorld has its own empty data folder (a TempFolder, removed afterwards; the test fails at
// once when it cannot be made), so nothing a test does reaches the user's real key-value store or
// analytics log, and records log lines, haptics and analytics events for the test to read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/analytics.h"
#include "engine/services/data_directory.h"
#include "engine/services/haptics.h"
#include "support/temp_folder.h"

namespace engine::testing {

class TestWorld {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    TestWorld() : log_(std::make_shared<MemoryLogSink>()) {
        Log::AddSink(log_);
        world_.Service<DataDirectory>().SetPath(folder_.path());
        haptics_ = &world_.Service<HapticsService>().SetDevice(std::make_unique<RecordingHapticDevice>());
        analytics_ = &world_.Service<AnalyticsService>().SetBackend(std::make_unique<RecordingAnalytics>());
    }
    ~TestWorld() {
        // Objects first: their OnDestroy (a level manager saving progress) still sees the folder.
        world_.scene().Clear();
        Log::RemoveSink(log_);
    }
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    World& world() { return world_; }
    Scene& scene() { return world_.scene(); }
    MemoryLogSink& log() { return *log_; }
    RecordingHapticDevice& haptics() { return *haptics_; }
    RecordingAnalytics& analytics() { return *analytics_; }
    /// This world's own data folder (key-value store, analytics log).
    const std::string& dataDir() const { return folder_.path(); }

    /// Runs `frames` frames of `dt` seconds each.
    void Step(int frames = 1, double dt = kFrame) {
        for (int i = 0; i < frames; ++i) world_.Step(dt);
    }
    /// Runs frames of `dt` until `seconds` of real time have passed (at least one frame).
    void RunFor(double seconds, double dt = kFrame) {
        int frames = static_cast<int>(seconds / dt + 0.5);
        Step(frames < 1 ? 1 : frames, dt);
    }

private:
    TempFolder folder_{"test"};  // made first and removed last: the world's objects may still save
    std::shared_ptr<MemoryLogSink> log_;
    World world_;
    RecordingHapticDevice* haptics_ = nullptr;
    RecordingAnalytics* analytics_ = nullptr;
};

}  // namespace engine::testing
