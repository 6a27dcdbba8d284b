// content/generators/mud_lump_mesh.h — lumps of mud: lumpy, flattened blobs, one shape per seed.
//
// A subdivided icosahedron pushed in and out by 3D value noise, squashed along Y and pressed nearly
// flat on its +Y side (the side that sticks to the surface it sits on), coloured from dark wet mud to
// lighter dried mud with a few bits of straw. The same seed gives the same lump everywhere.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace engine {
template <class T>
class TypeInfo;
}

namespace contentgen {

struct MudLumpMeshParams {
    std::uint64_t seed = 1;
    float radius = 0.12f;
    int subdivisions = 2;      // 0..5
    float lumpiness = 0.35f;   // how far the noise pushes the surface, fraction of the radius (0..0.9)
    float noiseScale = 1.6f;   // noise cells across the unit lump
    float flatten = 0.65f;     // height relative to the width (0.1..2)
    float contactCut = 0.35f;  // above this fraction of the radius the +Y side is pressed flat (-1..1)
    float straw = 0.02f;       // share of vertices coloured as straw (0..1)
    // Earth, not ochre: a dark wet brown drying to a greyish clay; the straw is old and dull, so
    // that under the warm light no speck reads as metal.
    engine::Color wetColor{0.14f, 0.10f, 0.07f, 1.0f};
    engine::Color dryColor{0.34f, 0.27f, 0.19f, 1.0f};
    engine::Color strawColor{0.50f, 0.43f, 0.28f, 1.0f};

    static void Describe(engine::TypeInfo<MudLumpMeshParams>& t);
};

std::shared_ptr<engine::Mesh> GenerateMudLumpMesh(const MudLumpMeshParams& p);

}  // namespace contentgen
