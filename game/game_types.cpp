/*
 * Passes one asset database to the registration functions of seven game folders; a further folder
 * needs its include and its call added here.
 */
#include "game/game_types.h"

#include "engine/assets/asset_database.h"
#include "game/audio/audio_types.h"
#include "game/camera/camera_types.h"
#include "game/dirt/dirt_types.h"
#include "game/framework/framework_types.h"
#include "game/stages/stages_types.h"
#include "game/tools/tools_types.h"
#include "game/ui/ui_types.h"

void RegisterGameTypes(engine::AssetDatabase& db) {
    RegisterFrameworkTypes(db);
    RegisterUiTypes(db);
    RegisterAudioTypes(db);
    RegisterCameraTypes(db);
    RegisterStagesTypes(db);
    RegisterToolsTypes(db);
    RegisterDirtTypes(db);
}
