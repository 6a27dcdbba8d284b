// game/camera/camera_types.h — registration of the camera folder's components.
#pragma once

namespace engine {
class AssetDatabase;
}

/// Registers CameraController and CameraConstantWidth.
void RegisterCameraTypes(engine::AssetDatabase& db);
