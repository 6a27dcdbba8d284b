/*
 * Ties content field names to the hoof stage's tuning values, which start as null pointers and a
 * threshold of 0.
 */
#include "game/stages/hoof_cleaner_data.h"

void HoofCleanerData::Describe(engine::TypeInfo<HoofCleanerData>& t) {
    t.Field("_spatulaSettings", &HoofCleanerData::_spatulaSettings);
    t.Field("_grinderSettings", &HoofCleanerData::_grinderSettings);
    t.Field("_textureCleanerData", &HoofCleanerData::_textureCleanerData);
    t.Field("_dustThreshold", &HoofCleanerData::_dustThreshold);
}
