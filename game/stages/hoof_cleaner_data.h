// game/stages/hoof_cleaner_data.h — the tuning of one hoof stage.
//
// A data asset (content/data/) that a HoofCleaner points to: the two tools' settings, the dust
// layer (mask, brushes, materials, layers) and the dust-cleaned percentage that wins the stage.
// Shared and read-only at run time.
#pragma once

#include <memory>

#include "engine/assets/data_asset.h"
#include "engine/assets/fields.h"
#include "game/dirt/texture_cleaner_data.h"
#include "game/tools/grinder_settings.h"
#include "game/tools/spatula_settings.h"

class HoofCleanerData : public engine::DataAsset {
public:
    const std::shared_ptr<::SpatulaSettings>& SpatulaSettings() const { return _spatulaSettings; }
    const std::shared_ptr<::GrinderSettings>& GrinderSettings() const { return _grinderSettings; }
    /// The dust layer: Mask, LayerMask, the first brush set and the first material are used.
    const std::shared_ptr<::TextureCleanerData>& TextureCleanerData() const { return _textureCleanerData; }
    /// Dust-cleaned percentage at which the stage is won (0 or less: at once).
    float DustThreshold() const { return _dustThreshold; }

    /// Authoring in code (content sets the fields below).
    void SetTextureCleanerData(std::shared_ptr<::TextureCleanerData> d) {
        _textureCleanerData = std::move(d);
    }
    void SetDustThreshold(float threshold) { _dustThreshold = threshold; }

    /// Content fields "_spatulaSettings", "_grinderSettings", "_textureCleanerData" (asset ids or
    /// inline assets) and "_dustThreshold" (percent).
    static void Describe(engine::TypeInfo<HoofCleanerData>& t);

private:
    std::shared_ptr<::SpatulaSettings> _spatulaSettings;
    std::shared_ptr<::GrinderSettings> _grinderSettings;
    std::shared_ptr<::TextureCleanerData> _textureCleanerData;
    float _dustThreshold = 0.0f;
};
