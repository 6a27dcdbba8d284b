#include "host/window_host.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/openal_device.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/input.h"
#include "engine/platform/window.h"
#include "engine/render/gles3.h"
#include "engine/render/render_device.h"
#include "engine/services/data_directory.h"
#include "host/frame_capture.h"
#include "host/headless_host.h"

namespace app {
namespace {

constexpr int kDefaultFrameRate = 60;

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
    ScriptRun run;
    if (!BeginRun(options, run)) return 2;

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

    CatchStopSignals();

    engine::World world;
    window->PollEvents(world);  // the screen size, before anything is laid out
    engine::Log::Info("window: " + window->Description());
    if (!options.dataDir.empty()) world.Service<engine::DataDirectory>().SetPath(options.dataDir);

    // Installed before the scene loads, so that sounds playing on awake reach the speakers.
    // With --audio-out the mix goes to the file instead.
    AudioOut audioOut;
    if (options.audioOut.empty())
        world.Service<engine::AudioSystem>().SetDevice(engine::CreateAudioOutputDevice());
    else if (!audioOut.Start(world, options))
        return 1;

    // The render service draws and presents (swaps the window's buffers) in FramePhase::Render.
    auto device = engine::CreateGles3Device(std::make_unique<WindowGraphicsContext>(*window), &error);
    if (!device) {
        ReportError(options, "cannot draw in the window: " + error);
        return 2;
    }
    engine::Log::Info("render: " + device->Description());
    world.Service<engine::RenderSystem>().SetDevice(std::move(device));

    auto& assets = PrepareAssets(world, options);
    if (!BeginRecording(world, options, run)) return 2;
    auto scene = assets.LoadScene(options.scene);
    if (!scene) {
        ReportError(options, scene.ErrorText());
        return 2;
    }
    NoteRecordingStart(run);

    if (const char* trace = std::getenv("STABLEHAND_TRACE_INPUT"); trace && *trace && *trace != '0')
        TraceInput(world);

    engine::FramePacer pacer;
    int framesRun = 0;
    bool closed = false;
    FrameRecorder recorder(options.stats);
    auto step = [&]() -> bool {
        if (StopRequested() || closed || world.QuitRequested()) return false;
        if (options.frames >= 0 && framesRun >= options.frames) return false;
        const int asked = world.TargetFrameRate();
        const double delta = pacer.WaitForNextFrame(asked > 0 ? asked : kDefaultFrameRate);
        window->PollEvents(world);
        // Sound holds while the window is minimised and goes on where it was when it is back.
        world.Service<engine::AudioSystem>().SetPaused(window->Hidden());
        if (window->CloseRequested()) {
            closed = true;
            return false;
        }
        run.recorder.ScreenSize(world.ScreenWidth(), world.ScreenHeight());
        run.recorder.Frame(delta);
        recorder.Step(world, delta);
        ++framesRun;
        return true;
    };

    auto why = [&]() -> std::string {
        return closed                  ? "the window closing"
               : StopRequested()       ? "a stop signal"
               : world.QuitRequested() ? "the game quitting"
                                       : "the frame limit (--frames)";
    };

    const int status = RunFrames(world, options, run, step, why);
    if (closed) engine::Log::Info("window: closed");
    // The window's own framebuffer, drawn once more (the window still exists, even when closed).
    const bool pictures = FinishCapture(world, options, recorder);
    const bool sound = audioOut.Finish(options);  // written even when the pictures failed
    const bool captured = pictures && sound;
    world.Quit();
    // A picture asked for and not written fails the run, as a failed expectation does.
    return status == 0 && !captured ? 1 : status;
}

}  // namespace app
