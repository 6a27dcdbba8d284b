/*
 * Drives an optional render device from a hook in the world's Render phase, and passes texture
 * preparation and captures on to it. Without a device these calls do nothing, and Capture returns
 * false.
 */
#include "engine/render/render_device.h"

#include "engine/render/material.h"

namespace engine {

namespace {
const RenderStats kNoStats{};
}  // namespace

RenderSystem::RenderSystem(World& world) : world_(world) {
    hook_ = world_.AddHook(FramePhase::Render, [this] { OnRender(); });
}

RenderSystem::~RenderSystem() {
    // The hook captures this, so it goes before the device and the object do.
    world_.RemoveHook(hook_);
    device_.reset();
}

const RenderStats& RenderSystem::LastFrameStats() const {
    return device_ && drawEveryFrame_ ? device_->LastFrameStats() : kNoStats;
}

void RenderSystem::OnRender() {
    if (!device_) return;
    device_->Render(world_, RenderFrameInput{world_.time().deltaTime, true, drawEveryFrame_});
    // The device has still been called with drawing off; only presenting and counting are skipped.
    if (!drawEveryFrame_) return;
    device_->Present();
    ++framesRendered_;
}

void RenderSystem::Prepare(const Material& material) {
    if (!device_) return;
    for (const auto& [name, texture] : material.Textures())
        if (texture) device_->PrepareTexture(texture);
}

void RenderSystem::Prepare(const std::shared_ptr<Texture2D>& texture) {
    if (device_ && texture) device_->PrepareTexture(texture);
}

bool RenderSystem::Capture(RenderImage& out) {
    if (!device_) return false;
    device_->Render(world_, RenderFrameInput{0.0f, false, true});
    return device_->ReadPixels(out);
}

}  // namespace engine
