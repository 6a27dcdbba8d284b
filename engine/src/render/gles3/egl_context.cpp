// The headless context: EGL on Mesa's surfaceless platform, a GLES 3.0 context with no surface.
// The device draws into a framebuffer object of its own, so neither a display nor a window is needed.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

#include "engine/render/gles3.h"

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

namespace engine {

namespace {

std::string EglError(const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04X)", what,
                  static_cast<unsigned>(eglGetError()));
    return buf;
}

// The surfaceless display is one handle per process. It is initialised on first use and kept for
// the life of the process: terminating it would end every context on it, and initialising it again
// reloads the driver (slow, and each reload leaks a little inside the driver).
EGLDisplay SharedDisplay(std::string* error) {
    static EGLDisplay display = EGL_NO_DISPLAY;
    if (display != EGL_NO_DISPLAY) return display;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        *error = "eglGetPlatformDisplayEXT is missing";
        return EGL_NO_DISPLAY;
    }
    EGLDisplay candidate = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (candidate == EGL_NO_DISPLAY) {
        *error = EglError("eglGetPlatformDisplayEXT");
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(candidate, &major, &minor)) {
        *error = EglError("eglInitialize");
        return EGL_NO_DISPLAY;
    }
    display = candidate;
    return display;
}

class SurfacelessContext final : public GraphicsContext {
public:
    SurfacelessContext(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}
    ~SurfacelessContext() override {
        if (eglGetCurrentContext() == context_)
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
    }
    bool MakeCurrent() override {
        if (eglGetCurrentContext() == context_) return true;
        return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
    }
    bool HasWindowFramebuffer() const override { return false; }
    int FramebufferWidth() const override { return 0; }
    int FramebufferHeight() const override { return 0; }
    void Present() override {}
    std::string Description() const override { return "EGL surfaceless"; }

private:
    EGLDisplay display_;
    EGLContext context_;
};

}  // namespace

std::unique_ptr<GraphicsContext> CreateSurfacelessContext(std::string* error) {
    const auto fail = [&](std::string why) -> std::unique_ptr<GraphicsContext> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!clientExtensions || !std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless"))
        return fail("EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
    std::string why;
    EGLDisplay display = SharedDisplay(&why);
    if (display == EGL_NO_DISPLAY) return fail(why);
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail(EglError("eglBindAPI"));
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &configs) || configs < 1) config = nullptr;
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) return fail(EglError("eglCreateContext (OpenGL ES 3.0)"));
    return std::make_unique<SurfacelessContext>(display, context);
}

std::unique_ptr<RenderDevice> CreateHeadlessGles3Device(std::string* error) {
    std::unique_ptr<GraphicsContext> context = CreateSurfacelessContext(error);
    if (!context) return nullptr;
    return CreateGles3Device(std::move(context), error);
}

}  // namespace engine
