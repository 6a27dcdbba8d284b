// MeshBatcher: which renderers share a draw, when a batch is rebuilt, and the merged geometry.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh_batcher.h"
#include "engine/render/mesh_primitives.h"

using namespace engine;

namespace {

Matrix4x4 Pose(Vector3 position, Vector3 euler = Vector3(0.0f), Vector3 scale = Vector3(1.0f)) {
    return math::TRS(position, math::Euler(euler), scale);
}

BatchCandidate Candidate(std::uint64_t id, std::shared_ptr<Mesh> mesh, const Material* material,
                         Matrix4x4 model, int group = 0) {
    const Bounds bounds = mesh->GetBounds().Transformed(model);
    return BatchCandidate{id, std::move(mesh), material, model, bounds, group};
}

// A few renderers and the batcher that sees them frame after frame.
struct BatchScene {
    MeshBatcher batcher;
    std::vector<BatchCandidate> candidates;
    std::vector<BatchDraw> draws;

    const std::vector<BatchDraw>& Frame(bool advance = true) {
        batcher.Plan(candidates, advance, draws);
        return draws;
    }
    /// Frames until the renderers that keep still have settled.
    void Settle() {
        for (int i = 0; i <= MeshBatcher::kSettleFrames; ++i) Frame();
    }
};

TEST(MeshBatcher, StillRenderersOfOneMaterialShareADraw) {
    Material wood("Lit"), horn("Lit");
    BatchScene s;
    auto box = primitives::Box();
    s.candidates = {Candidate(1, box, &wood, Pose({0, 0, 0}), 0),
                    Candidate(2, box, &horn, Pose({3, 0, 0}), 1),
                    Candidate(3, primitives::UVSphere(), &wood, Pose({-2, 1, 0}, {0, 30, 0}, {2, 2, 2}), 0)};
    // Seen for the first time, still renderers are batched at once.
    const auto& draws = s.Frame();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].material, &wood) << "the batch stands where its first member stood";
    EXPECT_EQ(draws[0].members, 2u);
    EXPECT_EQ(draws[0].model, Matrix4x4(1.0f));
    EXPECT_EQ(draws[1].material, &horn);
    EXPECT_EQ(draws[1].members, 1u);
    EXPECT_EQ(draws[1].mesh, box) << "a lone renderer keeps its own mesh";
    EXPECT_EQ(s.batcher.BatchesBuilt(), 1u);

    // The batch holds both meshes in world space; its bounds are theirs, within the renderers' boxes.
    const Mesh& merged = *draws[0].mesh;
    EXPECT_EQ(merged.positions.size(), box->positions.size() + s.candidates[2].mesh->positions.size());
    EXPECT_EQ(merged.TriangleCount(), box->TriangleCount() + s.candidates[2].mesh->TriangleCount());
    Bounds both = s.candidates[0].worldBounds;
    both.Encapsulate(s.candidates[2].worldBounds);
    const Bounds& b = draws[0].worldBounds;
    EXPECT_TRUE(both.Contains(b.Min() + Vector3(1e-4f)) && both.Contains(b.Max() - Vector3(1e-4f)));
    EXPECT_TRUE(b.Contains(s.candidates[0].worldBounds.center) &&
                b.Contains(s.candidates[2].worldBounds.center));
    EXPECT_GT(b.Size().x, 3.0f) << "from the box at x 0 to the sphere at x -2";
    const Vector3 sphereVertex = s.candidates[2].mesh->positions[5];
    const Vector3 expected = Vector3(s.candidates[2].model * Vector4(sphereVertex, 1.0f));
    EXPECT_LT(math::Distance(merged.positions[box->positions.size() + 5], expected), 1e-5f);

    // Further frames keep the batch as it is.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.Frame().size(), 2u);
    EXPECT_EQ(s.batcher.BatchesBuilt(), 1u);
}

TEST(MeshBatcher, AMovingRendererDrawsAloneWhileTheOthersStayInOneBatch) {
    Material coat("Lit");
    BatchScene s;
    auto box = primitives::Box();
    for (std::uint64_t id = 1; id <= 4; ++id)
        s.candidates.push_back(Candidate(id, box, &coat, Pose({static_cast<float>(id) * 2.0f, 0, 0})));
    s.Settle();
    ASSERT_EQ(s.Frame().size(), 1u);
    ASSERT_EQ(s.batcher.BatchesBuilt(), 1u);

    // A leg lifts for ten frames: it leaves the batch once and is drawn alone while it moves.
    for (int frame = 1; frame <= 10; ++frame) {
        s.candidates[2].model =
            Pose({6, 0.1f * static_cast<float>(frame), 0}, {static_cast<float>(frame), 0, 0});
        s.candidates[2].worldBounds = box->GetBounds().Transformed(s.candidates[2].model);
        const auto& draws = s.Frame();
        ASSERT_EQ(draws.size(), 2u) << "frame " << frame;
        EXPECT_EQ(draws[0].members, 3u);
        EXPECT_EQ(draws[1].members, 1u);
        EXPECT_EQ(draws[1].model, s.candidates[2].model);
    }
    EXPECT_EQ(s.batcher.BatchesBuilt(), 2u) << "one rebuild when it left, none while it moved";

    // It comes to rest and joins again, at its new pose.
    s.Settle();
    ASSERT_EQ(s.Frame().size(), 1u);
    EXPECT_EQ(s.batcher.BatchesBuilt(), 3u);
    EXPECT_TRUE(s.draws[0].worldBounds.Contains(s.candidates[2].worldBounds.Max() - Vector3(1e-4f)));
}

TEST(MeshBatcher, ARendererThatMovesFromItsFirstFrameLeavesOnItsSecond) {
    Material spark("Lit");
    BatchScene s;
    auto box = primitives::Box();
    s.candidates = {Candidate(1, box, &spark, Pose({0, 0, 0})), Candidate(2, box, &spark, Pose({2, 0, 0}))};
    ASSERT_EQ(s.Frame().size(), 1u);
    for (int frame = 1; frame <= 4; ++frame) {
        s.candidates[1].model = Pose({2, static_cast<float>(frame), 0});
        EXPECT_EQ(s.Frame().size(), 2u) << "frame " << frame;
    }
    EXPECT_EQ(s.batcher.BatchCount(), 0u) << "a batch of one is no batch";
    EXPECT_EQ(s.batcher.BatchesBuilt(), 1u);
}

TEST(MeshBatcher, MembershipChangesRebuildAndCapturesCountNoFrame) {
    Material mud("Lit");
    BatchScene s;
    auto lump = primitives::Icosphere(0.2f, 1);
    for (std::uint64_t id = 1; id <= 3; ++id)
        s.candidates.push_back(Candidate(id, lump, &mud, Pose({static_cast<float>(id), 0, 0})));
    s.Settle();
    ASSERT_EQ(s.Frame().size(), 1u);
    ASSERT_EQ(s.batcher.BatchesBuilt(), 1u);

    // A lump is scraped off and destroyed: the two left share a new batch at once.
    s.candidates.erase(s.candidates.begin());
    ASSERT_EQ(s.Frame().size(), 1u);
    EXPECT_EQ(s.draws[0].members, 2u);
    EXPECT_EQ(s.batcher.BatchesBuilt(), 2u);

    // A member's mesh data changes: rebuilt with the new data.
    s.candidates[0].mesh = primitives::Icosphere(0.2f, 1);
    ASSERT_EQ(s.Frame().size(), 1u);
    EXPECT_EQ(s.batcher.BatchesBuilt(), 3u);
    s.candidates[0].mesh->MarkChanged();
    ASSERT_EQ(s.Frame().size(), 1u);
    EXPECT_EQ(s.batcher.BatchesBuilt(), 4u);

    // One left: no batch, its own mesh.
    s.candidates.pop_back();
    ASSERT_EQ(s.Frame().size(), 1u);
    EXPECT_EQ(s.draws[0].members, 1u);
    EXPECT_EQ(s.draws[0].mesh, s.candidates[0].mesh);
    EXPECT_EQ(s.batcher.BatchCount(), 0u);

    // A newcomer seen only by captures (the same moment drawn again) never settles.
    s.candidates.push_back(Candidate(9, lump, &mud, Pose({5, 0, 0})));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.Frame(/*advance=*/false).size(), 2u);
    s.Settle();
    EXPECT_EQ(s.Frame().size(), 1u);
}

TEST(MeshBatcher, MeshesThatCannotBeMergedAreDrawnOnTheirOwn) {
    Material stone("Lit");
    auto noNormals = primitives::Box();
    noNormals->normals.clear();
    auto broken = primitives::Box();
    broken->indices.push_back(999);
    broken->indices.push_back(0);
    broken->indices.push_back(1);
    BatchScene s;
    auto box = primitives::Box();
    s.candidates = {
        Candidate(1, box, &stone, Pose({0, 0, 0})), Candidate(2, noNormals, &stone, Pose({2, 0, 0})),
        Candidate(3, broken, &stone, Pose({4, 0, 0})), Candidate(4, box, &stone, Pose({6, 0, 0}))};
    s.Settle();
    const auto& draws = s.Frame();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].members, 2u);
    EXPECT_EQ(draws[1].mesh, noNormals);
    EXPECT_EQ(draws[2].mesh, broken);
}

TEST(MeshBatcher, MergedTrianglesFaceWhereTheTransformedNormalsPoint) {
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
        const BatchCandidate candidate = Candidate(1, sphere, &m, c.model);
        const auto merged = MeshBatcher::Merge({&candidate});
        ASSERT_EQ(merged->TriangleCount(), sphere->TriangleCount());
        const Vector3 centre(c.model * Vector4(0, 0, 0, 1));
        int outward = 0, checked = 0;
        for (std::size_t t = 0; t < merged->indices.size(); t += 3) {
            const Vector3 a = merged->positions[merged->indices[t]],
                          b = merged->positions[merged->indices[t + 1]],
                          d = merged->positions[merged->indices[t + 2]];
            const Vector3 face = glm::cross(b - a, d - a);
            if (glm::length(face) < 1e-6f) continue;  // the poles' slivers
            ++checked;
            const Vector3 mid = (a + b + d) / 3.0f;
            const Vector3 normal = merged->normals[merged->indices[t]];
            if (glm::dot(face, mid - centre) > 0.0f && glm::dot(normal, mid - centre) > 0.0f) ++outward;
        }
        ASSERT_GT(checked, 0);
        EXPECT_EQ(outward, checked) << "every front face and every normal points out of the sphere";
    }
}

}  // namespace
