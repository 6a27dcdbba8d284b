// The texture generators. Pixels are written straight into the raw bytes (bottom row first).
// Built with -ffp-contract=off (see CMakeLists.txt) so that no fused multiply-add makes one
// platform's noise differ from another's.
#include "engine/render/texture_generator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

// Zero, negative or huge sizes still give a texture of 1 to 8192 pixels on a side.
int ClampSize(int v) {
    return std::clamp(v, 1, 8192);
}

/// A texture of the parameters' size with every pixel from `color(x, y)`.
template <class F>
std::shared_ptr<Texture2D> Fill(const GeneratedTextureSize& size, F color) {
    auto tex = std::make_shared<Texture2D>(ClampSize(size.width), ClampSize(size.height));
    const int w = tex->Width(), h = tex->Height();
    // Taking the pointer also marks the texture as written, without which the Apply at the end
    // would return early.
    std::uint8_t* p = tex->MutableRawData();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The callback gets the clamped w and h, which can differ from the requested size.
            const Color32 c = Texture2D::ToColor32(color(x, y, w, h));
            *p++ = c.r;
            *p++ = c.g;
            *p++ = c.b;
            *p++ = c.a;
        }
    }
    tex->Apply();
    return tex;
}

// --- noise ---

// A 64-bit finaliser (splitmix64): every input bit reaches every output bit.
std::uint64_t Mix(std::uint64_t z) {
    constexpr std::uint64_t kM1 = 0xBF58476D1CE4E5B9u, kM2 = 0x94D049BB133111EBu;
    z = (z ^ (z >> 30)) * kM1;
    z = (z ^ (z >> 27)) * kM2;
    return z ^ (z >> 31);
}

/// The lattice value at (i, j) of an octave, in [0, 1).
float Lattice(std::uint64_t seed, int octave, int i, int j) {
    constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15u;
    // The + 1 keeps octave 0 from passing the bare seed to Mix.
    const std::uint64_t o = static_cast<std::uint32_t>(octave + 1);
    std::uint64_t h = Mix(seed + kGolden * o);
    // Each index goes through its own Mix round, with j in the upper half, so swapping i and j
    // does not give the same input.
    h = Mix(h ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(i)));
    h = Mix(h ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(j)) << 32));
    // The top 24 bits convert to float exactly, and the largest result is 16777215 / 16777216, so
    // rounding cannot produce 1.
    return static_cast<float>(h >> 40) * (1.0f / 16777216.0f);
}

/// Quintic fade: smooth value and slope at the lattice points, so cells show no creases.
float Fade(float t) {
    // Fade(0.25) is about 0.104 and Fade(0.5) is 0.5.
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

/// Value noise at (u, v) in 0..1 texture space with `period` cells, wrapping at the edges.
float ValueNoise(std::uint64_t seed, int octave, int period, float u, float v) {
    const float fx = u * static_cast<float>(period), fy = v * static_cast<float>(period);
    const float x0f = std::floor(fx), y0f = std::floor(fy);
    const float tx = Fade(fx - x0f), ty = Fade(fy - y0f);
    // The second modulo handles negative cells: with period 4, c = -1 gives -1, then 3.
    auto wrap = [period](int c) { return ((c % period) + period) % period; };
    const int x0 = wrap(static_cast<int>(x0f)), y0 = wrap(static_cast<int>(y0f));
    // The neighbour of the last cell is cell 0, which is what makes opposite edges tile.
    const int x1 = wrap(x0 + 1), y1 = wrap(y0 + 1);
    const float a = Lattice(seed, octave, x0, y0), b = Lattice(seed, octave, x1, y0);
    const float c = Lattice(seed, octave, x0, y1), d = Lattice(seed, octave, x1, y1);
    const float bottom = a + (b - a) * tx, top = c + (d - c) * tx;
    return bottom + (top - bottom) * ty;
}

}  // namespace

std::shared_ptr<Texture2D> GenerateSolidTexture(const SolidTextureParams& p) {
    return Fill(p, [&](int, int, int, int) { return p.color; });
}

std::shared_ptr<Texture2D> GenerateGradientTexture(const GradientTextureParams& p) {
    Vector2 d = p.direction;
    const float span = std::fabs(d.x) + std::fabs(d.y);
    // The negated comparison also catches NaN. A zero or non-finite direction falls back to a
    // bottom-to-top gradient.
    if (!(span > 0.0f) || !std::isfinite(span)) d = Vector2(0.0f, 1.0f);
    const float norm = std::fabs(d.x) + std::fabs(d.y);
    return Fill(p, [&](int x, int y, int w, int h) {
        // Pixel positions from 0 to 1 inclusive, so the extreme corners get the end colours exactly.
        const float u = w > 1 ? static_cast<float>(x) / static_cast<float>(w - 1) : 0.5f;
        const float v = h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0.5f;
        // Dividing by |x| + |y| fits the range to the corners: for direction (1, 1), corner (0, 0)
        // gives 0.5 - 1 / 2 = 0 and corner (1, 1) gives 1.
        const float t = 0.5f + ((u - 0.5f) * d.x + (v - 0.5f) * d.y) / norm;
        return Color::Lerp(p.from, p.to, t);
    });
}

std::shared_ptr<Texture2D> GenerateCheckerTexture(const CheckerTextureParams& p) {
    const long long cells = std::max(1, p.cells);
    return Fill(p, [&](int x, int y, int w, int h) {
        // long long because x * cells can exceed an int. With w = 8 and cells = 2, x from 0 to 3
        // falls in cell 0 and 4 to 7 in cell 1.
        const long long cx = static_cast<long long>(x) * cells / w,
                        cy = static_cast<long long>(y) * cells / h;
        return (cx + cy) % 2 == 0 ? p.a : p.b;
    });
}

std::shared_ptr<Texture2D> GenerateNoiseTexture(const NoiseTextureParams& p) {
    const int scale = std::clamp(p.scale, 1, 1024);
    const int octaves = std::clamp(p.octaves, 1, 12);
    const float persistence = std::isfinite(p.persistence) ? p.persistence : 0.5f;
    const float contrast = std::isfinite(p.contrast) ? p.contrast : 1.0f;
    std::vector<float> weights(static_cast<std::size_t>(octaves));
    float total = 0.0f, weight = 1.0f;
    for (float& wgt : weights) {
        wgt = weight;
        // Absolute values, since a negative persistence alternates the signs and a plain sum could
        // cancel to zero.
        total += std::fabs(weight);
        weight *= persistence;
    }
    if (!(total > 0.0f)) total = 1.0f;
    return Fill(p, [&](int x, int y, int w, int h) {
        const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
        float sum = 0.0f;
        int period = scale;
        for (int o = 0; o < octaves; ++o) {
            sum += weights[static_cast<std::size_t>(o)] * ValueNoise(p.seed, o, period, u, v);
            // Each octave doubles the cells for finer detail. Starting from 1024, octave 10
            // reaches the cap of 2^20, and octave 11 stays there.
            period = std::min(period * 2, 1 << 20);
        }
        // Contrast scales the distance from 0.5: a noise value of 0.6 with contrast 2 becomes 0.7,
        // contrast 0 gives a flat 0.5, and a negative contrast inverts.
        const float n = math::Clamp01(0.5f + (sum / total - 0.5f) * contrast);
        return Color::Lerp(p.low, p.high, n);
    });
}

std::shared_ptr<Texture2D> GenerateRadialTexture(const RadialTextureParams& p) {
    const float radius = std::isfinite(p.radius) ? std::fabs(p.radius) : 0.5f;
    const float hardness = std::isfinite(p.hardness) ? math::Clamp01(p.hardness) : 0.0f;
    return Fill(p, [&](int x, int y, int w, int h) {
        const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
        // Distances are in texture space, so on a non-square texture the circle becomes an ellipse
        // in pixels.
        const float du = u - p.center.x, dv = v - p.center.y;
        const float d = std::sqrt(du * du + dv * dv);
        float t = 1.0f;
        // A zero radius skips the division and leaves t at 1, so the whole texture gets the outer
        // colour.
        if (radius > 0.0f) {
            t = d / radius;
            // Full hardness is a hard edge, split off because the ramp would divide by 1 -
            // hardness = 0. With hardness 0.5, a pixel at 0.75 of the radius gets t = 0.5.
            if (hardness >= 1.0f)
                t = t < 1.0f ? 0.0f : 1.0f;
            else
                t = math::Clamp01((t - hardness) / (1.0f - hardness));
        }
        return Color::Lerp(p.inner, p.outer, t);
    });
}

}  // namespace engine
