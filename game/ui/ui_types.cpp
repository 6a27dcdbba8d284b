/*
 * Fills the database's component registry with Panel and the interface's screens and widgets,
 * pairing each C++ type with a string equal to its class name. A new component needs both its
 * include above and a Register line in the function.
 */
#include "game/ui/ui_types.h"

#include "engine/assets/asset_database.h"
#include "game/ui/panel.h"
// Screens and widgets: add their includes here.
#include "game/ui/canvas_fit.h"
#include "game/ui/celebration.h"
#include "game/ui/ga_manager.h"
#include "game/ui/gesture_hint.h"
#include "game/ui/panel_lose.h"
#include "game/ui/panel_play.h"
#include "game/ui/panel_settings.h"
#include "game/ui/panel_start.h"
#include "game/ui/panel_win.h"
#include "game/ui/touch_answer.h"

// The registry is bound by reference, so the entries land in the database's own one.
void RegisterUiTypes(engine::AssetDatabase& db) {
    engine::ComponentRegistry& c = db.Components();
    c.Register<Panel>("Panel");
    // Screens and widgets: one line each below.
    c.Register<PanelStart>("PanelStart");
    c.Register<PanelPlay>("PanelPlay");
    c.Register<PanelWin>("PanelWin");
    c.Register<PanelLose>("PanelLose");
    c.Register<GAManager>("GAManager");
    c.Register<CanvasFit>("CanvasFit");
    c.Register<PanelSettings>("PanelSettings");
    c.Register<GestureHint>("GestureHint");
    c.Register<TouchAnswer>("TouchAnswer");
    c.Register<Celebration>("Celebration");
}
