/*
 * Binds the tuning's two private members to their content field names.
 */
#include "game/tools/tube_settings.h"

void TubeSettings::Describe(engine::TypeInfo<TubeSettings>& t) {
    t.Field("_sounds", &TubeSettings::_sounds);
    t.Field("_layerMask", &TubeSettings::_layerMask);
}
