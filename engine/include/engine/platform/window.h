// engine/platform/window.h — the desktop window: an OpenGL ES 3 surface, its events, frame pacing.
//
// A Window owns one window of the window system and its OpenGL ES 3.0 context (current on the
// main thread after Open). Once per frame, before World::Step, the host calls PollEvents(world):
// it pumps the window system's events into the world's InputService (the primary mouse button and
// a touch screen's touch as the pointer, the space key) and sets the world's screen size to the
// framebuffer's size in pixels. After the frame the host shows it with SwapBuffers (the render
// device does that through its graphics context) and waits on a FramePacer.
//
// Sizes: a window is asked for in screen coordinates; with high-DPI scaling (monitor content
// scale) its framebuffer has more pixels than that. Everything the game sees — screen size and
// pointer positions — is in framebuffer pixels, counted from the bottom-left corner.
//
// Touch: the window system turns a touch screen's primary touch into the primary button (pointer
// emulation), so touches arrive through the same path as mouse button 0.
//
// Implemented by the desktop backend (target engine_platform_desktop, GLFW); main thread only.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace engine {

struct WindowOptions {
    std::string title = "Stablehand";
    int width = 405;   // screen coordinates, before high-DPI scaling
    int height = 720;  // a portrait 9:16 window by default
    bool resizable = true;
    bool visible = true;
    bool fitToScreen = true;  // shrink (keeping the aspect) when the monitor's work area is smaller
    int samples = 0;          // multisampling of the window's framebuffer; 0 = none
};

class Window {
public:
    /// Opens a window with a current OpenGL ES 3.0 context; nullptr (and `error` set) when there
    /// is no display or no such context.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error = nullptr);

    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Pumps pending window-system events: pointer and key events go to the world's InputService,
    /// and the world's screen size is set to the framebuffer size (kept as it was while the window
    /// is minimised and has no pixels).
    void PollEvents(World& world);
    /// The user asked to close the window (title-bar button, window manager).
    bool CloseRequested() const;
    /// The window is minimised or hidden: nothing of the game can be seen.
    bool Hidden() const;

    /// Framebuffer size in pixels (0 x 0 while minimised).
    int FramebufferWidth() const;
    int FramebufferHeight() const;
    /// Window size in screen coordinates.
    int WindowWidth() const;
    /// Framebuffer pixels per screen coordinate (1 without high-DPI scaling).
    float PixelRatio() const;

    /// Makes the window's context current on the calling thread; false when that failed.
    bool MakeContextCurrent();
    /// Shows the frame drawn into the window's framebuffer.
    void SwapBuffers();
    /// "GLFW <version>, OpenGL ES <major>.<minor> (EGL)" and the like, for logs.
    std::string Description() const;

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

/// A cursor position in window coordinates (screen coordinates from the top-left corner, as
/// window systems report them) as the pixel it is on, counted from the framebuffer's bottom-left
/// corner. Scales by framebuffer/window size, so it holds under high-DPI scaling.
Vector2 WindowToScreenPixels(double x, double y, int windowWidth, int windowHeight, int framebufferWidth,
                             int framebufferHeight);

/// Spaces frame starts at most `fps` a second on a steady schedule: a late frame does not make
/// the next one early by more than one period (no bursts after a stall), and sleeping is not
/// trusted to be exact (the schedule, not the wake-up time, sets the next deadline).
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    /// Sleeps until the next frame may start at `fps` (no wait when fps <= 0) and returns the real
    /// seconds since the previous frame start (1 / fps, or 1/60, for the first frame).
    double WaitForNextFrame(int fps);

    /// The schedule without the sleep: given the time `now` (seconds on any steady clock) at which
    /// the host is ready, the time the next frame should start (never before `now`).
    double NextFrameStart(double now, int fps);

private:
    bool started_ = false;
    double next_ = 0;       // the deadline of the frame last scheduled
    double lastStart_ = 0;  // when the last frame started (WaitForNextFrame)
    Clock::time_point epoch_ = Clock::now();
};

}  // namespace engine
