// GLSL ES 3.00 sources of the device's programs (the same text serves WebGL 2).
#pragma once

namespace engine::gles3::shaders {

// Vertex attribute locations shared by the programs.
enum Attribute : unsigned {
    kPosition = 0,
    kNormal = 1,
    kUv = 2,
    kColor = 3,
    kExtra0 = 4,
    kExtra1 = 5,
    kExtra2 = 6,
    kExtra3 = 7,
    kSlot = 7,         // batches: the vertex's slot (a float; batches use no other extra)
    kBoneIndices = 8,  // skinned meshes: four bone indices (bytes, read as floats)
    kBoneWeights = 9   // and their four weights
};

/// Bones a skinned draw can take (Mesh::kMaxBones): three vec4 rows each in the vertex stage,
/// 192 of the 256 vectors GLES 3.0 guarantees.
constexpr int kMaxBones = 64;

extern const char* const kSurfaceVertex;
extern const char* const kSurfaceFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kBlobVertex;
extern const char* const kBlobFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace engine::gles3::shaders
