/*
 * Binds content field names to the members that receive them; the layer mask goes through a setter
 * because content supplies raw bits.
 */
#include "game/dirt/texture_cleaner_data.h"

void Brushe::Describe(engine::TypeInfo<Brushe>& t) {
    t.Field("_brushes", &Brushe::_brushes);
}

void TextureCleanerData::Describe(engine::TypeInfo<TextureCleanerData>& t) {
    t.Property("_layerMask", &TextureCleanerData::SetLayerMaskBits);
    t.Field("_mask", &TextureCleanerData::_mask);
    t.Field("_materials", &TextureCleanerData::_materials);
    t.Field("_brushesList", &TextureCleanerData::_brushesList);
}
