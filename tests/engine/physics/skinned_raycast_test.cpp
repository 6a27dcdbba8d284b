// Casts on a skinned mesh hit it as drawn: exactly at rest (the same hits as a mesh collider on the
// same mesh), and on the posed surface once a joint is bent, through the world's collider tree.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/physics/mesh_bvh.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/skinned_mesh_collider.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "support/skinned_tube.h"
#include "support/test_world.h"

namespace engine {
namespace {

struct Tube {
    GameObject* root;
    Transform* upper;
    SkinnedMeshRenderer* skin;
    SkinnedMeshCollider* collider;
};

Tube MakeTube(const Vector3& at, const Vector3& euler) {
    Tube t;
    t.root = GameObject::Create("Tube");
    t.root->transform().SetPosition(at);
    t.root->transform().SetEulerAngles(euler);
    t.upper = &testing::AddTubeBones(*t.root);
    t.skin = t.root->AddComponent<SkinnedMeshRenderer>();
    t.skin->SetMesh(testing::SkinnedTube(0.25f, 16, 24));
    t.collider = t.root->AddComponent<SkinnedMeshCollider>();
    return t;
}

// The nearest front-face hit on the mesh as drawn now: every triangle skinned and tested.
struct DrawnHit {
    bool hit = false;
    float t = 0;
    int triangle = -1;
    Vector2 uv{0};
};
DrawnHit CastDrawn(const SkinnedMeshRenderer& skin, const Ray& ray) {
    const Mesh& m = *skin.Mesh();
    std::vector<Vector3> posed;
    for (std::size_t i = 0; i < m.positions.size(); ++i)
        posed.push_back(skin.SkinPoint(m.positions[i], m.boneWeights[i]));
    const WatertightRay wr(ray.origin, ray.direction);
    DrawnHit best;
    for (std::size_t tri = 0; tri < m.TriangleCount(); ++tri) {
        const std::uint32_t a = m.indices[3 * tri], b = m.indices[3 * tri + 1], c = m.indices[3 * tri + 2];
        TriangleHit th;
        if (!IntersectTriangle(wr, posed[a], posed[b], posed[c], best.hit ? best.t : 1e30f, th)) continue;
        best.hit = true;
        best.t = th.t;
        best.triangle = static_cast<int>(tri);
        best.uv = m.uvs[a] * th.u + m.uvs[b] * th.v + m.uvs[c] * th.w;
    }
    return best;
}

// Rays from all around aimed at the tube's axis, from its foot to its top, some missing it.
std::vector<Ray> RaysAround(const Transform& root, const Transform& upper) {
    std::vector<Ray> rays;
    for (int i = 0; i < 40; ++i) {
        const float h = 0.05f + 1.9f * static_cast<float>(i) / 39.0f;
        // The axis as the bones carry it: the lower half by the root, the upper by the bone.
        const Vector3 aim =
            h < 1.0f ? root.TransformPoint({0.0f, h, 0.0f}) : upper.TransformPoint({0.0f, h - 1.0f, 0.0f});
        for (int k = 0; k < 9; ++k) {
            const float a = 0.7f * static_cast<float>(k) + 0.13f * static_cast<float>(i);
            const Vector3 from =
                aim + Vector3(3.0f * std::cos(a), 0.6f * std::sin(1.7f * a), 3.0f * std::sin(a));
            // Every ninth ray passes beside the tube.
            const Vector3 to =
                k == 8 ? aim + Vector3(0.0f, 0.0f, 0.0f) + glm::cross(aim - from, Vector3(0, 1, 0)) * 0.4f
                       : aim;
            rays.emplace_back(from, math::Normalized(to - from));
        }
    }
    return rays;
}

TEST(SkinnedMeshCollider, AtRestHitsAreTheMeshCollidersOwn) {
    testing::TestWorld tw;
    Tube tube = MakeTube({0.5f, 0.2f, -1.0f}, {10.0f, 30.0f, 0.0f});
    // The same mesh as a plain mesh collider, far away on its own copy of the pose.
    GameObject* rigid = GameObject::Create("Rigid");
    rigid->transform().SetPosition({0.5f, 0.2f, -1.0f + 50.0f});
    rigid->transform().SetEulerAngles({10.0f, 30.0f, 0.0f});
    rigid->AddComponent<MeshCollider>()->SetSharedMesh(tube.skin->Mesh());
    const Vector3 shift(0.0f, 0.0f, 50.0f);
    int hits = 0;
    for (const Ray& ray : RaysAround(tube.root->transform(), *tube.upper)) {
        RaycastHit onSkin, onMesh;
        const bool a = Physics::Raycast(ray, onSkin);
        const bool b = Physics::Raycast(Ray(ray.origin + shift, ray.direction), onMesh);
        ASSERT_EQ(a, b);
        if (!a) continue;
        ++hits;
        EXPECT_EQ(onSkin.collider, tube.collider);
        EXPECT_EQ(onSkin.triangleIndex, onMesh.triangleIndex);
        EXPECT_NEAR(onSkin.distance, onMesh.distance, 1e-4f);
        EXPECT_LT(glm::length(onSkin.point + shift - onMesh.point), 1e-4f);
        EXPECT_LT(glm::length(onSkin.textureCoord - onMesh.textureCoord), 1e-5f);
        EXPECT_GT(glm::dot(onSkin.normal, onMesh.normal), 0.9999f);
    }
    EXPECT_GT(hits, 300) << "most rays meet the tube";
}

TEST(SkinnedMeshCollider, BentHitsLieOnTheDrawnSurface) {
    testing::TestWorld tw;
    Tube tube = MakeTube({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    RaycastHit hit;
    const Ray atRestTip({0.0f, 1.8f, -3.0f}, {0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(Physics::Raycast(atRestTip, hit)) << "the tip is there at rest";
    for (const Vector3 bend : {Vector3(0, 0, -50), Vector3(35, 0, 20), Vector3(0, 0, 80)}) {
        SCOPED_TRACE(bend.z);
        tube.upper->SetLocalEulerAngles(bend);
        EXPECT_FALSE(Physics::Raycast(atRestTip, hit) && hit.collider == tube.collider &&
                     std::abs(hit.point.y - 1.8f) < 0.1f && std::abs(hit.point.x) < 0.3f)
            << "the rest pose's tip is gone";
        int exact = 0, cast = 0, drawn = 0;
        float worst = 0.0f;
        for (const Ray& ray : RaysAround(tube.root->transform(), *tube.upper)) {
            const DrawnHit want = CastDrawn(*tube.skin, ray);
            const bool got = Physics::Raycast(ray, hit);
            drawn += want.hit;
            cast += got;
            if (!want.hit || !got) continue;
            worst = std::max(worst, std::abs(hit.distance - want.t));
            if (hit.triangleIndex == want.triangle && std::abs(hit.distance - want.t) < 1e-4f &&
                glm::length(hit.textureCoord - want.uv) < 1e-4f)
                ++exact;
        }
        EXPECT_GT(drawn, 250);
        // Exact wherever the ray meets the drawn triangle found; the rare others (rays that
        // cross a blended triangle's drawn place but not its dominant bone's copy) stay close.
        EXPECT_GE(exact * 100, drawn * 98) << exact << " exact of " << drawn;
        EXPECT_LE(std::abs(cast - drawn), drawn / 50 + 1);
        EXPECT_LT(worst, 0.1f);
    }
}

TEST(SkinnedMeshCollider, TemplatesPutItBesideTheRenderer) {
    // Without a renderer of its own it hits nothing; pointed at one, it casts on that pose.
    testing::TestWorld tw;
    Tube tube = MakeTube({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    GameObject* other = GameObject::Create("Other");
    auto* lone = other->AddComponent<SkinnedMeshCollider>();
    EXPECT_EQ(lone->Renderer(), nullptr);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0.0f, 0.5f, -3.0f}, {0.0f, 0.0f, 1.0f}), hit));
    EXPECT_EQ(hit.collider, tube.collider);
    lone->SetRenderer(tube.skin);
    tube.collider->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast(Ray({0.0f, 0.5f, -3.0f}, {0.0f, 0.0f, 1.0f}), hit));
    EXPECT_EQ(hit.collider, lone);
    EXPECT_NEAR(hit.point.z, -0.25f, 1e-3f);
}

// The per-bone trees are worth keeping: once built for a mesh they stay while the mesh lives, so a
// body made again (a level restarted) casts at once; a changed mesh gets new ones.
TEST(SkinnedMeshCollider, ItsTreesOutliveTheCollidersWhileTheMeshLives) {
    testing::TestWorld tw;
    Tube tube = MakeTube({0, 0, 0}, {0, 0, 0});
    const std::shared_ptr<Mesh> mesh = tube.skin->Mesh();
    EXPECT_EQ(SkinnedMeshBvh::Built(mesh), nullptr);
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0.5f, -3}, {0, 0, 1})));
    const std::weak_ptr<const SkinnedMeshBvh> first = SkinnedMeshBvh::Built(mesh);
    ASSERT_FALSE(first.expired());
    DestroyImmediate(tube.root);

    EXPECT_EQ(SkinnedMeshBvh::Built(mesh), first.lock()) << "kept with no collider left";
    Tube again = MakeTube({0, 0, 0}, {0, 0, 0});
    again.skin->SetMesh(mesh);
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0.5f, -3}, {0, 0, 1})));
    EXPECT_EQ(again.collider->Bvh(), first.lock());

    mesh->MarkChanged();
    EXPECT_EQ(SkinnedMeshBvh::Built(mesh), nullptr) << "a changed mesh has no trees yet";
    EXPECT_NE(SkinnedMeshBvh::ForMesh(mesh), nullptr);
}

}  // namespace
}  // namespace engine
