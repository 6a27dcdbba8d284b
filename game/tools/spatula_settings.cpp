/*
 * Binds content field names to members; a string changed here no longer matches assets that use
 * the old one.
 */
#include "game/tools/spatula_settings.h"

void SpatulaSettings::Describe(engine::TypeInfo<SpatulaSettings>& t) {
    t.Field("_sounds", &SpatulaSettings::_sounds);
    t.Field("_maxCleaningForce", &SpatulaSettings::_maxCleaningForce);
    t.Field("_minCleaningForce", &SpatulaSettings::_minCleaningForce);
    t.Field("_layerMask", &SpatulaSettings::_layerMask);
}
