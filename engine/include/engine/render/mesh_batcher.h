// engine/render/mesh_batcher.h — draws the opaque renderers of one material as one batch.
//
// Each renderer drawn on its own costs a draw call, and a level is mostly many small parts in few
// materials. A MeshBatcher, kept by a render device from frame to frame, gathers the opaque
// renderers of each material into a MeshBatch: their meshes side by side in one vertex and index
// list, each vertex in its own mesh's space and tagged with its member's slot, and a matrix per
// slot that places the member in the world. The device keeps a GPU copy of the batch and draws it
// with one call, each vertex taking its slot's matrix.
//
// So a member that moves costs one matrix, not a rebuild. A member that hides, dies or changes its
// mesh gives up its slot: the slot's matrix becomes zero (its triangles shrink to a point and
// cover nothing) and its geometry stays, for the next member with the same mesh to take over
// without sending anything to the GPU (a bubble that bursts and a new one that appears, a tool
// put away and taken out again). A newcomer with another mesh is added at the end. Only the new
// part of a batch is uploaded, at most kUploadBudget bytes a frame after the batch's first fill (a
// level's loading sends everything at once); a member whose geometry is not on the GPU yet is
// drawn on its own meanwhile. Once the empty slots hold more triangles than the members, the
// batch is laid out again without them and filled again the same way.
//
// GL-free: it plans the draws and what to upload; the device does the uploads. Runs in
// FramePhase::Render, called by the device once per drawn frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace engine {

class Material;

/// One opaque renderer offered to the batcher this frame.
struct BatchCandidate {
    std::uint64_t id = 0;                // the renderer's InstanceId(): follows it across frames
    std::shared_ptr<Mesh> mesh;          // drawn mesh (not null)
    const Material* material = nullptr;  // valid for the frame; batches never mix materials
    Matrix4x4 model{1.0f};               // local-to-world
    Bounds worldBounds;                  // the mesh's bounds carried by `model`
    int group = 0;                       // draw-order key; a batch takes its first member's
};

/// The geometry of one material's batch and what of it the GPU copy needs this frame.
struct MeshBatch {
    /// Floats per slot in `matrices`: the top three rows of the member's model matrix.
    static constexpr std::size_t kMatrixFloats = 12;

    std::uint64_t serial = 0;  // tells batches apart (an address may come back)
    // Vertices in their members' own spaces; `slots` holds each vertex's slot number. Texture
    // coordinates a mesh lacks read (0, 0), colours white. Triangles of a mirroring member are
    // turned round, so that they stay clockwise from the front once placed.
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<float> slots;
    std::vector<std::uint32_t> indices;
    std::vector<float> matrices;  // kMatrixFloats per slot; all zero for an empty slot

    // The GPU copy. `generation` changes when it must be made again from nothing (the first
    // fill, more room, a new layout); it is sized for `vertexCapacity`, `indexCapacity` and
    // `slotCapacity`. This frame it takes the vertices [uploadVertexFrom, uploadedVertices), the
    // indices [uploadIndexFrom, uploadedIndices) and the slot matrices [matrixFrom, matrixTo).
    std::uint64_t generation = 0;
    std::size_t vertexCapacity = 0, indexCapacity = 0, slotCapacity = 0;
    std::size_t uploadVertexFrom = 0, uploadedVertices = 0;
    std::size_t uploadIndexFrom = 0, uploadedIndices = 0;
    std::size_t matrixFrom = 0, matrixTo = 0;

    std::size_t drawnIndices = 0;  // the batch's draw: indices [0, drawnIndices)
    Bounds bounds;                 // around the members it draws this frame
};

/// One draw planned by the batcher: a renderer on its own, or a batch.
struct BatchDraw {
    std::shared_ptr<Mesh> mesh;  // the renderer's own mesh; null for a batch
    const MeshBatch* batch = nullptr;
    const Material* material = nullptr;
    Matrix4x4 model{1.0f};  // the renderer's matrix; identity for a batch
    Bounds worldBounds;     // what culling tests
    int group = 0;
    std::size_t members = 1;  // renderers drawn by this draw
};

class MeshBatcher {
public:
    /// Bytes of batch geometry uploaded in one frame at most, after a batch's first fill.
    static constexpr std::size_t kUploadBudget = 48 * 1024;
    /// A batch is laid out again once its empty slots hold more triangles than its members and
    /// at least this many.
    static constexpr std::size_t kCompactTriangles = 512;
    /// Frames after a level's worth of members arrived in which a batch is still sent whole.
    static constexpr std::uint64_t kArrivalFrames = 2;

    /// Bytes the GPU copy takes per vertex and per index (the device's layout), for the budget.
    void SetLayout(std::size_t vertexBytes, std::size_t indexBytes) {
        vertexBytes_ = vertexBytes;
        indexBytes_ = indexBytes;
    }

    /// Plans this frame's opaque draws from `candidates` (in draw order) into `out` (cleared
    /// first), in candidate order with each batch at the place of its first member.
    void Plan(const std::vector<BatchCandidate>& candidates, std::vector<BatchDraw>& out);

    /// Batch layouts made so far (a first fill, more room, a compaction): what a test reads.
    std::uint64_t BatchesBuilt() const { return built_; }
    /// Batches kept for the next frame.
    std::size_t BatchCount() const { return batches_.size(); }
    /// The batches kept, for the device to drop the GPU copies of the others.
    template <class F>
    void ForEachBatch(F&& f) const {
        for (const auto& [material, b] : batches_) f(b.geometry);
    }

    /// Whether a mesh can join a batch: valid, with triangles and one normal per position.
    static bool Batchable(const Mesh& mesh);

private:
    struct Track {                   // what is known of a renderer
        const Mesh* mesh = nullptr;  // the mesh and version `batchable` was worked out for
        std::uint64_t version = 0;
        bool batchable = false;
        std::uint64_t seen = 0;
        std::uint64_t born = 0;  // the plan that first saw it
    };
    struct Slot {
        std::uint64_t id = 0;      // the member's renderer; 0 when empty
        std::weak_ptr<Mesh> mesh;  // weak: a dead mesh's address may come back as another mesh
        const Mesh* meshAddress = nullptr;
        std::uint64_t version = 0;
        bool mirrored = false;
        std::size_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        const BatchCandidate* candidate = nullptr;  // this frame's, while a member
    };
    struct Batch {
        MeshBatch geometry;
        std::vector<Slot> slots;
        std::unordered_map<std::uint64_t, std::size_t> slotOf;  // member id -> slot
        std::uint64_t seen = 0;
        // The end of what newcomers seen for the first time added this frame (sent at once).
        std::size_t freshVertices = 0, freshIndices = 0;
        std::size_t joined = 0;     // bytes added this frame
        std::uint64_t arrival = 0;  // the plan that last added more than a few frames' budget
    };

    /// Keeps `c` in its slot or finds it one: members and first-sight newcomers in pass 0, the
    /// renderers known from earlier frames that join now in pass 1.
    void JoinOrStay(const BatchCandidate& c, std::size_t index, int pass);
    void Join(Batch& batch, const BatchCandidate& c, bool mirrored);
    static void Append(Batch& batch, Slot& slot, const Mesh& mesh);
    void SetMatrix(Batch& batch, std::size_t slot, const Matrix4x4* model);
    void Compact(Batch& batch);
    void Relayout(Batch& batch);
    void Upload(Batch& batch, std::size_t& budget);

    std::unordered_map<std::uint64_t, Track> tracks_;
    std::unordered_map<const Material*, Batch> batches_;
    // Kept from frame to frame so that planning allocates nothing once they have grown.
    std::vector<char> batched_;
    std::vector<const Material*> placed_;                          // a material per batchable candidate
    std::vector<std::pair<const Material*, std::size_t>> drawOf_;  // a batch's place in the plan
    std::size_t vertexBytes_ = 40, indexBytes_ = 4;
    std::uint64_t plan_ = 0;
    std::uint64_t built_ = 0;
    std::uint64_t serials_ = 0;
};

}  // namespace engine
