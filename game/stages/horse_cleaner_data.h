// game/stages/horse_cleaner_data.h — the tuning of one horse washing stage.
//
// A data asset (content/data/) that a HorseCleaner points to: the sponge's and the tube's
// settings and the coat's layers for the two mask cleaners (the mask, two brush sets: 0 for the
// sponge, 1 for the water; two materials: 1 the foam the sponge scrubs, 0 the clear coat the water
// paints; the layers their rays hit). Shared and read-only at run time.
#pragma once

#include <memory>

#include "engine/assets/data_asset.h"
#include "engine/assets/fields.h"
#include "game/dirt/texture_cleaner_data.h"
#include "game/tools/sponge_settings.h"
#include "game/tools/tube_settings.h"

class HorseCleanerData : public engine::DataAsset {
public:
    const std::shared_ptr<::SpongeSettings>& SpongeSettings() const { return _spongeSettings; }
    const std::shared_ptr<::TubeSettings>& TubeSettings() const { return _tubeSettings; }
    /// The coat's layers: Mask, LayerMask, brush sets 0 and 1, materials 0 and 1 are used.
    const std::shared_ptr<::TextureCleanerData>& TextureCleanerData() const { return _textureCleanerData; }

    /// Authoring in code (content sets the fields below).
    void SetTextureCleanerData(std::shared_ptr<::TextureCleanerData> d) {
        _textureCleanerData = std::move(d);
    }

    /// Content fields "_spongeSettings", "_tubeSettings", "_textureCleanerData" (asset ids or
    /// inline assets).
    static void Describe(engine::TypeInfo<HorseCleanerData>& t);

private:
    std::shared_ptr<::SpongeSettings> _spongeSettings;
    std::shared_ptr<::TubeSettings> _tubeSettings;
    std::shared_ptr<::TextureCleanerData> _textureCleanerData;
};
