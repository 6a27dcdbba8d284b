// content/generators/hoof_shape.h — the outline of a hoof's sole, shared by the hoof mesh and its
// dust mask.
//
// The sole lies in the XZ plane, toe toward +Z, width along X. Its outline is an ellipse that
// narrows toward the heels and has a notch between the heel bulbs. The hoof mesh maps the sole's
// rectangle [-width/2, width/2] x [-length/2, length/2] onto texture coordinates
// [margin, 1 - margin] on both axes, and the "hoof" shape of the dust mask uses the same mapping,
// so a mask made with the same outline puts its dust exactly on the sole.
#pragma once

#include <array>

#include "engine/core/math.h"

namespace engine {
template <class T>
class TypeInfo;
}

namespace contentgen {

struct HoofOutlineParams {
    float width = 1.0f;          // across the quarters (X)
    float length = 1.1f;         // heel to toe (Z)
    float heelNarrowing = 0.2f;  // how much narrower the heels are than the quarters (0..0.9)
    float notchDepth = 0.12f;    // depth of the notch between the heel bulbs, fraction of the radius
    float notchWidth = 0.32f;    // angular half-width of that notch, radians
    float uvMargin = 0.04f;      // texture margin around the sole's rectangle (0..0.25)

    static void Describe(engine::TypeInfo<HoofOutlineParams>& t);
};

class HoofOutline {
public:
    explicit HoofOutline(const HoofOutlineParams& params);

    /// The outline point at parameter angle `theta` (radians; pi/2 is the toe, 3pi/2 the heel).
    engine::Vector2 Point(float theta) const;
    /// Where (x, z) lies from the centre to the outline: 0 at the centre, 1 on the outline.
    float NormalizedRadius(float x, float z) const;
    /// Texture coordinate of the sole point (x, z), and the sole point of a texture coordinate.
    engine::Vector2 ToUv(float x, float z) const;
    engine::Vector2 FromUv(float u, float v) const;

private:
    static constexpr int kBins = 720;
    HoofOutlineParams params_;
    std::array<float, kBins> radiusByAngle_{};  // outline radius per polar angle bin
};

}  // namespace contentgen
