// A skinned body authored in content: a mesh with bones written out, a SkinnedMeshRenderer whose
// root bone is another object of the template, and the collider that casts on its pose; then the
// errors a skinned mesh adds.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/physics/skinned_mesh_collider.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "fixture.h"

namespace content_test {
namespace {

// A two-triangle strip standing on the root: its upper edge follows the bone "Rig/Tip".
constexpr const char* kStrip = R"({"type": "Mesh", "name": "Strip",
    "positions": [[-1, 0, 0], [1, 0, 0], [-1, 2, 0], [1, 2, 0]],
    "uvs": [[0, 0], [1, 0], [0, 1], [1, 1]],
    "indices": [0, 2, 3, 0, 3, 1],
    "boneNames": ["", "Tip"],
    "bindPoses": [[1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1],
                  [1, 0, 0, 0,  0, 1, 0, -2,  0, 0, 1, 0,  0, 0, 0, 1]],
    "boneWeights": [[0, 1], [0, 1], [1, 1], [1, 0.5, 0, 0.5]]})";

class SkinnedContentTest : public ContentTest {};

TEST_F(SkinnedContentTest, ABodyWithItsRigCastsWhereTheBoneMovesIt) {
    Write("meshes/strip.json", kStrip);
    Write("scenes/body.json", R"({"type": "Scene", "roots": [
        {"name": "Horse", "children": [
            {"name": "Rig", "children": [{"name": "Tip", "transform": {"position": [0, 2, 0]}}]},
            {"name": "Body", "components": [
                {"type": "SkinnedMeshRenderer", "mesh": "meshes/strip", "rootBone": "Horse/Rig",
                 "material": {"type": "Material", "shader": "Lit"}},
                {"type": "SkinnedMeshCollider"}]}]}]})");
    auto r = db().LoadScene("scenes/body");
    ASSERT_TRUE(r.Ok()) << r.ErrorText();
    GameObject* body = tw_.scene().Find("Horse/Body");
    ASSERT_TRUE(body);
    auto* skin = body->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(skin && skin->Mesh());
    EXPECT_EQ(skin->BoneError(), "");
    EXPECT_EQ(&skin->RootBone(), &tw_.scene().Find("Horse/Rig")->transform());
    const Mesh& mesh = *skin->Mesh();
    ASSERT_EQ(mesh.bindPoses.size(), 2u);
    EXPECT_EQ(mesh.bindPoses[1][3], Vector4(0, -2, 0, 1)) << "written row by row";
    EXPECT_FLOAT_EQ(mesh.boneWeights[3].weights[1], 0.5f);

    // The strip faces -Z. At rest a ray at its top right corner region hits at z = 0 ...
    const Ray ray({0.6f, 1.8f, -5.0f}, {0.0f, 0.0f, 1.0f});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, body->GetComponent<SkinnedMeshCollider>());
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-5f);
    EXPECT_NEAR(hit.textureCoord.y, 0.9f, 1e-4f);
    // ... and once the tip bone is pushed back, on the strip as it is bent.
    tw_.scene().Find("Horse/Rig/Tip")->transform().SetLocalPosition({0.0f, 2.0f, 1.0f});
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_NEAR(hit.point.z, 0.5f, 1e-4f) << "on the drawn triangle, its corners at z 0, 1 and 0.5";
}

// A collider that names its mesh has the mesh's trees built as the template is read, before any
// level is made of it; one that does not builds them at its first cast.
TEST_F(SkinnedContentTest, NamingTheMeshOnTheColliderBuildsItsTreesWithTheContent) {
    Write("meshes/strip.json", kStrip);
    const char* const body = R"({"type": "Template", "name": "Body", "children": [
        {"name": "Rig", "children": [{"name": "Tip", "transform": {"position": [0, 2, 0]}}]},
        {"name": "Skin", "components": [
            {"type": "SkinnedMeshRenderer", "mesh": "meshes/strip", "rootBone": "Rig",
             "material": {"type": "Material", "shader": "Lit"}},
            {"type": "SkinnedMeshCollider"%s}]}]})";
    char named[1024], plain[1024];
    std::snprintf(named, sizeof named, body, R"(, "mesh": "meshes/strip")");
    std::snprintf(plain, sizeof plain, body, "");
    Write("props/plain.json", plain);
    Write("props/named.json", named);

    auto plainTemplate = db().LoadTemplate("props/plain");
    ASSERT_TRUE(plainTemplate.Ok()) << plainTemplate.ErrorText();
    const std::shared_ptr<Mesh> mesh = MustLoad<Mesh>("meshes/strip");
    EXPECT_EQ(SkinnedMeshBvh::Built(mesh), nullptr);
    auto namedTemplate = db().LoadTemplate("props/named");
    ASSERT_TRUE(namedTemplate.Ok()) << namedTemplate.ErrorText();
    const std::shared_ptr<const SkinnedMeshBvh> split = SkinnedMeshBvh::Built(mesh);
    ASSERT_NE(split, nullptr) << "built as the content was read";

    GameObject* made = Instantiate(*namedTemplate);
    ASSERT_TRUE(made);
    auto* collider = made->transform().Find("Skin")->gameObject().GetComponent<SkinnedMeshCollider>();
    ASSERT_TRUE(collider);
    EXPECT_EQ(collider->Bvh(), split);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0.6f, 1.8f, -5.0f}, {0.0f, 0.0f, 1.0f}), hit));
    EXPECT_EQ(hit.collider, collider);
}

TEST_F(SkinnedContentTest, BadBonesNameTheFileAndTheProblem) {
    const struct {
        const char* what;
        std::string from, to;
        const char* mentions;
    } cases[] = {
        {"a short bind pose", "[1, 0, 0, 0,  0, 1, 0, -2,", "[1, 0, 0, 0,", "/bindPoses/1"},
        {"an odd weight list", "[1, 1], [1, 0.5", "[1], [1, 0.5", "/boneWeights/2"},
        {"a fractional bone", "[1, 1], [1, 0.5", "[0.5, 1], [1, 0.5", "bone index"},
        {"weights not summing to 1", "[1, 0.5, 0, 0.5]", "[1, 0.5, 0, 0.25]", "weights sum"},
        {"a bone beyond the names", "[1, 1], [1, 0.5", "[2, 1], [1, 0.5", "bone 2 beyond 2"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = "meshes/bad" + std::to_string(n++);  // loads are kept by id
        std::string text = kStrip;
        const std::size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.what;
        text.replace(at, c.from.size(), c.to);
        Write(id + ".json", text);
        auto r = db().Load<Mesh>(id);
        ASSERT_FALSE(r.Ok()) << c.what;
        EXPECT_NE(r.ErrorText().find(id), std::string::npos) << r.ErrorText();
        EXPECT_NE(r.ErrorText().find(c.mentions), std::string::npos) << c.what << ": " << r.ErrorText();
    }
}

TEST_F(SkinnedContentTest, AMissingBoneIsReportedByName) {
    Write("meshes/strip.json", kStrip);
    Write("scenes/body.json", R"({"type": "Scene", "roots": [
        {"name": "Body", "components": [
            {"type": "SkinnedMeshRenderer", "mesh": "meshes/strip",
             "material": {"type": "Material", "shader": "Lit"}}]}]})");
    auto r = db().LoadScene("scenes/body");
    ASSERT_TRUE(r.Ok()) << r.ErrorText();
    EXPECT_TRUE(tw_.log().Contains("bones missing under 'Body': 'Tip'"));
}

}  // namespace
}  // namespace content_test
