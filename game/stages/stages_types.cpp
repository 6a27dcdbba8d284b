/*
 * Makes three concrete stages and the tuning asset of each known to the asset database.
 */
#include "game/stages/stages_types.h"

#include "engine/assets/asset_database.h"
#include "game/stages/hoof_cleaner.h"
#include "game/stages/hoof_cleaner_data.h"
#include "game/stages/horse_cleaner.h"
#include "game/stages/horse_cleaner_data.h"
#include "game/stages/horseshoe_cleaner.h"
#include "game/stages/horseshoe_cleaner_data.h"

void RegisterStagesTypes(engine::AssetDatabase& db) {
    // The stage base is abstract; the hoof, horse washing and horseshoe stages register here.
    db.Components().Register<HoofCleaner>("HoofCleaner");
    // Stages go into the component registry, while their tuning goes to the database itself as
    // data assets. Each string is the registered type name, so content that names a type must
    // match it.
    db.RegisterDataAsset<HoofCleanerData>("HoofCleanerData");
    db.Components().Register<HorseCleaner>("HorseCleaner");
    db.RegisterDataAsset<HorseCleanerData>("HorseCleanerData");
    db.Components().Register<HorseshoeCleaner>("HorseshoeCleaner");
    db.RegisterDataAsset<HorseshoeCleanerData>("HorseshoeCleanerData");
}
