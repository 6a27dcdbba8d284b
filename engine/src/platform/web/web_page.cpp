// The browser page: canvas size, touch and mouse, visibility, the WebGL context and its loss.
#include "engine/platform/web_page.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/platform/input.h"

namespace engine::web {
namespace {

// The pagehide listener carries no user pointer, so the exported function finds the page here. A
// later WebPage replaces an earlier one.
WebPage* g_page = nullptr;

// clang-format off
// pagehide has no C binding; it comes here through the exported function below.
EM_JS(void, ListenForPageHide, (), {
    window.addEventListener('pagehide', function() { _stablehand_page_hidden(1); });
    window.addEventListener('pageshow', function(e) { if (e.persisted) _stablehand_page_hidden(0); });
    var canvas = document.querySelector('#canvas');
    if (canvas) canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
});

// Returns 0 when the parameter is absent and leaves `out` unwritten, so the caller must check the
// result before reading the buffer. A longer value is cut to fit `capacity`, including its
// terminator.
EM_JS(int, ReadQueryParameter, (const char* name, char* out, int capacity), {
    var value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
    if (value === null) return 0;
    stringToUTF8(value, out, capacity);
    return 1;
});

// The string is allocated with malloc on the program's heap, and the caller must free it.
EM_JS(char*, WebGlRendererName, (), {
    var gl = GL.currentContext && GL.currentContext.GLctx;
    var name = gl ? String(gl.getParameter(gl.RENDERER)) : 'no context';
    var size = lengthBytesUTF8(name) + 1;
    var out = _malloc(size);
    stringToUTF8(name, out, size);
    return out;
});
// clang-format on

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    // Copies the event into plain arrays, so HandleTouch needs no Emscripten event type. The list
    // holds fingers that did not change as well, which is why isChanged goes along.
    auto* page = static_cast<WebPage*>(user);
    long ids[32];
    int changed[32];
    double xs[32], ys[32];
    // The local arrays have 32 slots; touches beyond that are dropped.
    const int n = e->numTouches < 32 ? e->numTouches : 32;
    for (int i = 0; i < n; ++i) {
        ids[i] = e->touches[i].identifier;
        changed[i] = e->touches[i].isChanged;
        xs[i] = static_cast<double>(e->touches[i].targetX);
        ys[i] = static_cast<double>(e->touches[i].targetY);
    }
    page->HandleTouch(type, n, ids, changed, xs, ys);
    return EM_TRUE;  // no scrolling, zooming, long-press menu or emulated mouse events
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    static_cast<WebPage*>(user)->HandleMouse(type, e->button, static_cast<double>(e->targetX),
                                             static_cast<double>(e->targetY));
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    static_cast<WebPage*>(user)->HandleVisibility(e->hidden != 0);
    return EM_FALSE;
}

EM_BOOL ContextLostEvent(int, const void*, void* user) {
    static_cast<WebPage*>(user)->HandleContextLost();
    return EM_TRUE;  // prevents the default, without which the context never comes back
}

EM_BOOL ContextRestoredEvent(int, const void*, void* user) {
    static_cast<WebPage*>(user)->HandleContextRestored();
    return EM_TRUE;
}

// The canvas's WebGL 2 context as the render device sees it.
class WebGlContext final : public GraphicsContext {
public:
    // Keeps a reference to the page and reads the canvas size through it on every call, so the
    // page must outlive this object. The handle stays the page's: destroying this wrapper does not
    // destroy the WebGL context.
    WebGlContext(const WebPage& page, EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle)
        : page_(page), handle_(handle) {}
    // A lost context (its loss is announced a moment later) draws nothing, rather than errors.
    bool MakeCurrent() override {
        return !emscripten_is_webgl_context_lost(handle_) &&
               emscripten_webgl_make_context_current(handle_) == EMSCRIPTEN_RESULT_SUCCESS;
    }
    bool HasWindowFramebuffer() const override { return true; }
    int FramebufferWidth() const override { return page_.CanvasWidth(); }
    int FramebufferHeight() const override { return page_.CanvasHeight(); }
    void Present() override {}  // the browser shows the canvas when the animation frame ends
    std::string Description() const override {
        char* name = WebGlRendererName();
        std::string out = std::string("WebGL 2 (") + name + ")";
        std::free(name);
        return out;
    }

private:
    const WebPage& page_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle_;
};

// State carried between animation frames. A negative `last` means no frame has run yet.
struct FrameLoop {
    std::function<void(double)> frame;
    double last = -1;
};

EM_BOOL OnAnimationFrame(double now, void* user) {
    auto* loop = static_cast<FrameLoop*>(user);
    // The browser's time stamps are in milliseconds and the callback wants seconds: 1000 followed
    // by 1020 gives 0.02. The first frame has nothing to subtract from, so it assumes a sixtieth
    // of a second. Long gaps are passed on unclamped.
    const double delta = loop->last < 0 ? 1.0 / 60.0 : (now - loop->last) / 1000.0;
    loop->last = now;
    loop->frame(delta);
    // Returning true keeps the loop going; false would end it.
    return EM_TRUE;
}

}  // namespace

// Every listener gets `this` as its user pointer, so the page must not move while they are
// registered. The canvas named by `selector` receives touch, mouse and context events, while
// visibility belongs to the document.
WebPage::WebPage(World& world, std::string selector) : world_(world), selector_(std::move(selector)) {
    g_page = this;
    const char* target = selector_.c_str();
    emscripten_set_touchstart_callback(target, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(target, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(target, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(target, this, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(target, this, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(target, this, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(target, this, EM_TRUE, OnMouse);
    emscripten_set_mouseleave_callback(target, this, EM_TRUE, OnMouse);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibility);
    emscripten_set_webglcontextlost_callback(target, this, EM_TRUE, ContextLostEvent);
    emscripten_set_webglcontextrestored_callback(target, this, EM_TRUE, ContextRestoredEvent);
    // These listeners call the exported function, which relies on g_page, set above.
    ListenForPageHide();
    EmscriptenVisibilityChangeEvent status{};
    // Takes the starting state directly, without calling OnHidden, so later events are compared
    // with what the browser really shows.
    if (emscripten_get_visibility_status(&status) == EMSCRIPTEN_RESULT_SUCCESS) hidden_ = status.hidden != 0;
    // Gives the world a screen size before the first frame, provided the canvas is already laid
    // out.
    FollowCanvasSize();
}

WebPage::~WebPage() {
    // The window's pagehide listener is not removed by the call below, so clearing the pointer is
    // what stops it from reaching a dead page. The check keeps a newer page's registration.
    if (g_page == this) g_page = nullptr;
    // Removes every listener registered through Emscripten's HTML5 API, not just those of this
    // page.
    emscripten_html5_remove_all_event_listeners();
}

std::unique_ptr<GraphicsContext> WebPage::CreateGraphicsContext(std::string* error) {
    // The context is created once; later calls wrap the same handle again. After a failure the
    // handle goes back to 0, so another call tries afresh.
    if (context_ <= 0) {
        EmscriptenWebGLContextAttributes attributes;
        emscripten_webgl_init_context_attributes(&attributes);
        attributes.majorVersion = 2;
        attributes.minorVersion = 0;
        // Without an alpha channel the canvas is opaque, and alpha values left by drawing cannot
        // let the page behind show through.
        attributes.alpha = EM_FALSE;
        attributes.depth = EM_TRUE;
        attributes.stencil = EM_FALSE;
        attributes.antialias = EM_TRUE;
        attributes.premultipliedAlpha = EM_FALSE;
        // The browser may discard the image once it is shown, so a frame must be drawn in full
        // rather than on top of the last one.
        attributes.preserveDrawingBuffer = EM_FALSE;
        attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
        context_ = emscripten_webgl_create_context(selector_.c_str(), &attributes);
        if (context_ <= 0) {
            if (error) *error = "the browser gives no WebGL 2 context";
            context_ = 0;
            return nullptr;
        }
    }
    return std::make_unique<WebGlContext>(*this, context_);
}

// Matches the canvas's drawing buffer to its size on the page in device pixels: 390 x 844 CSS
// pixels at a ratio of 3 become 1170 x 2532. It has to be called again whenever the layout or the
// ratio may have changed, since nothing here listens for resizing.
void WebPage::FollowCanvasSize() {
    double cssWidth = 0, cssHeight = 0;
    if (emscripten_get_element_css_size(selector_.c_str(), &cssWidth, &cssHeight) !=
            EMSCRIPTEN_RESULT_SUCCESS ||
        cssWidth <= 0 || cssHeight <= 0)
        return;  // not laid out (hidden): keep the last size
    const double ratio = emscripten_get_device_pixel_ratio();
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    // ToScreen divides by these, so they are stored only after the check above has ruled out zero.
    cssWidth_ = cssWidth;
    cssHeight_ = cssHeight;
    // Setting a canvas's size clears it and reallocates its buffer even when the numbers are the
    // same, so it is done only on a change.
    if (width != width_ || height != height_) {
        emscripten_set_canvas_element_size(selector_.c_str(), width, height);
        width_ = width;
        height_ = height;
    }
    world_.SetScreenSize(width_, height_);
}

// Turns CSS pixels from the canvas's top left into screen pixels from its bottom left. With a 1170
// x 2532 buffer shown at 390 x 844, the point (100, 44) becomes (300, 2400).
Vector2 WebPage::ToScreen(double cssX, double cssY) const {
    const double sx = static_cast<double>(width_) / cssWidth_;
    const double sy = static_cast<double>(height_) / cssHeight_;
    return {static_cast<float>(cssX * sx), static_cast<float>(static_cast<double>(height_) - cssY * sy)};
}

// Follows one finger by its identifier, from start to end or cancel; touchId_ is -1 while there is
// none. Lifting another finger changes nothing, and a finger that was ignored at its start does
// not take over later.
void WebPage::HandleTouch(int type, int touches, const long* ids, const int* changed, const double* xs,
                          const double* ys) {
    auto& input = world_.Service<InputService>();
    for (int i = 0; i < touches; ++i) {
        // Unchanged fingers are listed too, and handling them would repeat their events.
        if (!changed[i]) continue;
        const Vector2 at = ToScreen(xs[i], ys[i]);
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                if (touchId_ >= 0 || mouseDown_)
                    break;  // the first finger is the pointer; others are ignored
                touchId_ = ids[i];
                // The move goes first so that the pointer is already at the finger when the press
                // arrives, as a finger lands without hovering.
                input.PointerMove(at);
                input.PointerDown(at);
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                if (ids[i] == touchId_) input.PointerMove(at);
                break;
            case EMSCRIPTEN_EVENT_TOUCHEND:
            case EMSCRIPTEN_EVENT_TOUCHCANCEL:
                if (ids[i] != touchId_) break;
                touchId_ = -1;
                input.PointerUp(at);
                break;
            default:
                break;
        }
    }
}

void WebPage::HandleMouse(int type, int button, double x, double y) {
    auto& input = world_.Service<InputService>();
    // Together with the mouseDown_ test in HandleTouch, this keeps finger and mouse from holding
    // the pointer at once.
    if (touchId_ >= 0) return;  // a finger is down: it is the pointer
    const Vector2 at = ToScreen(x, y);
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            // Button 0 is the left one. A second press without a release is dropped.
            if (button != 0 || mouseDown_) break;
            mouseDown_ = true;
            input.PointerMove(at);
            input.PointerDown(at);
            break;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            input.PointerMove(at);
            break;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (button != 0 || !mouseDown_) break;
            mouseDown_ = false;
            input.PointerUp(at);
            break;
        case EMSCRIPTEN_EVENT_MOUSELEAVE:  // a button released outside the canvas is never seen
            if (!mouseDown_) break;
            mouseDown_ = false;
            input.PointerUp(at);
            break;
        default:
            break;
    }
}

// Both visibilitychange and pagehide can report the same departure, so a repeated state is ignored
// and each callback runs once per change.
void WebPage::HandleVisibility(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (hidden) {
        // A finger or button down when the page went away is never released here.
        if (touchId_ >= 0 || mouseDown_) {
            // Cleared so that a late end event for the old finger or button is not handled as a
            // second release. The release is sent at the last latched position, before OnHidden
            // runs.
            touchId_ = -1;
            mouseDown_ = false;
            world_.Service<InputService>().PointerUp(world_.Service<InputService>().Position());
        }
        if (OnHidden) OnHidden();
    } else if (OnShown) {
        OnShown();
    }
}

void WebPage::HandleContextLost() {
    // Reports a loss once; a restoration counts only after a loss, so the two callbacks strictly
    // alternate.
    if (contextLost_) return;
    contextLost_ = true;
    if (OnContextLost) OnContextLost();
}

void WebPage::HandleContextRestored() {
    if (!contextLost_) return;
    contextLost_ = false;
    if (OnContextRestored) OnContextRestored();
}

// Returns at once, and the browser then calls `frame` with the seconds since the previous call.
// Whatever `frame` captures must stay alive after the caller returns.
void WebPage::RunAnimationFrames(std::function<void(double)> frame) {
    // Lives as long as the page: the browser calls it until the page goes.
    auto* loop = new FrameLoop{std::move(frame), -1};
    emscripten_request_animation_frame_loop(OnAnimationFrame, loop);
}

// Returns at most 255 bytes of the value. A missing parameter and an empty one both give an empty
// string.
std::string WebPage::QueryParameter(const std::string& name) {
    char value[256];
    if (!ReadQueryParameter(name.c_str(), value, static_cast<int>(sizeof value))) return {};
    return value;
}

}  // namespace engine::web

// C linkage and KEEPALIVE preserve the plain name that the page script calls. The event may come
// after the page object is gone, hence the null check.
extern "C" EMSCRIPTEN_KEEPALIVE void stablehand_page_hidden(int hidden) {
    if (engine::web::g_page) engine::web::g_page->HandleVisibility(hidden != 0);
}
