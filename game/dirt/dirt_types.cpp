#include "game/dirt/dirt_types.h"

#include "engine/assets/asset_database.h"
#include "game/dirt/mesh_readeable.h"
#include "game/dirt/mud.h"
#include "game/dirt/texture_cleaner_data.h"

void RegisterDirtTypes(engine::AssetDatabase& db) {
    auto& components = db.Components();
    components.Register<Mud>("Mud");
    components.Register<MeshReadeable>("MeshReadeable");
    db.RegisterDataAsset<TextureCleanerData>("TextureCleanerData");
}
