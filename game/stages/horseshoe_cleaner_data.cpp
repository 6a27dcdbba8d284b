/*
 * Binds the shoeing stage's single content field, the hammer settings, to its member.
 */
#include "game/stages/horseshoe_cleaner_data.h"

void HorseshoeCleanerData::Describe(engine::TypeInfo<HorseshoeCleanerData>& t) {
    t.Field("_hammerSettings", &HorseshoeCleanerData::_hammerSettings);
}
