/*
 * Turns a seed and lattice coordinates into repeatable pseudo-random values and blends them into
 * smooth noise. Mix scrambles 64 bits, Hash chains it over the seed and coordinates, and Hash01
 * scales the result to a float. The value-noise functions read Hash01 at the corners around a
 * point and interpolate, and the Fbm functions sum octaves of that noise. The sole state kept
 * between calls is the index inside a Sequence, so the order of draws matters there and nowhere
 * else.
 */
#include "content/generators/noise.h"

#include <cmath>

namespace contentgen {

namespace {

// The SplitMix64 step. The added constant keeps an input of zero from staying zero, and as the
// shifts and odd multiplications are reversible, two different inputs never give the same output.
std::uint64_t Mix(std::uint64_t z) {
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// The slope is zero at t = 0 and t = 1, so neighbouring cells meet without a visible crease.
float Fade(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// A bare cast rounds toward zero: -0.5 would land in cell 0 with a negative fraction, where floor
// gives cell -1 and fraction 0.5.
int FloorToInt(float v) {
    return static_cast<int>(std::floor(v));
}

// In C++ the remainder takes the sign of v, so -1 with period 4 gives -1 and is lifted to 3. The
// period must be positive.
int Wrap(int v, int period) {
    const int m = v % period;
    return m < 0 ? m + period : m;
}

}  // namespace

std::uint32_t Hash(std::uint64_t seed, int x, int y, int z) {
    std::uint64_t h = Mix(seed);
    // Going through 32 bits first stops a negative coordinate from being sign-extended over the
    // upper half. Mixing between coordinates makes their order count, so (1, 2) and (2, 1) hash
    // differently.
    h = Mix(h ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)));
    h = Mix(h ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) << 21));
    h = Mix(h ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(z)) << 42));
    return static_cast<std::uint32_t>(h >> 32);
}

float Hash01(std::uint64_t seed, int x, int y, int z) {
    // 24 bits: exactly representable in a float, so the result stays below 1.
    return static_cast<float>(Hash(seed, x, y, z) >> 8) / 16777216.0f;
}

// The index serves as x, so a copied Sequence replays the same values from where it was copied.
float Sequence::Next() {
    return Hash01(seed_, index_++, 0x5eed, 0);
}

float ValueNoise2(std::uint64_t seed, float x, float y) {
    const int x0 = FloorToInt(x), y0 = FloorToInt(y);
    const float fx = Fade(x - static_cast<float>(x0)), fy = Fade(y - static_cast<float>(y0));
    const float a = Hash01(seed, x0, y0), b = Hash01(seed, x0 + 1, y0);
    const float c = Hash01(seed, x0, y0 + 1), d = Hash01(seed, x0 + 1, y0 + 1);
    const float top = a + (b - a) * fx, bottom = c + (d - c) * fx;
    return top + (bottom - top) * fy;
}

float TiledValueNoise2(std::uint64_t seed, float x, float y, int period) {
    if (period < 1) period = 1;
    const int x0 = FloorToInt(x), y0 = FloorToInt(y);
    const float fx = Fade(x - static_cast<float>(x0)), fy = Fade(y - static_cast<float>(y0));
    // Corners are wrapped after the fractions are taken. With period 4, x = 3.5 blends columns 3
    // and 0, and so does x = -0.5, which closes the seam.
    const int ax = Wrap(x0, period), bx = Wrap(x0 + 1, period);
    const int ay = Wrap(y0, period), by = Wrap(y0 + 1, period);
    const float a = Hash01(seed, ax, ay), b = Hash01(seed, bx, ay);
    const float c = Hash01(seed, ax, by), d = Hash01(seed, bx, by);
    const float top = a + (b - a) * fx, bottom = c + (d - c) * fx;
    return top + (bottom - top) * fy;
}

float ValueNoise3(std::uint64_t seed, const engine::Vector3& p) {
    const int x0 = FloorToInt(p.x), y0 = FloorToInt(p.y), z0 = FloorToInt(p.z);
    const float fx = Fade(p.x - static_cast<float>(x0));
    const float fy = Fade(p.y - static_cast<float>(y0));
    const float fz = Fade(p.z - static_cast<float>(z0));
    float layer[2];
    // Each pass does the 2D blend on one z plane; the two results are then blended along z.
    for (int k = 0; k < 2; ++k) {
        const float a = Hash01(seed, x0, y0, z0 + k), b = Hash01(seed, x0 + 1, y0, z0 + k);
        const float c = Hash01(seed, x0, y0 + 1, z0 + k), d = Hash01(seed, x0 + 1, y0 + 1, z0 + k);
        const float near = a + (b - a) * fx, far = c + (d - c) * fx;
        layer[k] = near + (far - near) * fy;
    }
    return layer[0] + (layer[1] - layer[0]) * fz;
}

float Fbm2(std::uint64_t seed, float x, float y, int octaves, float persistence) {
    float sum = 0.0f, weight = 1.0f, total = 0.0f, frequency = 1.0f;
    for (int o = 0; o < octaves; ++o) {
        // The seed shift gives each octave its own lattice. With one shared seed, the octaves
        // would all read the same corner at the origin.
        sum +=
            weight * ValueNoise2(seed + static_cast<std::uint64_t>(o) * 7919u, x * frequency, y * frequency);
        total += weight;
        weight *= persistence;
        frequency *= 2.0f;
    }
    // Dividing by the summed weights keeps the range: three octaves at persistence 0.5 total 1.75.
    // With no octaves the result is 0.
    return total > 0.0f ? sum / total : 0.0f;
}

float Fbm3(std::uint64_t seed, const engine::Vector3& p, int octaves, float persistence) {
    float sum = 0.0f, weight = 1.0f, total = 0.0f, frequency = 1.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += weight * ValueNoise3(seed + static_cast<std::uint64_t>(o) * 7919u, p * frequency);
        total += weight;
        weight *= persistence;
        frequency *= 2.0f;
    }
    return total > 0.0f ? sum / total : 0.0f;
}

float TiledFbm2(std::uint64_t seed, float x, float y, int period, int octaves, float persistence) {
    float sum = 0.0f, weight = 1.0f, total = 0.0f, frequency = 1.0f;
    int p = period;
    for (int o = 0; o < octaves; ++o) {
        sum += weight * TiledValueNoise2(seed + static_cast<std::uint64_t>(o) * 7919u, x * frequency,
                                         y * frequency, p);
        total += weight;
        weight *= persistence;
        frequency *= 2.0f;
        // The period must double along with the frequency: 4 cells in the first octave become 8,
        // then 16, over the same stretch of x, so the octaves share one seam.
        p *= 2;
    }
    return total > 0.0f ? sum / total : 0.0f;
}

float SmoothStep(float edge0, float edge1, float x) {
    // Equal edges would divide by zero below, so they act as a hard step, with x on the edge
    // giving 1.
    if (edge0 == edge1) return x < edge0 ? 0.0f : 1.0f;
    const float t = engine::math::Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace contentgen
