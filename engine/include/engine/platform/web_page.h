// engine/platform/web_page.h — the browser page the game runs in (Emscripten builds only).
//
// WebPage binds one world to the page's canvas:
// - the canvas's drawing buffer follows its CSS size × devicePixelRatio, checked every frame
//   (FollowCanvasSize), and the world's screen size is that buffer's size in pixels;
// - touch (the first finger down, until it ends or is cancelled) and the mouse's primary button
//   reach the world's InputService in screen pixels from the bottom-left corner; the page neither
//   scrolls, zooms nor opens its long-press menu over the canvas;
// - the page being hidden (visibilitychange, pagehide: a phone may close a hidden page without
//   another word) calls OnHidden, its return OnShown; the host runs the quit path there and stops
//   game time while hidden (IsHidden);
// - a lost WebGL context (phones take them from background tabs) calls OnContextLost, its return
//   OnContextRestored, where the host builds a new render device: every GPU object is made again
//   from the CPU copies of meshes and textures;
// - RunAnimationFrames calls the host on each of the browser's animation frames with the real
//   time since the previous one.
//
// The page's other services live here too: the browser console as a log sink (each line at its
// level: console.debug/info/warn/error), the synchronous copy of the key-value store in the
// browser's local storage (InstallStoreMirror), the files of the data folder kept in the
// browser's database (SaveDataFolder), vibration through navigator.vibrate (WebHapticDevice), and
// sound that starts at the first touch or click (browsers keep it silent until then).
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_device.h"
#include "engine/services/haptics.h"

namespace engine::web {

class WebPage {
public:
    /// Binds to the canvas matched by the CSS `selector` and feeds its input to `world`.
    WebPage(World& world, std::string selector = "#canvas");
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    /// A WebGL 2 context on the canvas, as the render device sees it; nullptr (and `error` set)
    /// when the browser gives none. One per page: later calls hand out the same context.
    std::unique_ptr<GraphicsContext> CreateGraphicsContext(std::string* error = nullptr);

    /// Sizes the canvas's drawing buffer to its CSS size × devicePixelRatio (when that changed)
    /// and sets the world's screen size to it.
    void FollowCanvasSize();
    int CanvasWidth() const { return width_; }
    int CanvasHeight() const { return height_; }
    /// CSS pixels per drawing-buffer pixel (1 / devicePixelRatio, as last followed).
    double CssPixelsPerPixel() const { return cssWidth_ / static_cast<double>(width_); }

    /// The page is hidden (another tab, the phone's home screen, or being closed).
    bool IsHidden() const { return hidden_; }
    /// Whether the WebGL context is lost right now.
    bool IsContextLost() const { return contextLost_; }

    std::function<void()> OnHidden;
    std::function<void()> OnShown;
    std::function<void()> OnContextLost;
    std::function<void()> OnContextRestored;

    /// Calls `frame(seconds since the previous animation frame)` on every animation frame from now
    /// on (the first call gets 1/60 s). Returns at once; the page keeps calling.
    static void RunAnimationFrames(std::function<void(double)> frame);
    /// The value of the page address's query parameter `name` ("" when absent).
    static std::string QueryParameter(const std::string& name);

    // Called from the page's event handlers.
    void HandleTouch(int type, int touches, const long* ids, const int* changed, const double* xs,
                     const double* ys);
    void HandleMouse(int type, int button, double x, double y);
    void HandleVisibility(bool hidden);
    void HandleContextLost();
    void HandleContextRestored();

private:
    // CSS pixels from the canvas's top-left to screen pixels from the bottom-left.
    Vector2 ToScreen(double cssX, double cssY) const;

    World& world_;
    std::string selector_;
    int width_ = 1, height_ = 1;
    double cssWidth_ = 1, cssHeight_ = 1;
    bool hidden_ = false;
    bool contextLost_ = false;
    long touchId_ = -1;  // the finger that is the pointer; -1: none down
    bool mouseDown_ = false;
    int context_ = 0;
};

/// Writes each log line to the browser console at its level, colour tags removed.
class BrowserConsoleLogSink final : public LogSink {
public:
    void Write(LogLevel level, std::string_view line) override;

private:
    std::string buffer_;
};

/// Plays each haptic preset as a vibration pattern through navigator.vibrate (where the browser
/// has it: phones; elsewhere nothing happens).
class WebHapticDevice final : public HapticDevice {
public:
    void Play(HapticPreset preset) override;
    void StopAll() override;
};

/// The key-value store's copy in the browser's local storage: installed as the store's mirror,
/// every successful write is kept there before it returns. The page script puts the copy back in
/// the data folder before the program starts. False when the browser's local storage cannot be
/// used (logged: saves then reach only the browser's database, later).
bool InstallStoreMirror();

/// Starts storing the data folder's files in the browser's database (asynchronous; the page
/// script loaded them before the program started). Called when the page is hidden and now and
/// then: the analytics log reaches the database this way.
void SaveDataFolder();

/// Lets sound start at the first touch, click or key press (browsers hold audio until then).
void ResumeAudioOnGesture();

}  // namespace engine::web
