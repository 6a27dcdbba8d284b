// content/generators/mask_textures.h — dirt masks and painting brushes.
//
// DustMask: a mask whose green channel is the dust per pixel (1 full, 0 clear; red and blue 0,
// alpha 1). Dust covers a region — the sole of a hoof outline, an ellipse, or the whole texture —
// whose edge is frayed by noise, and its density varies with fBm noise and thinner patches.
// Brush: a soft round stamp whose green channel multiplies the dirt under it (0 at the centre of
// a full-strength brush clears, 1 at the rim leaves it), grey in the other channels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "content/generators/hoof_shape.h"
#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace contentgen {

struct DustMaskParams {
    int width = 128;
    int height = 128;
    std::uint64_t seed = 1;
    std::string shape = "hoof";            // "hoof", "ellipse" or "full"
    HoofOutlineParams outline;             // for "hoof": the sole's outline and texture margin
    engine::Vector2 center{0.5f, 0.5f};    // for "ellipse", texture units
    engine::Vector2 radius{0.42f, 0.42f};  // for "ellipse", texture units
    float extent = 0.94f;                  // the dust's edge, as a fraction of the region's radius
    float edgeNoise = 0.12f;               // how far noise frays that edge, same units
    float edgeSoftness = 0.04f;
    float minDust = 0.75f;    // density where the noise is lowest
    float maxDust = 1.0f;     // and highest
    int noiseScale = 6;       // noise cells across the texture
    float patches = 0.0f;     // share of the region where the dust thins out (0..1)
    float patchDust = 0.35f;  // density in those thin patches

    static void Describe(engine::TypeInfo<DustMaskParams>& t);
};

struct BrushParams {
    int size = 32;          // width and height in pixels
    float radius = 0.5f;    // of the round stamp, in texture units (0..0.5 reaches the sides)
    float strength = 1.0f;  // dirt removed at the centre (green there = 1 - strength)
    float hardness = 0.3f;  // 0: fades over the whole radius; 1: a hard disc
    float grain = 0.0f;     // noise speckle in the stamp (0..1)
    std::uint64_t seed = 1;

    static void Describe(engine::TypeInfo<BrushParams>& t);
};

std::shared_ptr<engine::Texture2D> GenerateDustMask(const DustMaskParams& p);
std::shared_ptr<engine::Texture2D> GenerateBrush(const BrushParams& p);

}  // namespace contentgen
