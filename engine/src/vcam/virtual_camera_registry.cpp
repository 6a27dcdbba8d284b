/*
 * Keeps the virtual cameras in the order they were added and picks the usable one with the highest
 * priority. Add and Remove rewrite the list. Live and Highest only read it, passing over cameras
 * that are gone or not active and enabled, so a dead entry can stay until the next Add or Remove.
 */
#include "engine/vcam/virtual_camera_registry.h"

#include <algorithm>

#include "engine/vcam/virtual_camera.h"

namespace engine {

void VirtualCameraRegistry::Add(VirtualCamera* camera) {
    // Removing first keeps a camera listed once and moves it to the end, where it wins ties in
    // Highest. A null camera adds nothing, but dead entries are still purged.
    Remove(camera);
    if (camera) cameras_.emplace_back(camera);
}

void VirtualCameraRegistry::Remove(VirtualCamera* camera) {
    // Also drops references to cameras that died.
    cameras_.erase(std::remove_if(cameras_.begin(), cameras_.end(),
                                  [camera](const Ref<VirtualCamera>& r) { return !r || r.Get() == camera; }),
                   cameras_.end());
}

std::vector<VirtualCamera*> VirtualCameraRegistry::Live() const {
    std::vector<VirtualCamera*> out;
    for (const Ref<VirtualCamera>& r : cameras_)
        if (VirtualCamera* c = r.Get())
            if (c->IsActiveAndEnabled()) out.push_back(c);
    return out;
}

VirtualCamera* VirtualCameraRegistry::Highest() const {
    VirtualCamera* best = nullptr;
    // Later entries were enabled more recently, so >= hands ties to them.
    for (const Ref<VirtualCamera>& r : cameras_)
        if (VirtualCamera* c = r.Get())
            if (c->IsActiveAndEnabled() && (!best || c->Priority() >= best->Priority())) best = c;
    return best;
}

}  // namespace engine
