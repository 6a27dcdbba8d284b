// app/host/frame_capture.h — screenshots and frame figures, for both hosts and the script runner.
//
// A screenshot draws the world's current moment again (RenderSystem::Capture, between two frames,
// nothing advances) and writes it as a PNG with opaque alpha. A world without a render device (a
// headless run) gets the headless OpenGL ES 3 device (EGL surfaceless) on the first screenshot.
//
// FrameRecorder is what --stats reports: it times each World::Step on the steady clock and takes
// the render device's counts of that frame, and prints FrameStatistics::ReportLines at exit.
#pragma once

#include <cstdio>
#include <string>

#include "engine/render/render_stats.h"
#include "host/options.h"

namespace engine {
class World;
}

namespace app {

/// Installs the headless OpenGL ES 3 device in `world` unless it has a device already. False
/// (and `error` set) when no device could be made, e.g. without EGL or a GLES 3 driver.
bool EnsureRenderDevice(engine::World& world, std::string* error);

/// Draws the world as it is now and writes the picture to `path` (PNG, alpha made opaque),
/// installing the headless device first if the world has none. False (and `error` set) when
/// there is no device or the file cannot be written.
bool WriteScreenshot(engine::World& world, const std::string& path, std::string* error);

/// The headless host's set-up for --screenshot and --stats, before the scene loads: installs the
/// headless device (when none can be made, one warning line and the run goes on without
/// pictures); with --screenshot alone, frames only advance and the one capture at exit draws.
void PrepareHeadlessCapture(engine::World& world, const Options& options);

class FrameRecorder;
/// At the end of a run, before World::Quit: writes --screenshot and prints the --stats lines on
/// stdout. False when the screenshot was asked for and could not be taken or written (one error
/// line with the path and the reason); the host then ends the run with status 1.
bool FinishCapture(engine::World& world, const Options& options, const FrameRecorder& recorder);

/// Steps a world, timing each step for --stats when enabled.
class FrameRecorder {
public:
    explicit FrameRecorder(bool enabled) : enabled_(enabled) {}

    bool Enabled() const { return enabled_; }
    /// Runs world.Step(deltaSeconds); when enabled, adds its wall-clock time and render counts.
    void Step(engine::World& world, double deltaSeconds);
    const engine::FrameStatistics& Statistics() const { return stats_; }
    /// Writes the report lines to `out` (nothing when disabled).
    void Report(std::FILE* out) const;

private:
    bool enabled_;
    engine::FrameStatistics stats_;
};

}  // namespace app
