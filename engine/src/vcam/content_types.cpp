// Field descriptions of the virtual-camera components, the names of their enumerations in content,
// and their registration.
//
// Values go through the setters, so a camera built from content is corrected the same way as one
// set up by code (a field of view out of range, a negative damping).
#include "engine/vcam/content_types.h"

#include <span>

#include "engine/assets/asset_database.h"
#include "engine/assets/fields.h"
#include "engine/vcam/camera_brain.h"
#include "engine/vcam/camera_path.h"
#include "engine/vcam/virtual_camera.h"

namespace engine {

std::span<const EnumName> EnumNames(VirtualCamera::BodyType) {
    static constexpr EnumName names[] = {{"none", 0}, {"followOffset", 1}, {"trackedPath", 2}};
    return names;
}

std::span<const EnumName> EnumNames(CameraPath::Interpolation) {
    static constexpr EnumName names[] = {{"catmullRom", 0}, {"linear", 1}};
    return names;
}

std::span<const EnumName> EnumNames(BlendCurve) {
    static constexpr EnumName names[] = {{"cut", 0}, {"easeInOut", 1}, {"linear", 2}};
    return names;
}

void Lens::Describe(TypeInfo<Lens>& t) {
    t.Field("fieldOfView", &Lens::fieldOfView);
    t.Field("near", &Lens::nearClipPlane);
    t.Field("far", &Lens::farClipPlane);
}

void VirtualCamera::Describe(TypeInfo<VirtualCamera>& t) {
    t.Property("priority", &VirtualCamera::SetPriority);
    t.Field("follow", &VirtualCamera::follow_);
    t.Field("lookAt", &VirtualCamera::lookAt_);
    t.Property("lens", &VirtualCamera::SetLens);
    t.Property("body", &VirtualCamera::SetBody);
    t.Property("followOffset", &VirtualCamera::SetFollowOffset);
    t.Property("damping", &VirtualCamera::SetDamping);
    t.Field("path", &VirtualCamera::path_);
    t.Property("pathPosition", &VirtualCamera::SetPathPosition);
}

void CameraPath::Describe(TypeInfo<CameraPath>& t) {
    t.Property("waypoints", &CameraPath::SetWaypoints);
    t.Property("looped", &CameraPath::SetLooped);
    t.Property("interpolation", &CameraPath::SetInterpolation);
}

void CameraBlend::Describe(TypeInfo<CameraBlend>& t) {
    t.Field("curve", &CameraBlend::curve);
    t.Field("seconds", &CameraBlend::seconds);
}

void CameraBrain::Describe(TypeInfo<CameraBrain>& t) {
    t.Property("defaultBlend", &CameraBrain::SetDefaultBlend);
}

void RegisterVcamContentTypes(AssetDatabase& db) {
    ComponentRegistry& c = db.Components();
    c.Register<VirtualCamera>("VirtualCamera");
    c.Register<CameraPath>("CameraPath");
    c.Register<CameraBrain>("CameraBrain");
}

}  // namespace engine
