/*
 * Checks the world box that a MeshRenderer reports and when it counts as visible. The box tests
 * run one parameterized body over a table of parent and child poses: each case builds a two-level
 * hierarchy, gives the child a box mesh, and compares WorldBounds with hand-worked values where
 * there are some and always with the box around the transformed vertices. The remaining tests
 * cover a renderer without a mesh and the effect of its own enabled flag and of its parent's
 * active state.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/mesh_renderer.h"
#include "support/test_world.h"

using namespace engine;
using namespace engine::testing;

namespace {

struct BoundsCase {
    const char* name;
    Vector3 parentPosition, parentEuler, parentScale;
    Vector3 position, euler, scale;  // local, under the parent
    Vector3 meshOffset;              // moves the mesh off its object's origin
    // Expected world box, when worked out by hand (size 0: only the corner check applies).
    Vector3 centre, size;
};

// In the eighth turn, a 1 by 2 face turned by 45 degrees spans (1 + 2) * 0.7071068 = 2.1213203 on
// both axes. In the off-centre case a quarter turn about y carries the offset (2, 0, 0) to (0, 0,
// -2) and swaps the x and z sizes. The skewing chain turns the child under an unevenly scaled
// parent, which yields a shear that no single position, rotation and scale can express.
const BoundsCase kBounds[] = {
    {"identity",
     {0, 0, 0},
     {0, 0, 0},
     {1, 1, 1},
     {0, 0, 0},
     {0, 0, 0},
     {1, 1, 1},
     {0, 0, 0},
     {0, 0, 0},
     {1, 2, 3}},
    {"moved",
     {0, 0, 0},
     {0, 0, 0},
     {1, 1, 1},
     {5, -1, 2},
     {0, 0, 0},
     {1, 1, 1},
     {0, 0, 0},
     {5, -1, 2},
     {1, 2, 3}},
    {"quarter_turn_about_y",
     {0, 0, 0},
     {0, 0, 0},
     {1, 1, 1},
     {0, 0, 0},
     {0, 90, 0},
     {1, 1, 1},
     {0, 0, 0},
     {0, 0, 0},
     {3, 2, 1}},
    {"scaled",
     {0, 0, 0},
     {0, 0, 0},
     {1, 1, 1},
     {0, 0, 0},
     {0, 0, 0},
     {2, 1, 0.5f},
     {0, 0, 0},
     {0, 0, 0},
     {2, 2, 1.5f}},
    {"eighth_turn_about_z",
     {0, 0, 0},
     {0, 0, 0},
     {1, 1, 1},
     {0, 0, 0},
     {0, 0, 45},
     {1, 1, 1},
     {0, 0, 0},
     {0, 0, 0},
     {2.1213203f, 2.1213203f, 3}},
    {"off_centre_mesh_turned",
     {0, 0, 0},
     {0, 0, 0},
     {1, 1, 1},
     {0, 0, 0},
     {0, 90, 0},
     {1, 1, 1},
     {2, 0, 0},
     {0, 0, -2},
     {3, 2, 1}},
    {"under_a_turned_scaled_parent",
     {1, 2, 3},
     {90, 0, 0},
     {2, 2, 2},
     {0, 1, 0},
     {0, 30, 0},
     {1, 0.5f, 1},
     {0.5f, 0, 0},
     {0, 0, 0},
     {0, 0, 0}},
    {"skewing_chain",
     {0, 0, 0},
     {0, 0, 30},
     {3, 1, 1},
     {0, 0, 0},
     {0, 0, -30},
     {1, 1, 1},
     {0, 0, 0},
     {0, 0, 0},
     {0, 0, 0}},
};

class RendererBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(RendererBounds, WorldBoundsHoldTheTransformedMesh) {
    const BoundsCase& c = GetParam();
    TestWorld tw;
    GameObject* parent = tw.scene().CreateGameObject("Parent");
    parent->transform().SetLocalPosition(c.parentPosition);
    parent->transform().SetLocalEulerAngles(c.parentEuler);
    parent->transform().SetLocalScale(c.parentScale);
    GameObject* go = tw.scene().CreateGameObject("Box", &parent->transform());
    go->transform().SetLocalPosition(c.position);
    go->transform().SetLocalEulerAngles(c.euler);
    go->transform().SetLocalScale(c.scale);

    auto mesh = primitives::Box({1, 2, 3});
    for (Vector3& p : mesh->positions) p += c.meshOffset;
    // The positions were edited directly, so the mesh's stored bounds must be brought up to date
    // before the renderer uses them.
    mesh->RecalculateBounds();
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetMesh(mesh);
    const Bounds b = r->WorldBounds();

    if (c.size != Vector3(0.0f)) {
        EXPECT_NEAR(glm::length(b.center - c.centre), 0.0f, 1e-5f) << c.name;
        EXPECT_NEAR(glm::length(b.Size() - c.size), 0.0f, 1e-5f) << c.name;
    }
    // For a box mesh the world box is exactly the box around its transformed corners.
    Vector3 lo(1e30f), hi(-1e30f);
    // The limits start inverted, so the first vertex replaces both.
    for (const Vector3& p : mesh->positions) {
        const Vector3 w = go->transform().TransformPoint(p);
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    EXPECT_NEAR(glm::length(b.Min() - lo), 0.0f, 1e-4f) << c.name;
    EXPECT_NEAR(glm::length(b.Max() - hi), 0.0f, 1e-4f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Poses, RendererBounds, ::testing::ValuesIn(kBounds),
                         [](const ::testing::TestParamInfo<BoundsCase>& p) {
                             // GoogleTest builds the test name from this, so each case name must
                             // be unique and free of spaces and punctuation.
                             return std::string(p.param.name);
                         });

TEST(MeshRenderer, WithoutAMeshBoundsAreAPointAtTheObject) {
    TestWorld tw;
    GameObject* go = tw.scene().CreateGameObject("Empty");
    go->transform().SetPosition({3, 4, 5});
    auto* r = go->AddComponent<MeshRenderer>();
    // With no geometry the box still follows the object, as a zero-size point at its position.
    EXPECT_EQ(r->WorldBounds().center, Vector3(3, 4, 5));
    EXPECT_EQ(r->WorldBounds().Size(), Vector3(0.0f));
}

TEST(MeshRenderer, VisibleWhenEnabledOnAnActiveObject) {
    TestWorld tw;
    GameObject* parent = tw.scene().CreateGameObject("Parent");
    GameObject* go = tw.scene().CreateGameObject("Child", &parent->transform());
    auto* r = go->AddComponent<MeshRenderer>();
    EXPECT_TRUE(r->IsVisible());
    r->SetEnabled(false);
    EXPECT_FALSE(r->IsVisible());
    r->SetEnabled(true);
    // Deactivating the parent hides the child's renderer without touching the renderer's own flag,
    // which is why Enabled still reports true below.
    parent->SetActive(false);
    EXPECT_FALSE(r->IsVisible());
    EXPECT_TRUE(r->Enabled());
}

}  // namespace
