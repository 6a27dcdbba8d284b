/*
 * Makes the tools and their settings known to the asset database by name. Components go through
 * its component registry, while settings are registered as data assets on the database itself.
 */
#include "game/tools/tools_types.h"

#include "engine/assets/asset_database.h"
#include "game/tools/grinder.h"
#include "game/tools/grinder_settings.h"
#include "game/tools/hammer.h"
#include "game/tools/hammer_settings.h"
#include "game/tools/spatula.h"
#include "game/tools/spatula_settings.h"
#include "game/tools/sponge.h"
#include "game/tools/sponge_settings.h"
#include "game/tools/touch_manager.h"
#include "game/tools/tube.h"
#include "game/tools/tube_settings.h"

// Has to run before content naming these types is loaded. The strings are the names content uses,
// so changing one means changing that content too.
void RegisterToolsTypes(engine::AssetDatabase& db) {
    auto& components = db.Components();
    components.Register<TouchManager>("TouchManager");
    components.Register<Spatula>("Spatula");
    components.Register<Grinder>("Grinder");
    components.Register<Sponge>("Sponge");
    components.Register<Tube>("Tube");
    db.RegisterDataAsset<SpatulaSettings>("SpatulaSettings");
    db.RegisterDataAsset<GrinderSettings>("GrinderSettings");
    components.Register<Hammer>("Hammer");
    db.RegisterDataAsset<HammerSettings>("HammerSettings");
    db.RegisterDataAsset<SpongeSettings>("SpongeSettings");
    db.RegisterDataAsset<TubeSettings>("TubeSettings");
}
