// content/generators/coat_textures.h — the washable horse's coat: its colours and its dirt mask.
//
// Both are laid out in the skin's texture space (horse_body_mesh.h: the horse seen from the side,
// u along the body, v up from the ground), and noise is taken in units of the texture's height on
// both axes, so spots stay round on a texture wider than it is high.
// CoatTexture: the coat's colour (RGB, alpha 1) with fine hair streaks running along the body, a
// darker line along the back, and a pattern: "solid", "dapple" (round light spots in a darker net) or
// "pinto" (large patches of `patternColor`). With `mud` above 0 the coat is dulled and splashed
// with mud, thickest low on the flank and toward the hind end: the dirty coat before washing.
// `points` paints the bottom rows (in a side view: the lower legs) in `pointsColor`.
// CoatMask: green = the dirt a wash can remove (1 full, 0 none; red and blue 0, alpha 1): between
// `minDirt` and `maxDirt` by noise, heavier low on the flank by `lowDirt`, fading to `edgeDirt`
// over `margin` at the body's ends, where no tool reaches; with `outline` "horse", texels the
// generated horse's skin does not cover (horse_body_mesh.h) hold no dirt, so the share washed is a
// share of the horse.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine {
template <class T>
class TypeInfo;
}

namespace contentgen {

struct CoatTextureParams {
    int width = 256;
    int height = 128;
    std::uint64_t seed = 1;
    std::string pattern = "solid";  // "solid", "dapple" or "pinto"
    engine::Color coatColor{0.45f, 0.27f, 0.14f, 1.0f};
    engine::Color patternColor{0.93f, 0.92f, 0.88f, 1.0f};
    float patternScale = 6.0f;   // noise cells per texture height
    float patternAmount = 0.5f;  // share of the coat the pattern covers (0..1)
    float hair = 0.08f;          // strength of the hair streaks (0..1)
    float mud = 0.0f;            // share of the coat splashed with mud (0..1); 0: a clean coat
    engine::Color mudColor{0.36f, 0.27f, 0.18f, 1.0f};
    float shading = 1.0f;  // strength of the darker back and lighter belly (a flank layout's rows)
    float points = 0.0f;   // share of the height, from the bottom, in `pointsColor` (a side view's legs)
    engine::Color pointsColor{0.1f, 0.07f, 0.05f, 1.0f};

    static void Describe(engine::TypeInfo<CoatTextureParams>& t);
};

struct CoatMaskParams {
    int width = 256;
    int height = 128;
    std::uint64_t seed = 1;
    float minDirt = 0.85f;
    float maxDirt = 1.0f;
    float lowDirt = 0.0f;     // added to the bottom row, fading out by the middle of the flank
    float noiseScale = 5.0f;  // noise cells per texture height
    float margin = 0.04f;     // share of the width at each end that fades to edgeDirt
    float edgeDirt = 0.0f;
    std::string outline;  // "horse": no dirt outside the generated horse's side view (HorseUv)

    static void Describe(engine::TypeInfo<CoatMaskParams>& t);
};

bool IsCoatPattern(const std::string& pattern);
std::shared_ptr<engine::Texture2D> GenerateCoatTexture(const CoatTextureParams& p);
std::shared_ptr<engine::Texture2D> GenerateCoatMask(const CoatMaskParams& p);

}  // namespace contentgen
