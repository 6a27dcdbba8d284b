/*
 * Gives the asset database a string name for each framework component and data asset. Components
 * go into the database's component registry, while data assets are registered on the database
 * itself.
 */
#include "game/framework/framework_types.h"

#include "engine/assets/asset_database.h"
#include "game/framework/disable_destroyer.h"
#include "game/framework/level_manager.h"
#include "game/framework/main_data.h"
#include "game/framework/processor_deferred_operation.h"
#include "game/framework/scriptable_initializer.h"
#include "game/framework/ui_manager.h"

void RegisterFrameworkTypes(engine::AssetDatabase& db) {
    engine::ComponentRegistry& c = db.Components();
    c.Register<DisableDestroyer>("DisableDestroyer");
    c.Register<LevelManager>("LevelManager");
    c.Register<UIManager>("UIManager");
    c.Register<ProcessorDeferredOperation>("ProcessorDeferredOperation");
    c.Register<ScriptableInitializer>("ScriptableInitializer");
    db.RegisterDataAsset<MainData>("MainData");
    // Level has no entry of its own because it is a plain struct held inside LevelList, not a data
    // asset.
    db.RegisterDataAsset<LevelList>("LevelList");
}
