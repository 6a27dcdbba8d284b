// content/generators/tool_meshes.h — the hoof stage's hand tools: a spatula and a grinder.
//
// Spatula: in its own space the middle of the blade's tip is the origin, where its rays start
// along +Z. The blade runs back from the tip, turned by `bladeAngle` about X away from -Z (so a
// camera looking along the rays sees its face, not its edge); behind it a shank, a ferrule and a
// handle bent a further `handleAngle` away from the blade's plane. Grinder, in parts so that the disk can
// spin and the body can shake: "disk" is a flat flap disk facing along its own +X (it spins about X), its
// front face at x = +thickness/2 with a nut; "body" is the gear head behind a disk that would sit
// at the origin facing +Z, the motor housing reaching out along +X and a side handle toward -X.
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

struct SpatulaMeshParams {
    float bladeLength = 0.5f;
    float bladeWidth = 0.34f;  // at the tip
    float neckWidth = 0.08f;   // where the blade meets the shank
    float bladeThickness = 0.025f;
    float shankLength = 0.16f;
    float handleLength = 0.7f;
    float handleRadius = 0.05f;
    float bladeAngle = -55.0f;  // degrees the whole tool turns about X at the tip (-90..90)
    float handleAngle = 22.0f;  // degrees the shank and handle bend up from the blade's line
    int segments = 20;
    engine::Color bladeColor{0.74f, 0.76f, 0.8f, 1.0f};
    engine::Color ferruleColor{0.78f, 0.62f, 0.3f, 1.0f};
    engine::Color handleColor{0.82f, 0.28f, 0.16f, 1.0f};

    static void Describe(engine::TypeInfo<SpatulaMeshParams>& t);
};

struct GrinderMeshParams {
    std::string part = "body";  // "body" or "disk"
    float diskRadius = 0.22f;
    float diskThickness = 0.03f;
    int flaps = 14;           // coloured sectors of the disk (so its spin shows)
    float bodyLength = 0.6f;  // of the motor housing
    float bodyRadius = 0.08f;
    int segments = 24;
    engine::Color diskColor{0.55f, 0.5f, 0.44f, 1.0f};
    engine::Color flapColor{0.36f, 0.32f, 0.28f, 1.0f};
    engine::Color bodyColor{0.1f, 0.55f, 0.62f, 1.0f};
    engine::Color headColor{0.6f, 0.62f, 0.65f, 1.0f};
    engine::Color gripColor{0.12f, 0.12f, 0.13f, 1.0f};

    static void Describe(engine::TypeInfo<GrinderMeshParams>& t);
};

std::shared_ptr<engine::Mesh> GenerateSpatulaMesh(const SpatulaMeshParams& p);
/// An unknown part is the caller's to reject (see IsGrinderPart).
std::shared_ptr<engine::Mesh> GenerateGrinderMesh(const GrinderMeshParams& p);
bool IsGrinderPart(const std::string& part);

}  // namespace contentgen
