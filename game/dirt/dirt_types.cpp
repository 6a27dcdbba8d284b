#include "game/dirt/dirt_types.h"

#include "engine/assets/asset_database.h"
#include "game/dirt/foam_bubbles.h"
#include "game/dirt/mesh_readeable.h"
#include "game/dirt/mud.h"
#include "game/dirt/texture_cleaner_data.h"

void RegisterDirtTypes(engine::AssetDatabase& db) {
    auto& components = db.Components();
    components.Register<Mud>("Mud");
    components.Register<MeshReadeable>("MeshReadeable");
    components.Register<FoamBubbles>("FoamBubbles");
    db.RegisterDataAsset<TextureCleanerData>("TextureCleanerData");
}
