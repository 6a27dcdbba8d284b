/*
 * Maps content field names to the private members behind the getters.
 */
#include "game/tools/grinder_settings.h"

void GrinderSettings::Describe(engine::TypeInfo<GrinderSettings>& t) {
    t.Field("_sounds", &GrinderSettings::_sounds);
    t.Field("_cleaningForce", &GrinderSettings::_cleaningForce);
}
