// game/dirt/texture_cleaner.h — dirt stored in a mask texture, removed by stamping brushes.
//
// A plain object owned by its model (the hoof: dust; the horse: the scrubbed and the rinsed coat).
// At construction it makes its own working copy of the base mask and puts it on the material's
// "Mask" texture; the base mask is never written. Clean(ray) casts the ray against the cleaner's
// layers and, on a hit at least 7 mask pixels (Manhattan) from the previous stamp, multiplies the
// dirt under a randomly drawn brush centred on the hit's texture coordinate, wrapping across the
// mask's edges. Each stamp moves exactly the removed amount from DirtAmount to DirtCleaned (the
// counters add up the unrounded per-pixel differences and are never recomputed from the 8-bit
// texture), then applies the mask once: the render device uploads only the stamped rectangle.
// A stamp touches the brush's pixels only and allocates nothing.
//
// Brushes are scaled at construction to MainData's BrushSize square when that is below 32 (8 by
// default: 64 pixels a stamp), and kept as authored otherwise.
//
// Faults of the authored inputs are mended, each with one log line at construction:
//   - no brush: a BrushSize square brush of 0 (it clears what it covers) is used instead, so the
//     layer can still be cleaned and the stage still ends;
//   - no mask, or a mask without dirt (green sums to 0): nothing to clean, so GetDirtCleaned
//     reports 100 and GetDirtAmount 0 (no division by zero); stamps still paint (no counter moves);
//   - no material: the working mask is kept but shown nowhere.
// Main thread only; Clean is called from the models' per-frame work while the pointer is held.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/physics/layer_mask.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

class TextureCleaner {
public:
    /// A mask pixel position.
    struct PixelPosition {
        int x = 0;
        int y = 0;
    };

    /// Smallest Manhattan distance, in mask pixels, between two stamps.
    static constexpr int kStampSpacing = 7;
    /// Brushes are rescaled to BrushSize when BrushSize is below this.
    static constexpr int kRescaleBelow = 32;

    /// `mask`: base mask (shared, never written); `brushes`: the brush textures to stamp with (in
    /// practice one Brushe's list); `material`: shows the working mask as "Mask"; `layerMask`: the
    /// layers every Clean ray tests. Reads MainData::Data()->BrushSize() (8 without tuning data).
    TextureCleaner(std::shared_ptr<engine::Texture2D> mask,
                   const std::vector<std::shared_ptr<engine::Texture2D>>& brushes,
                   std::shared_ptr<engine::Material> material, engine::LayerMask layerMask);

    /// Dirt still on the mask, in green-channel units (a pixel of full dirt counts 1).
    float DirtAmount = 0.0f;
    /// Dirt removed so far.
    float DirtCleaned = 0.0f;
    /// Sum of the base mask's green channel, taken once at construction.
    float TotalDirt = 0.0f;
    /// Raised after a stamp while 1 percent or more of the dirt is left. Nothing subscribes.
    engine::Event<> OnCleaning;
    /// The mask pixel of the last stamp; (0, 0) at construction.
    PixelPosition lastPaintPixelPosition;

    /// Paints at most one stamp where `ray` (world space) hits the cleaner's layers.
    void Clean(const engine::Ray& ray);
    /// Percentage removed, DirtCleaned / TotalDirt × 100, clamped to 0..100 (100 with no dirt).
    float GetDirtCleaned() const;
    /// Percentage left, DirtAmount / TotalDirt × 100, clamped to 0..100 (0 with no dirt).
    float GetDirtAmount() const;

    /// The material that shows the working mask (may be null).
    const std::shared_ptr<engine::Material>& Material() const { return _material; }
    /// The layers Clean's rays test.
    engine::LayerMask LayerMask() const { return _layerMask; }
    /// The working mask (owned by this cleaner, shown by the material).
    const std::shared_ptr<engine::Texture2D>& WorkingMask() const { return _mask; }
    /// The brushes stamped with, after rescaling (never empty).
    const std::vector<std::shared_ptr<engine::Texture2D>>& Brushes() const { return _brushes; }

private:
    /// `source` stretched over a targetX × targetY texture (bilinear, as a render target draw).
    static std::shared_ptr<engine::Texture2D> Resize(const engine::Texture2D& source, int targetX,
                                                     int targetY);
    float GetTotalDirt() const;
    const engine::Texture2D& GetBrush() const;
    void InitializeTexture();

    std::shared_ptr<engine::Texture2D> _maskBase;
    std::vector<std::shared_ptr<engine::Texture2D>> _brushes;
    std::shared_ptr<engine::Texture2D> _mask;
    std::shared_ptr<engine::Material> _material;
    engine::LayerMask _layerMask;
};
