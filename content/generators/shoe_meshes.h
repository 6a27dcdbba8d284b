// content/generators/shoe_meshes.h — the horseshoe stage's props: the shoe, its outline, the
// nails and the hammer.
//
// Horseshoe, in the hoof's own space (hoof_mesh.h): the sole's rim lies on y = 0, the toe points to
// +Z. The shoe follows the hoof's outline (the same HoofOutlineParams as the hoof it is made for),
// its top face on y = 0 against the rim and its ground face at y = -thickness; the branches stop
// short of the heels, leaving an opening of 2 x heelOpening radians round the heel. Nail holes sit
// in the web on both branches. Part "ghost" is the outline of the same shoe: its ground face alone,
// a flat band a hair below the rim, for a see-through material.
// Nail: the middle of the head's struck face is the origin; the nail points along +Y (the way a
// blow drives it), so a nail placed in a hole with its head out of the shoe goes in along the
// shoe's +Y.
// Hammer: the middle of the head, on the handle's axis, is the origin; the head lies along X with
// its striking face at +X, the handle runs down -Y.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/generators/hoof_shape.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace engine {
template <class T>
class TypeInfo;
}

namespace contentgen {

struct HorseshoeMeshParams {
    std::string part = "shoe";  // "shoe" or "ghost"
    HoofOutlineParams outline;
    float inset = 0.0f;  // the outer edge's distance inside the hoof's outline
    float web = 0.16f;   // width of the band
    float thickness = 0.07f;
    float heelOpening = 0.55f;  // radians either side of the heel left open
    int segments = 64;          // along the U
    int holesPerBranch = 4;     // 0..8
    float holeStart = 0.32f;    // radians from the toe to the first hole of a branch
    float holeSpacing = 0.3f;   // radians between holes
    float holeAcross = 0.5f;    // where the holes sit across the web: 0 the outer edge, 1 the inner
    float holeSize = 0.045f;
    engine::Color color{0.62f, 0.64f, 0.68f, 1.0f};
    engine::Color holeColor{0.12f, 0.12f, 0.14f, 1.0f};

    static void Describe(engine::TypeInfo<HorseshoeMeshParams>& t);
};

struct NailMeshParams {
    float headSize = 0.07f;  // width of the struck face
    float headHeight = 0.045f;
    float shankSize = 0.03f;  // where the shank leaves the head
    float length = 0.3f;      // of the shank, to the point
    engine::Color color{0.72f, 0.73f, 0.76f, 1.0f};

    static void Describe(engine::TypeInfo<NailMeshParams>& t);
};

struct HammerMeshParams {
    float headLength = 0.3f;
    float headRadius = 0.075f;
    float handleLength = 1.0f;
    float handleRadius = 0.045f;
    int segments = 20;
    engine::Color headColor{0.35f, 0.37f, 0.4f, 1.0f};
    engine::Color faceColor{0.78f, 0.8f, 0.83f, 1.0f};
    engine::Color handleColor{0.7f, 0.5f, 0.3f, 1.0f};
    engine::Color gripColor{0.2f, 0.14f, 0.1f, 1.0f};

    static void Describe(engine::TypeInfo<HammerMeshParams>& t);
};

bool IsHorseshoePart(const std::string& part);
/// An unknown part is the caller's to reject (see IsHorseshoePart).
std::shared_ptr<engine::Mesh> GenerateHorseshoeMesh(const HorseshoeMeshParams& p);
std::shared_ptr<engine::Mesh> GenerateNailMesh(const NailMeshParams& p);
std::shared_ptr<engine::Mesh> GenerateHammerMesh(const HammerMeshParams& p);

/// Centres of the nail holes on the shoe's ground face (y = -thickness): the +X branch from the
/// toe back, then the -X branch from the toe back.
std::vector<engine::Vector3> HorseshoeNailHoles(const HorseshoeMeshParams& p);

}  // namespace contentgen
