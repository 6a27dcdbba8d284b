/*
 * Ties the two camera component classes to the string names under which the asset database's
 * component registry knows them.
 */
#include "game/camera/camera_types.h"

#include "engine/assets/asset_database.h"
#include "game/camera/camera_constant_width.h"
#include "game/camera/camera_controller.h"

void RegisterCameraTypes(engine::AssetDatabase& db) {
    auto& components = db.Components();
    components.Register<CameraController>("CameraController");
    components.Register<CameraConstantWidth>("CameraConstantWidth");
}
