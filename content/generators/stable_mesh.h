// content/generators/stable_mesh.h — the stable around the horse, one mesh per part.
//
// In the stable's space the floor's top is y = 0, the stable spans x in [-size.x/2, size.x/2]
// and z in [-size.z/2, size.z/2], the walls reach size.y:
//   "floor"  planks running along Z over a dark underlay;
//   "walls"  horizontal boards on the back (+Z), left (-X) and, when asked, right (+X) walls;
//   "beams"  posts along the walls, the top plates, braces and ceiling beams across X;
//   "hay"    one bale of `baleSize` centred on the origin, its base at y = 0, with two twine bands.
// Every board and plank takes a shade of its colour from the seed, so the wood looks grown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace engine {
template <class T>
class TypeInfo;
}

namespace contentgen {

struct StableMeshParams {
    std::string part = "floor";
    engine::Vector3 size{30.0f, 12.0f, 30.0f};
    std::uint64_t seed = 1;
    float plankWidth = 1.2f;
    float boardHeight = 0.9f;
    float postSpacing = 6.0f;
    bool backWall = true;
    bool leftWall = true;
    bool rightWall = false;
    engine::Vector3 baleSize{2.4f, 1.2f, 1.4f};
    engine::Color floorColor{0.52f, 0.4f, 0.27f, 1.0f};
    engine::Color wallColor{0.66f, 0.49f, 0.31f, 1.0f};
    engine::Color beamColor{0.36f, 0.24f, 0.15f, 1.0f};
    engine::Color hayColor{0.86f, 0.74f, 0.4f, 1.0f};

    static void Describe(engine::TypeInfo<StableMeshParams>& t);
};

bool IsStablePart(const std::string& part);
std::shared_ptr<engine::Mesh> GenerateStableMesh(const StableMeshParams& p);

}  // namespace contentgen
