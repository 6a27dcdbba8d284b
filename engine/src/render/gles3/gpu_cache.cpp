/*
 * Hands draw code GL names for meshes and textures, doing the upload work inside the lookup.
 * Entries are found by raw pointer, and a weak_ptr beside each one tells whether that address
 * still belongs to the same object. BeginFrame() sets the frame number and the counters that later
 * uploads use, so it comes before the frame's lookups; Collect() then drops entries whose source
 * has expired. Everything here, constructor and destructor included, needs the GL context current.
 */
#include "render/gles3/gpu_cache.h"

#include <cstddef>
#include <vector>

#include "engine/core/log.h"
#include "render/gles3/shaders.h"

namespace engine::gles3 {

namespace {

struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float color[4];
};

// Packs to 20 bytes: the four index bytes fill offsets 0 to 3, so the weights start at 4 without
// padding.
struct SkinVertex {
    std::uint8_t bones[4];
    float weights[4];
};

// Acts on whatever is bound to GL_TEXTURE_2D. The minifying filter must be set because GL's
// default expects mipmaps, and these textures have level 0 alone, so they would count as
// incomplete.
void SetTextureParameters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

}  // namespace

// stats_ starts at the cache's own scratch counters so that uploads before the first BeginFrame()
// have somewhere to count.
GpuCache::GpuCache() : stats_(&scratch_) {
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    SetTextureParameters();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
}

GpuCache::~GpuCache() {
    for (auto& [key, e] : meshes_) {
        // Entries whose mesh never passed validation hold zero names, which GL ignores on
        // deletion.
        glDeleteVertexArrays(1, &e.gpu.vao);
        glDeleteBuffers(1, &e.gpu.vbo);
        glDeleteBuffers(1, &e.gpu.ibo);
        if (e.gpu.skinVbo) glDeleteBuffers(1, &e.gpu.skinVbo);
    }
    for (auto& [key, e] : textures_) glDeleteTextures(1, &e.id);
    glDeleteTextures(1, &white_);
}

// Keeps the pointer, so `stats` must stay alive until another BeginFrame() replaces it; null sends
// the counts to scratch_. The frame number has to change between frames, or Texture() takes no new
// rectangles.
void GpuCache::BeginFrame(std::uint64_t frame, RenderStats* stats) {
    frame_ = frame;
    stats_ = stats ? stats : &scratch_;
}

// Ends the life of references that Mesh() returned for erased entries. Until it runs, the GL
// objects of dead sources stay allocated.
void GpuCache::Collect() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.gpu.vao);
            glDeleteBuffers(1, &it->second.gpu.vbo);
            glDeleteBuffers(1, &it->second.gpu.ibo);
            if (it->second.gpu.skinVbo) glDeleteBuffers(1, &it->second.gpu.skinVbo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// `mesh` must not be null, as it is dereferenced here. The returned reference survives later
// insertions, since unordered_map does not move its elements when it grows.
const GpuMesh& GpuCache::Mesh(const std::shared_ptr<engine::Mesh>& mesh) {
    MeshEntry& entry = meshes_[mesh.get()];
    // A dead mesh whose address was reused is a different mesh: start over.
    if (entry.source.lock() != mesh) {
        entry.source = mesh;
        entry.version = 0;
    }
    if (!entry.gpu.vao || entry.version != mesh->Version()) Upload(entry, *mesh);
    return entry.gpu;
}

void GpuCache::Upload(MeshEntry& entry, const engine::Mesh& mesh) {
    // Recorded before validation, so a mesh that already has buffers and then turns invalid is not
    // checked again until its version changes.
    entry.version = mesh.Version();
    GpuMesh& gpu = entry.gpu;
    const std::string problem = mesh.Validate();
    gpu.valid = problem.empty() && !mesh.indices.empty();
    if (!problem.empty()) Log::Warning("render: mesh '" + mesh.name + "' is not drawn: " + problem);
    // Leaves older buffers and indexCount as they were, so callers must look at `valid` before
    // drawing. A mesh with no indices ends here without a warning.
    if (!gpu.valid) return;

    const std::size_t n = mesh.positions.size();
    // Meshes without normals still get smooth ones, computed here so the shared mesh stays as it is.
    std::vector<Vector3> normals = mesh.normals;
    if (normals.size() != n) {
        normals.assign(n, Vector3(0.0f));
        // The cross product is left unnormalised, so its length, twice the triangle's area,
        // weights each face: legs of 2 and 3 at a right angle add a vector of length 6. Indices
        // left over after the last full triangle are skipped.
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
            const Vector3 face =
                glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
            normals[a] += face;
            normals[b] += face;
            normals[c] += face;
        }
        for (Vector3& v : normals) v = math::Normalized(v);
    }
    std::vector<MeshVertex> vertices(n);
    for (std::size_t i = 0; i < n; ++i) {
        MeshVertex& v = vertices[i];
        const Vector3& p = mesh.positions[i];
        v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
        v.normal[0] = normals[i].x, v.normal[1] = normals[i].y, v.normal[2] = normals[i].z;
        // Checked per vertex, so a uv or colour array shorter than the positions is filled up with
        // zero or white.
        const Vector2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vector2(0.0f);
        v.uv[0] = uv.x, v.uv[1] = uv.y;
        const Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::White();
        v.color[0] = c.r, v.color[1] = c.g, v.color[2] = c.b, v.color[3] = c.a;
    }
    // Names are made once and refilled by later uploads, so a changed mesh keeps its vertex array.
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
    }
    // Bound first because the vertex array records both the index buffer binding and the attribute
    // pointers set below; each pointer also captures the GL_ARRAY_BUFFER bound at that moment.
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    const auto vertexBytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex));
    const auto indexBytes = static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t));
    glBufferData(GL_ARRAY_BUFFER, vertexBytes, vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, mesh.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    const auto attribute = [&](GLuint location, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)));
    };
    attribute(shaders::kPosition, 3, offsetof(MeshVertex, position));
    attribute(shaders::kNormal, 3, offsetof(MeshVertex, normal));
    attribute(shaders::kUv, 2, offsetof(MeshVertex, uv));
    attribute(shaders::kColor, 4, offsetof(MeshVertex, color));
    gpu.skinned = mesh.IsSkinned();
    GLsizeiptr skinBytes = 0;
    if (gpu.skinned) {
        std::vector<SkinVertex> skin(n);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t k = 0; k < 4; ++k) {
                skin[i].bones[k] = mesh.boneWeights[i].bones[k];
                skin[i].weights[k] = mesh.boneWeights[i].weights[k];
            }
        if (!gpu.skinVbo) glGenBuffers(1, &gpu.skinVbo);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.skinVbo);
        skinBytes = static_cast<GLsizeiptr>(skin.size() * sizeof(SkinVertex));
        glBufferData(GL_ARRAY_BUFFER, skinBytes, skin.data(), GL_STATIC_DRAW);
        const auto skinStride = static_cast<GLsizei>(sizeof(SkinVertex));
        glEnableVertexAttribArray(shaders::kBoneIndices);
        // Not normalised: bone 7 reaches the shader as 7.0, not 7/255, and is rounded back to an
        // integer there.
        glVertexAttribPointer(
            shaders::kBoneIndices, 4, GL_UNSIGNED_BYTE, GL_FALSE, skinStride,
            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offsetof(SkinVertex, bones))));
        glEnableVertexAttribArray(shaders::kBoneWeights);
        glVertexAttribPointer(
            shaders::kBoneWeights, 4, GL_FLOAT, GL_FALSE, skinStride,
            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offsetof(SkinVertex, weights))));
    } else {
        // A mesh may have been skinned at its last upload; left enabled, these attributes would go
        // on reading the old skin buffer, whose vertex count may differ.
        glDisableVertexAttribArray(shaders::kBoneIndices);
        glDisableVertexAttribArray(shaders::kBoneWeights);
    }
    // Unbound so that a later index buffer binding does not alter this mesh's vertex array.
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
    stats_->meshUploadBytes += vertexBytes + indexBytes + skinBytes;
}

// Changes the binding of the active unit unless `texture` is null, in which case nothing is bound.
GLuint GpuCache::Texture(const std::shared_ptr<Texture2D>& texture) {
    if (!texture) return white_;
    TextureEntry& entry = textures_[texture.get()];
    const bool fresh = entry.source.lock() != texture;
    if (fresh) {
        entry.source = texture;
        if (!entry.id) glGenTextures(1, &entry.id);
        entry.frame = 0;
    }
    glBindTexture(GL_TEXTURE_2D, entry.id);
    if (fresh) {
        // First sight: the whole texture, whatever its pending rectangle says.
        SetTextureParameters();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texture->RawData().data());
        // Discards the pending rectangles, which the full upload has just covered; otherwise a
        // later frame would send them again.
        texture->TakeUploadRects();
        entry.frame = frame_;
        stats_->textureUploadBytes += static_cast<std::int64_t>(texture->Width()) * texture->Height() * 4;
        ++stats_->textureUploads;
        return entry.id;
    }
    if (entry.frame == frame_) return entry.id;  // at most once per frame
    // Set even if nothing is pending, so a change made later in this frame waits for the next one.
    entry.frame = frame_;
    const UploadRects pieces = texture->TakeUploadRects();
    if (pieces.count == 0) return entry.id;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Makes GL step through the full image while reading a part of it. With a width of 256, a
    // rectangle at x 10, y 5 starts at texel 5 * 256 + 10 = 1290.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, texture->Width());
    for (int i = 0; i < pieces.count; ++i) {
        const PixelRect& r = pieces.rects[i];
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, r.x);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, r.y);
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE,
                        texture->RawData().data());
        stats_->textureUploadBytes += static_cast<std::int64_t>(r.width) * r.height * 4;
        ++stats_->textureUploads;
    }
    // Unpack state is global to the context, so it goes back to the defaults for other uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    return entry.id;
}

void GpuCache::BindTexture(const std::shared_ptr<Texture2D>& texture, int unit) {
    // Chosen before Texture(), which binds while uploading and would otherwise disturb another
    // unit.
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    const GLuint id = Texture(texture);
    // Needed for the white texel, which Texture() returns without binding.
    glBindTexture(GL_TEXTURE_2D, id);
}

}  // namespace engine::gles3
