#include "host/headless_host.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "content/generators/content_generators.h"
#include "engine/assets/asset_database.h"
#include "engine/content/engine_types.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/services/data_directory.h"
#include "game/game_types.h"
#include "host/autoplay.h"
#include "host/frame_capture.h"
#include "host/script.h"
#include "host/script_runner.h"

namespace app {
namespace {

volatile std::sig_atomic_t g_stopRequested = 0;

void OnStopSignal(int) { g_stopRequested = 1; }

// A start-up error: one line, on the console even when the log is quiet.
void ReportError(const Options& options, const std::string& line) {
    if (options.quiet)
        std::fprintf(stderr, "stablehand: %s\n", line.c_str());
    else
        engine::Log::Error(line);
}

// Removes the script's log capture however the run ends.
struct SinkGuard {
    std::shared_ptr<engine::MemoryLogSink> sink;
    ~SinkGuard() {
        if (sink) engine::Log::RemoveSink(sink);
    }
};

}  // namespace

std::string ResolveContentDir(const Options& options) {
    if (!options.contentDir.empty()) return options.contentDir;
    if (const char* env = std::getenv("STABLEHAND_CONTENT"); env && *env) return env;
    return STABLEHAND_BUILTIN_CONTENT_DIR;
}

engine::AssetDatabase& PrepareAssets(engine::World& world, const Options& options) {
    auto& assets = world.Service<engine::AssetDatabase>();
    engine::RegisterEngineContentTypes(assets);
    RegisterGameTypes(assets);
    RegisterContentGenerators(assets);
    assets.SetContentRoot(ResolveContentDir(options));
    return assets;
}

int RunHeadless(const Options& options) {
    // A malformed script stops the program before anything is loaded or run.
    Script script;
    if (!options.script.empty()) {
        ScriptParseResult parsed = LoadScript(options.script);
        if (!parsed.error.empty()) {
            std::fprintf(stderr, "stablehand: %s\n", parsed.error.c_str());
            return 2;
        }
        script = std::move(parsed.script);
    }

    if (options.seed) engine::Random::Seed(*options.seed);

    // The script's expectations read the log from the first line the scene writes.
    SinkGuard capture;
    if (!options.script.empty()) {
        capture.sink = std::make_shared<engine::MemoryLogSink>();
        engine::Log::AddSink(capture.sink);
    }

    // SIGINT and SIGTERM end the run through the application-quit path, like a closed window.
    // Installed before the content loads (which takes seconds on a slow machine), so that a stop
    // that arrives meanwhile still ends the run cleanly once the scene is up.
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    engine::World world;
    world.SetScreenSize(options.width, options.height);
    if (!options.dataDir.empty()) world.Service<engine::DataDirectory>().SetPath(options.dataDir);
    auto& assets = PrepareAssets(world, options);
    PrepareHeadlessCapture(world, options);

    auto scene = assets.LoadScene(options.scene);
    if (!scene) {
        ReportError(options, scene.ErrorText());
        return 2;
    }

    constexpr double kFrameSeconds = 1.0 / 60.0;
    int framesRun = 0;
    FrameRecorder recorder(options.stats);
    auto step = [&]() -> bool {
        if (g_stopRequested || world.QuitRequested()) return false;
        if (options.frames >= 0 && framesRun >= options.frames) return false;
        recorder.Step(world, kFrameSeconds);
        ++framesRun;
        return true;
    };

    int status = 0;
    if (options.autoplay) {
        status = RunAutoplay(world, options, step, [&]() -> std::string {
            return g_stopRequested ? "a stop signal" : world.QuitRequested() ? "the game quitting" : "the frame limit (--frames)";
        });
    } else if (options.script.empty()) {
        while (step()) {
        }
    } else {
        ScriptRunner runner(world, *capture.sink, step, kFrameSeconds);
        switch (runner.Run(script)) {
            case ScriptRunner::Outcome::Done:
                break;
            case ScriptRunner::Outcome::Failed:
                std::fprintf(stderr, "%s\n", runner.Failure().c_str());
                status = 1;
                break;
            case ScriptRunner::Outcome::Stopped: {
                const char* why = g_stopRequested ? "a stop signal"
                                  : world.QuitRequested() ? "the game quitting"
                                                          : "the frame limit (--frames)";
                std::fprintf(stderr, "stablehand: %s: stopped at line %d by %s\n", script.file.c_str(), runner.Line(), why);
                break;
            }
        }
    }
    FinishCapture(world, options, recorder);
    world.Quit();
    return status;
}

}  // namespace app
