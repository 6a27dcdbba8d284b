// The skinned renderer's bones, skin matrices and posed bounds (no GPU needed).
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "support/skinned_tube.h"
#include "support/test_world.h"

using namespace engine;
using namespace engine::testing;

namespace {

bool NearMatrix(const Matrix4x4& a, const Matrix4x4& b) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::abs(a[c][r] - b[c][r]) > 1e-5f) return false;
    return true;
}

TEST(SkinnedMeshRenderer, FindsItsBonesUnderTheRootBoneAndNamesTheMissingOnes) {
    TestWorld tw;
    // The rig and the body apart: the bones are looked up under the root bone, not the renderer.
    GameObject* rig = tw.scene().CreateGameObject("Rig");
    rig->transform().SetPosition({1.0f, 2.0f, 3.0f});
    Transform& upper = AddTubeBones(*rig);
    GameObject* body = tw.scene().CreateGameObject("Body");
    auto* skin = body->AddComponent<SkinnedMeshRenderer>();
    skin->SetMesh(SkinnedTube());
    skin->SetRootBone(&rig->transform());
    EXPECT_EQ(skin->BoneError(), "");
    ASSERT_EQ(skin->Bones().size(), 2u);
    EXPECT_EQ(skin->Bones()[0].Get(), &rig->transform()) << "\"\" is the root itself";
    EXPECT_EQ(skin->Bones()[1].Get(), &upper);
    // At rest every skin matrix is the root's own: the mesh is drawn as if rigid.
    for (const Matrix4x4& m : skin->SkinMatrices())
        EXPECT_TRUE(NearMatrix(m, rig->transform().LocalToWorldMatrix()));

    // Without a root bone of its own, the renderer's object is the root, and it has no "Upper".
    GameObject* lone = tw.scene().CreateGameObject("Lone");
    lone->transform().SetPosition({-4.0f, 0.0f, 0.0f});
    auto* orphan = lone->AddComponent<SkinnedMeshRenderer>();
    orphan->SetMesh(SkinnedTube());
    EXPECT_NE(orphan->BoneError().find("'Upper'"), std::string::npos) << orphan->BoneError();
    EXPECT_NE(orphan->BoneError().find("Lone"), std::string::npos) << orphan->BoneError();
    EXPECT_TRUE(tw.log().Contains("'Upper'"));
    ASSERT_EQ(orphan->SkinMatrices().size(), 2u);
    EXPECT_TRUE(NearMatrix(orphan->SkinMatrices()[1], lone->transform().LocalToWorldMatrix()))
        << "a missing bone keeps its rest pose under the root";

    // A bone that goes away later does the same.
    tw.scene().DestroyImmediate(&upper.gameObject());
    EXPECT_TRUE(NearMatrix(skin->SkinMatrices()[1], rig->transform().LocalToWorldMatrix()));
}

TEST(SkinnedMeshRenderer, WorldBoundsHoldEveryVertexAsPosed) {
    TestWorld tw;
    GameObject* root = tw.scene().CreateGameObject("Tube");
    Transform& upper = AddTubeBones(*root);
    auto* skin = root->AddComponent<SkinnedMeshRenderer>();
    const auto mesh = SkinnedTube();
    skin->SetMesh(mesh);
    struct Pose {
        const char* name;
        Vector3 rootPosition, rootEuler, rootScale, upperEuler;
    };
    const Pose poses[] = {
        {"rest", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}},
        {"bent", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, -55}},
        {"folded back, root moved and turned", {2, -1, 5}, {0, 40, 10}, {1, 1, 1}, {170, 0, 0}},
        {"mirrored and stretched", {0, 1, 0}, {0, 0, 0}, {-1, 2, 0.5f}, {30, 0, 60}},
    };
    std::uint64_t version = skin->PoseVersion();
    for (const Pose& p : poses) {
        SCOPED_TRACE(p.name);
        root->transform().SetPosition(p.rootPosition);
        root->transform().SetEulerAngles(p.rootEuler);
        root->transform().SetLocalScale(p.rootScale);
        upper.SetLocalEulerAngles(p.upperEuler);
        const Bounds b = skin->WorldBounds();
        Bounds tight(skin->SkinPoint(mesh->positions[0], mesh->boneWeights[0]), Vector3(0.0f));
        for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
            const Vector3 q = skin->SkinPoint(mesh->positions[i], mesh->boneWeights[i]);
            tight.Encapsulate(q);
            ASSERT_TRUE(glm::all(glm::lessThanEqual(b.Min() - Vector3(1e-4f), q)) &&
                        glm::all(glm::lessThanEqual(q, b.Max() + Vector3(1e-4f))))
                << "vertex " << i;
        }
        // Not wildly loose either: within the tube's radius of the tightest box on each side.
        EXPECT_LT(glm::length(b.Size() - tight.Size()), 1.5f);
        if (p.upperEuler == Vector3(0.0f)) {
            EXPECT_LT(glm::length(b.Size() - mesh->GetBounds().Size()), 1e-4f)
                << "at rest: the mesh's own box";
        }
        if (&p != poses) {
            EXPECT_GT(skin->PoseVersion(), version) << "a new pose";
        }
        version = skin->PoseVersion();
    }
    EXPECT_EQ(skin->PoseVersion(), version) << "nothing moved since";
}

// A bone's share of the skin, as a bot or a hint aims at one part of a body: it follows the bone
// and leaves out what only other bones move; an object that is no bone has none.
TEST(SkinnedMeshRenderer, ABonesBoundsHoldTheSkinItMovesAsPosed) {
    TestWorld tw;
    GameObject* root = tw.scene().CreateGameObject("Tube");
    Transform& upper = AddTubeBones(*root);
    auto* skin = root->AddComponent<SkinnedMeshRenderer>();
    const auto mesh = SkinnedTube();
    skin->SetMesh(mesh);
    upper.SetLocalEulerAngles({0.0f, 0.0f, -90.0f});
    Bounds b;
    ASSERT_TRUE(skin->BoneWorldBounds(upper, b));
    int inside = 0;
    for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
        const BoneWeights& w = mesh->boneWeights[i];
        const Vector3 q = skin->SkinPoint(mesh->positions[i], w);
        const bool within = glm::all(glm::lessThanEqual(b.Min() - Vector3(1e-4f), q)) &&
                            glm::all(glm::lessThanEqual(q, b.Max() + Vector3(1e-4f)));
        if (w.bones[1] == 1 && w.weights[1] == 1.0f) {
            EXPECT_TRUE(within) << "vertex " << i << " moves with Upper alone";
            ++inside;
        }
        if (mesh->positions[i].y == 0.0f) {
            EXPECT_FALSE(within) << "vertex " << i << " is the root's alone";
        }
    }
    EXPECT_GT(inside, 0);
    EXPECT_FALSE(skin->BoneWorldBounds(tw.scene().CreateGameObject("Other")->transform(), b));
}

}  // namespace
