// engine/render/render_device.h — the narrow interface between a world and whatever draws it.
//
// A RenderDevice draws one world per frame: the sky, the mesh renderers and particles seen from
// the main camera, then the interface canvases on top. It runs in FramePhase::Render, after the
// frame's end-of-frame destruction, through the world's RenderSystem (world.Service<RenderSystem>()).
// With no device installed nothing is drawn and nothing graphical is touched: that is the headless
// default, so runs without a picture need no GPU, no display and no GL library.
//
// The OpenGL ES 3 device (engine/render/gles3.h, target engine_render_gles3) draws into a
// GraphicsContext: an off-screen EGL context headless, or a window's context that a platform host
// creates and hands over. The context is the only thing a host implements; the device never
// knows which window system made it. A window host:
//   1. creates a GLES 3.0 context and wraps it in a GraphicsContext (MakeCurrent, the framebuffer
//      size in pixels, Present = swap buffers);
//   2. installs CreateGles3Device(std::move(context)) with RenderSystem::SetDevice;
//   3. sets the world's screen size to the framebuffer size before each World::Step; the step
//      draws and presents (the host does not swap buffers itself);
//   4. removes the device (SetDevice(nullptr)) before it destroys the window, since the device
//      frees its GL objects through the context.
#pragma once

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/render/render_stats.h"
#include "engine/render/screenshot.h"

namespace engine {
class Material;
class Texture2D;
}  // namespace engine

namespace engine {

/// A GPU context the render device draws with, made by a platform host (a window) or by the
/// headless EGL backend. Used from the main thread only.
class GraphicsContext {
public:
    virtual ~GraphicsContext() = default;
    /// Makes the context current on the calling thread; false when that failed.
    virtual bool MakeCurrent() = 0;
    /// True when the context draws into a window's framebuffer (framebuffer 0); false for an
    /// off-screen context, for which the device draws into a buffer of its own sized to the
    /// world's screen.
    virtual bool HasWindowFramebuffer() const = 0;
    /// The window framebuffer's size in pixels (ignored when HasWindowFramebuffer() is false).
    virtual int FramebufferWidth() const = 0;
    virtual int FramebufferHeight() const = 0;
    /// Shows the frame just drawn (swaps buffers); does nothing off-screen.
    virtual void Present() = 0;
    /// A short description for logs, e.g. "EGL surfaceless".
    virtual std::string Description() const = 0;
};

/// What the device is told about the frame it draws.
struct RenderFrameInput {
    float deltaTime = 0;  // scaled seconds since the previous frame: particles advance by this
    bool advance = true;  // false: draw the same moment again (a capture); nothing moves, no stats
    bool draw = true;     // false: only advance (particles), no GPU work; the next draw catches up
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    /// Draws `world` (which is the current world) into the device's target.
    virtual void Render(World& world, const RenderFrameInput& input) = 0;
    /// Reads back the frame drawn last (before Present); false when nothing was drawn yet.
    virtual bool ReadPixels(RenderImage& out) = 0;
    /// Shows the frame drawn last (a window swaps buffers).
    virtual void Present() = 0;
    /// The counts of the last Render that advanced.
    virtual const RenderStats& LastFrameStats() const = 0;
    /// A short description for logs (renderer and context).
    virtual std::string Description() const = 0;
    /// Sends `texture` to the GPU with the next frame drawn, so that its first use later does not
    /// (RenderSystem::Prepare). A device without a GPU ignores it.
    virtual void PrepareTexture(const std::shared_ptr<Texture2D>& texture) { (void)texture; }
};

/// The world's render service: holds the device (none by default); every frame, in
/// FramePhase::Render, it has the device draw the world and then present the frame.
class RenderSystem final : public WorldService {
public:
    explicit RenderSystem(World& world);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    bool HasDevice() const { return device_ != nullptr; }
    /// The installed device, or nullptr.
    RenderDevice* Device() const { return device_.get(); }
    /// Installs `device` (owned from now on; nullptr removes the current one) and returns it.
    template <class T>
    T* SetDevice(std::unique_ptr<T> device) {
        T* raw = device.get();
        device_ = std::move(device);
        return raw;
    }

    /// Counts of the last frame drawn; all zero without a device.
    const RenderStats& LastFrameStats() const;
    /// Frames drawn by a device so far (captures not counted).
    int FramesRendered() const { return framesRendered_; }
    /// Whether every frame is drawn (the default). Off, frames only advance the device's
    /// simulation and Capture draws on demand: a long headless run that wants one screenshot at
    /// the end costs no GPU time per frame. Frame statistics then read zero.
    void SetDrawEveryFrame(bool on) { drawEveryFrame_ = on; }

    /// Draws the world's current state again, without advancing anything, and reads it back.
    /// False without a device. Scripts and --screenshot use this between frames.
    bool Capture(RenderImage& out);

    /// Has the device send `material`'s textures with the next frame drawn: for a material that
    /// is put on a renderer later in a level (a stage's second look), prepared while the level
    /// is built, so that the moment it appears uploads nothing.
    void Prepare(const Material& material);
    /// The same for one texture (an interface picture shown later); null is ignored.
    void Prepare(const std::shared_ptr<Texture2D>& texture);

private:
    void OnRender();

    World& world_;
    World::HookId hook_;
    std::unique_ptr<RenderDevice> device_;
    int framesRendered_ = 0;
    bool drawEveryFrame_ = true;
};

}  // namespace engine
