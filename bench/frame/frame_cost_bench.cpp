// The frame cost of the real game as it is drawn: every stage at work and a level change, through
// the OpenGL ES 3 device on a surfaceless EGL context.
//
// One world loads the real main scene with a fresh store (so the level list starts at its first
// entry) and the built-in player (host/autoplay.h) plays the first three levels of the list through
// the pointer, as a person would, without ever pressing the play screen's next button: a hoof
// level (mud scraped, dust ground), a shoeing level (the shoe fitted, its nails hammered) and a
// washing level (lathered, rinsed). Every frame is drawn. The frames are sorted into stages:
//   start         the first level's start screen (its first five frames, which upload the
//                 level, left out)
//   mud, grind    the hoof level while played with the spatula, then with the grinder
//   hammer        the shoeing level while played with the hammer in
//   level-change  from shortly before the shoeing level's win screen is left through the next
//                 level's first 30 frames: the old level destroyed, the washing level built
//   lather, rinse the washing level while played with the sponge, then with the tube
// A frame in which the next level replaces the one being played belongs to no stage but
// level-change: it is the level's loading, not play.
// For each frame of a stage the program counts the heap allocations made inside World::Step, the
// triangles and draw calls the device submitted and the mesh and texture bytes it uploaded.
//
// Under callgrind (bench/frame-cost) it also marks the frames: instrumentation runs only while a
// stage is being measured, the counters are zeroed before each measured World::Step and dumped
// after it, named "frame <n> <stage>", so that the script can count each frame's instructions.
//
// Writes one line per measured frame to the file given with --frames (`<n> <stage> <allocations>
// <triangles> <draw calls> <upload bytes> <microseconds>`), and prints per stage the frames, time
// (mean, worst), the most allocations in one frame, triangles, draw calls and upload. Exit status
// 1 if a level was not won, 2 if the scene or the renderer could not be set up.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name) ((void)(name))
#endif

#include "engine/assets/asset_database.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/render/gles3.h"
#include "engine/render/render_device.h"
#include "engine/services/data_directory.h"
#include "game/dirt/horseshoe.h"
#include "game/framework/level_manager.h"
#include "game/framework/ui_manager.h"
#include "game/stages/cleaner.h"
#include "game/stages/horseshoe_cleaner.h"
#include "game/tools/grinder.h"
#include "game/tools/spatula.h"
#include "game/tools/sponge.h"
#include "game/tools/tube.h"
#include "host/autoplay.h"
#include "host/headless_host.h"
#include "host/options.h"
#include "support/allocations.h"
#include "support/stage_bench.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kStages[] = {"start", "mud", "grind", "hammer", "lather", "rinse", "level-change"};

struct FrameRecord {
    long long index = 0;
    const char* stage = nullptr;
    long long allocations = 0;
    engine::RenderStats render;
    double micros = 0;
};

// The level being played: its stage controller's id (0 between levels).
std::uint64_t LevelId() {
    const Cleaner* cleaner = Singleton<Cleaner>::Default();
    return cleaner ? cleaner->InstanceId() : 0;
}

// Which stage a frame belongs to, from the game's state just before it runs. Tracks the levels
// seen and how long the current screen has been open.
class StageTracker {
public:
    explicit StageTracker(double winPause) : winPause_(winPause) {}

    const char* Classify(engine::World& world) {
        const Cleaner* cleaner = Singleton<Cleaner>::Default();
        const std::uint64_t id = cleaner ? cleaner->InstanceId() : 0;
        if (id != level_) {
            level_ = id;
            ++levels_;
            framesInLevel_ = 0;
        }
        ++framesInLevel_;
        const UIManager* ui = UIManager::Default();
        const LevelManager* levels = LevelManager::Default();
        if (!ui || !levels || !cleaner) return nullptr;
        const UIManager::State state = ui->CurState();
        const double now = world.time().elapsed;
        if (state != state_) {
            state_ = state;
            stateSince_ = now;
        }
        // The level change: the shoeing level's win screen about to be left, then the washing
        // level's first frames.
        if (levels_ == 2 && state == UIManager::State::Win && now - stateSince_ >= winPause_ - 0.1)
            return "level-change";
        if (levels_ == 3 && framesInLevel_ <= 30) return "level-change";
        if (levels_ == 1 && state == UIManager::State::Start) return framesInLevel_ > 5 ? "start" : nullptr;
        if (state != UIManager::State::Play || !levels->Played()) return nullptr;
        IDraggable* tool = cleaner->CurrentTool();
        if (levels_ == 1) {
            if (dynamic_cast<Spatula*>(tool)) return "mud";
            if (dynamic_cast<Grinder*>(tool)) return "grind";
        } else if (levels_ == 2) {
            const auto* shoe = dynamic_cast<const HorseshoeCleaner*>(cleaner);
            const Hammer* hammer = shoe ? shoe->GetHammer() : nullptr;
            if (hammer && hammer->gameObject().ActiveInHierarchy()) return "hammer";
        } else if (levels_ == 3) {
            if (dynamic_cast<Sponge*>(tool)) return "lather";
            if (dynamic_cast<Tube*>(tool)) return "rinse";
        }
        return nullptr;
    }

private:
    double winPause_;
    std::uint64_t level_ = 0;
    int levels_ = 0;
    long long framesInLevel_ = 0;
    UIManager::State state_ = UIManager::State::None;
    double stateSince_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::string framesPath;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            framesPath = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--frames FILE]\n", argv[0]);
            return 2;
        }
    }

    app::Options options;
    options.headless = true;
    std::string pattern = (std::filesystem::temp_directory_path() / "stablehand-frame-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 2;
    }
    const std::filesystem::path data = pattern;
    auto sink = std::make_shared<bench::NullSink>();
    engine::Log::AddSink(sink);

    std::vector<FrameRecord> frames;
    frames.reserve(20000);
    int status = 0;
    {
        engine::World world;
        world.SetScreenSize(options.width, options.height);
        world.Service<engine::DataDirectory>().SetPath(data.string());
        std::string why;
        auto device = engine::CreateHeadlessGles3Device(&why);
        if (!device) {
            std::fprintf(stderr, "no headless renderer: %s\n", why.c_str());
            return 2;
        }
        auto& render = world.Service<engine::RenderSystem>();
        render.SetDevice(std::move(device));
        auto& assets = app::PrepareAssets(world, options);
        auto scene = assets.LoadScene(options.scene);
        if (!scene) {
            std::fprintf(stderr, "%s\n", scene.ErrorText().c_str());
            return 2;
        }

        app::AutoplaySettings settings;
        settings.levels = 3;
        settings.nextButtonChance = 0;
        StageTracker tracker(settings.screenPause);
        const bool callgrind = RUNNING_ON_VALGRIND != 0;
        bool instrumented = false;
        long long index = 0;
        auto step = [&] {
            const char* stage = tracker.Classify(world);
            const std::uint64_t level = LevelId();
            if (callgrind && (stage != nullptr) != instrumented) {
                instrumented = stage != nullptr;
                if (instrumented) {
                    CALLGRIND_START_INSTRUMENTATION;
                } else {
                    CALLGRIND_STOP_INSTRUMENTATION;
                }
            }
            if (stage && callgrind) CALLGRIND_ZERO_STATS;
            const long long a0 = bench::Allocations();
            const auto t0 = Clock::now();
            world.Step(1.0 / 60.0);
            const auto t1 = Clock::now();
            const long long a1 = bench::Allocations();
            // A frame in which the next level replaced this one is a level change, not play of
            // the stage it started in: only the level-change stage counts it.
            if (stage && std::strcmp(stage, "level-change") != 0 && LevelId() != level) stage = nullptr;
            if (stage) {
                if (callgrind) {
                    char name[64];
                    std::snprintf(name, sizeof name, "frame %lld %s", index, stage);
                    CALLGRIND_DUMP_STATS_AT(name);
                }
                frames.push_back({index, stage, a1 - a0, render.LastFrameStats(),
                                  std::chrono::duration<double, std::micro>(t1 - t0).count()});
            }
            ++index;
            return true;
        };
        app::Autoplayer player(world, step, settings);
        if (player.Run() != app::Autoplayer::Outcome::Done) {
            std::fprintf(stderr, "%s\n", player.Failure().c_str());
            status = 1;
        }
        if (instrumented) CALLGRIND_STOP_INSTRUMENTATION;
        world.scene().Clear();
    }
    engine::Log::RemoveSink(sink);
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);

    if (!framesPath.empty()) {
        std::ofstream out(framesPath);
        for (const FrameRecord& f : frames)
            out << f.index << ' ' << f.stage << ' ' << f.allocations << ' ' << f.render.triangles << ' '
                << f.render.drawCalls << ' ' << f.render.meshUploadBytes + f.render.textureUploadBytes << ' '
                << f.micros << '\n';
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", framesPath.c_str());
            status = status ? status : 2;
        }
    }
    std::printf("%-13s %6s %10s %10s %8s %10s %6s %12s\n", "stage", "frames", "mean us", "worst us", "allocs",
                "triangles", "draws", "upload B");
    for (const char* stage : kStages) {
        long long count = 0, allocations = 0, triangles = 0, draws = 0, upload = 0;
        double total = 0, worst = 0;
        for (const FrameRecord& f : frames) {
            if (std::strcmp(f.stage, stage) != 0) continue;
            ++count;
            total += f.micros;
            worst = std::max(worst, f.micros);
            allocations = std::max(allocations, f.allocations);
            triangles = std::max<long long>(triangles, f.render.triangles);
            draws = std::max<long long>(draws, f.render.drawCalls);
            upload = std::max<long long>(upload, f.render.meshUploadBytes + f.render.textureUploadBytes);
        }
        std::printf("%-13s %6lld %10.1f %10.1f %8lld %10lld %6lld %12lld\n", stage, count,
                    count ? total / static_cast<double>(count) : 0.0, worst, allocations, triangles, draws,
                    upload);
    }
    return status;
}
