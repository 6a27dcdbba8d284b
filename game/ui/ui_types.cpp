#include "game/ui/ui_types.h"

#include "engine/assets/asset_database.h"
#include "game/ui/panel.h"
// Screens and widgets: add their includes here.

void RegisterUiTypes(engine::AssetDatabase& db) {
    engine::ComponentRegistry& c = db.Components();
    c.Register<Panel>("Panel");
    // Screens and widgets: one line each below.
}
