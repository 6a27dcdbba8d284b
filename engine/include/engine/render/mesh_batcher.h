// engine/render/mesh_batcher.h — merges still renderers that share a material into one mesh.
//
// Each renderer drawn on its own costs a draw call, and a level is mostly many small parts in few
// materials. A MeshBatcher, kept by a render device from frame to frame, watches every opaque
// renderer's world matrix. A renderer is settled when it is seen for the first time and again once
// its matrix has stayed the same for kSettleFrames frames after a move; the settled renderers of
// one material are merged into a single world-space mesh, drawn with the identity model matrix.
// The merged mesh is kept as long as its members stay the same; a member that moves, hides, dies
// or changes its mesh leaves the batch, is drawn on its own until it has settled again, and the
// batch is rebuilt once. So a part moved now and then costs a draw call of its own only while it
// moves, and nothing has to be marked as static; a part that keeps starting and stopping (an
// animation) stays out after kRestlessMoves, so its batch is not rebuilt over and over.
//
// GL-free: it plans the draws, the device uploads the merged meshes like any other mesh. Runs in
// FramePhase::Render, called by the device once per drawn frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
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

/// One draw planned by the batcher: a renderer on its own, or a merged batch.
struct BatchDraw {
    std::shared_ptr<Mesh> mesh;  // the renderer's own mesh, or the batch's world-space mesh
    const Material* material = nullptr;
    Matrix4x4 model{1.0f};  // the renderer's matrix; identity for a batch
    Bounds worldBounds;     // what culling tests
    int group = 0;
    std::size_t members = 1;  // renderers drawn by this draw
};

class MeshBatcher {
public:
    /// Frames a renderer's matrix must stay unchanged after a move before it joins a batch again.
    static constexpr int kSettleFrames = 2;
    /// Times a renderer may start moving after settling before it is no longer batched: an
    /// animated part is drawn on its own rather than rebuilding its batch each time it stops.
    static constexpr int kRestlessMoves = 2;

    /// Plans this frame's opaque draws from `candidates` (in draw order) into `out` (cleared
    /// first), in candidate order with each batch at the place of its first member. `advance`
    /// false (a capture of the same moment) plans without counting a frame.
    void Plan(const std::vector<BatchCandidate>& candidates, bool advance, std::vector<BatchDraw>& out);

    /// Merged meshes built so far (each rebuild counts): what a test or a profile reads.
    std::uint64_t BatchesBuilt() const { return built_; }
    /// Batches kept for the next frame.
    std::size_t BatchCount() const { return batches_.size(); }

    /// Merges `members` into one world-space mesh: positions carried by each model matrix,
    /// normals by its inverse transpose, triangles of mirroring matrices turned round so they
    /// stay clockwise from the front; missing texture coordinates read (0, 0), colours white.
    static std::shared_ptr<Mesh> Merge(const std::vector<const BatchCandidate*>& members);
    /// Whether a mesh can join a batch: valid, with triangles and one normal per position.
    static bool Batchable(const Mesh& mesh);

private:
    struct Track {
        Matrix4x4 model{1.0f};
        int still = 0;               // frames in a row without a change of matrix
        int moves = 0;               // times it started moving after it had settled
        std::uint64_t seen = 0;      // the plan that last saw it
        const Mesh* mesh = nullptr;  // the mesh and version `batchable` was worked out for
        std::uint64_t version = 0;
        bool batchable = false;
    };
    struct MemberKey {
        std::uint64_t id = 0;
        std::weak_ptr<Mesh> mesh;  // weak: a dead mesh's address may come back as another mesh
        std::uint64_t version = 0;
    };
    struct Batch {
        std::vector<MemberKey> members;
        std::shared_ptr<Mesh> mesh;
        std::uint64_t seen = 0;
    };

    struct Run {  // the settled renderers of one material this frame
        const Material* material = nullptr;
        std::vector<const BatchCandidate*> members;
        Batch* batch = nullptr;  // its batch, until placed in the plan
        bool placed = false;
    };

    std::unordered_map<std::uint64_t, Track> tracks_;
    // Kept from frame to frame so that planning allocates nothing once they have grown.
    std::vector<char> settled_;
    std::vector<Run> runs_;
    std::unordered_map<const Material*, Batch> batches_;
    std::uint64_t plan_ = 0;
    std::uint64_t built_ = 0;
};

}  // namespace engine
