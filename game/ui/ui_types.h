// game/ui/ui_types.h — registration of the interface's components (panels, screens, widgets).
#pragma once

namespace engine {
class AssetDatabase;
}

/// Registers Panel and the screens and widgets of the ui folder.
void RegisterUiTypes(engine::AssetDatabase& db);
