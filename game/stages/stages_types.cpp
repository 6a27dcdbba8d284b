#include "game/stages/stages_types.h"

#include "engine/assets/asset_database.h"

void RegisterStagesTypes(engine::AssetDatabase& db) {
    // The stage base is abstract; the hoof, horse washing and horseshoe stages register here.
    static_cast<void>(db);
}
