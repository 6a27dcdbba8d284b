// Skinned meshes drawn by the GPU: the picture of a posed skin against the same mesh posed on the
// CPU and drawn rigidly, in the colour pass and the shadow map.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/screenshot.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "gles_fixture.h"
#include "support/skinned_tube.h"

namespace gles_test {
namespace {

using Skinning = GlesFixture;

// The skin's mesh as drawn now, as a rigid mesh in world space: every vertex and normal carried
// by its bones' blended matrix.
std::shared_ptr<Mesh> PosedOnCpu(const SkinnedMeshRenderer& skin) {
    const Mesh& rest = *skin.Mesh();
    auto posed = std::make_shared<Mesh>();
    posed->indices = rest.indices;
    posed->uvs = rest.uvs;
    const std::vector<Matrix4x4>& bones = skin.SkinMatrices();
    for (std::size_t i = 0; i < rest.positions.size(); ++i) {
        const BoneWeights& w = rest.boneWeights[i];
        glm::mat3 blend(0.0f);
        for (std::size_t k = 0; k < 4; ++k) blend += glm::mat3(bones[w.bones[k]]) * w.weights[k];
        posed->positions.push_back(skin.SkinPoint(rest.positions[i], w));
        // The cofactor matrix: the inverse transpose up to scale.
        const glm::mat3 cofactor(glm::cross(blend[1], blend[2]), glm::cross(blend[2], blend[0]),
                                 glm::cross(blend[0], blend[1]));
        posed->normals.push_back(math::Normalized(cofactor * rest.normals[i]));
    }
    posed->RecalculateBounds();
    return posed;
}

struct Difference {
    int largest = 0;
    int pixelsOff = 0;  // pixels whose colour differs by more than the tolerance
};

Difference Compare(const RenderImage& a, const RenderImage& b, int tolerance) {
    Difference d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const int off = ColorDistance(a.Pixel(x, y), b.Pixel(x, y));
            d.largest = std::max(d.largest, off);
            if (off > tolerance) ++d.pixelsOff;
        }
    return d;
}

void Keep(const RenderImage& image, const std::string& name) {
    // STABLEHAND_TEST_IMAGES=<folder> keeps the pictures for a look.
    if (const char* folder = std::getenv("STABLEHAND_TEST_IMAGES"))
        WritePng(std::string(folder) + "/" + name, image);
}

TEST_F(Skinning, BindPoseAndBentJointMatchTheMeshPosedOnTheCpu) {
    Camera* camera = MakeCamera({0.6f, 1.4f, -4.2f}, {0.6f, 1.0f, 0.0f}, 50.0f);
    MakeRenderer("Ground", primitives::Quad(Vector2(8.0f, 8.0f)),
                 MakeMaterial("Lit", Color(0.7f, 0.6f, 0.4f)), Vector3(0.0f), Vector3(90.0f, 0.0f, 0.0f));
    auto material = MakeMaterial("Lit", Color(0.85f, 0.5f, 0.3f));
    material->SetFloat("_CastShadows", 1.0f);
    // A checked texture shows the UVs travel with the vertices.
    auto checks = std::make_shared<Texture2D>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checks->SetPixel32(x, y, (x + y) % 2 ? Color32{255, 255, 255, 255} : Color32{90, 90, 160, 255});
    checks->Apply();
    material->SetTexture("_MainTex", checks);

    GameObject* tube = GameObject::Create("Tube");
    tube->transform().SetPosition({0.2f, 0.0f, 0.3f});
    tube->transform().SetEulerAngles({0.0f, 25.0f, 0.0f});
    Transform& upper = engine::testing::AddTubeBones(*tube);
    auto* skin = tube->AddComponent<SkinnedMeshRenderer>();
    skin->SetMesh(engine::testing::SkinnedTube());
    skin->SetSharedMaterial(material);
    EXPECT_EQ(skin->BoneError(), "");
    MeshRenderer* reference = MakeRenderer("Reference", nullptr, material);

    struct Case {
        const char* name;
        Vector3 upperEuler;
    };
    const Case cases[] = {{"bind pose", {0.0f, 0.0f, 0.0f}}, {"bent joint", {0.0f, 0.0f, -55.0f}}};
    RenderImage restImage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        upper.SetLocalEulerAngles(c.upperEuler);
        skin->SetEnabled(true);
        reference->SetEnabled(false);
        const RenderImage drawn = Frame();
        const RenderStats stats = device().LastFrameStats();
        EXPECT_EQ(stats.drawCalls, 4) << "sky, ground, the skin, and the skin into the shadow map";
        EXPECT_EQ(stats.shadowDrawCalls, 1);
        EXPECT_EQ(stats.shadowTriangles, static_cast<std::int64_t>(skin->Mesh()->TriangleCount()));

        reference->SetMesh(PosedOnCpu(*skin));
        reference->SetEnabled(true);
        skin->SetEnabled(false);
        const RenderImage expected = Frame();
        Keep(drawn, std::string("skin_") + (c.upperEuler.z == 0.0f ? "rest" : "bent") + ".png");
        Keep(expected, std::string("skin_") + (c.upperEuler.z == 0.0f ? "rest" : "bent") + "_reference.png");

        // Same geometry, same shading, same shadow: at most a few edge pixels round differently.
        const Difference d = Compare(drawn, expected, 24);
        EXPECT_LE(d.pixelsOff, kWidth * kHeight / 400) << "largest difference " << d.largest;

        // And the pose is the bones': the tube's far end is drawn where the upper bone carries it.
        const Vector3 tip = upper.TransformPoint({0.0f, 0.9f, 0.0f});
        const Color32 background = PixelAt(drawn, *camera, tip + Vector3(1.6f, 0.0f, 0.0f));  // open sky
        EXPECT_GT(ColorDistance(PixelAt(drawn, *camera, tip), background), 30) << "the tip is drawn";
        if (c.upperEuler.z == 0.0f) restImage = drawn;
    }
    // Bent, the rest pose's tip is open sky.
    const Vector3 restTip = tube->transform().TransformPoint({0.0f, 1.9f, 0.0f});
    skin->SetEnabled(true);
    reference->SetEnabled(false);
    const RenderImage bent = Frame();
    EXPECT_LT(ColorDistance(PixelAt(bent, *camera, restTip),
                            PixelAt(bent, *camera, restTip + Vector3(1.0f, 0.0f, 0.0f))),
              6);
    EXPECT_GT(ColorDistance(PixelAt(restImage, *camera, restTip), PixelAt(bent, *camera, restTip)), 30);
}

}  // namespace
}  // namespace gles_test
