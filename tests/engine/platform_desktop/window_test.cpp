// The desktop platform: cursor positions as screen pixels, frame pacing, and a real window where
// a display exists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/input.h"
#include "engine/platform/window.h"

namespace engine {
namespace {

TEST(WindowToScreenPixels, FlipsRowsAndScalesToTheFramebuffer) {
    struct Case {
        const char* what;
        double x, y;
        int ww, wh, fw, fh;
        float sx, sy;
    };
    const Case cases[] = {
        {"top-left pixel", 0, 0, 405, 720, 405, 720, 0, 719},
        {"bottom-right pixel", 404, 719, 405, 720, 405, 720, 404, 0},
        {"middle", 202, 360, 405, 720, 405, 720, 202, 359},
        {"high-DPI x2", 10, 20, 405, 720, 810, 1440, 20, 1399},
        {"high-DPI x1.5, fractional cursor", 100.5, 0.5, 400, 700, 600, 1050, 150.75f, 1048.25f},
        {"outside while dragging", -5, 730, 405, 720, 405, 720, -5, -11},
        {"minimised (no window size)", 3, 4, 0, 0, 0, 0, 3, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector2 p = WindowToScreenPixels(c.x, c.y, c.ww, c.wh, c.fw, c.fh);
        EXPECT_FLOAT_EQ(p.x, c.sx);
        EXPECT_FLOAT_EQ(p.y, c.sy);
    }
}

TEST(FramePacer, KeepsASteadyScheduleWithoutBurstsAfterAStall) {
    const double period = 1.0 / 60;
    FramePacer pacer;
    EXPECT_DOUBLE_EQ(pacer.NextFrameStart(10.0, 60), 10.0);  // the first frame starts at once
    // Ready early: wait for the deadline.
    EXPECT_DOUBLE_EQ(pacer.NextFrameStart(10.001, 60), 10.0 + period);
    // A frame woke up late by a little: it starts now, and the next deadline stays on the
    // schedule instead of moving with the late wake-up.
    EXPECT_DOUBLE_EQ(pacer.NextFrameStart(10.0 + 2 * period + 0.004, 60), 10.0 + 2 * period + 0.004);
    EXPECT_DOUBLE_EQ(pacer.NextFrameStart(10.0 + 2 * period + 0.005, 60), 10.0 + 3 * period);
    // A stall of several frames: start now and schedule from here, not a burst of catch-up frames.
    const double stalled = 10.0 + 10 * period;
    EXPECT_DOUBLE_EQ(pacer.NextFrameStart(stalled, 60), stalled);
    EXPECT_DOUBLE_EQ(pacer.NextFrameStart(stalled, 60), stalled + period);
    // A new rate applies from the next frame; no rate means no waiting.
    EXPECT_DOUBLE_EQ(pacer.NextFrameStart(stalled + period, 30), stalled + period + 1.0 / 30);
    EXPECT_DOUBLE_EQ(pacer.NextFrameStart(stalled + period, 0), stalled + period);
}

TEST(FramePacer, WaitsOutTheRateOverManyFrames) {
    // A loose bound on purpose: sleeping overshoots on a busy machine, but a pacer that did not
    // wait at all, or waited a whole frame too many, is far outside it.
    FramePacer pacer;
    pacer.WaitForNextFrame(120);  // the first frame starts at once
    const auto begin = FramePacer::Clock::now();
    double total = 0;
    for (int i = 0; i < 12; ++i) total += pacer.WaitForNextFrame(120);
    const double elapsed = std::chrono::duration<double>(FramePacer::Clock::now() - begin).count();
    EXPECT_GE(elapsed, 12.0 / 120 - 0.002);
    EXPECT_NEAR(total, elapsed, 0.01);  // the deltas add up to the real time between frame starts
}

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

TEST(DesktopWindow, OpensPortraitAndSetsTheScreenSize) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    WindowOptions options;
    options.visible = false;
    std::string error;
    auto window = Window::Open(options, &error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_GT(window->FramebufferHeight(), window->FramebufferWidth());
    EXPECT_NEAR(static_cast<double>(window->FramebufferWidth()) / window->FramebufferHeight(), 405.0 / 720.0,
                0.01);
    EXPECT_FLOAT_EQ(window->PixelRatio(), static_cast<float>(window->FramebufferWidth()) /
                                              static_cast<float>(window->WindowWidth()));

    World world;
    window->PollEvents(world);
    EXPECT_EQ(world.ScreenWidth(), window->FramebufferWidth());
    EXPECT_EQ(world.ScreenHeight(), window->FramebufferHeight());
    EXPECT_FALSE(window->CloseRequested());
    EXPECT_TRUE(window->MakeContextCurrent());
    window->SwapBuffers();
}

}  // namespace
}  // namespace engine
