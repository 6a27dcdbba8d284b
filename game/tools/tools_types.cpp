#include "game/tools/tools_types.h"

#include "engine/assets/asset_database.h"
#include "game/tools/grinder.h"
#include "game/tools/grinder_settings.h"
#include "game/tools/spatula.h"
#include "game/tools/spatula_settings.h"
#include "game/tools/touch_manager.h"

void RegisterToolsTypes(engine::AssetDatabase& db) {
    auto& components = db.Components();
    components.Register<TouchManager>("TouchManager");
    components.Register<Spatula>("Spatula");
    components.Register<Grinder>("Grinder");
    db.RegisterDataAsset<SpatulaSettings>("SpatulaSettings");
    db.RegisterDataAsset<GrinderSettings>("GrinderSettings");
}
