// game/tools/sponge_settings.h — the sponge's tuning: its sound set, the foam bubble it leaves and
// the layers its lathering ray must hit.
//
// A data asset shared by every level that uses it (content/data/), read-only at run time; the
// horse stage hands it to its sponge at creation. The sponge fills its pool with FoamBubble
// before its first frame and places a bubble only where the ray from the camera through the
// sponge meets a collider on LayerMask (the horse's body).
#pragma once

#include <memory>

#include "engine/assets/data_asset.h"
#include "engine/assets/fields.h"
#include "engine/assets/template.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/layer_mask_codec.h"
#include "game/audio/tool_sounds.h"

class SpongeSettings : public engine::DataAsset {
public:
    /// The sponge's scrubbing and stop sounds; may be empty (the sponge is then silent).
    const std::shared_ptr<ToolSounds>& Sounds() const { return _sounds; }
    /// The foam bubble template (its root carries FoamBubbles and a collider); may be empty.
    const std::shared_ptr<engine::Template>& FoamBubble() const { return _foamBubble; }
    /// What the lathering ray must hit.
    engine::LayerMask LayerMask() const { return _layerMask; }

    /// Authoring in code (content sets the fields below).
    void SetSounds(std::shared_ptr<ToolSounds> sounds) { _sounds = std::move(sounds); }
    void SetLayerMask(engine::LayerMask mask) { _layerMask = mask; }

    /// Content fields "_sounds" (a ToolSounds asset), "_foamBubble" (a template id, for instance
    /// "props/foam_bubble") and "_layerMask" (layer bits, or a list of layer numbers).
    static void Describe(engine::TypeInfo<SpongeSettings>& t);

private:
    std::shared_ptr<ToolSounds> _sounds;
    std::shared_ptr<engine::Template> _foamBubble;
    engine::LayerMask _layerMask = engine::LayerMask::DefaultRaycastLayers();
};
