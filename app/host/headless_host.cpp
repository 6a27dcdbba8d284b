/*
 * Runs the game without a window and supplies the steps that surround a run. RunHeadless sets the
 * order: script and seed, signals, world, assets, capture devices, recording, scene, frames, then
 * the output files and the exit status. Its step closure is the one place where a frame advances;
 * RunFrames hands that closure to the autoplayer or the script runner, or loops on it, until it
 * returns false. ScriptRun carries the script, log capture, seed and recorder through all of these
 * stages, while a flag set by the signal handler is polled between frames.
 */
#include "host/headless_host.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "content/generators/content_generators.h"
#include "engine/assets/asset_database.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/content/engine_types.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/services/data_directory.h"
#include "game/framework/level_manager.h"
#include "game/game_types.h"
#include "host/autoplay.h"
#include "host/frame_capture.h"
#include "host/frame_clock.h"
#if STABLEHAND_HAS_AUDIO_OUT
#include "host/audio_capture.h"
#endif
#include "host/script.h"
#include "host/script_runner.h"

namespace app {
namespace {

// A volatile sig_atomic_t is a type that a signal handler may write while the main flow reads it;
// the handler does nothing else, since logging or allocating there is not allowed.
volatile std::sig_atomic_t g_stopRequested = 0;

void OnStopSignal(int) {
    g_stopRequested = 1;
}

}  // namespace

ScriptRun::~ScriptRun() {
    // The log sink list holds its own reference to the sink, so dropping this pointer alone would
    // leave the capture installed. It is null when no script was given.
    if (log) engine::Log::RemoveSink(log);
}

bool BeginRun(const Options& options, ScriptRun& run) {
    if (!options.script.empty()) {
        ScriptParseResult parsed = LoadScript(options.script);
        if (!parsed.error.empty()) {
            std::fprintf(stderr, "stablehand: %s\n", parsed.error.c_str());
            return false;
        }
        run.script = std::move(parsed.script);
    }
    // With neither --seed nor --record the generator is not seeded here, and run.seed keeps its
    // default of 1.
    if (options.seed) {
        run.seed = *options.seed;
        engine::Random::Seed(run.seed);
    } else if (!options.record.empty()) {
        // A recording must say its seed: draw one, so that the session can be replayed.
        run.seed = std::random_device{}() & 0xffffffffu;
        // The drawn seed was cut to 32 bits, at most 4294967295, which is well inside the range
        // --seed accepts when the session is replayed.
        engine::Random::Seed(run.seed);
    }
    if (!options.script.empty()) {
        run.log = std::make_shared<engine::MemoryLogSink>();
        engine::Log::AddSink(run.log);
    }
    return true;
}

bool BeginRecording(engine::World& world, const Options& options, ScriptRun& run) {
    if (options.record.empty()) return true;
    const std::string dir = world.Service<engine::DataDirectory>().Path();
    std::string store;
    // The store is copied before the scene loads, so the recording describes the state the session
    // starts from. When the file cannot be opened, the text stays empty and the recording goes
    // ahead.
    if (std::FILE* f = std::fopen((dir + "/prefs.json").c_str(), "rb")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) store.append(buffer, n);
        std::fclose(f);
    }
    std::string error;
    if (!run.recorder.Open(options.record, world, run.seed, dir, store, error)) {
        ReportError(options, error);
        return false;
    }
    return true;
}

void NoteRecordingStart(ScriptRun& run) {
    // Both conditions are needed: a scene may have no level manager, and the recorder is open only
    // with --record.
    if (const LevelManager* levels = LevelManager::Default(); levels && run.recorder.IsOpen())
        run.recorder.NoteStartLevel(levels->CurrentLevelCount());
}

void CatchStopSignals() {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
}

bool StopRequested() {
    return g_stopRequested != 0;
}

struct AudioOut::Impl {
#if STABLEHAND_HAS_AUDIO_OUT
    std::unique_ptr<AudioCapture> capture;
#endif
};

AudioOut::AudioOut() : impl_(std::make_unique<Impl>()) {}
// Defaulted here rather than in the header because unique_ptr needs the complete Impl to delete
// it.
AudioOut::~AudioOut() = default;

bool AudioOut::Active() const {
#if STABLEHAND_HAS_AUDIO_OUT
    return impl_->capture != nullptr;
#else
    return false;
#endif
}

bool AudioOut::Start(engine::World& world, const Options& options) {
    if (options.audioOut.empty()) return true;
#if STABLEHAND_HAS_AUDIO_OUT
    std::string error;
    impl_->capture = AudioCapture::Start(world, &error);
    if (impl_->capture) return true;
    ReportError(options, "--audio-out: cannot mix the sound: " + error);
#else
    (void)world;
    ReportError(options, "--audio-out: this build has no sound mixing (OpenAL)");
#endif
    return false;
}

bool AudioOut::Finish(const Options& options) {
#if STABLEHAND_HAS_AUDIO_OUT
    // No capture means --audio-out was not given, so there is nothing to write and nothing has
    // failed.
    if (!impl_->capture) return true;
    std::string error;
    if (impl_->capture->Write(options.audioOut, &error)) return true;
    ReportError(options, "--audio-out: cannot write '" + options.audioOut + "': " + error);
    return false;
#else
    (void)options;
    return true;
#endif
}

void ReportError(const Options& options, const std::string& line) {
    if (options.quiet)
        std::fprintf(stderr, "stablehand: %s\n", line.c_str());
    else
        engine::Log::Error(line);
}

int RunFrames(engine::World& world, const Options& options, const ScriptRun& run,
              const std::function<bool()>& step, const std::function<std::string()>& why,
              const std::function<void(double)>& frameTime) {
    // Autoplay is checked first and does not receive the frameTime hook; it paces itself through
    // step alone.
    if (options.autoplay) return RunAutoplay(world, options, step, why);
    if (options.script.empty()) {
        while (step()) {
        }
        return 0;
    }
    // The log pointer can be dereferenced because BeginRun creates the sink whenever a script is
    // named. A caller that skips BeginRun would break this.
    ScriptRunner runner(world, *run.log, step);
    if (frameTime) runner.SetFrameTimeHook(frameTime);
    switch (runner.Run(run.script)) {
        case ScriptRunner::Outcome::Done:
            return 0;
        case ScriptRunner::Outcome::Failed:
            std::fprintf(stderr, "%s\n", runner.Failure().c_str());
            return 1;
        // Being cut short is not a failure: the reason goes to stderr and the status stays 0,
        // unlike a failed expectation.
        case ScriptRunner::Outcome::Stopped:
            std::fprintf(stderr, "stablehand: %s: stopped at line %d by %s\n", run.script.file.c_str(),
                         runner.Line(), why().c_str());
            return 0;
    }
    return 0;
}

std::string ResolveContentDir(const Options& options) {
    if (!options.contentDir.empty()) return options.contentDir;
    // A variable that is set but empty is treated as unset, so the built-in folder is used instead
    // of an empty path.
    if (const char* env = std::getenv("STABLEHAND_CONTENT"); env && *env) return env;
    return STABLEHAND_BUILTIN_CONTENT_DIR;
}

// Must run before a scene is loaded, because the loader depends on the registered types and on the
// content root.
engine::AssetDatabase& PrepareAssets(engine::World& world, const Options& options) {
    auto& assets = world.Service<engine::AssetDatabase>();
    engine::RegisterEngineContentTypes(assets);
    RegisterGameTypes(assets);
    RegisterContentGenerators(assets);
    assets.SetContentRoot(ResolveContentDir(options));
    return assets;
}

FrameClock MakeFrameClock(const Options& options) {
    // Without --seed the jitter uses 1, so two unseeded runs still get the same frame times.
    if (options.jitter) return FrameClock::Jittered(options.seed.value_or(1));
    // An fps of 0 stands for not given. For example, --fps 50 makes each frame 0.02 s.
    return FrameClock::Fixed(options.fps > 0 ? 1.0 / options.fps : 1.0 / 60.0);
}

int RunHeadless(const Options& options) {
    ScriptRun run;
    if (!BeginRun(options, run)) return 2;
    // Like a closed window, a stop signal ends the run through the application-quit path.
    CatchStopSignals();

    // Declared after run and before audioOut, so it is destroyed after the sound capture that was
    // started on it and before the script's log sink is removed.
    engine::World world;
    world.SetScreenSize(options.width, options.height);
    // Has to come before BeginRecording, which reads the stored preferences from this folder.
    if (!options.dataDir.empty()) world.Service<engine::DataDirectory>().SetPath(options.dataDir);
    auto& assets = PrepareAssets(world, options);
    PrepareHeadlessCapture(world, options);
    AudioOut audioOut;
    if (!audioOut.Start(world, options)) return 1;
    // A script's expect-sound reads which sounds started; the record stays small for a script's length.
    if (!options.script.empty() && !audioOut.Active())
        world.Service<engine::AudioSystem>().SetDevice(std::make_unique<engine::RecordingAudioDevice>());

    if (!BeginRecording(world, options, run)) return 2;
    auto scene = assets.LoadScene(options.scene);
    if (!scene) {
        ReportError(options, scene.ErrorText());
        return 2;
    }
    NoteRecordingStart(run);

    FrameClock clock = MakeFrameClock(options);
    int framesRun = 0;
    FrameRecorder recorder(options.stats);
    bool frameDirFailed = false;
    // Stop conditions are tested before the clock is asked for a time, so a refused frame uses up
    // no jitter draw and is not recorded. With --frames 0 the first call already returns false; a
    // negative count means no limit.
    auto step = [&]() -> bool {
        if (StopRequested() || world.QuitRequested()) return false;
        if (options.frames >= 0 && framesRun >= options.frames) return false;
        const double seconds = clock.Next();
        // The time is recorded before the step, so the recording holds the frame's length ahead of
        // whatever the frame itself causes.
        run.recorder.Frame(seconds);
        recorder.Step(world, seconds);
        ++framesRun;
        if (!options.frameDir.empty()) {
            char name[32];
            // The counter has already gone up, so the first file is frame_00001.png. Five digits
            // is a minimum width; even a ten-digit number needs only 22 bytes with the terminator,
            // which fits the buffer.
            std::snprintf(name, sizeof name, "/frame_%05d.png", framesRun);
            std::string why;
            if (!WriteScreenshot(world, options.frameDir + name, &why)) {
                ReportError(options, "--frame-dir: " + why);
                frameDirFailed = true;
                return false;
            }
        }
        return true;
    };

    auto why = [&]() -> std::string {
        // Tests the conditions in the same order as step, so the reason named is the one that
        // ended the run when several hold.
        return StopRequested()         ? "a stop signal"
               : world.QuitRequested() ? "the game quitting"
                                       : "the frame limit (--frames)";
    };

    const int status =
        RunFrames(world, options, run, step, why, [&clock](double seconds) { clock.SetNext(seconds); });
    // The last picture is drawn from the live world, so this has to happen before Quit.
    const bool pictures = FinishCapture(world, options, recorder);
    const bool sound = audioOut.Finish(options);  // written even when the pictures failed
    const bool captured = pictures && sound && !frameDirFailed;
    world.Quit();
    run.recorder.Close();
    // A picture asked for and not written fails the run, as a failed expectation does.
    return status == 0 && !captured ? 1 : status;
}

}  // namespace app
