#include "engine/render/render_registry.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace engine {

RenderRegistry::~RenderRegistry() {
    for (MeshRenderer* r : renderers_) r->registry_ = nullptr;
    for (ParticleSystem* p : particles_) p->registry_ = nullptr;
}

void RenderRegistry::Add(MeshRenderer& renderer) {
    if (renderer.registry_) return;
    renderer.registry_ = this;
    renderers_.push_back(&renderer);
}

void RenderRegistry::Remove(MeshRenderer& renderer) {
    if (renderer.registry_ != this) return;
    renderer.registry_ = nullptr;
    // Erased in place, so the others keep their order (and with it the order of equal draws).
    const auto it = std::find(renderers_.begin(), renderers_.end(), &renderer);
    if (it != renderers_.end()) renderers_.erase(it);
}

void RenderRegistry::Add(ParticleSystem& system) {
    if (system.registry_) return;
    system.registry_ = this;
    particles_.push_back(&system);
    particleOrderStale_ = true;
}

void RenderRegistry::Remove(ParticleSystem& system) {
    if (system.registry_ != this) return;
    system.registry_ = nullptr;
    const auto it = std::find(particles_.begin(), particles_.end(), &system);
    if (it != particles_.end()) particles_.erase(it);
}

const std::vector<ParticleSystem*>& RenderRegistry::ParticleSystems() {
    if (particleOrderStale_) {
        // The scene's own walk gives the order; it runs only when a system has joined.
        particleOrderStale_ = false;
        std::vector<ParticleSystem*> ordered;
        ordered.reserve(particles_.size());
        for (ParticleSystem* p : world_.scene().FindObjectsOfType<ParticleSystem>())
            if (p->registry_ == this) ordered.push_back(p);
        // Anything the walk did not reach (none expected) keeps its place at the end.
        for (ParticleSystem* p : particles_)
            if (std::find(ordered.begin(), ordered.end(), p) == ordered.end()) ordered.push_back(p);
        particles_.swap(ordered);
    }
    return particles_;
}

}  // namespace engine
