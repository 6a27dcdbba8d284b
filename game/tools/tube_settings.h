// game/tools/tube_settings.h — the water tube's tuning: its sound set and the layers its rinsing
// rays hit.
//
// A data asset shared by every level that uses it (content/data/), read-only at run time; the
// horse stage hands it to its tube at creation. The horse model casts the tube's nine rays
// against LayerMask (the foam bubbles' layer) when it bursts bubbles.
#pragma once

#include <memory>

#include "engine/assets/data_asset.h"
#include "engine/assets/fields.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/layer_mask_codec.h"
#include "game/audio/tool_sounds.h"

class TubeSettings : public engine::DataAsset {
public:
    /// The tube's running and stop sounds; may be empty (the tube is then silent).
    const std::shared_ptr<ToolSounds>& Sounds() const { return _sounds; }
    /// What the rinsing rays hit.
    engine::LayerMask LayerMask() const { return _layerMask; }

    /// Authoring in code (content sets the fields below).
    void SetSounds(std::shared_ptr<ToolSounds> sounds) { _sounds = std::move(sounds); }
    void SetLayerMask(engine::LayerMask mask) { _layerMask = mask; }

    /// Content fields "_sounds" (a ToolSounds asset) and "_layerMask" (layer bits, or a list of
    /// layer numbers).
    static void Describe(engine::TypeInfo<TubeSettings>& t);

private:
    std::shared_ptr<ToolSounds> _sounds;
    engine::LayerMask _layerMask = engine::LayerMask::DefaultRaycastLayers();
};
