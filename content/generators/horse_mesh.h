// content/generators/horse_mesh.h — a stylised horse, one mesh per part.
//
// Each part is lofted in its own space with its pivot (the joint it turns about) at the origin,
// so a level template can hang the parts in a hierarchy and animate the joints:
//   "body"     the barrel along Z (rump at -Z, chest at +Z), centred on the origin;
//   "neck"     from its base at the origin up and forward (+Y, +Z), with the mane along its crest;
//   "head"     from the poll at the origin forward and down to the muzzle, ears and eyes included;
//   "tail"     from its root at the origin down and back, flaring into hair;
//   "upperLeg" from the shoulder or hip at the origin straight down (-Y) `length`;
//   "cannon"   from the knee or hock at the origin straight down `length`;
//   "pastern"  from the fetlock at the origin down `length` to the top of the hoof.
// `width` and `height` scale the part's thickness (side to side and front to back or up).
// Colours are baked into the vertices: the coat, the points (mane, tail, a dark or white marking
// up from the bottom of a leg part) and an optional white blaze on the face.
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

struct HorsePartParams {
    std::string part = "body";
    float length = 0.0f;  // 0: the part's own default length
    float width = 1.0f;
    float height = 1.0f;
    int segments = 24;
    engine::Color coatColor{0.45f, 0.27f, 0.14f, 1.0f};
    engine::Color maneColor{0.1f, 0.07f, 0.05f, 1.0f};
    engine::Color markingColor{0.1f, 0.07f, 0.05f, 1.0f};
    float marking = 0.0f;  // leg parts: share of the part, from its bottom, in the marking colour
    bool blaze = false;    // head: a white stripe down the face

    static void Describe(engine::TypeInfo<HorsePartParams>& t);
};

bool IsHorsePart(const std::string& part);
/// The part's length when `length` is 0.
float DefaultHorsePartLength(const std::string& part);
std::shared_ptr<engine::Mesh> GenerateHorsePart(const HorsePartParams& p);

}  // namespace contentgen
