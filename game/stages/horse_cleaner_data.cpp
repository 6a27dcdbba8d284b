/*
 * Binds the washing stage's three content fields to their members, so content can fill them by
 * name.
 */
#include "game/stages/horse_cleaner_data.h"

void HorseCleanerData::Describe(engine::TypeInfo<HorseCleanerData>& t) {
    t.Field("_spongeSettings", &HorseCleanerData::_spongeSettings);
    t.Field("_tubeSettings", &HorseCleanerData::_tubeSettings);
    t.Field("_textureCleanerData", &HorseCleanerData::_textureCleanerData);
}
