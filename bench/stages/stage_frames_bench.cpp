// The frame cost of every level of the real game, played by the built-in player.
//
// For each entry of the level list (content/data/levels.json) a fresh world loads the real main
// scene with a stored counter that selects that entry, and the built-in player (host/autoplay.h)
// presses start and plays it to its win through the pointer, as a person would (without the
// play screen's next button, so every phase is played). Every frame of the world is timed and its
// heap allocations counted; the figures cover the frames in which the level is played (state Play,
// the stage's gate open), which is where a stage does its work: tools gliding, rays cast against
// the models' mesh colliders, dirt masks stamped and uploaded, pieces counted, sounds and
// haptics driven, the victory tested and its log line written (to a sink that keeps nothing).
// Headless: no drawing, so the figures are the game's own work on the CPU.
//
// Printed per level: played frames, time per frame (mean, median, 99th percentile, and the mean of
// the busiest second), heap allocations per played frame (mean, and the share of frames that
// allocate at all), and the same for the busiest second. Exit status 1 if a level was not won.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/services/data_directory.h"
#include "game/framework/level_manager.h"
#include "game/framework/ui_manager.h"
#include "game/stages/cleaner.h"
#include "host/autoplay.h"
#include "host/headless_host.h"
#include "host/options.h"
#include "support/allocations.h"
#include "support/stage_bench.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Frame {
    double micros;
    long long allocations;
};

struct Figures {
    std::size_t frames = 0;
    double mean = 0, median = 0, p99 = 0, busiestMean = 0;
    double allocationsPerFrame = 0, allocatingShare = 0, busiestAllocations = 0;
};

Figures Summarise(const std::vector<Frame>& frames) {
    Figures f;
    f.frames = frames.size();
    if (frames.empty()) return f;
    std::vector<double> times;
    long long allocations = 0, allocating = 0;
    for (const Frame& fr : frames) {
        times.push_back(fr.micros);
        allocations += fr.allocations;
        allocating += fr.allocations > 0 ? 1 : 0;
    }
    for (double t : times) f.mean += t;
    f.mean /= static_cast<double>(times.size());
    f.allocationsPerFrame = static_cast<double>(allocations) / static_cast<double>(frames.size());
    f.allocatingShare = static_cast<double>(allocating) / static_cast<double>(frames.size());
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    f.median = sorted[sorted.size() / 2];
    f.p99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    // The busiest second: the 60 consecutive played frames with the largest total time.
    const std::size_t window = std::min<std::size_t>(60, frames.size());
    double sum = 0, best = -1;
    long long allocs = 0, bestAllocs = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        sum += frames[i].micros;
        allocs += frames[i].allocations;
        if (i >= window) {
            sum -= frames[i - window].micros;
            allocs -= frames[i - window].allocations;
        }
        if (i + 1 >= window && sum > best) {
            best = sum;
            bestAllocs = allocs;
        }
    }
    f.busiestMean = best / static_cast<double>(window);
    f.busiestAllocations = static_cast<double>(bestAllocs) / static_cast<double>(window);
    return f;
}

}  // namespace

int main() {
    app::Options options;
    options.headless = true;
    const std::string content = app::ResolveContentDir(options);
    std::ifstream listFile(content + "/data/levels.json");
    const nlohmann::json list = nlohmann::json::parse(listFile, nullptr, false);
    if (list.is_discarded() || !list.contains("Levels") || !list["Levels"].is_array()) {
        std::fprintf(stderr, "cannot read the level list in %s/data/levels.json\n", content.c_str());
        return 2;
    }
    const std::size_t count = list["Levels"].size();

    std::string pattern = (std::filesystem::temp_directory_path() / "stablehand-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 2;
    }
    const std::filesystem::path dir = pattern;
    auto sink = std::make_shared<bench::NullSink>();
    engine::Log::AddSink(sink);

    std::printf(
        "every level of the real game, headless (no drawing), 720x1280, 1/60 s frames; played frames only\n");
    std::printf("%-18s %-18s %7s %9s %9s %9s %10s | %9s %9s %10s\n", "level", "stage", "frames", "mean us",
                "median us", "p99 us", "busiest us", "allocs/fr", "alloc fr%", "busiest/fr");
    int status = 0;
    for (std::size_t entry = 0; entry < count; ++entry) {
        const std::filesystem::path data = dir / ("level" + std::to_string(entry));
        std::filesystem::create_directories(data);
        std::ofstream(data / "prefs.json") << "{\"CurrentLevelCount\": " << entry << "}\n";

        std::vector<Frame> played;
        std::string name = "?", stage = "?";
        {
            engine::World world;
            world.SetScreenSize(options.width, options.height);
            world.Service<engine::DataDirectory>().SetPath(data.string());
            auto& assets = app::PrepareAssets(world, options);
            auto scene = assets.LoadScene(options.scene);
            if (!scene) {
                std::fprintf(stderr, "%s\n", scene.ErrorText().c_str());
                return 2;
            }
            if (const LevelManager* levels = LevelManager::Default()) {
                const auto index = static_cast<std::size_t>(levels->CurrentLevelIndex);
                if (index < levels->Levels.size() && levels->Levels[index].LevelPrefab)
                    name = levels->Levels[index].LevelPrefab->Id();
            }
            if (const Cleaner* c = Singleton<Cleaner>::Default()) stage = c->gameObject().Name();

            auto step = [&] {
                const long long a0 = bench::Allocations();
                const auto t0 = Clock::now();
                world.Step(1.0 / 60.0);
                const auto t1 = Clock::now();
                const long long a1 = bench::Allocations();
                const UIManager* ui = UIManager::Default();
                const LevelManager* levels = LevelManager::Default();
                if (ui && ui->CurState() == UIManager::State::Play && levels && levels->Played())
                    played.push_back({std::chrono::duration<double, std::micro>(t1 - t0).count(), a1 - a0});
                return true;
            };
            app::AutoplaySettings settings;
            settings.levels = 1;
            settings.nextButtonChance = 0;
            played.reserve(60 * 240);
            app::Autoplayer player(world, step, settings);
            if (player.Run() != app::Autoplayer::Outcome::Done) {
                std::fprintf(stderr, "%s\n", player.Failure().c_str());
                status = 1;
            }
            world.scene().Clear();
        }
        const Figures f = Summarise(played);
        std::printf("%-18s %-18s %7zu %9.1f %9.1f %9.1f %10.1f | %9.2f %8.1f%% %10.2f\n", name.c_str(),
                    stage.c_str(), f.frames, f.mean, f.median, f.p99, f.busiestMean, f.allocationsPerFrame,
                    100.0 * f.allocatingShare, f.busiestAllocations);
    }
    engine::Log::RemoveSink(sink);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return status;
}
