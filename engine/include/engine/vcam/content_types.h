// engine/vcam/content_types.h — the virtual-camera classes that content files can name.
//
// Components: VirtualCamera (priority, follow and look-at targets by path, lens, body, follow
// offset and damping, a path and a position on it), CameraPath (waypoints, looped, interpolation)
// and CameraBrain (the default blend). Enumerations are written by name: body "none",
// "followOffset", "trackedPath"; interpolation "catmullRom", "linear"; blend curve "cut",
// "easeInOut", "linear". Called once at start-up (RegisterEngineContentTypes does it for the host).
#pragma once

namespace engine {

class AssetDatabase;

/// Registers VirtualCamera, CameraPath and CameraBrain with `db`'s component registry.
void RegisterVcamContentTypes(AssetDatabase& db);

}  // namespace engine
