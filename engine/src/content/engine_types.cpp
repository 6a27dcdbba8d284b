#include "engine/content/engine_types.h"

#include "engine/anim/content_types.h"
#include "engine/assets/asset_database.h"
#include "engine/audio/content_types.h"
#include "engine/physics/content_types.h"
#include "engine/render/content_types.h"
#include "engine/ui/content_types.h"
#include "engine/vcam/content_types.h"

namespace engine {

void RegisterEngineContentTypes(AssetDatabase& db) {
    // A module with content types adds its line here (and its target to DEPS in CMakeLists.txt).
    RegisterRenderContentTypes(db);
    RegisterPhysicsContentTypes(db);
    RegisterAudioContentTypes(db);
    RegisterUiContentTypes(db);
    RegisterAnimContentTypes(db);
    RegisterVcamContentTypes(db);
    // Before any clip loads: clips are checked against the registered properties.
    RegisterUiAnimatedProperties();
}

}  // namespace engine
