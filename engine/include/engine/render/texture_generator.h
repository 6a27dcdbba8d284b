// engine/render/texture_generator.h — textures made from a few parameters (no image files needed).
//
// Five generators: a solid colour, a linear gradient, a checkerboard, tileable value-noise fBm and
// a radial falloff (round brushes, soft spots). Each takes a parameter struct that content reads
// through its field descriptions (the "Texture" asset type, render/content_types.h) and returns a
// new texture. Output depends only on the parameters: the noise has its own integer hash, seeded by
// `seed`, and no platform random source, so the same file gives the same pixels everywhere.
// Generation runs while content loads, never per frame.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine {

template <class T>
class TypeInfo;

/// What every generated texture has: its size in pixels (content keeps it to 1..8192).
struct GeneratedTextureSize {
    int width = 64;
    int height = 64;
    static void Describe(TypeInfo<GeneratedTextureSize>& t);
};

/// Every pixel `color`.
struct SolidTextureParams : GeneratedTextureSize {
    Color color = Color::White();
    static void Describe(TypeInfo<SolidTextureParams>& t);
};

/// From `from` to `to` along `direction` (texture space, need not be unit length): the corner
/// furthest against the direction is exactly `from`, the one furthest along it exactly `to`.
/// The default runs from the bottom row to the top row.
struct GradientTextureParams : GeneratedTextureSize {
    Color from = Color::Black();
    Color to = Color::White();
    Vector2 direction{0.0f, 1.0f};
    static void Describe(TypeInfo<GradientTextureParams>& t);
};

/// `cells` × `cells` squares (stretched on a non-square texture), `a` in the bottom-left one.
struct CheckerTextureParams : GeneratedTextureSize {
    Color a = Color::White();
    Color b = Color::Black();
    int cells = 8;  // at least 1
    static void Describe(TypeInfo<CheckerTextureParams>& t);
};

/// Value-noise fBm between `low` and `high`, seamless across the texture's edges (as it repeats).
/// Octave o has scale × 2^o lattice cells across each axis and weight persistence^o; the sum is
/// normalised to 0..1, then `contrast` pushes it away from 0.5 (1 leaves it as it is).
struct NoiseTextureParams : GeneratedTextureSize {
    std::uint64_t seed = 1;
    int scale = 4;             // lattice cells across the first octave (1..1024)
    int octaves = 4;           // 1..12
    float persistence = 0.5f;  // weight of each octave relative to the one before
    float contrast = 1.0f;
    Color low = Color::Black();
    Color high = Color::White();
    static void Describe(TypeInfo<NoiseTextureParams>& t);
};

/// `inner` at `center` (texture coordinates) fading to `outer` at distance `radius` and beyond.
/// `hardness` 0 fades over the whole radius; toward 1 the inside stays `inner` and the fade
/// narrows to the rim.
struct RadialTextureParams : GeneratedTextureSize {
    Color inner = Color::White();
    Color outer = Color::Clear();
    Vector2 center{0.5f, 0.5f};
    float radius = 0.5f;
    float hardness = 0.0f;  // 0..1
    static void Describe(TypeInfo<RadialTextureParams>& t);
};

std::shared_ptr<Texture2D> GenerateSolidTexture(const SolidTextureParams& p);
std::shared_ptr<Texture2D> GenerateGradientTexture(const GradientTextureParams& p);
std::shared_ptr<Texture2D> GenerateCheckerTexture(const CheckerTextureParams& p);
std::shared_ptr<Texture2D> GenerateNoiseTexture(const NoiseTextureParams& p);
std::shared_ptr<Texture2D> GenerateRadialTexture(const RadialTextureParams& p);

}  // namespace engine
