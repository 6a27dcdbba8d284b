// game/stages/stages_types.h — registration of the stage controllers and their data assets.
#pragma once

namespace engine {
class AssetDatabase;
}

/// Registers the concrete stage controllers and their data assets (the abstract Cleaner base
/// itself is not a content type).
void RegisterStagesTypes(engine::AssetDatabase& db);
