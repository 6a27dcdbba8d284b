// engine/render/render_registry.h — the renderers and particle systems taking part in a world.
//
// Drawing visits every enabled mesh renderer and every particle system many times a second, and a
// level holds thousands of objects: searching the scene for them each frame costs more than
// drawing them. The registry keeps both lists as components come and go instead: a MeshRenderer
// or a ParticleSystem joins when it is enabled on an object active in hierarchy (OnEnable) and
// leaves when that ends (OnDisable) or when it is destroyed. Renderers are kept in the order they
// joined; particle systems in scene order (depth first, as Scene::FindObjectsOfType visits them),
// worked out again only when the set has changed, since their random seeds depend on it.
//
// One per world (world.Service<RenderRegistry>()); main thread only. A renderer whose own enabled
// flag is off stays listed: the device skips it (MeshRenderer::IsVisible).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/world.h"

namespace engine {

class MeshRenderer;
class ParticleSystem;

class RenderRegistry final : public WorldService {
public:
    explicit RenderRegistry(World& world) : world_(world) {}
    ~RenderRegistry() override;
    RenderRegistry(const RenderRegistry&) = delete;
    RenderRegistry& operator=(const RenderRegistry&) = delete;

    /// Renderers on objects active in hierarchy, in the order they joined.
    const std::vector<MeshRenderer*>& Renderers() const { return renderers_; }
    /// Particle systems on objects active in hierarchy, in scene order.
    const std::vector<ParticleSystem*>& ParticleSystems();

    // Called by the components themselves.
    void Add(MeshRenderer& renderer);
    void Remove(MeshRenderer& renderer);
    void Add(ParticleSystem& system);
    void Remove(ParticleSystem& system);

private:
    World& world_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<ParticleSystem*> particles_;
    bool particleOrderStale_ = false;
};

}  // namespace engine
