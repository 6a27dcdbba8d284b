// The desktop window on GLFW: an OpenGL ES 3.0 context through EGL, events into InputService.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/platform/window.h"

#include <GLFW/glfw3.h>

namespace engine {
namespace {

// GLFW is process-wide and, once initialised, stays so until the process ends: terminating it
// unloads the GL driver, which leaves the driver's own allocations unreachable (and reported by
// leak checkers) for no gain at exit.
bool g_initialised = false;
std::string g_lastError;

void OnGlfwError(int code, const char* description) {
    g_lastError = std::string(description ? description : "unknown error") + " (GLFW error " +
                  std::to_string(code) + ")";
}

bool InitGlfw(std::string* error) {
    if (g_initialised) return true;
    glfwSetErrorCallback(OnGlfwError);
    g_lastError.clear();
    g_initialised = glfwInit() == GLFW_TRUE;
    if (g_initialised) return true;
    if (error)
        *error = "cannot start the window system: " + (g_lastError.empty() ? "no display" : g_lastError);
    return false;
}

// Shrinks `width` x `height` (screen coordinates, before content scaling) so that the window,
// scaled by `scale`, fits 90% of the work area, keeping its aspect.
void FitToWorkArea(int& width, int& height, float scale) {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (!monitor) return;
    int x = 0, y = 0, areaWidth = 0, areaHeight = 0;
    glfwGetMonitorWorkarea(monitor, &x, &y, &areaWidth, &areaHeight);
    if (areaWidth <= 0 || areaHeight <= 0 || scale <= 0) return;
    const double limitW = 0.9 * areaWidth / static_cast<double>(scale);
    const double limitH = 0.9 * areaHeight / static_cast<double>(scale);
    const double shrink = std::min({1.0, limitW / width, limitH / height});
    if (shrink >= 1.0) return;
    width = std::max(1, static_cast<int>(std::floor(width * shrink)));
    height = std::max(1, static_cast<int>(std::floor(height * shrink)));
}

}  // namespace

struct Window::Impl {
    GLFWwindow* window = nullptr;
    InputService* input = nullptr;    // set only while PollEvents runs
    double cursorX = 0, cursorY = 0;  // last cursor position, window coordinates

    ~Impl() {
        if (window) glfwDestroyWindow(window);
    }

    static Impl& Of(GLFWwindow* w) { return *static_cast<Impl*>(glfwGetWindowUserPointer(w)); }

    Vector2 CursorPixels() const {
        int ww = 0, wh = 0, fw = 0, fh = 0;
        glfwGetWindowSize(window, &ww, &wh);
        glfwGetFramebufferSize(window, &fw, &fh);
        return WindowToScreenPixels(cursorX, cursorY, ww, wh, fw, fh);
    }

    static void OnCursorPos(GLFWwindow* w, double x, double y) {
        Impl& self = Of(w);
        self.cursorX = x;
        self.cursorY = y;
        if (self.input) self.input->PointerMove(self.CursorPixels());
    }

    static void OnMouseButton(GLFWwindow* w, int button, int action, int) {
        Impl& self = Of(w);
        if (button != GLFW_MOUSE_BUTTON_LEFT || !self.input) return;
        // The button event is reported after the motion that led to it, so the tracked position
        // is where the press happened (querying the cursor now could already be later).
        if (action == GLFW_PRESS) self.input->PointerDown(self.CursorPixels());
        if (action == GLFW_RELEASE) self.input->PointerUp(self.CursorPixels());
    }

    static void OnKey(GLFWwindow* w, int key, int, int action, int) {
        Impl& self = Of(w);
        // Auto-repeat comes as GLFW_REPEAT: the game wants the first press only.
        if (key == GLFW_KEY_SPACE && action == GLFW_PRESS && self.input) self.input->KeyDown(Key::Space);
    }

    static void OnCursorEnter(GLFWwindow* w, int entered) {
        Impl& self = Of(w);
        if (entered) glfwGetCursorPos(w, &self.cursorX, &self.cursorY);
    }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Window::~Window() = default;

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
    if (!InitGlfw(error)) return nullptr;

    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, options.resizable ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    glfwWindowHint(GLFW_COCOA_RETINA_FRAMEBUFFER, GLFW_TRUE);
    glfwWindowHint(GLFW_SAMPLES, std::max(0, options.samples));
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);

    int width = std::max(1, options.width);
    int height = std::max(1, options.height);
    if (options.fitToScreen) {
        float scaleX = 1, scaleY = 1;
#if !defined(__APPLE__)
        // Scaling to the monitor multiplies the size by its content scale where screen
        // coordinates are pixels; on macOS they are already scaled points.
        if (GLFWmonitor* monitor = glfwGetPrimaryMonitor())
            glfwGetMonitorContentScale(monitor, &scaleX, &scaleY);
#endif
        FitToWorkArea(width, height, std::max(scaleX, scaleY));
    }

    g_lastError.clear();
    GLFWwindow* window = glfwCreateWindow(width, height, options.title.c_str(), nullptr, nullptr);
    if (!window) {
        if (error) *error = "cannot open an OpenGL ES 3.0 window: " + g_lastError;
        return nullptr;
    }

    auto impl = std::make_unique<Impl>();
    impl->window = window;
    glfwSetWindowUserPointer(window, impl.get());
    glfwSetCursorPosCallback(window, &Impl::OnCursorPos);
    glfwSetMouseButtonCallback(window, &Impl::OnMouseButton);
    glfwSetKeyCallback(window, &Impl::OnKey);
    glfwSetCursorEnterCallback(window, &Impl::OnCursorEnter);
    glfwGetCursorPos(window, &impl->cursorX, &impl->cursorY);

    glfwMakeContextCurrent(window);
    // The frame pacer sets the rate; vertical sync only keeps frames from tearing where it exists.
    glfwSwapInterval(1);
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

void Window::PollEvents(World& world) {
    impl_->input = &world.Service<InputService>();
    glfwPollEvents();
    impl_->input = nullptr;
    const int w = FramebufferWidth();
    const int h = FramebufferHeight();
    if (w > 0 && h > 0) world.SetScreenSize(w, h);
}

bool Window::CloseRequested() const {
    return glfwWindowShouldClose(impl_->window) == GLFW_TRUE;
}

bool Window::Hidden() const {
    return glfwGetWindowAttrib(impl_->window, GLFW_ICONIFIED) == GLFW_TRUE ||
           glfwGetWindowAttrib(impl_->window, GLFW_VISIBLE) != GLFW_TRUE;
}

int Window::FramebufferWidth() const {
    int w = 0, h = 0;
    glfwGetFramebufferSize(impl_->window, &w, &h);
    return w;
}

int Window::FramebufferHeight() const {
    int w = 0, h = 0;
    glfwGetFramebufferSize(impl_->window, &w, &h);
    return h;
}

int Window::WindowWidth() const {
    int w = 0, h = 0;
    glfwGetWindowSize(impl_->window, &w, &h);
    return w;
}

float Window::PixelRatio() const {
    const int ww = WindowWidth();
    return ww > 0 ? static_cast<float>(FramebufferWidth()) / static_cast<float>(ww) : 1.0f;
}

bool Window::MakeContextCurrent() {
    glfwMakeContextCurrent(impl_->window);
    return glfwGetCurrentContext() == impl_->window;
}

void Window::SwapBuffers() {
    glfwSwapBuffers(impl_->window);
}

std::string Window::Description() const {
    const int major = glfwGetWindowAttrib(impl_->window, GLFW_CONTEXT_VERSION_MAJOR);
    const int minor = glfwGetWindowAttrib(impl_->window, GLFW_CONTEXT_VERSION_MINOR);
    int glfwMajor = 0, glfwMinor = 0, glfwRevision = 0;
    glfwGetVersion(&glfwMajor, &glfwMinor, &glfwRevision);
    return "GLFW " + std::to_string(glfwMajor) + "." + std::to_string(glfwMinor) + "." +
           std::to_string(glfwRevision) + ", OpenGL ES " + std::to_string(major) + "." +
           std::to_string(minor) + " window " + std::to_string(FramebufferWidth()) + "x" +
           std::to_string(FramebufferHeight()) + " px";
}

}  // namespace engine
