// game/tools/spatula_settings.h — the spatula's tuning: its sound set, its two cleaning chances
// and the layers its surface ray follows.
//
// A data asset shared by every level that uses it (content/data/), read-only at run time; the
// hoof stage hands it to its spatula at creation. The hoof model reads the cleaning chances (in
// percent, drawn with the game's chance rule) once per frame while the spatula is dragged: the
// maximum while the finger strokes within 60 degrees of straight up or stands still, the minimum
// for every other direction.
#pragma once

#include <memory>

#include "engine/assets/data_asset.h"
#include "engine/assets/fields.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/layer_mask_codec.h"
#include "game/audio/tool_sounds.h"

class SpatulaSettings : public engine::DataAsset {
public:
    /// The spatula's scrape and scrape-stop sounds; may be empty (the spatula is then silent).
    const std::shared_ptr<ToolSounds>& Sounds() const { return _sounds; }
    /// Chance in percent (0..100) that a frame's stroke within 60 degrees of up cleans.
    float MaxCleaningForce() const { return _maxCleaningForce; }
    /// Chance in percent (0..100) that a frame's stroke in any other direction cleans.
    float MinCleaningForce() const { return _minCleaningForce; }
    /// What the spatula's surface ray tests against.
    engine::LayerMask LayerMask() const { return _layerMask; }

    /// Authoring in code (content sets the fields below).
    void SetSounds(std::shared_ptr<ToolSounds> sounds) { _sounds = std::move(sounds); }
    void SetLayerMask(engine::LayerMask mask) { _layerMask = mask; }

    /// Content fields "_sounds" (a ToolSounds asset), "_maxCleaningForce", "_minCleaningForce",
    /// "_layerMask" (layer bits, or a list of layer numbers).
    static void Describe(engine::TypeInfo<SpatulaSettings>& t);

private:
    std::shared_ptr<ToolSounds> _sounds;
    float _maxCleaningForce = 0.0f;
    float _minCleaningForce = 0.0f;
    engine::LayerMask _layerMask = engine::LayerMask::DefaultRaycastLayers();
};
