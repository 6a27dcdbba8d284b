/*
 * Makes the components of the dirt folder and one data asset type known to the asset database,
 * each under a string equal to its class name.
 */
#include "game/dirt/dirt_types.h"

#include "engine/assets/asset_database.h"
#include "game/dirt/foam_bubbles.h"
#include "game/dirt/horseshoe.h"
#include "game/dirt/mesh_readeable.h"
#include "game/dirt/mud.h"
#include "game/dirt/rope.h"
#include "game/dirt/rope_point.h"
#include "game/dirt/rope_segment.h"
#include "game/dirt/solar_panel.h"
#include "game/dirt/texture_cleaner_data.h"

void RegisterDirtTypes(engine::AssetDatabase& db) {
    auto& components = db.Components();
    components.Register<Mud>("Mud");
    components.Register<MeshReadeable>("MeshReadeable");
    components.Register<SolarPanel>("SolarPanel");
    components.Register<Point>("Point");
    components.Register<Rope>("Rope");
    components.Register<RopeSegment>("RopeSegment");
    components.Register<Horseshoe>("Horseshoe");
    components.Register<FoamBubbles>("FoamBubbles");
    // Data assets are registered on the database itself, not in the component registry that takes
    // the types above.
    db.RegisterDataAsset<TextureCleanerData>("TextureCleanerData");
}
