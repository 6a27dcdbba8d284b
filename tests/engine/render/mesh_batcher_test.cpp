// MeshBatcher: which renderers share a draw, what a member coming or going costs, and the
// batch's geometry and slot matrices.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh_batcher.h"
#include "engine/render/mesh_primitives.h"

using namespace engine;

namespace {

// Left out, rotation is zero and scale is one; a negative scale component gives a mirroring
// matrix.
Matrix4x4 Pose(Vector3 position, Vector3 euler = Vector3(0.0f), Vector3 scale = Vector3(1.0f)) {
    return math::TRS(position, math::Euler(euler), scale);
}

BatchCandidate Candidate(std::uint64_t id, std::shared_ptr<Mesh> mesh, const Material* material,
                         Matrix4x4 model, int group = 0) {
    // Computed before the return because the initializer list moves mesh into the candidate in an
    // earlier element; asking it for bounds after that would dereference an empty pointer.
    const Bounds bounds = mesh->GetBounds().Transformed(model);
    return BatchCandidate{id, std::move(mesh), material, model, bounds, group};
}

// A few renderers and the batcher that sees them frame after frame.
struct BatchScene {
    // One batcher lives through the whole scene, so what it kept from earlier frames decides what
    // the next plan costs.
    MeshBatcher batcher;
    std::vector<BatchCandidate> candidates;
    std::vector<BatchDraw> draws;

    // Plans the current candidates and returns the scene's own draws vector. The next call
    // rewrites that vector, so a reference held across frames shows the newest plan, not the one
    // it was taken from.
    const std::vector<BatchDraw>& Frame() {
        batcher.Plan(candidates, draws);
        return draws;
    }
    // Model and world bounds change together: the batcher is handed both, and a stale box would go
    // into the draw's bounds.
    void Move(std::size_t i, const Matrix4x4& model) {
        candidates[i].model = model;
        candidates[i].worldBounds = candidates[i].mesh->GetBounds().Transformed(model);
    }
    /// Bytes of batch geometry this frame's plan uploads.
    std::size_t Uploaded() const {
        // Sums the half-open ranges of new vertices and indices, at 40 bytes a vertex and 4 an
        // index. With 24 new vertices and 36 new indices that is 960 + 144 = 1104 bytes. Slot
        // matrices are not counted.
        std::size_t bytes = 0;
        for (const BatchDraw& d : draws)
            if (d.batch)
                bytes += (d.batch->uploadedVertices - d.batch->uploadVertexFrom) * 40 +
                         (d.batch->uploadedIndices - d.batch->uploadIndexFrom) * 4;
        return bytes;
    }
};

// The slot matrix of the vertex `v` of `batch`, as the vertex stage reads it.
Matrix4x4 SlotMatrix(const MeshBatch& batch, std::size_t v) {
    const auto slot = static_cast<std::size_t>(batch.slots[v]);
    const float* r = batch.matrices.data() + slot * MeshBatch::kMatrixFloats;
    // Only three rows of four floats are stored, row after row, while the matrix is indexed by
    // column first. Starting from identity supplies the last row 0, 0, 0, 1. For instance r[7],
    // row 1 and column 3, becomes m[3][1], the y translation.
    Matrix4x4 m(1.0f);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) m[column][row] = r[row * 4 + column];
    return m;
}

TEST(MeshBatcher, RenderersOfOneMaterialShareADrawThatPlacesEachMember) {
    Material wood("Lit"), horn("Lit");
    BatchScene s;
    auto box = primitives::Box();
    // The two wood renderers have different meshes and the horn one stands between them, in
    // another group, so sharing a draw can depend neither on equal meshes nor on being neighbours.
    s.candidates = {Candidate(1, box, &wood, Pose({0, 0, 0}), 0),
                    Candidate(2, box, &horn, Pose({3, 0, 0}), 1),
                    Candidate(3, primitives::UVSphere(), &wood, Pose({-2, 1, 0}, {0, 30, 0}, {2, 2, 2}), 0)};
    const auto& draws = s.Frame();
    ASSERT_EQ(draws.size(), 2u);
    ASSERT_NE(draws[0].batch, nullptr) << "the batch stands where its first member stood";
    EXPECT_EQ(draws[0].material, &wood);
    EXPECT_EQ(draws[0].members, 2u);
    EXPECT_EQ(draws[1].batch, nullptr);
    EXPECT_EQ(draws[1].mesh, box) << "a lone renderer keeps its own mesh";
    EXPECT_EQ(s.batcher.BatchesBuilt(), 1u);

    // Every vertex, carried by its slot's matrix, lands where its renderer would draw it.
    const MeshBatch& b = *draws[0].batch;
    const Mesh& sphere = *s.candidates[2].mesh;
    ASSERT_EQ(b.positions.size(), box->positions.size() + sphere.positions.size());
    EXPECT_EQ(b.drawnIndices, box->indices.size() + sphere.indices.size()) << "all of it on the GPU at once";
    // Members lie end to end in candidate order, so the sphere's vertex 5 is found at the box's
    // vertex count plus 5. One vertex of each member is enough to catch a wrong slot or offset.
    for (std::size_t v : {std::size_t{0}, box->positions.size() + 5}) {
        const bool inSphere = v >= box->positions.size();
        const Matrix4x4& model = s.candidates[inSphere ? 2 : 0].model;
        const Vector3 expected(model * Vector4(inSphere ? sphere.positions[5] : box->positions[0], 1.0f));
        EXPECT_LT(math::Distance(Vector3(SlotMatrix(b, v) * Vector4(b.positions[v], 1.0f)), expected), 1e-5f);
    }
    Bounds both = s.candidates[0].worldBounds;
    both.Encapsulate(s.candidates[2].worldBounds);
    EXPECT_EQ(draws[0].worldBounds.Min(), both.Min());
    EXPECT_EQ(draws[0].worldBounds.Max(), both.Max());

    // Further frames keep it and send nothing.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s.Frame().size(), 2u);
        EXPECT_EQ(s.Uploaded(), 0u);
        EXPECT_EQ(s.draws[0].batch->matrixTo, s.draws[0].batch->matrixFrom) << "no matrix changed";
    }
    EXPECT_EQ(s.batcher.BatchesBuilt(), 1u);
}

// Ids 1 to 4 stand at x = 2, 4, 6 and 8. The third one rises and turns a little each frame, so its
// matrix differs on every plan while its mesh does not.
TEST(MeshBatcher, AMovingMemberStaysInItsBatchAndOnlyItsMatrixChanges) {
    Material coat("Lit");
    BatchScene s;
    auto box = primitives::Box();
    for (std::uint64_t id = 1; id <= 4; ++id)
        s.candidates.push_back(Candidate(id, box, &coat, Pose({static_cast<float>(id) * 2.0f, 0, 0})));
    s.Frame();
    for (int frame = 1; frame <= 10; ++frame) {
        s.Move(2, Pose({6, 0.1f * static_cast<float>(frame), 0}, {static_cast<float>(frame), 0, 0}));
        const auto& draws = s.Frame();
        ASSERT_EQ(draws.size(), 1u) << "frame " << frame;
        EXPECT_EQ(draws[0].members, 4u);
        EXPECT_EQ(s.Uploaded(), 0u);
        const MeshBatch& b = *draws[0].batch;
        // The range is half-open: from 2 to 3 covers slot 2 alone, the third member's.
        EXPECT_EQ(b.matrixFrom, 2u);
        EXPECT_EQ(b.matrixTo, 3u) << "only the moving member's matrix is sent";
        // The four members share one box mesh, so slot 2 begins after two boxes' worth of
        // vertices.
        EXPECT_EQ(SlotMatrix(b, 2 * box->positions.size()), s.candidates[2].model);
        // The corner is pulled in slightly so that rounding at the very edge of the box cannot
        // fail the check.
        EXPECT_TRUE(draws[0].worldBounds.Contains(s.candidates[2].worldBounds.Max() - Vector3(1e-4f)));
    }
    EXPECT_EQ(s.batcher.BatchesBuilt(), 1u);
}

TEST(MeshBatcher, MembersThatGoAndComeReuseTheirSlotsWithoutUploading) {
    Material mud("Lit");
    BatchScene s;
    auto lump = primitives::Icosphere(0.2f, 1);
    for (std::uint64_t id = 1; id <= 3; ++id)
        s.candidates.push_back(Candidate(id, lump, &mud, Pose({static_cast<float>(id), 0, 0})));
    s.Frame();
    // Kept to show later that freeing and refilling a slot leaves the drawn index count as it was.
    const std::size_t drawn = s.draws[0].batch->drawnIndices;

    // A lump is scraped off and destroyed: its slot's matrix becomes zero, nothing is rebuilt.
    s.candidates.erase(s.candidates.begin());
    ASSERT_EQ(s.Frame().size(), 1u);
    const MeshBatch& b = *s.draws[0].batch;
    EXPECT_EQ(s.draws[0].members, 2u);
    EXPECT_EQ(s.Uploaded(), 0u);
    // The three stored rows are zero, which sends every vertex of the slot to the origin. The 1 in
    // the corner is there because SlotMatrix always supplies the last row itself.
    Matrix4x4 collapsed(0.0f);
    collapsed[3][3] = 1.0f;
    EXPECT_EQ(SlotMatrix(b, 0), collapsed) << "an empty slot's triangles shrink to a point";
    EXPECT_EQ(s.batcher.BatchesBuilt(), 1u);

    // A new lump with the same mesh takes the empty slot: a matrix, no geometry.
    s.candidates.push_back(Candidate(7, lump, &mud, Pose({5, 0, 0})));
    ASSERT_EQ(s.Frame().size(), 1u);
    EXPECT_EQ(s.draws[0].members, 3u);
    EXPECT_EQ(s.Uploaded(), 0u);
    EXPECT_EQ(s.draws[0].batch->drawnIndices, drawn);
    // The newcomer is last among the candidates yet sits in slot 0: slot order need not follow
    // candidate order once members have come and gone.
    EXPECT_EQ(SlotMatrix(*s.draws[0].batch, 0), s.candidates.back().model);

    // A member's mesh data changes: it leaves its slot and joins with the new data.
    s.candidates[0].mesh = primitives::Icosphere(0.2f, 2);
    s.Frame();
    EXPECT_EQ(s.draws[0].members, 3u);
    // The new sphere is subdivided once more than the lump, so a total above three lumps shows
    // that its own vertices went into the batch.
    EXPECT_GT(s.draws[0].batch->positions.size(), 3 * lump->positions.size());
}

TEST(MeshBatcher, ARendererJoiningLaterIsSentWithinTheBudgetAndDrawnAloneMeanwhile) {
    Material coat("Lit");
    BatchScene s;
    auto box = primitives::Box();
    // A big mesh: several frames' budget.
    auto big = primitives::UVSphere(0.5f, 64, 48);
    // Same byte costs as in Uploaded, so the two figures can be compared with the budget directly.
    const std::size_t bigBytes = big->positions.size() * 40 + big->indices.size() * 4;
    ASSERT_GT(bigBytes, 2 * MeshBatcher::kUploadBudget);
    s.candidates = {Candidate(1, box, &coat, Pose({0, 0, 0})), Candidate(2, box, &coat, Pose({2, 0, 0})),
                    Candidate(3, big, &coat, Pose({4, 0, 0}))};
    Material other("Lit");  // another material first: drawn alone
    s.candidates[2].material = &other;
    s.Frame();
    ASSERT_EQ(s.draws.size(), 2u);

    // It takes the batch's material: drawn on its own until its geometry is on the GPU.
    s.candidates[2].material = &coat;
    // The counter ends as the number of frames in which the big mesh was still drawn alone. At
    // more than two budgets in size it cannot be complete after frames 0 and 1, so frame 2 is the
    // earliest possible end. The limit of 40 turns a stalled upload into a failure instead of an
    // endless loop.
    int frames = 0;
    for (; frames < 40; ++frames) {
        s.Frame();
        EXPECT_LE(s.Uploaded(), MeshBatcher::kUploadBudget) << "frame " << frames;
        if (s.draws.size() == 1) break;
        ASSERT_EQ(s.draws.size(), 2u);
        EXPECT_EQ(s.draws[0].members, 2u);
        EXPECT_EQ(s.draws[1].mesh, big);
        EXPECT_EQ(s.draws[1].model, s.candidates[2].model);
    }
    EXPECT_GT(frames, 1);
    EXPECT_LT(frames, 40);
    EXPECT_EQ(s.draws[0].members, 3u);
}

TEST(MeshBatcher, EmptySlotsAreLaidOutAgainOnceTheyOutweighTheMembers) {
    Material mud("Lit");
    BatchScene s;
    auto lump = primitives::Icosphere(0.2f, 2);
    // Two lumps already reach this threshold, so the results below turn on the ratio of empty
    // slots to members and not on the batch being small.
    ASSERT_GE(lump->TriangleCount() * 2, MeshBatcher::kCompactTriangles);
    for (std::uint64_t id = 1; id <= 6; ++id)
        s.candidates.push_back(
            Candidate(id, primitives::Icosphere(0.2f, 2), &mud, Pose({static_cast<float>(id), 0, 0})));
    s.Frame();
    const std::size_t full = s.draws[0].batch->drawnIndices;
    s.candidates.resize(3);  // half gone: not yet
    s.Frame();
    EXPECT_EQ(s.batcher.BatchesBuilt(), 1u);
    // Now four slots are empty against two members, where three against three did not yet outweigh
    // them. The batch is built a second time.
    s.candidates.resize(2);
    s.Frame();
    EXPECT_EQ(s.batcher.BatchesBuilt(), 2u);
    const MeshBatch& b = *s.draws[0].batch;
    // The six lumps are equal in size and two remain, so a third of the indices is left.
    EXPECT_EQ(b.drawnIndices, full / 3);
    EXPECT_EQ(s.draws[0].members, 2u);
    // After the new layout the last vertex belongs to the second survivor; no empty slot trails
    // behind it.
    EXPECT_EQ(SlotMatrix(b, b.positions.size() - 1), s.candidates[1].model);
}

TEST(MeshBatcher, MeshesThatCannotBeBatchedAreDrawnOnTheirOwn) {
    Material stone("Lit");
    auto noNormals = primitives::Box();
    noNormals->normals.clear();
    auto broken = primitives::Box();
    // Three indices are added so that the list stays a multiple of three, and the out-of-range 999
    // is what disqualifies the mesh.
    broken->indices.push_back(999);
    broken->indices.push_back(0);
    broken->indices.push_back(1);
    BatchScene s;
    auto box = primitives::Box();
    s.candidates = {
        Candidate(1, box, &stone, Pose({0, 0, 0})), Candidate(2, noNormals, &stone, Pose({2, 0, 0})),
        Candidate(3, broken, &stone, Pose({4, 0, 0})), Candidate(4, box, &stone, Pose({6, 0, 0}))};
    const auto& draws = s.Frame();
    // The two good boxes share the first draw, and the two rejected meshes follow in candidate
    // order.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].members, 2u);
    EXPECT_EQ(draws[1].mesh, noNormals);
    EXPECT_EQ(draws[2].mesh, broken);
}

TEST(MeshBatcher, MirroringMembersKeepTheirTrianglesFacingOut) {
    struct Case {
        const char* name;
        Matrix4x4 model;
    };
    const Case cases[] = {
        {"identity", Pose({0, 0, 0})},
        {"turned and moved", Pose({1, -2, 3}, {20, 45, 10})},
        {"squashed", Pose({0, 0, 0}, {0, 30, 0}, {3, 0.5f, 1})},
        {"mirrored in x", Pose({0, 0, 0}, {0, 0, 0}, {-1, 1, 1})},
        {"mirrored and turned", Pose({2, 0, 0}, {0, 60, 0}, {1, -2, 1})},
    };
    Material m("Lit");
    auto sphere = primitives::UVSphere(0.5f, 12, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BatchScene s;
        // The box is there only to give the sphere a partner: a lone renderer would keep its own
        // mesh and there would be no batch to inspect.
        s.candidates = {Candidate(1, sphere, &m, c.model),
                        Candidate(2, primitives::Box(), &m, Pose({9, 0, 0}))};
        s.Frame();
        const MeshBatch& b = *s.draws[0].batch;
        const Vector3 centre(c.model * Vector4(0, 0, 0, 1));
        const auto world = [&](std::uint32_t v) {
            return Vector3(SlotMatrix(b, v) * Vector4(b.positions[v], 1.0f));
        };
        int outward = 0, checked = 0;
        // The sphere is the first member, so its triangles fill the start of the batch's index
        // list and its index count bounds the loop.
        for (std::size_t t = 0; t < sphere->indices.size(); t += 3) {
            const Vector3 a = world(b.indices[t]), p = world(b.indices[t + 1]), d = world(b.indices[t + 2]);
            // A mirroring matrix has a negative determinant, -1 for scale (-1, 1, 1) and -2 for
            // (1, -2, 1), and turns a triangle's order around in space. Unless the batch swaps the
            // indices of such a member, this cross product points inward.
            const Vector3 face = glm::cross(p - a, d - a);
            if (glm::length(face) < 1e-6f) continue;  // the poles' slivers
            ++checked;
            if (glm::dot(face, (a + p + d) / 3.0f - centre) > 0.0f) ++outward;
        }
        ASSERT_GT(checked, 0);
        EXPECT_EQ(outward, checked) << "every triangle stays clockwise seen from outside";
    }
}

}  // namespace
