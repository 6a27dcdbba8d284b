/*
 * Turns coat parameters into two textures, pixel by pixel: an opaque coat colour and a mask whose
 * green channel holds the dirt. Row 0 is the bottom, with v near 0. The colour is layered in a
 * fixed order (pattern, back and belly shading, points, hair, then mud), so mud covers what was
 * laid before it. The mask blends noise with height and end fades, then clears texels outside a
 * silhouette rasterised from the horse mesh's uvs. Different seed offsets keep the noise layers
 * from repeating one another's shapes.
 */
#include "content/generators/coat_textures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/generators/horse_body_mesh.h"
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
    // Dividing x by the height as well keeps the cells square: at 256 x 128 with 6 cells, the
    // width spans about 12 cells and the height 6.
    const float h = static_cast<float>(height);
    return {(static_cast<float>(x) + 0.5f) / h * cells, (static_cast<float>(y) + 0.5f) / h * cells};
}

}  // namespace

// GenerateCoatTexture does not reject an unknown name; it falls past both pattern branches and
// comes out as plain coat. A new pattern needs an entry here and a branch there.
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
                // Noise up to 0.5 stays coat and from 0.62 on takes the full `amount` of
                // patternColor. For dapple the amount therefore sets how strong the spots are, not
                // how large.
                const float spot = SmoothStep(0.5f, 0.62f, n);
                c = Color::Lerp(c, p.patternColor, spot * amount);
            } else if (p.pattern == "pinto") {
                const float n = Fbm2(p.seed, q.x * 0.35f, q.y * 0.35f, 3);
                // Amount 0 gives 0.72, 0.5 gives 0.5 and 1 gives 0.28. The blend band around it is
                // just 0.03 wide, which keeps the patch edges crisp.
                const float cut = 0.72f - 0.44f * amount;  // a larger amount lowers the threshold
                c = Color::Lerp(c, p.patternColor, SmoothStep(cut - 0.015f, cut + 0.015f, n));
            }
            // A darker line along the back, a lighter belly, and hair streaks along the body.
            c = Shade(c, 1.0f + p.shading * (-0.1f + 0.14f * SmoothStep(0.0f, 0.5f, v) -
                                             0.16f * SmoothStep(0.85f, 1.0f, v)));
            // Without this test the blend band, which reaches 0.01 above the edge, would still
            // tint the lowest row at `points` 0: in a 128-row texture that row has v of about
            // 0.004.
            if (p.points > 0.0f) {
                // The points' upper edge wavers a little across the texture.
                const float edge =
                    p.points * (1.0f + 0.06f * (ValueNoise2(p.seed + 5u, q.x * 2.0f, 0.5f) - 0.5f));
                c = Color::Lerp(p.pointsColor, c, SmoothStep(edge - 0.01f, edge + 0.01f, v));
            }
            // x runs at 0.6 and y at 14 times the pattern's frequency, so a streak is about 23
            // times longer than it is high. Subtracting 0.5 lets streaks lighten as well as
            // darken.
            const float streak = ValueNoise2(p.seed + 17u, q.x * 0.6f, q.y * 14.0f) - 0.5f;
            c = Shade(c, 1.0f + p.hair * streak * 2.0f);
            if (p.mud > 0.0f) {
                // Mud sits low on the flank and toward the rump, where the hind legs throw it.
                const float splash = Fbm2(p.seed + 31u, q.x * 0.9f, q.y * 0.9f, 4);
                // Shifts the noise against the cut by up to 0.3: about +0.3 in the bottom corner
                // at u = 0 and about -0.3 in the opposite top corner.
                const float bias = 0.45f * (0.5f - v) + 0.15f * (0.5f - u);
                const float cut = 1.0f - p.mud;
                const float cover = SmoothStep(cut - 0.06f, cut + 0.06f, splash + bias);
                const float speck = Hash01(p.seed + 41u, x, y) < 0.06f * p.mud ? 0.6f : 0.0f;
                // The shade dulls the whole coat by the same factor once `mud` is above 0, even
                // between splashes. Cover and speck can add up to 1.5, hence the cap.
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

namespace {

/// Texels of a `width` x `height` texture that the generated horse's skin covers in its texture
/// space, grown by `grow` texels so that filtering at the outline never reads an empty one.
std::vector<bool> HorseCover(int width, int height, int grow) {
    HorseBodyParams body;
    body.part = "coat";
    body.rig = "wash";
    body.cell = 0.3f;  // the outline only: a coarse skin is enough
    const std::shared_ptr<engine::Mesh> mesh = GenerateHorseBody(body);
    const auto w = static_cast<std::size_t>(width);
    std::vector<bool> cover(w * static_cast<std::size_t>(height), false);
    auto texel = [&](const Vector2& uv) {
        return Vector2(uv.x * static_cast<float>(width), uv.y * static_cast<float>(height));
    };
    for (std::size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
        const Vector2 a = texel(mesh->uvs[mesh->indices[t]]);
        const Vector2 b = texel(mesh->uvs[mesh->indices[t + 1]]);
        const Vector2 c = texel(mesh->uvs[mesh->indices[t + 2]]);
        // Twice the signed area. Its sign tells the winding, so mirrored uv triangles can use the
        // same edge test below.
        const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))) - grow);
        const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))) + grow);
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))) - grow);
        const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))) + grow);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                // Inside the triangle grown by `grow` texels: each edge's distance from the centre.
                const Vector2 q(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                bool inside = true;
                const Vector2 corners[3] = {a, b, c};
                for (int e = 0; e < 3 && inside; ++e) {
                    const Vector2 p0 = corners[e], p1 = corners[(e + 1) % 3];
                    const Vector2 d = p1 - p0;
                    const float len = std::sqrt(d.x * d.x + d.y * d.y);
                    // An edge of almost no length has no direction to measure from, and dividing
                    // by `len` would blow up, so the other edges decide.
                    if (len < 1e-6f) continue;
                    float side = (d.x * (q.y - p0.y) - d.y * (q.x - p0.x)) / len;
                    if (area < 0.0f) side = -side;
                    // The extra half texel takes in texels the outline merely touches: with `grow`
                    // 2, a centre up to 2.5 texels outside an edge still counts.
                    inside = side >= -static_cast<float>(grow) - 0.5f;
                }
                if (inside) cover[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] = true;
            }
    }
    return cover;
}

}  // namespace

std::shared_ptr<engine::Texture2D> GenerateCoatMask(const CoatMaskParams& p) {
    std::vector<std::uint8_t> rgba(
        static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4u, 0);
    // Any outline but "horse" leaves `cover` empty, which the loop below reads as no restriction.
    const std::vector<bool> cover =
        p.outline == "horse" ? HorseCover(p.width, p.height, 2) : std::vector<bool>();
    for (int y = 0; y < p.height; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(p.height);
        for (int x = 0; x < p.width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(p.width);
            const engine::Vector2 q = NoisePoint(x, y, p.height, p.noiseScale);
            // Summed octaves crowd around the middle, so stretching 0.25..0.75 to 0..1 lets the
            // dirt reach both minDirt and maxDirt.
            const float n = SmoothStep(0.25f, 0.75f, Fbm2(p.seed, q.x, q.y, 4));
            float dirt =
                p.minDirt + (p.maxDirt - p.minDirt) * n + p.lowDirt * (1.0f - SmoothStep(0.0f, 0.5f, v));
            // Capped before the end fade, so the fade starts from at most 1: maxDirt 1 with
            // lowDirt 0.2 could otherwise give 1.2 at the bottom.
            dirt = std::min(dirt, 1.0f);
            if (p.margin > 0.0f) {
                const float end = std::min(u, 1.0f - u);
                dirt = p.edgeDirt + (dirt - p.edgeDirt) * SmoothStep(0.0f, p.margin, end);
            }
            // Comes after the end fade so that a nonzero edgeDirt is cleared outside the horse as
            // well.
            if (!cover.empty() && !cover[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                                         static_cast<std::size_t>(x)])
                dirt = 0.0f;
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
