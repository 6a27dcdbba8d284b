// game/framework/sky.h — the sky material of the running world.
//
// The level manager sets it when a level with a sky material is selected; a level without one
// keeps the previous sky. It lives as a per-world service so that whoever draws the background
// can read it: World::Service<Sky>().Material().
#pragma once

#include <memory>

#include "engine/core/world.h"

namespace engine {
class Material;
}

class Sky : public engine::WorldService {
public:
    explicit Sky(engine::World&) {}

    /// The current sky material; nullptr until a level sets one.
    const std::shared_ptr<engine::Material>& Material() const { return material_; }
    void SetMaterial(std::shared_ptr<engine::Material> material) { material_ = std::move(material); }

    /// The sky of the current world (nullptr without a world).
    static Sky* Current();

private:
    std::shared_ptr<engine::Material> material_;
};
