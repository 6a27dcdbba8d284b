#include "content/generators/coat_textures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/generators/mesh_builder.h"
#include "content/generators/noise.h"

namespace contentgen {

namespace m = engine::math;

namespace {

std::size_t PixelIndex(int x, int y, int width) {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4u;
}

/// Noise coordinates of pixel (x, y): both axes in units of the texture's height.
engine::Vector2 NoisePoint(int x, int y, int height, float cells) {
    const float h = static_cast<float>(height);
    return {(static_cast<float>(x) + 0.5f) / h * cells, (static_cast<float>(y) + 0.5f) / h * cells};
}

}  // namespace

bool IsCoatPattern(const std::string& pattern) {
    return pattern == "solid" || pattern == "dapple" || pattern == "pinto";
}

std::shared_ptr<engine::Texture2D> GenerateCoatTexture(const CoatTextureParams& p) {
    std::vector<std::uint8_t> rgba(
        static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4u, 0);
    const float amount = m::Clamp01(p.patternAmount);
    for (int y = 0; y < p.height; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(p.height);
        for (int x = 0; x < p.width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(p.width);
            const engine::Vector2 q = NoisePoint(x, y, p.height, p.patternScale);
            Color c = p.coatColor;
            if (p.pattern == "dapple") {
                // Round light spots in a darker net: one octave of noise gives round blobs, a
                // second, finer one frays their edges a little.
                const float n = 0.8f * ValueNoise2(p.seed, q.x, q.y) +
                                0.2f * ValueNoise2(p.seed + 3u, q.x * 3.0f, q.y * 3.0f);
                const float spot = SmoothStep(0.5f, 0.62f, n);
                c = Color::Lerp(c, p.patternColor, spot * amount);
            } else if (p.pattern == "pinto") {
                const float n = Fbm2(p.seed, q.x * 0.35f, q.y * 0.35f, 3);
                const float cut = 0.72f - 0.44f * amount;  // a larger amount lowers the threshold
                c = Color::Lerp(c, p.patternColor, SmoothStep(cut - 0.015f, cut + 0.015f, n));
            }
            // A darker line along the back, a lighter belly, and hair streaks along the body.
            c = Shade(c, 0.9f + 0.14f * SmoothStep(0.0f, 0.5f, v) - 0.16f * SmoothStep(0.85f, 1.0f, v));
            const float streak = ValueNoise2(p.seed + 17u, q.x * 0.6f, q.y * 14.0f) - 0.5f;
            c = Shade(c, 1.0f + p.hair * streak * 2.0f);
            if (p.mud > 0.0f) {
                // Mud sits low on the flank and toward the rump, where the hind legs throw it.
                const float splash = Fbm2(p.seed + 31u, q.x * 0.9f, q.y * 0.9f, 4);
                const float bias = 0.45f * (0.5f - v) + 0.15f * (0.5f - u);
                const float cut = 1.0f - p.mud;
                const float cover = SmoothStep(cut - 0.06f, cut + 0.06f, splash + bias);
                const float speck = Hash01(p.seed + 41u, x, y) < 0.06f * p.mud ? 0.6f : 0.0f;
                c = Color::Lerp(Shade(c, 0.82f), p.mudColor, std::min(1.0f, cover * 0.9f + speck));
            }
            const std::size_t i = PixelIndex(x, y, p.width);
            rgba[i + 0] = engine::Texture2D::ToByte(c.r);
            rgba[i + 1] = engine::Texture2D::ToByte(c.g);
            rgba[i + 2] = engine::Texture2D::ToByte(c.b);
            rgba[i + 3] = 255;
        }
    }
    auto tex = std::make_shared<engine::Texture2D>(p.width, p.height, rgba);
    tex->name = "CoatTexture";
    return tex;
}

std::shared_ptr<engine::Texture2D> GenerateCoatMask(const CoatMaskParams& p) {
    std::vector<std::uint8_t> rgba(
        static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4u, 0);
    for (int y = 0; y < p.height; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(p.height);
        for (int x = 0; x < p.width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(p.width);
            const engine::Vector2 q = NoisePoint(x, y, p.height, p.noiseScale);
            const float n = SmoothStep(0.25f, 0.75f, Fbm2(p.seed, q.x, q.y, 4));
            float dirt =
                p.minDirt + (p.maxDirt - p.minDirt) * n + p.lowDirt * (1.0f - SmoothStep(0.0f, 0.5f, v));
            dirt = std::min(dirt, 1.0f);
            if (p.margin > 0.0f) {
                const float end = std::min(u, 1.0f - u);
                dirt = p.edgeDirt + (dirt - p.edgeDirt) * SmoothStep(0.0f, p.margin, end);
            }
            const std::size_t i = PixelIndex(x, y, p.width);
            rgba[i + 1] = engine::Texture2D::ToByte(dirt);
            rgba[i + 3] = 255;
        }
    }
    auto tex = std::make_shared<engine::Texture2D>(p.width, p.height, rgba);
    tex->name = "CoatMask";
    return tex;
}

}  // namespace contentgen
