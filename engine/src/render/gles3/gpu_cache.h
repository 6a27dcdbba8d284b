// GPU copies of meshes and textures, keyed by the CPU objects and dropped when those die.
//
// Meshes are uploaded once per Mesh::Version(); a skinned mesh's bone weights go into a second
// buffer of the same vertex array, which rigid draws leave unread. Textures are uploaded whole on first sight
// and afterwards only their pending rectangle, taken at most once per frame (Texture2D::TakeUploadRects, cut
// at the texture's edges).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/render/mesh.h"
#include "engine/render/render_stats.h"
#include "engine/render/texture.h"
#include "render/gles3/gl.h"

namespace engine::gles3 {

struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLuint skinVbo = 0;  // bone indices and weights of a skinned mesh (kBoneIndices, kBoneWeights)
    GLsizei indexCount = 0;
    bool skinned = false;  // the mesh has bone weights, bound in the vertex array
    bool valid = false;    // false: the mesh failed validation and is not drawn
};

class GpuCache {
public:
    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    /// Starts a frame: uploads from now on count into `stats`; textures may hand over their rectangle again.
    void BeginFrame(std::uint64_t frame, RenderStats* stats);
    /// Frees the GPU copies of meshes and textures that no longer exist.
    void Collect();

    /// The GPU copy of `mesh`, uploaded if new or changed.
    const GpuMesh& Mesh(const std::shared_ptr<engine::Mesh>& mesh);
    /// Binds `texture` (or a white texel when null) to `unit`, uploading what changed.
    void BindTexture(const std::shared_ptr<Texture2D>& texture, int unit);
    /// The GL name of `texture` after bringing it up to date (white texel when null).
    GLuint Texture(const std::shared_ptr<Texture2D>& texture);

private:
    struct MeshEntry {
        std::weak_ptr<engine::Mesh> source;
        std::uint64_t version = 0;
        GpuMesh gpu;
    };
    struct TextureEntry {
        std::weak_ptr<Texture2D> source;
        GLuint id = 0;
        std::uint64_t frame = 0;  // the frame its rectangle was last taken
    };
    void Upload(MeshEntry& entry, const engine::Mesh& mesh);

    std::unordered_map<const engine::Mesh*, MeshEntry> meshes_;
    std::unordered_map<const Texture2D*, TextureEntry> textures_;
    GLuint white_ = 0;
    std::uint64_t frame_ = 0;
    RenderStats* stats_ = nullptr;
    RenderStats scratch_;
};

}  // namespace engine::gles3
