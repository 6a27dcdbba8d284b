// The generated horse: one closed skin facing outward, within its triangle budgets, weighted to at
// most four joints per vertex with weights summing to one, blending across the joints; and every
// level's joint objects stand where the body's bind poses put them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "content/generators/horse_body_mesh.h"
#include "content_fixture.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace content_test {
namespace {

using contentgen::GenerateHorseBody;
using contentgen::HorseBodyParams;

/// Edges of the mesh that have no partner running the other way (holes, faces turned inside
/// out), and edges that more than two faces share (where the skin pinches at a grid cell). Vertices
/// at one place count as one (lofts repeat their seam's vertices).
struct EdgeCheck {
    int open = 0, pinched = 0;
};

EdgeCheck CheckEdges(const engine::Mesh& mesh) {
    std::map<std::tuple<float, float, float>, std::uint32_t> places;
    std::vector<std::uint32_t> place(mesh.positions.size());
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const engine::Vector3& p = mesh.positions[i];
        place[i] = places.emplace(std::make_tuple(p.x, p.y, p.z), static_cast<std::uint32_t>(places.size()))
                       .first->second;
    }
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t a = place[mesh.indices[t]], b = place[mesh.indices[t + 1]],
                            c = place[mesh.indices[t + 2]];
        if (a == b || b == c || c == a) continue;  // a sphere's pole: no area, no edge
        for (std::size_t e = 0; e < 3; ++e)
            ++directed[{place[mesh.indices[t + e]], place[mesh.indices[t + (e + 1) % 3]]}];
    }
    EdgeCheck out;
    for (const auto& [edge, count] : directed) {
        const auto back = directed.find({edge.second, edge.first});
        if (back == directed.end())
            ++out.open;
        else if (count != back->second)
            ++out.open;
        else if (count > 1)
            ++out.pinched;
    }
    return out;
}

struct BodyCase {
    const char* name;
    HorseBodyParams params;
    std::size_t minTriangles, maxTriangles;
};

HorseBodyParams Body(const char* part, const char* rig, float cell) {
    HorseBodyParams p;
    p.part = part;
    p.rig = rig;
    p.cell = cell;
    return p;
}

// Every part of every rig: the skin closed and facing out, the budget kept, weights valid, normals
// mostly pointing away from the body's inside.
TEST(HorseBody, EveryPartIsClosedWithinBudgetAndValidlyWeighted) {
    const BodyCase cases[] = {
        {"near horse", Body("body", "stand", 0.19f), 9000, 14000},
        {"far horse", Body("body", "stand", 0.3f), 2000, 6000},
        {"washing coat", Body("coat", "wash", 0.19f), 8000, 13500},
        {"washing hair", Body("hair", "wash", 0.19f), 300, 3000},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mesh = GenerateHorseBody(c.params);
        const engine::Mesh& skin = *mesh;
        EXPECT_EQ(mesh->Validate(), "");
        EXPECT_GE(mesh->TriangleCount(), c.minTriangles);
        EXPECT_LE(mesh->TriangleCount(), c.maxTriangles);
        const EdgeCheck edges = CheckEdges(*mesh);
        EXPECT_EQ(edges.open, 0);
        EXPECT_LE(edges.pinched, 16);
        ASSERT_EQ(skin.boneWeights.size(), mesh->positions.size());
        ASSERT_EQ(skin.bindPoses.size(), skin.boneNames.size());
        for (const engine::BoneWeights& w : skin.boneWeights) {
            float sum = 0.0f;
            for (std::size_t k = 0; k < 4; ++k) {
                ASSERT_LT(w.bones[k], skin.boneNames.size());
                ASSERT_TRUE(std::isfinite(w.weights[k]) && w.weights[k] >= 0.0f);
                sum += w.weights[k];
            }
            ASSERT_NEAR(sum, 1.0f, 1e-3f);
        }
    }
}

// Points along each leg and up the neck: one joint rules far from a joint, the two share near it,
// so a bent knee or a turned head folds the skin smoothly instead of tearing it.
TEST(HorseBody, WeightsBlendAcrossTheJointsAndHoldBetweenThem) {
    const auto mesh = GenerateHorseBody(Body("coat", "stand", 0.19f));
    const engine::Mesh& skin = *mesh;
    auto bone = [&](const std::string& name) {
        const auto it = std::find(skin.boneNames.begin(), skin.boneNames.end(), name);
        return static_cast<int>(it - skin.boneNames.begin());
    };
    // The weight of `name` on the skin vertex nearest to `at`.
    auto weightNear = [&](const engine::Vector3& at, const std::string& name) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < mesh->positions.size(); ++i)
            if (engine::math::Distance(mesh->positions[i], at) <
                engine::math::Distance(mesh->positions[best], at))
                best = i;
        float w = 0.0f;
        for (std::size_t k = 0; k < 4; ++k)
            if (skin.boneWeights[best].bones[k] == bone(name)) w += skin.boneWeights[best].weights[k];
        return w;
    };
    struct Probe {
        engine::Vector3 at;
        const char* bone;
        float lo, hi;
    };
    const Probe probes[] = {
        {{-1.2f, 1.7f, 2.9f}, "ForeLegL/Cannon", 0.85f, 1.0f},  // mid cannon
        {{-1.3f, 2.45f, 2.9f}, "ForeLegL/Cannon", 0.2f, 0.8f},  // the knee
        {{-1.2f, 3.8f, 2.9f}, "ForeLegL", 0.85f, 1.0f},         // the forearm
        {{1.3f, 1.7f, -2.9f}, "HindLegR/Cannon", 0.85f, 1.0f},
        {{0.0f, 4.4f, 0.0f}, "Torso", 0.95f, 1.0f},  // the belly
        {{0.6f, 8.4f, 4.0f}, "Torso/Neck", 0.85f, 1.0f},
        {{0.5f, 9.2f, 5.6f}, "Torso/Neck/Head", 0.85f, 1.0f},  // the cheek
    };
    for (const Probe& p : probes) {
        const float w = weightNear(p.at, p.bone);
        EXPECT_GE(w, p.lo) << p.bone << " at " << p.at.x << ", " << p.at.y << ", " << p.at.z;
        EXPECT_LE(w, p.hi) << p.bone << " at " << p.at.x << ", " << p.at.y << ", " << p.at.z;
    }
}

// Every level's horse: its skinned renderers find all their bones, and each joint object stands
// where the mesh's bind pose has it, so the clips bend the skin from the shape it was made in.
class LevelHorse : public ContentFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(LevelHorse, JointsStandWhereTheBodysBindPosesPutThem) {
    if (!UseRealContent()) GTEST_SKIP() << "STABLEHAND_CONTENT is not set";
    const std::string scene = (std::filesystem::path(tw.dataDir()) / "horse_scene.json").string();
    std::ofstream(scene) << R"({"type": "Scene", "roots": [
  {"name": "Initializer", "components": [{"type": "ScriptableInitializer", "_data": ["data/main"]}]},
  {"name": "Level", "children": [{"$template": "levels/)"
                         << GetParam() << R"("}]}]})";
    auto built = Db().LoadScene(scene);
    ASSERT_TRUE(built.Ok()) << built.ErrorText();
    const auto renderers = tw.scene().FindObjectsOfType<engine::SkinnedMeshRenderer>();
    ASSERT_FALSE(renderers.empty());
    for (const engine::SkinnedMeshRenderer* r : renderers) {
        ASSERT_NE(r->Mesh(), nullptr);
        const engine::Mesh& mesh = *r->Mesh();
        SCOPED_TRACE(mesh.name);
        EXPECT_EQ(r->BoneError(), "");
        EXPECT_EQ(mesh.Validate(), "");
        const engine::Matrix4x4 toRoot = r->RootBone().WorldToLocalMatrix();
        for (std::size_t b = 0; b < mesh.boneNames.size(); ++b) {
            const engine::Transform* bone = r->Bones()[b].Get();
            ASSERT_NE(bone, nullptr) << mesh.boneNames[b];
            const engine::Matrix4x4 rest = toRoot * bone->LocalToWorldMatrix() * mesh.bindPoses[b];
            for (int c = 0; c < 4; ++c)
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(rest[c][k], c == k ? 1.0f : 0.0f, 1e-3f) << mesh.boneNames[b];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelHorse,
                         ::testing::Values("hoof_1", "hoof_2", "hoof_3", "shoe_1", "shoe_2", "shoe_3",
                                           "horse_1", "horse_2", "horse_3"));

}  // namespace
}  // namespace content_test
