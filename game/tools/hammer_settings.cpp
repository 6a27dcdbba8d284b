/*
 * Lets content fill one sound-set pointer under either of two names.
 */
#include "game/tools/hammer_settings.h"

void HammerSettings::Describe(engine::TypeInfo<HammerSettings>& t) {
    t.Field("_sounds", &HammerSettings::_sounds);
    t.Field("Sounds", &HammerSettings::_sounds);
}
