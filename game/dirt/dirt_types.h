// game/dirt/dirt_types.h — registration of the dirt folder's components and data assets.
#pragma once

namespace engine {
class AssetDatabase;
}

/// Registers Mud, MeshReadeable and the data asset TextureCleanerData.
void RegisterDirtTypes(engine::AssetDatabase& db);
