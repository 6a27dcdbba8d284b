// game/stages/horseshoe_cleaner_data.h — the tuning of one shoeing stage.
//
// A data asset (content/data/) that a HorseshoeCleaner points to: the hammer's settings. Shared
// and read-only at run time.
#pragma once

#include <memory>

#include "engine/assets/data_asset.h"
#include "engine/assets/fields.h"
#include "game/tools/hammer_settings.h"

class HorseshoeCleanerData : public engine::DataAsset {
public:
    const std::shared_ptr<::HammerSettings>& HammerSettings() const { return _hammerSettings; }
    /// Content field "_hammerSettings" (an asset id or an inline HammerSettings).
    static void Describe(engine::TypeInfo<HorseshoeCleanerData>& t);

private:
    std::shared_ptr<::HammerSettings> _hammerSettings;
};
