// game/framework/main_data.h — the global tuning data, reached through MainData::Data().
//
// Readiness fractions of the dirt models, slide ratios of the finger drag, the size of the
// painting brush and one haptic preset per tool, authored in content/data/ and published by the
// data-asset initializer at scene start. Read-only at run time. The asset holds the readiness
// values as percentages; the properties return fractions (85 reads 0.85).
//
// Data() holds the published asset weakly: it is empty before Init() and again once the asset
// is gone (the world that loaded it destroyed). When several assets are initialised, the last
// one wins.
#pragma once

#include <memory>

#include "engine/assets/fields.h"
#include "engine/services/haptics.h"
#include "game/framework/data.h"

class MainData : public ::Data {
public:
    /// The published tuning data; nullptr before initialisation.
    static MainData* Data() { return _data.lock().get(); }

    /// Publishes this asset as Data(). An asset not owned by a std::shared_ptr (never the case
    /// for loaded assets) cannot be held and is not published (one log line).
    void Init() override;

    float ReadinessOfMud() const { return _readinessOfMud / 100.0f; }
    float ReadinessOfDust() const { return _readinessOfDust / 100.0f; }
    float ReadinessOfDirt() const { return _readinessOfDirt / 100.0f; }
    float ReadinessOfFoam() const { return _readinessOfFoam / 100.0f; }
    float SlideRatioX() const { return _slideRatioX; }
    float SlideRatioY() const { return _slideRatioY; }
    /// Edge length in pixels to which painting brushes are scaled (below 32).
    int BrushSize() const { return _brushSize; }
    engine::HapticPreset SpatulaHaptic() const { return _spatulaHaptic; }
    engine::HapticPreset GrinderHaptic() const { return _grinderHaptic; }
    engine::HapticPreset SpongeHaptic() const { return _spongeHaptic; }
    engine::HapticPreset TubeHaptic() const { return _tubeHaptic; }
    engine::HapticPreset HammerHaptic() const { return _hammerHaptic; }

    static void Describe(engine::TypeInfo<MainData>& t);

private:
    static inline std::weak_ptr<MainData> _data;

    float _readinessOfMud = 0;
    float _readinessOfDust = 0;
    float _readinessOfDirt = 0;
    float _readinessOfFoam = 0;
    float _slideRatioX = 0;
    float _slideRatioY = 0;
    int _brushSize = 8;
    engine::HapticPreset _spatulaHaptic = engine::HapticPreset::Selection;
    engine::HapticPreset _grinderHaptic = engine::HapticPreset::Selection;
    engine::HapticPreset _spongeHaptic = engine::HapticPreset::Selection;
    engine::HapticPreset _tubeHaptic = engine::HapticPreset::Selection;
    engine::HapticPreset _hammerHaptic = engine::HapticPreset::Selection;
};
