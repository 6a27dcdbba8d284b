// content/generators/hoof_mesh.h — a horse's hoof: the sole seen from below, the wall, the frog.
//
// In its own space the hoof stands on the XZ plane: the sole's rim touches y = 0 and faces -Y,
// the wall rises to the coronet at +Y, the toe points to +Z. The sole is a height field over a
// polar grid: the rim of the wall, the slightly cupped sole, the frog (a V from the heels toward
// the centre, proud of the sole) with its central groove and the grooves beside it. The sole's
// texture coordinates are the planar map of HoofOutline (so a dust mask of the same outline lies
// on it); the wall and the coronet cap use a small corner of the texture outside the sole, which
// a hoof dust mask leaves clean. Vertex colours give horn, sole and frog their tones.
#pragma once

#include <cstdint>
#include <memory>

#include "content/generators/hoof_shape.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace contentgen {

struct HoofMeshParams {
    HoofOutlineParams outline;
    float wallHeight = 0.55f;   // at the toe
    float heelHeight = 0.36f;   // at the heels
    float topScale = 0.84f;     // coronet size relative to the sole's outline
    float toeSlant = 0.22f;     // how far the coronet sits back from the toe
    float rimWidth = 0.1f;      // band of the wall's bottom edge, fraction of the radius (0.02..0.4)
    float soleDepth = 0.05f;    // how far the sole's centre is cupped up from the rim
    float frogLength = 0.62f;   // from the heels toward the toe, fraction of the length
    float frogWidth = 0.4f;     // at the heels, fraction of the width
    float frogHeight = 0.035f;  // how far the frog stands proud of the rim
    float grooveDepth = 0.05f;
    float grooveWidth = 0.035f;
    int rings = 28;          // sole rings from the centre to the rim (4..256)
    int segments = 96;       // around the outline (12..1024)
    std::uint64_t seed = 1;  // colour variation
    engine::Color hornColor{0.24f, 0.2f, 0.17f, 1.0f};
    engine::Color soleColor{0.78f, 0.72f, 0.6f, 1.0f};
    engine::Color frogColor{0.5f, 0.45f, 0.4f, 1.0f};
    engine::Color coronetColor{0.35f, 0.26f, 0.2f, 1.0f};

    static void Describe(engine::TypeInfo<HoofMeshParams>& t);
};

std::shared_ptr<engine::Mesh> GenerateHoofMesh(const HoofMeshParams& p);

/// The sole's height (local y) at (x, z): 0 on the rim, up into the hoof where it is cupped,
/// below 0 where the frog stands proud. Also what the mesh's sole vertices use.
float HoofSoleHeight(const HoofMeshParams& p, const HoofOutline& outline, float x, float z);

}  // namespace contentgen
