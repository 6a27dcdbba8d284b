// content/generators/horse_body_mesh.h — the horse as one smooth skinned body.
//
// The skin is the surface of a blend of rounded shapes (barrel, quarters, chest and withers; an
// arched neck; a head with jowls, a muzzle and nostrils; legs with knees, hocks and fetlocks down
// to the top of the hooves, which stay separate meshes), sampled on a grid and smoothed onto the
// surface. Eyes and ears are closed lofts set into the head; the mane, forelock and tail hair are
// lofts laid over the skin.
//
// The mesh is in the space of the rig's root (the levels' "Horse" or "HorseRig" object, ground at
// y = 0, the horse facing +Z), and is weighted to the rig's joints, at most four per vertex,
// blending smoothly across every joint:
//   rig "stand": Torso, Torso/Neck, Torso/Neck/Head, Torso/Tail, and per leg (ForeLegL, ForeLegR,
//                HindLegL, HindLegR) the leg, <leg>/Cannon and <leg>/Cannon/Pastern;
//   rig "wash":  Hips/Horse (the body, which the hips rear), Hips/Horse/Neck, …/Head, …/Head/EarL,
//                …/Head/EarR, Hips/Horse/Tail, the forelegs under Hips/Horse and the hind legs
//                under the root.
// HorseRigJoints lists each rig's joints with their rest transforms; level templates must place
// their joint objects exactly there (a content test checks it).
//
// Parts: "body" is the whole horse with its colours in the vertices (coat shaded darker along the
// back, dark muzzle and nostrils, `marking` up the legs, an optional blaze, mane and tail in
// `maneColor`); "coat" is the skin alone, white, for coat textures and dirt masks; "hair" is the
// mane, forelock and tail alone. All parts share texture coordinates: the horse seen from the side,
// u along the body (HorseUv), v up from the ground, the two sides mirrored onto each other, so a
// coat mask laid out as a side view covers every part of the skin a player can reach, with no seam
// but the outline where the sides meet.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace engine {
template <class T>
class TypeInfo;
}

namespace contentgen {

struct HorseBodyParams {
    std::string part = "body";  // "body", "coat" or "hair"
    std::string rig = "stand";  // "stand" or "wash"
    float cell = 0.19f;         // sampling grid of the skin: smaller cells, more triangles
    engine::Color coatColor{0.45f, 0.27f, 0.14f, 1.0f};
    engine::Color maneColor{0.1f, 0.07f, 0.05f, 1.0f};
    engine::Color markingColor{0.1f, 0.07f, 0.05f, 1.0f};
    float marking = 0.0f;  // height above the ground to which the legs wear the marking colour
    bool blaze = false;    // a white stripe down the face

    static void Describe(engine::TypeInfo<HorseBodyParams>& t);
};

struct HorseJoint {
    std::string path;  // relative to the rig's root
    int parent = -1;   // index in the list, -1: the root
    engine::Vector3 position{0.0f};
    engine::Vector3 euler{0.0f};  // degrees
};

bool IsHorseBodyPart(const std::string& part);
bool IsHorseRig(const std::string& rig);
/// The rig's joints in parent-first order, with their rest transforms local to their parents.
const std::vector<HorseJoint>& HorseRigJoints(const std::string& rig);
/// The texture coordinates of a rest-pose point in the rig's root space.
engine::Vector2 HorseUv(const engine::Vector3& p);

/// The mesh with its bones: one per joint of the rig, named by its path, with bind poses.
std::shared_ptr<engine::Mesh> GenerateHorseBody(const HorseBodyParams& p);

}  // namespace contentgen
