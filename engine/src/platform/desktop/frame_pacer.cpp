// Frame pacing and window-to-screen coordinates: the parts of the desktop platform without GLFW.
#include <algorithm>
#include <thread>

#include "engine/platform/window.h"

namespace engine {

Vector2 WindowToScreenPixels(double x, double y, int windowWidth, int windowHeight, int framebufferWidth,
                             int framebufferHeight) {
    const double sx = windowWidth > 0 ? static_cast<double>(framebufferWidth) / windowWidth : 1.0;
    const double sy = windowHeight > 0 ? static_cast<double>(framebufferHeight) / windowHeight : 1.0;
    // Window rows grow downwards from the top edge; screen rows upwards from the bottom one.
    return Vector2(static_cast<float>(x * sx), static_cast<float>(framebufferHeight - 1 - y * sy));
}

double FramePacer::NextFrameStart(double now, int fps) {
    if (!started_ || fps <= 0) {
        started_ = true;
        next_ = now;
        return now;
    }
    const double period = 1.0 / fps;
    double next = next_ + period;
    // More than a period behind (a stall, a dragged window): start afresh from now rather than
    // running the missed frames back to back.
    if (next < now - period) next = now;
    next_ = next;
    return std::max(next, now);
}

double FramePacer::WaitForNextFrame(int fps) {
    const bool first = !started_;
    auto seconds = [this](Clock::time_point t) { return std::chrono::duration<double>(t - epoch_).count(); };
    const double start = NextFrameStart(seconds(Clock::now()), fps);
    const auto deadline =
        epoch_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(start));
    std::this_thread::sleep_until(deadline);
    const double actual = seconds(Clock::now());
    const double delta = first ? 1.0 / (fps > 0 ? fps : 60) : actual - lastStart_;
    lastStart_ = actual;
    return delta;
}

}  // namespace engine
