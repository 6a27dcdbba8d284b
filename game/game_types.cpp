#include "game/game_types.h"

#include "engine/assets/asset_database.h"
#include "game/framework/framework_types.h"
#include "game/ui/ui_types.h"

void RegisterGameTypes(engine::AssetDatabase& db) {
    RegisterFrameworkTypes(db);
    RegisterUiTypes(db);
}
