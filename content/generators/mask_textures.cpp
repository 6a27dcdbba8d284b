/*
 * Computes RGBA pixels in memory, row by row, and wraps them in named textures: one function lays
 * noisy dust over a region, the other draws a round stamp. Both sample at pixel centres. For a
 * bounded shape they turn the position into a distance that is 1 on the boundary, and a smooth
 * step turns that into coverage. The two share no state, and their noise is driven by the seed in
 * the parameters.
 */
#include "content/generators/mask_textures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/generators/noise.h"

namespace contentgen {

namespace m = engine::math;

std::shared_ptr<engine::Texture2D> GenerateDustMask(const DustMaskParams& p) {
    const HoofOutline outline(p.outline);
    std::vector<std::uint8_t> rgba(
        static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4u, 0);
    // At least one noise cell, even for a scale of 0 or less. The density noise below runs from 0
    // to this period across the texture, so opposite edges match.
    const int period = std::max(1, p.noiseScale);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(p.width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(p.height);
            float r = 0.0f;  // 0 at the region's centre, 1 on its boundary
            if (p.shape == "hoof") {
                const engine::Vector2 q = outline.FromUv(u, v);
                r = outline.NormalizedRadius(q.x, q.y);
            } else if (p.shape == "ellipse") {
                const float dx = (u - p.center.x) / std::max(1e-4f, p.radius.x);
                const float dy = (v - p.center.y) / std::max(1e-4f, p.radius.y);
                r = std::sqrt(dx * dx + dy * dy);
            }
            const float nu = u * static_cast<float>(period), nv = v * static_cast<float>(period);
            float amount = 1.0f;
            if (p.shape != "full") {
                // Recentres the noise around 0, so it moves the edge both ways. With the default
                // sizes, noise of 0.75 gives a fray of 0.5 and an edge of 0.94 + 0.06 = 1.0, which
                // the cap brings down to 0.985.
                const float fray =
                    (TiledFbm2(p.seed + 5u, nu * 2.0f, nv * 2.0f, period * 2, 3) - 0.5f) * 2.0f;
                // Kept inside the region, so that no dust lies where no surface reaches it.
                const float edge = std::min(p.extent + p.edgeNoise * fray, 0.985f);
                amount = 1.0f - SmoothStep(edge - p.edgeSoftness, edge, r);
            }
            const float density = TiledFbm2(p.seed, nu, nv, period, 4, 0.5f);
            float dust = p.minDust + (p.maxDust - p.minDust) * SmoothStep(0.25f, 0.75f, density);
            if (p.patches > 0.0f) {
                const float patch = TiledFbm2(p.seed + 9u, nu * 0.5f, nv * 0.5f, std::max(1, period / 2), 2);
                // The quantile of `patches` in a roughly centred fBm distribution.
                const float cut = 0.5f - 0.35f + 0.7f * p.patches;
                // High patch noise thins the dust. With `patches` at 0.5 the cut is 0.5: noise
                // above 0.55 takes patchDust in full, noise below 0.45 leaves the dust as it was.
                const float thin = 1.0f - SmoothStep(cut - 0.05f, cut + 0.05f, 1.0f - patch);
                dust = dust + (p.patchDust - dust) * thin;
            }
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                                   static_cast<std::size_t>(x)) *
                                  4u;
            rgba[i + 1] = engine::Texture2D::ToByte(dust * amount);
            rgba[i + 3] = 255;
        }
    }
    auto tex = std::make_shared<engine::Texture2D>(p.width, p.height, rgba);
    tex->name = "DustMask";
    return tex;
}

std::shared_ptr<engine::Texture2D> GenerateBrush(const BrushParams& p) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(p.size) * static_cast<std::size_t>(p.size) * 4u,
                                   0);
    // The clamp, with the 0.999 below, keeps the start of the fade under 1, so the smooth step has
    // a span to work over even for a hard disc.
    const float hardness = m::Clamp01(p.hardness);
    for (int y = 0; y < p.size; ++y) {
        for (int x = 0; x < p.size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(p.size) - 0.5f;
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(p.size) - 0.5f;
            const float d = std::sqrt(u * u + v * v) / std::max(1e-4f, p.radius);
            // Full strength out to `hardness` of the radius, then a smooth fade to nothing.
            float falloff = 1.0f - SmoothStep(hardness * 0.999f, 1.0f, d);
            // Grain only weakens the stamp, pixel by pixel: grain 0.4 with a hash of 0.5 leaves
            // 0.8 of the falloff.
            if (p.grain > 0.0f) falloff *= 1.0f - p.grain * Hash01(p.seed, x, y);
            const float green = 1.0f - m::Clamp01(p.strength) * falloff;
            const std::uint8_t g = engine::Texture2D::ToByte(green);
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.size) +
                                   static_cast<std::size_t>(x)) *
                                  4u;
            rgba[i] = g;
            rgba[i + 1] = g;
            rgba[i + 2] = g;
            rgba[i + 3] = 255;
        }
    }
    auto tex = std::make_shared<engine::Texture2D>(p.size, p.size, rgba);
    tex->name = "Brush";
    return tex;
}

}  // namespace contentgen
