/*
 * Init publishes this asset by storing a shared handle to it in _data, and Describe names the
 * members that content can fill.
 */
#include "game/framework/main_data.h"

#include "engine/core/log.h"

void MainData::Init() {
    // weak_from_this() yields an empty pointer when no shared_ptr owns the object, where
    // shared_from_this() would throw; the warning path then leaves _data as it was.
    std::shared_ptr<::Data> self = weak_from_this().lock();
    if (!self) {
        engine::Log::Warning("MainData: an asset not held by a shared pointer cannot be published");
        return;
    }
    // The unchecked cast holds because self points to this same MainData object.
    _data = std::static_pointer_cast<MainData>(self);
}

void MainData::Describe(engine::TypeInfo<MainData>& t) {
    t.Field("_readinessOfMud", &MainData::_readinessOfMud);
    t.Field("_readinessOfDust", &MainData::_readinessOfDust);
    t.Field("_readinessOfDirt", &MainData::_readinessOfDirt);
    t.Field("_readinessOfFoam", &MainData::_readinessOfFoam);
    t.Field("_slideRatioX", &MainData::_slideRatioX);
    t.Field("_slideRatioY", &MainData::_slideRatioY);
    t.Field("_brushSize", &MainData::_brushSize);
    t.Field("_spatulaHaptic", &MainData::_spatulaHaptic);
    t.Field("_grinderHaptic", &MainData::_grinderHaptic);
    t.Field("_spongeHaptic", &MainData::_spongeHaptic);
    t.Field("_tubeHaptic", &MainData::_tubeHaptic);
    t.Field("_hammerHaptic", &MainData::_hammerHaptic);
}
