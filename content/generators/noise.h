// content/generators/noise.h — deterministic hashing and value noise for the content generators.
//
// Everything here depends only on its arguments: an integer hash of the seed and lattice
// coordinates, never the global random generator or the platform, so the same content file
// gives the same meshes and textures on every machine and in every run.
#pragma once

#include <cstdint>

#include "engine/core/math.h"

namespace contentgen {

/// A well-mixed 32-bit hash of `seed` and up to three lattice coordinates.
std::uint32_t Hash(std::uint64_t seed, int x, int y = 0, int z = 0);
/// The hash mapped to [0, 1).
float Hash01(std::uint64_t seed, int x, int y = 0, int z = 0);

/// A small sequential generator for scattering (seeded, platform-independent).
class Sequence {
public:
    explicit Sequence(std::uint64_t seed) : seed_(seed) {}
    /// The next value in [0, 1).
    float Next();
    /// The next value in [lo, hi).
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

private:
    std::uint64_t seed_;
    int index_ = 0;
};

/// Smooth value noise in 0..1 with lattice cells of size 1.
float ValueNoise2(std::uint64_t seed, float x, float y);
float ValueNoise3(std::uint64_t seed, const engine::Vector3& p);
/// Value noise that repeats every `period` cells on both axes (for seamless textures).
float TiledValueNoise2(std::uint64_t seed, float x, float y, int period);

/// Fractal sums normalised to 0..1: octave o has frequency 2^o and weight persistence^o.
float Fbm2(std::uint64_t seed, float x, float y, int octaves, float persistence = 0.5f);
float Fbm3(std::uint64_t seed, const engine::Vector3& p, int octaves, float persistence = 0.5f);
/// Fbm2 over tiled noise: seamless when x, y span `period` cells of the first octave.
float TiledFbm2(std::uint64_t seed, float x, float y, int period, int octaves, float persistence = 0.5f);

/// Hermite step between `edge0` and `edge1` (0 below, 1 above).
float SmoothStep(float edge0, float edge1, float x);

}  // namespace contentgen
