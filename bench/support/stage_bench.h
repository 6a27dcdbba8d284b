// bench/support/stage_bench.h — a stage benchmark's world and its figures.
//
// BenchWorld: a world whose content is written into a temporary folder (removed at the end) and
// loaded from there with the engine's and the game's types, with a log sink that keeps nothing
// (the game's log lines are built and handed over, so the figures are the game's, not a disk's).
// Measure steps the world on the virtual clock's 1/60 s frames and reports time and heap
// allocations per frame; Print writes one line of them.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/content/engine_types.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/services/data_directory.h"
#include "game/game_types.h"
#include "support/allocations.h"
#include "support/stage_scene.h"
#include "support/temp_folder.h"

namespace bench {

constexpr double kFrame = 1.0 / 60.0;

/// Counts the log lines handed to it and keeps nothing.
class NullSink final : public engine::LogSink {
public:
    long long lines = 0;
    void Write(engine::LogLevel, std::string_view) override { ++lines; }
};

class BenchWorld {
public:
    BenchWorld() : sink_(std::make_shared<NullSink>()) {
        engine::Log::AddSink(sink_);
        world_.Service<engine::DataDirectory>().SetPath(folder_ / "data");
    }
    ~BenchWorld() {
        world_.scene().Clear();
        engine::Log::RemoveSink(sink_);
    }
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;

    /// Writes the content file `id` (with its extension).
    void Write(const std::string& id, const std::string& text) {
        stage_test::WriteContentFile(std::filesystem::path(folder_.path()) / "content", id, text);
    }
    /// Loads the scene `id` from the content written so far; prints the loader's error and
    /// returns false when it fails.
    bool Load(const std::string& id) {
        auto& db = world_.Service<engine::AssetDatabase>();
        db.SetContentRoot(folder_ / "content");
        engine::RegisterEngineContentTypes(db);
        RegisterGameTypes(db);
        auto built = db.LoadScene(id);
        if (!built.Ok()) std::fprintf(stderr, "%s\n", built.ErrorText().c_str());
        return built.Ok();
    }

    engine::World& world() { return world_; }
    const NullSink& sink() const { return *sink_; }
    void Step() { world_.Step(kFrame); }

private:
    // Made first and removed last, after the world is gone.
    engine::testing::TempFolder folder_{"bench"};
    std::shared_ptr<NullSink> sink_;
    engine::World world_;
};

/// The screen point of a world point, through the main camera.
inline engine::Vector2 ScreenOf(const engine::Vector3& world) {
    const engine::Vector3 s = engine::Camera::Main()->WorldToScreenPoint(world);
    return {s.x, s.y};
}

struct Figures {
    double mean = 0, median = 0, p99 = 0;  // microseconds per frame
    double allocations = 0, bytes = 0;     // per frame
};

/// Runs `frames` frames, calling `before(i)` ahead of each (i counts on across passes); the
/// figures of the best (lowest mean) of `passes` passes.
template <class F>
Figures Measure(engine::World& world, int frames, int passes, F before) {
    using Clock = std::chrono::steady_clock;
    Figures best;
    best.mean = 1e300;
    std::vector<double> times(static_cast<std::size_t>(frames));
    for (int pass = 0; pass < passes; ++pass) {
        long long allocations = 0, bytes = 0;
        for (int i = 0; i < frames; ++i) {
            before(pass * frames + i);
            const long long a0 = Allocations(), b0 = AllocatedBytes();
            const auto t0 = Clock::now();
            world.Step(kFrame);
            const auto t1 = Clock::now();
            allocations += Allocations() - a0;
            bytes += AllocatedBytes() - b0;
            times[static_cast<std::size_t>(i)] = std::chrono::duration<double, std::micro>(t1 - t0).count();
        }
        Figures f;
        for (double t : times) f.mean += t;
        f.mean /= frames;
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        f.median = sorted[sorted.size() / 2];
        f.p99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
        f.allocations = static_cast<double>(allocations) / frames;
        f.bytes = static_cast<double>(bytes) / frames;
        if (f.mean < best.mean) best = f;
    }
    return best;
}

/// One line: `what`, then the figures.
inline void Print(const char* what, const Figures& f) {
    std::printf(
        "%-34s mean %8.1f us  median %8.1f us  p99 %8.1f us  allocations %7.1f (%8.0f bytes) per frame\n",
        what, f.mean, f.median, f.p99, f.allocations, f.bytes);
}

}  // namespace bench
