/*
 * Turns the world into PNG files and times its steps for the closing statistics. Both kinds of
 * picture, the one at exit and the ones asked for frame by frame, go through WriteScreenshot,
 * which makes sure of a device, captures, forces alpha to opaque and then writes. Failures travel
 * up as text in an error string, each level adding its own context, until a caller that knows the
 * options picks the console or the log. FrameRecorder wraps the world's step and gathers figures
 * for Report at the end.
 */
#include "host/frame_capture.h"

#include <chrono>
#include <cstddef>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/gles3.h"
#include "engine/render/render_device.h"
#include "engine/render/screenshot.h"

namespace app {
namespace {

// A warning that does not stop the run: the log, or the console when the log is quiet.
void Warn(const Options& options, const std::string& line) {
    if (options.quiet)
        std::fprintf(stderr, "stablehand: %s\n", line.c_str());
    else
        engine::Log::Warning(line);
}

// A failure of the run: the log, or the console when the log is quiet.
void Error(const Options& options, const std::string& line) {
    if (options.quiet)
        std::fprintf(stderr, "stablehand: %s\n", line.c_str());
    else
        engine::Log::Error(line);
}

}  // namespace

bool EnsureRenderDevice(engine::World& world, std::string* error) {
    auto& render = world.Service<engine::RenderSystem>();
    if (render.HasDevice()) return true;
    std::string why;
    auto device = engine::CreateHeadlessGles3Device(&why);
    if (!device) {
        if (error) *error = "no headless renderer: " + why;
        return false;
    }
    render.SetDevice(std::move(device));
    return true;
}

bool WriteScreenshot(engine::World& world, const std::string& path, std::string* error) {
    std::string why;
    if (!EnsureRenderDevice(world, &why)) {
        if (error) *error = "cannot take the screenshot " + path + ": " + why;
        return false;
    }
    engine::RenderImage image;
    // An image that comes back empty counts as a failed capture too, so the PNG writer is not
    // handed a picture without pixels.
    if (!world.Service<engine::RenderSystem>().Capture(image) || image.Empty()) {
        if (error) *error = "cannot take the screenshot " + path + ": the frame could not be read back";
        return false;
    }
    // Whatever the blending left in alpha, a screenshot is an opaque picture.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    if (!engine::WritePng(path, image, &why)) {
        if (error) *error = "cannot write the screenshot " + path + ": " + why;
        return false;
    }
    return true;
}

void PrepareHeadlessCapture(engine::World& world, const Options& options) {
    // A run that asks for neither gets no device here; if it wants a picture later,
    // WriteScreenshot installs one then.
    if (options.screenshot.empty() && !options.stats) return;
    std::string why;
    if (!EnsureRenderDevice(world, &why)) {
        Warn(options, why + "; the run goes on without pictures");
        return;
    }
    auto& render = world.Service<engine::RenderSystem>();
    engine::Log::Info("render: " + render.Device()->Description());
    render.SetDrawEveryFrame(options.stats);
}

bool FinishCapture(engine::World& world, const Options& options, const FrameRecorder& recorder) {
    // Starts as true so that a run without --screenshot counts as a success.
    bool written = true;
    if (!options.screenshot.empty()) {
        std::string why;
        written = WriteScreenshot(world, options.screenshot, &why);
        if (written)
            engine::Log::Info("screenshot: " + options.screenshot);
        else
            Error(options, why);
    }
    // Reached after a failed screenshot as well, so the figures are printed either way.
    recorder.Report(stdout);
    return written;
}

void FrameRecorder::Step(engine::World& world, double deltaSeconds) {
    if (!enabled_) {
        world.Step(deltaSeconds);
        return;
    }
    // The steady clock does not jump when the system time is changed, so a step cannot come out
    // with a negative or inflated duration.
    const auto start = std::chrono::steady_clock::now();
    world.Step(deltaSeconds);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // The counts are read straight after the step, before a caller can capture a picture and draw
    // again.
    stats_.AddFrame(took.count(), world.Service<engine::RenderSystem>().LastFrameStats());
}

void FrameRecorder::Report(std::FILE* out) const {
    if (!enabled_) return;
    for (const std::string& line : stats_.ReportLines()) std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
}

}  // namespace app
