// game/dirt/texture_cleaner_data.h — the authored inputs of the mask-painting cleaners.
//
// One asset per stage kind (the hoof and horse stage data point to one): the physics layers the
// cleaners' rays test, the base dirt mask (green channel = dirt, 1 full, 0 clear), the materials
// that show the working masks, and sets of brushes. A brush's green channel multiplies the dirt
// under it: 0 clears a pixel at once, 1 leaves it, 0.5 halves it per stamp. Loaded once, shared,
// read-only at run time; each cleaner built from it keeps its own working copy of the mask.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/data_asset.h"
#include "engine/assets/fields.h"
#include "engine/physics/layer_mask.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

/// One set of brush textures (a plain record inside TextureCleanerData).
class Brushe {
public:
    /// The brush textures of this set; empty unless authored.
    const std::vector<std::shared_ptr<engine::Texture2D>>& Brushes() const { return _brushes; }

    /// Content field "_brushes": a list of texture asset ids.
    static void Describe(engine::TypeInfo<Brushe>& t);

private:
    std::vector<std::shared_ptr<engine::Texture2D>> _brushes;
};

class TextureCleanerData : public engine::DataAsset {
public:
    /// Layers tested by every ray cast of the cleaners built from this asset.
    engine::LayerMask LayerMask() const { return _layerMask; }
    /// The base dirt mask (shared, never written); nullptr unless authored.
    const std::shared_ptr<engine::Texture2D>& Mask() const { return _mask; }
    /// The materials; the stage picks which entry shows which cleaner.
    const std::vector<std::shared_ptr<engine::Material>>& Materials() const { return _materials; }
    /// The brush sets; empty unless authored.
    const std::vector<Brushe>& BrushesList() const { return _brushesList; }

    /// Authoring in code (tests, generated content).
    void SetLayerMask(engine::LayerMask mask) { _layerMask = mask; }

    /// Content fields "_layerMask" (raw layer bits, bit n = layer n), "_mask" (texture id),
    /// "_materials" (material ids), "_brushesList" (objects with "_brushes").
    static void Describe(engine::TypeInfo<TextureCleanerData>& t);

private:
    void SetLayerMaskBits(std::uint32_t bits) { _layerMask = engine::LayerMask(bits); }

    engine::LayerMask _layerMask;
    std::shared_ptr<engine::Texture2D> _mask;
    std::vector<std::shared_ptr<engine::Material>> _materials;
    std::vector<Brushe> _brushesList;
};
