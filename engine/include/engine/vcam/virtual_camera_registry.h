// engine/vcam/virtual_camera_registry.h — the enabled virtual cameras of one world, in enable order.
//
// A per-world service (World::Service<VirtualCameraRegistry>()): a virtual camera adds itself when
// it is enabled (moving to the end of the order) and removes itself when disabled. References are
// weak, so a camera that dies without a matching OnDisable cannot dangle here. The camera brain
// asks it for the live camera once per LateUpdate.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

class VirtualCamera;

class VirtualCameraRegistry final : public WorldService {
public:
    explicit VirtualCameraRegistry(World&) {}

    /// The registry of `world`, created on first use.
    static VirtualCameraRegistry& Of(World& world) { return world.Service<VirtualCameraRegistry>(); }

    /// Puts `camera` last in the enable order (taking it out of its old place).
    void Add(VirtualCamera* camera);
    void Remove(VirtualCamera* camera);

    /// Enabled cameras on objects active in hierarchy, oldest enabling first.
    std::vector<VirtualCamera*> Live() const;
    /// The live camera: highest priority, ties to the most recently enabled; nullptr if none.
    VirtualCamera* Highest() const;

private:
    std::vector<Ref<VirtualCamera>> cameras_;
};

}  // namespace engine
