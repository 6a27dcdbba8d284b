/*
 * Ties the sponge's tuning members to the field names used by content.
 */
#include "game/tools/sponge_settings.h"

void SpongeSettings::Describe(engine::TypeInfo<SpongeSettings>& t) {
    t.Field("_sounds", &SpongeSettings::_sounds);
    t.Field("_foamBubble", &SpongeSettings::_foamBubble);
    t.Field("_layerMask", &SpongeSettings::_layerMask);
}
