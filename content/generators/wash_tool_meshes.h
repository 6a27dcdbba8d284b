// content/generators/wash_tool_meshes.h — the washing stage's tools: a sponge and the water tube.
//
// Sponge: a soft rounded block centred on the origin, `size` wide (x), high (y) and thick (z),
// its corners rounded by `roundness` (share of the smallest side), pores darkened into the
// vertex colours and an optional scouring layer on its back (+z half, toward the horse).
// Tube, in parts:
//   "nozzle": a spray gun whose nozzle tip is the origin, pointing along +Z (where its rays go),
//             barrel and body behind it along -Z, the grip hanging down and back, the hose's
//             coupling at the back end (0, -grip drop, -length);
//   "reel":   a hose reel on a wall bracket: the drum turns about X, centred on the origin, the
//             wall plate behind it at -Z, a few turns of hose wound on the drum.
// Colours are baked into the vertices.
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

struct SpongeMeshParams {
    engine::Vector3 size{0.9f, 0.55f, 0.35f};
    float roundness = 0.45f;  // 0..1 of half the smallest side
    int resolution = 8;       // grid cells along each side of each face
    std::uint64_t seed = 1;
    float pores = 0.35f;   // share of vertices darkened as pores (0..1)
    float scourer = 0.3f;  // share of the thickness on the back in the scourer colour (0: none)
    engine::Color color{0.98f, 0.8f, 0.2f, 1.0f};
    engine::Color scourerColor{0.2f, 0.55f, 0.3f, 1.0f};

    static void Describe(engine::TypeInfo<SpongeMeshParams>& t);
};

struct TubeMeshParams {
    std::string part = "nozzle";  // "nozzle" or "reel"
    float length = 0.5f;          // nozzle: tip to back; reel: drum width
    float radius = 0.05f;         // nozzle: barrel radius; reel: drum radius is 6 times this
    int segments = 20;
    engine::Color bodyColor{0.15f, 0.6f, 0.3f, 1.0f};
    engine::Color tipColor{0.85f, 0.65f, 0.25f, 1.0f};
    engine::Color gripColor{0.12f, 0.13f, 0.14f, 1.0f};
    engine::Color hoseColor{0.2f, 0.62f, 0.32f, 1.0f};

    static void Describe(engine::TypeInfo<TubeMeshParams>& t);
};

std::shared_ptr<engine::Mesh> GenerateSpongeMesh(const SpongeMeshParams& p);
bool IsTubePart(const std::string& part);
/// An unknown part is the caller's to reject (see IsTubePart).
std::shared_ptr<engine::Mesh> GenerateTubeMesh(const TubeMeshParams& p);

}  // namespace contentgen
