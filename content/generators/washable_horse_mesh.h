// content/generators/washable_horse_mesh.h — the horse of the washing levels: a body whose coat
// can be painted, and a head with separate ears.
//
// "body": the barrel along Z (rump at -Z, chest at +Z), centred on the origin, closed and rounded
//   at both ends. Its texture coordinates are made for a coat mask seen from the side: u runs
//   along the body (0 at the rump's tip, 1 at the chest's), v up the flank from `flankBottom` to
//   `flankTop` (degrees of elevation around the barrel; below and above, v stays at 0 or 1). Both
//   flanks share the same coordinates, mirrored, so a flank washed from one side is washed on the
//   other too, and the belly and the top of the back, which a camera at the side barely sees,
//   take only the mask's edge rows. Vertex colours are white: the coat's look comes from the
//   materials (texture and mask), which the washing changes.
// "head": from the poll at the origin forward and down to the muzzle, eyes and forelock, without
//   ears (they are separate, so that they can flick); coat colour baked in, optional blaze.
// "ear": one ear from its base at the origin up (+Y), tipped slightly back.
#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace engine {
template <class T>
class TypeInfo;
}

namespace contentgen {

struct WashableHorseParams {
    std::string part = "body";
    float length = 0.0f;         // 0: the part's own default length
    float width = 1.0f;          // scales the thickness side to side
    float height = 1.0f;         // and up and down
    int segments = 40;           // around the body (or head, ear)
    int rings = 48;              // along the body
    float flankBottom = -60.0f;  // degrees below the barrel's side where v = 0
    float flankTop = 85.0f;      // degrees above it where v = 1
    engine::Color coatColor{0.45f, 0.27f, 0.14f, 1.0f};
    engine::Color maneColor{0.1f, 0.07f, 0.05f, 1.0f};
    bool blaze = false;

    static void Describe(engine::TypeInfo<WashableHorseParams>& t);
};

bool IsWashableHorsePart(const std::string& part);
/// The part's length when `length` is 0.
float DefaultWashableHorseLength(const std::string& part);
/// The flank's texture coordinate v for an elevation of `degrees` (mirrored: the sign of the side
/// does not matter), clamped to 0..1.
float FlankV(const WashableHorseParams& p, float degrees);
std::shared_ptr<engine::Mesh> GenerateWashableHorsePart(const WashableHorseParams& p);

}  // namespace contentgen
