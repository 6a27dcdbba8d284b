// game/tools/tools_types.h — registration of the tools folder's components and data assets.
#pragma once

namespace engine {
class AssetDatabase;
}

/// Registers TouchManager (and, as they come, the dragged tools and their settings).
void RegisterToolsTypes(engine::AssetDatabase& db);
