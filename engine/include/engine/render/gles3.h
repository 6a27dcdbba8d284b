// engine/render/gles3.h — the OpenGL ES 3.0 render device and the headless EGL context.
//
// Link engine_render_gles3 (the only target that sees GL and EGL) to use these. A host makes a
// GraphicsContext (a window's, or CreateSurfacelessContext() with no display at all), hands it to
// CreateGles3Device, and installs the device with world.Service<RenderSystem>().SetDevice(...).
//
// What the device draws, in order, from Camera::Main():
//   1. the sky (sky.h) over the whole screen (so a camera's background colour is never seen);
//   2. opaque mesh renderers culled to the view frustum, grouped by shader and material:
//      "Lit" (and any unknown shader name): colour "_Color" (or "_BaseColor") x texture
//        "_MainTex" x vertex colour, lit by a gentle key light and a sky/ground ambient fill, with a
//        specular highlight growing with "Smoothness" (0..1, default 0);
//      "DirtMask": the same base, with the dirt colour "_DirtColor" (x texture "_DirtTex") laid
//        over it by the green channel of texture "Mask" x "_MaskOpacity" (default 1); dirt is
//        matte, "Smoothness" makes the clean surface shine. With float "_Overlay" set to 1 the
//        clean parts are transparent instead (a dirt layer drawn over another mesh, in the
//        transparent pass). With a texture "_UnderMask" the dirt layer has a layer of its own
//        beneath: where that mask's green (x "_UnderMaskOpacity", default 1) is dirty the dirt
//        shows texture "_UnderTex" instead of its own colour (mud under lather: what the first
//        mask clears is clean whichever layer covered it);
//      "_SpecularStrength" sets the highlight's strength apart from its tightness (default
//        Smoothness x 0.9): a small faint glint for wet, matte surfaces;
//      "Unlit": colour x texture x vertex colour, no light;
//      float "_DoubleSided" 1 draws both faces; float "_Unlit" 1 turns the light off for any shader;
//   Lit surfaces take the key light's shadow: renderers whose material has "_CastShadows" 1 are
//   drawn first into a depth map from the light (1024 texels square, fitted to those casters),
//   which every lit surface reads through 16 filtered taps, so shadow edges are soft; ambient
//   light is not shadowed. Contact shadows: each renderer whose material has "_ContactShadow"
//   above 0 (a share of its bounds' size) darkens the surfaces close under it as a soft sphere
//   would (the 16 nearest the camera); RenderStats counts the depth map's draws apart as well;
//   3. blob shadows: a soft dark disc on the ground under each renderer whose material has a float
//      "_BlobShadow" above 0 (its opacity), at the bottom of the renderer's world bounds, as wide
//      as the bounds;
//   4. "Transparent" renderers (and DirtMask overlays), alpha blended, farthest first;
//   5. particles (particle_simulation.h), camera-facing soft discs, in one batch, farthest first;
//   6. the interface canvases (engine/ui/draw_list.h): images with rounded corners, filled
//      images, text from the default font's distance-field atlas with its outline, in draw order,
//      batched while the texture stays the same.
// Alpha blending keeps the target's alpha opaque, so captures are opaque images. Off-screen the
// device draws 4x multisampled and resolves for read-back; a window's framebuffer is as the host
// made it. Textures are
// uploaded whole on first use and afterwards only their pending rectangle (Texture2D::
// TakeUploadRects, cut at the texture's edges), at most once per frame; meshes once per Mesh::Version().
#pragma once

#include <memory>
#include <string>

#include "engine/render/render_device.h"

namespace engine {

/// An OpenGL ES 3.0 context on EGL's surfaceless platform: no display, no window; the device
/// draws into an off-screen buffer. nullptr (and `error` set, if given) when EGL, the platform or
/// a GLES 3 context is not available.
std::unique_ptr<GraphicsContext> CreateSurfacelessContext(std::string* error = nullptr);

/// The OpenGL ES 3 device drawing with `context` (owned from now on). nullptr (and `error` set)
/// when the context cannot be made current or its shaders do not build.
std::unique_ptr<RenderDevice> CreateGles3Device(std::unique_ptr<GraphicsContext> context,
                                                std::string* error = nullptr);

/// A device on a new surfaceless context: the headless renderer in one call.
std::unique_ptr<RenderDevice> CreateHeadlessGles3Device(std::string* error = nullptr);

}  // namespace engine
