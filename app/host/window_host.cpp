#include "host/window_host.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/openal_device.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/platform/input.h"
#include "engine/platform/window.h"
#include "engine/render/gles3.h"
#include "engine/render/render_device.h"
#include "engine/services/data_directory.h"
#include "host/autoplay.h"
#include "host/frame_capture.h"
#include "host/headless_host.h"
#include "host/script.h"
#include "host/script_runner.h"

namespace app {
namespace {

constexpr int kDefaultFrameRate = 60;

volatile std::sig_atomic_t g_stopRequested = 0;

void OnStopSignal(int) {
    g_stopRequested = 1;
}

void ReportError(const Options& options, const std::string& line) {
    if (options.quiet)
        std::fprintf(stderr, "stablehand: %s\n", line.c_str());
    else
        engine::Log::Error(line);
}

struct SinkGuard {
    std::shared_ptr<engine::MemoryLogSink> sink;
    ~SinkGuard() {
        if (sink) engine::Log::RemoveSink(sink);
    }
};

// The window's context as the render device sees it; the window outlives the device.
class WindowGraphicsContext final : public engine::GraphicsContext {
public:
    explicit WindowGraphicsContext(engine::Window& window) : window_(window) {}
    bool MakeCurrent() override { return window_.MakeContextCurrent(); }
    bool HasWindowFramebuffer() const override { return true; }
    int FramebufferWidth() const override { return window_.FramebufferWidth(); }
    int FramebufferHeight() const override { return window_.FramebufferHeight(); }
    void Present() override { window_.SwapBuffers(); }
    std::string Description() const override { return window_.Description(); }

private:
    engine::Window& window_;
};

// Logs the pointer edges and key presses each frame sees, and the quit (STABLEHAND_TRACE_INPUT).
void TraceInput(engine::World& world) {
    auto& input = world.Service<engine::InputService>();
    world.AddHook(
        engine::FramePhase::Input,
        [&world, &input] {
            const engine::Vector2 p = input.Position();
            const std::string at = " at (" + std::to_string(static_cast<int>(p.x)) + ", " +
                                   std::to_string(static_cast<int>(p.y)) + ") in frame " +
                                   std::to_string(world.time().frameCount) + ", screen " +
                                   std::to_string(world.ScreenWidth()) + "x" +
                                   std::to_string(world.ScreenHeight());
            if (input.Pressed()) engine::Log::Info("input: pointer down" + at);
            if (input.Released()) engine::Log::Info("input: pointer up" + at);
            if (input.KeyPressed(engine::Key::Space)) engine::Log::Info("input: space" + at);
        },
        engine::InputService::kLatchHookOrder + 1);
    world.Quitting().Add([] { engine::Log::Info("input: the application quits"); });
}

}  // namespace

int RunWindow(const Options& options) {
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

    SinkGuard capture;
    if (!options.script.empty()) {
        capture.sink = std::make_shared<engine::MemoryLogSink>();
        engine::Log::AddSink(capture.sink);
    }

    engine::WindowOptions windowOptions;
    if (options.sizeGiven || !options.script.empty()) {
        // A script's coordinates are screen pixels: it gets the screen it gets headless.
        windowOptions.width = options.width;
        windowOptions.height = options.height;
        windowOptions.fitToScreen = options.script.empty();
    }
    std::string error;
    // Declared before the world: the render device draws into the window until the world is gone.
    std::unique_ptr<engine::Window> window = engine::Window::Open(windowOptions, &error);
    if (!window) {
        ReportError(options, error + " (--headless runs without a window)");
        return 2;
    }

    // Before the content loads, so that a stop meanwhile still quits cleanly (see headless_host).
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    engine::World world;
    window->PollEvents(world);  // the screen size, before anything is laid out
    engine::Log::Info("window: " + window->Description());
    if (!options.dataDir.empty()) world.Service<engine::DataDirectory>().SetPath(options.dataDir);

    // Installed before the scene loads, so that sounds playing on awake reach the speakers.
    world.Service<engine::AudioSystem>().SetDevice(engine::CreateAudioOutputDevice());

    // The render service draws and presents (swaps the window's buffers) in FramePhase::Render.
    auto device = engine::CreateGles3Device(std::make_unique<WindowGraphicsContext>(*window), &error);
    if (!device) {
        ReportError(options, "cannot draw in the window: " + error);
        return 2;
    }
    engine::Log::Info("render: " + device->Description());
    world.Service<engine::RenderSystem>().SetDevice(std::move(device));

    auto& assets = PrepareAssets(world, options);
    auto scene = assets.LoadScene(options.scene);
    if (!scene) {
        ReportError(options, scene.ErrorText());
        return 2;
    }

    if (const char* trace = std::getenv("STABLEHAND_TRACE_INPUT"); trace && *trace && *trace != '0')
        TraceInput(world);

    engine::FramePacer pacer;
    int framesRun = 0;
    bool closed = false;
    FrameRecorder recorder(options.stats);
    auto step = [&]() -> bool {
        if (g_stopRequested || closed || world.QuitRequested()) return false;
        if (options.frames >= 0 && framesRun >= options.frames) return false;
        const int asked = world.TargetFrameRate();
        const double delta = pacer.WaitForNextFrame(asked > 0 ? asked : kDefaultFrameRate);
        window->PollEvents(world);
        if (window->CloseRequested()) {
            closed = true;
            return false;
        }
        recorder.Step(world, delta);
        ++framesRun;
        return true;
    };

    int status = 0;
    if (options.autoplay) {
        status = RunAutoplay(world, options, step, [&]() -> std::string {
            return closed ? "the window closing" : g_stopRequested ? "a stop signal"
                   : world.QuitRequested() ? "the game quitting" : "the frame limit (--frames)";
        });
    } else if (options.script.empty()) {
        while (step()) {
        }
    } else {
        ScriptRunner runner(world, *capture.sink, step, 1.0 / kDefaultFrameRate);
        switch (runner.Run(script)) {
            case ScriptRunner::Outcome::Done:
                break;
            case ScriptRunner::Outcome::Failed:
                std::fprintf(stderr, "%s\n", runner.Failure().c_str());
                status = 1;
                break;
            case ScriptRunner::Outcome::Stopped:
                std::fprintf(stderr, "stablehand: %s: stopped at line %d\n", script.file.c_str(),
                             runner.Line());
                break;
        }
    }
    if (closed) engine::Log::Info("window: closed");
    // The window's own framebuffer, drawn once more (the window still exists, even when closed).
    FinishCapture(world, options, recorder);
    world.Quit();
    return status;
}

}  // namespace app
