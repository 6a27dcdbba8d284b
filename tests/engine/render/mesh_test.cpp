/*
 * Tests the generated primitive meshes and the Mesh operations they rely on. A table of shapes
 * feeds four parameterized tests that measure each mesh from its raw triangles: size and area,
 * winding and normals, edge pairing, and texture coordinates. Further tests project flat faces
 * through a camera to detect mirrored textures and compare round shapes with the longitude and
 * latitude formula. The Mesh tests cover recomputed normals, bounds and the version counter, then
 * spoil a valid mesh in one way at a time and look for the matching words in Validate's message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <tuple>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_primitives.h"
#include "support/skinned_tube.h"
#include "support/test_world.h"

using namespace engine;
using namespace engine::testing;

namespace {

float Polygon(int sides, float radius) {  // area of a regular polygon
    // Adds up one triangle per side, each with two edges of length radius and the angle 2 pi /
    // sides between them. Four sides at radius 1 give 0.5 * 4 * sin(90 degrees) = 2.
    return 0.5f * static_cast<float>(sides) * radius * radius *
           std::sin(2.0f * math::kPi / static_cast<float>(sides));
}
float Perimeter(int sides, float radius) {
    // Each side is a chord of length 2 r sin(pi / sides): six sides at radius 1 give 6 * 2 * 0.5 =
    // 6.
    return static_cast<float>(sides) * 2.0f * radius * std::sin(math::kPi / static_cast<float>(sides));
}

struct PrimitiveCase {
    const char* name;
    // A function and not a finished mesh, so each test builds its own copy.
    std::function<std::shared_ptr<Mesh>()> make;
    bool closed;
    Vector3 size;
    float area;
    float areaTolerance;  // relative
    // Above 1 for the icospheres: a triangle crossing the seam continues past 1 instead of jumping
    // back to 0.
    float maxU;
    float maxSpan;  // largest u range of one triangle where u goes around the shape (0: flat faces)
    Vector3 centre{0.0f};
};

// The box area is 2 * (1*2 + 2*3 + 1*3) = 22. The coarse sphere has six triangles with base
// sqrt(3) and slant height sqrt(1.25), together 3 * sqrt(3.75). The finer spheres are compared
// with the true sphere's area and need a 2% tolerance, since flat facets inside a sphere fall
// short of it. The cylinder is a polygonal prism, so its exact area is perimeter times height plus
// two polygon caps.
const PrimitiveCase kPrimitives[] = {
    {"quad",
     [] {
         return primitives::Quad({2, 3});
     },
     false,
     {2, 3, 0},
     6.0f,
     1e-6f,
     1.0f,
     0},
    {"box",
     [] {
         return primitives::Box({1, 2, 3});
     },
     true,
     {1, 2, 3},
     22.0f,
     1e-6f,
     1.0f,
     0},
    {"uv_sphere",
     [] { return primitives::UVSphere(1.5f, 32, 16); },
     true,
     {3, 3, 3},
     4 * math::kPi * 2.25f,
     0.02f,
     1.0f,
     0.04f},
    // Three meridians: the equator is a triangle from z = -0.5 to z = 1.
    {"uv_sphere_coarse",
     [] { return primitives::UVSphere(1.0f, 3, 2); },
     true,
     {1.7320508f, 2, 1.5f},
     3 * std::sqrt(3.75f),
     1e-5f,
     1.0f,
     0.34f,
     {0, 0, 0.25f}},
    {"icosphere",
     [] { return primitives::Icosphere(1.0f, 3); },
     true,
     {2, 2, 2},
     4 * math::kPi,
     0.02f,
     1.5f,
     0.2f},
    {"icosahedron",
     [] { return primitives::Icosphere(1.0f, 0); },
     true,
     {1.7013016f, 1.7013016f, 1.7013016f},
     20.0f * std::sqrt(3.0f) / 4.0f * 1.0514622f * 1.0514622f,
     1e-5f,
     1.5f,
     0.51f},
    {"cylinder",
     [] { return primitives::Cylinder(0.5f, 2.0f, 24); },
     true,
     {1, 2, 1},
     Perimeter(24, 0.5f) * 2.0f + 2.0f * Polygon(24, 0.5f),
     1e-5f,
     1.0f,
     0.51f},
};

class Primitive : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(Primitive, IsValidWithTheExpectedSizeAndArea) {
    const PrimitiveCase& c = GetParam();
    auto m = c.make();
    EXPECT_EQ(m->Validate(), "") << c.name;
    EXPECT_EQ(m->normals.size(), m->positions.size());
    EXPECT_EQ(m->uvs.size(), m->positions.size());
    const Vector3 size = m->GetBounds().Size();
    EXPECT_NEAR(size.x, c.size.x, 1e-4f) << c.name;
    EXPECT_NEAR(size.y, c.size.y, 1e-4f) << c.name;
    EXPECT_NEAR(size.z, c.size.z, 1e-4f) << c.name;
    EXPECT_NEAR(glm::length(m->GetBounds().center - c.centre), 0.0f, 1e-4f) << c.name;
    float area = 0;
    for (std::size_t t = 0; t < m->indices.size(); t += 3) {
        const Vector3 a = m->positions[m->indices[t]], b = m->positions[m->indices[t + 1]],
                      d = m->positions[m->indices[t + 2]];
        // The cross product's length is twice the triangle's area. The lower limit catches
        // triangles collapsed to a line or a point, as a careless generator leaves at a sphere's
        // poles; they would not show in the total area.
        const float twice = glm::length(glm::cross(b - a, d - a));
        EXPECT_GT(twice, 1e-6f) << c.name << ": degenerate triangle " << t / 3;
        area += 0.5f * twice;
    }
    EXPECT_NEAR(area, c.area, c.area * c.areaTolerance) << c.name;
}

TEST_P(Primitive, FrontFacesPointOutwardAndNormalsAgree) {
    const PrimitiveCase& c = GetParam();
    auto m = c.make();
    for (std::size_t t = 0; t < m->indices.size(); t += 3) {
        const std::uint32_t ia = m->indices[t], ib = m->indices[t + 1], ic = m->indices[t + 2];
        const Vector3 a = m->positions[ia], b = m->positions[ib], d = m->positions[ic];
        const Vector3 face = math::Normalized(glm::cross(b - a, d - a));  // the front normal (mesh.h)
        const Vector3 centroid = (a + b + d) / 3.0f;
        // The closed shapes surround the origin and are convex, so the direction from the origin
        // to a triangle's centroid serves as outward. The quad passes through the origin, which
        // makes that test meaningless, and is compared with -Z instead.
        if (c.closed)
            EXPECT_GT(glm::dot(face, centroid), 0.0f) << c.name << ": triangle " << t / 3 << " faces inward";
        else
            EXPECT_NEAR(glm::dot(face, Vector3(0, 0, -1)), 1.0f, 1e-6f) << c.name;
        for (std::uint32_t i : {ia, ib, ic}) {
            EXPECT_NEAR(glm::length(m->normals[i]), 1.0f, 1e-5f) << c.name;
            // The limit is loose because smooth normals lean away from coarse facets. On the
            // three-meridian unit sphere a facet's plane lies 0.5 / sqrt(1.25), about 0.447, from
            // the centre, and that is its dot product with a radial vertex normal.
            EXPECT_GT(glm::dot(m->normals[i], face), 0.4f)
                << c.name << ": vertex " << i << " of triangle " << t / 3;
        }
    }
}

// Each edge, taken by the exact positions of its ends, must be used once in each direction:
// then the surface has no hole, no crack and a consistent winding. The quad's border is its only
// open edge run.
TEST_P(Primitive, EdgesPairUpWithBitIdenticalVerticesExceptOnTheBorder) {
    const PrimitiveCase& c = GetParam();
    auto m = c.make();
    using Key = std::tuple<float, float, float, float, float, float>;
    // Counts how often each edge is used in each direction. Keying on coordinates and not on
    // indices lets duplicated vertices along a seam or a hard edge match, but only when they are
    // exactly equal; a difference in the last bit shows up as an open edge.
    std::map<Key, int> directed;
    for (std::size_t t = 0; t < m->indices.size(); t += 3)
        for (std::size_t e = 0; e < 3; ++e) {
            const Vector3 a = m->positions[m->indices[t + e]], b = m->positions[m->indices[t + (e + 1) % 3]];
            ++directed[Key(a.x, a.y, a.z, b.x, b.y, b.z)];
        }
    int open = 0;
    for (const auto& [k, n] : directed) {
        const auto& [ax, ay, az, bx, by, bz] = k;
        EXPECT_EQ(n, 1) << c.name << ": an edge is used twice the same way";
        // In a closed surface the neighbouring triangle runs along the same edge the other way, so
        // the key with its ends swapped must exist.
        if (directed.find(Key(bx, by, bz, ax, ay, az)) == directed.end()) {
            ++open;
            EXPECT_FALSE(c.closed) << c.name << ": open edge (" << ax << "," << ay << "," << az << ")-(" << bx
                                   << "," << by << "," << bz << ")";
        }
    }
    // The quad's two triangles have six directed edges; the diagonal pairs up with itself and the
    // four sides stay open.
    EXPECT_EQ(open, c.closed ? 0 : 4) << c.name;
}

TEST_P(Primitive, TextureCoordinatesStayInRangeAndNeverJumpAcrossTheSeam) {
    const PrimitiveCase& c = GetParam();
    auto m = c.make();
    for (const Vector2& uv : m->uvs) {
        EXPECT_GE(uv.x, 0.0f) << c.name;
        EXPECT_LE(uv.x, c.maxU) << c.name;
        EXPECT_GE(uv.y, 0.0f) << c.name;
        EXPECT_LE(uv.y, 1.0f) << c.name;
    }
    if (c.maxSpan <= 0.0f) return;
    for (std::size_t t = 0; t < m->indices.size(); t += 3) {
        float lo = 10, hi = -10;
        for (std::size_t k = 0; k < 3; ++k) {
            lo = std::min(lo, m->uvs[m->indices[t + k]].x);
            hi = std::max(hi, m->uvs[m->indices[t + k]].x);
        }
        // A sphere of 32 segments advances u by 1/32 = 0.03125 per step, within its limit of 0.04.
        // A triangle that wrapped from 0.97 back to 0 would span almost the whole texture and
        // fail.
        EXPECT_LE(hi - lo, c.maxSpan) << c.name << ": triangle " << t / 3 << " spans the texture";
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Primitive, ::testing::ValuesIn(kPrimitives),
                         [](const ::testing::TestParamInfo<PrimitiveCase>& p) {
                             return std::string(p.param.name);
                         });

// u grows to the right and v upward as a camera outside the face sees it: the texture is not mirrored.
TEST(Primitives, TexturesReadUnmirroredFromOutside) {
    TestWorld tw;
    Camera* cam = tw.scene().CreateGameObject("Camera")->AddComponent<Camera>();
    auto check = [&](const Mesh& m, const Vector3& faceNormal, const Vector3& up, const std::string& what) {
        // The camera stands ten units out along the face normal and looks back at the origin, so
        // the face is seen head-on.
        cam->transform().SetPosition(faceNormal * 10.0f);
        cam->transform().LookAt(Vector3(0.0f), up);
        int seen = 0;
        for (std::size_t t = 0; t < m.indices.size(); t += 3) {
            const std::uint32_t i0 = m.indices[t], i1 = m.indices[t + 1], i2 = m.indices[t + 2];
            // Only triangles lying in the face under test are measured; on the others the
            // projection would be oblique or seen from behind.
            if (glm::dot(m.normals[i0], faceNormal) < 0.999f) continue;
            ++seen;
            // Screen position is an affine function of uv over a flat face seen head-on: compare gradients.
            const Vector3 s0 = cam->WorldToScreenPoint(m.positions[i0]);
            const Vector3 s1 = cam->WorldToScreenPoint(m.positions[i1]);
            const Vector3 s2 = cam->WorldToScreenPoint(m.positions[i2]);
            const Vector2 du1 = m.uvs[i1] - m.uvs[i0], du2 = m.uvs[i2] - m.uvs[i0];
            const Vector2 ds1(s1.x - s0.x, s1.y - s0.y), ds2(s2.x - s0.x, s2.y - s0.y);
            // Orientation of the uv triangle and of the screen triangle must match.
            const float uvTurn = du1.x * du2.y - du1.y * du2.x;
            const float screenTurn = ds1.x * ds2.y - ds1.y * ds2.x;
            EXPECT_GT(uvTurn * screenTurn, 0.0f) << what << ": mirrored";
            // And u must grow toward screen right: moving along +u moves right on the screen.
            const float det = uvTurn;
            // Solves the two edge equations for the screen movement per unit of u and of v. With
            // uv edges (1, 0) and (0, 1) and screen edges (50, 0) and (0, 50), det is 1 and both
            // gradients are 50. This also catches a texture turned by 180 degrees, which the
            // orientation test alone lets through.
            const float dsx_du = (ds1.x * du2.y - ds2.x * du1.y) / det;
            const float dsy_dv = (ds2.y * du1.x - ds1.y * du2.x) / det;
            EXPECT_GT(dsx_du, 0.0f) << what;
            EXPECT_GT(dsy_dv, 0.0f) << what;
        }
        // Without this, a face with no matching triangles would pass unexamined.
        EXPECT_GT(seen, 0) << what;
    };
    check(*primitives::Quad(), {0, 0, -1}, {0, 1, 0}, "quad");
    auto box = primitives::Box({1, 2, 3});
    check(*box, {0, 0, -1}, {0, 1, 0}, "box front");
    check(*box, {0, 0, 1}, {0, 1, 0}, "box back");
    check(*box, {1, 0, 0}, {0, 1, 0}, "box right");
    check(*box, {-1, 0, 0}, {0, 1, 0}, "box left");
    // Looking straight down, the usual up vector would be parallel to the view direction and leave
    // the camera's roll undefined, so top and bottom faces use an up vector along Z.
    check(*box, {0, 1, 0}, {0, 0, 1}, "box top");
    check(*box, {0, -1, 0}, {0, 0, -1}, "box bottom");
    auto cyl = primitives::Cylinder(0.5f, 2.0f, 16);
    check(*cyl, {0, 1, 0}, {0, 0, 1}, "cylinder top");
    check(*cyl, {0, -1, 0}, {0, 0, -1}, "cylinder bottom");
}

TEST(Primitives, RoundShapesMapLongitudeAndLatitude) {
    for (auto m : {primitives::UVSphere(2.0f, 24, 12), primitives::Icosphere(2.0f, 2)}) {
        for (std::size_t i = 0; i < m->positions.size(); ++i) {
            const Vector3 d = m->positions[i] / 2.0f;
            // Latitude runs from v = 0 at the bottom pole through 0.5 at the equator to 1 at the
            // top. The clamp keeps a y rounded just past 1 from turning asin into NaN.
            EXPECT_NEAR(m->uvs[i].y, std::asin(std::clamp(d.y, -1.0f, 1.0f)) / math::kPi + 0.5f, 1e-4f)
                << m->name;
            if (std::fabs(d.y) > 0.9999f) continue;  // longitude is undefined on the poles
            // The point (1, 0, 0) gives atan2(-1, 0) / (2 pi) = -0.25, which the next line lifts
            // to 0.75.
            float u = std::atan2(-d.x, d.z) / (2 * math::kPi);
            if (u < 0) u += 1;
            const float got = std::fmod(m->uvs[i].x, 1.0f);
            const float diff = std::fabs(got - u);
            // Measures the difference around the circle: 0.99999 and 0.00001 differ by 0.99998
            // directly but only by 0.00002 across the seam.
            EXPECT_LT(std::min(diff, 1.0f - diff), 1e-4f) << m->name << " vertex " << i;
        }
    }
    // u = 0.5 faces a camera looking along +Z, i.e. the point (0, 0, -r).
    auto s = primitives::UVSphere(1.0f, 24, 12);
    std::size_t front = 0;
    for (std::size_t i = 0; i < s->positions.size(); ++i)
        if (s->positions[i].z < s->positions[front].z) front = i;
    EXPECT_NEAR(s->uvs[front].x, 0.5f, 1e-5f);
    EXPECT_NEAR(s->uvs[front].y, 0.5f, 1e-5f);
}

// --- Mesh ---

TEST(Mesh, RecalculateNormalsWeightsFacesByArea) {
    Mesh m;
    // Vertex 0 is shared by a large triangle facing -Z and a small one facing -X.
    m.positions = {{0, 0, 0}, {0, 4, 0}, {4, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    m.indices = {0, 1, 2, 0, 3, 4};
    m.RecalculateNormals();
    // The cross products are left unnormalized, so their lengths carry the areas: (0, 0, -16) for
    // the large triangle and (-1, 0, 0) for the small one. The expected normal is the direction of
    // (-1, 0, -16), close to -Z.
    const Vector3 big = glm::cross(m.positions[1] - m.positions[0], m.positions[2] - m.positions[0]);
    const Vector3 small = glm::cross(m.positions[3] - m.positions[0], m.positions[4] - m.positions[0]);
    ASSERT_GT(glm::length(big), glm::length(small));
    const Vector3 n0 = m.normals[0];
    const Vector3 expected = math::Normalized(big + small);
    EXPECT_NEAR(glm::length(n0 - expected), 0.0f, 1e-6f);
    // Vertices 1 and 3 belong to a single triangle each and must take exactly that face's
    // direction.
    EXPECT_NEAR(glm::length(m.normals[1] - Vector3(0, 0, -1)), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(m.normals[3] - Vector3(-1, 0, 0)), 0.0f, 1e-6f);

    // On a sphere the recomputed normals point away from the centre.
    auto s = primitives::Icosphere(1.0f, 2);
    s->RecalculateNormals();
    for (std::size_t i = 0; i < s->positions.size(); ++i)
        if (glm::length(s->normals[i]) > 0) {
            EXPECT_GT(glm::dot(s->normals[i], s->positions[i]), 0.95f);
        }
}

TEST(Mesh, BoundsFollowThePositions) {
    Mesh m;
    m.RecalculateBounds();
    // An empty mesh must give a zero-size box, not inverted limits.
    EXPECT_EQ(m.GetBounds().Size(), Vector3(0.0f));
    m.positions = {{1, 2, 3}, {-1, 5, 3}, {0, 0, -2}};
    m.RecalculateBounds();
    EXPECT_EQ(m.GetBounds().Min(), Vector3(-1, 0, -2));
    EXPECT_EQ(m.GetBounds().Max(), Vector3(1, 5, 3));
    // Compared with the value read just before, so the test requires growth but no particular step
    // or starting number.
    const std::uint64_t v = m.Version();
    m.MarkChanged();
    EXPECT_GT(m.Version(), v);
}

TEST(Mesh, ValidateNamesTheProblem) {
    const struct {
        const char* what;
        // Damages a fresh quad in one place. The quad has four vertices, so index 4 is the first
        // one out of range and uv 3 is the last one present.
        std::function<void(Mesh&)> spoil;
        const char* mentions;
    } cases[] = {
        {"fine", [](Mesh&) {}, ""},
        {"index out of range", [](Mesh& m) { m.indices[4] = 4; }, "index 4"},
        {"ragged index list", [](Mesh& m) { m.indices.push_back(0); }, "multiple of 3"},
        {"short normals", [](Mesh& m) { m.normals.pop_back(); }, "normals"},
        {"long uvs",
         [](Mesh& m) {
             m.uvs.push_back({0, 0});
         },
         "uvs"},
        {"short colors", [](Mesh& m) { m.colors = {Color::White()}; }, "colors"},
        {"NaN position", [](Mesh& m) { m.positions[1].y = std::nanf(""); }, "position 1"},
        {"infinite normal", [](Mesh& m) { m.normals[2].z = -std::numeric_limits<float>::infinity(); },
         "normal 2"},
        {"NaN uv", [](Mesh& m) { m.uvs[3].x = std::nanf(""); }, "uv 3"},
    };
    for (const auto& c : cases) {
        auto m = primitives::Quad();
        c.spoil(*m);
        const std::string error = m->Validate();
        // The empty case needs its own branch, because searching for an empty string succeeds in
        // any message and would let an unexpected error pass.
        if (std::string(c.mentions).empty())
            EXPECT_EQ(error, "") << c.what;
        else
            EXPECT_NE(error.find(c.mentions), std::string::npos) << c.what << ": " << error;
    }
}

TEST(Mesh, ValidateNamesBoneProblems) {
    const struct {
        const char* what;
        std::function<void(Mesh&)> spoil;
        const char* mentions;
    } cases[] = {
        {"fine", [](Mesh&) {}, ""},
        {"rigid: no bones at all",
         [](Mesh& m) {
             m.boneWeights.clear();
             m.boneNames.clear();
             m.bindPoses.clear();
         },
         ""},
        {"weights short of 1",
         [](Mesh& m) {
             // These sum to 0.9 and are rejected, while the 1.0004 of the next case is accepted.
             m.boneWeights[7].weights = {0.5f, 0.4f, 0.0f, 0.0f};
         },
         "vertex 7: weights sum"},
        {"weights just within rounding",
         [](Mesh& m) {
             m.boneWeights[7].weights = {0.5f, 0.5004f, 0.0f, 0.0f};
         },
         ""},
        {"NaN weight", [](Mesh& m) { m.boneWeights[3].weights[2] = std::nanf(""); }, "vertex 3: weight 2"},
        {"negative weight",
         [](Mesh& m) {
             // The weights still sum to 1, so only a check of each weight's sign can find this.
             m.boneWeights[3].weights = {1.5f, -0.5f, 0.0f, 0.0f};
         },
         "vertex 3: weight 1"},
        {"bone beyond the bones", [](Mesh& m) { m.boneWeights[5].bones[1] = 2; },
         "vertex 5: bone 2 beyond 2"},
        {"unused slot beyond the bones", [](Mesh& m) { m.boneWeights[5].bones[3] = 9; }, "vertex 5: bone 9"},
        {"short bone weights", [](Mesh& m) { m.boneWeights.pop_back(); }, "bone weights for"},
        {"bind pose missing", [](Mesh& m) { m.bindPoses.pop_back(); }, "1 bind poses for 2 bones"},
        {"NaN bind pose", [](Mesh& m) { m.bindPoses[1][3][1] = std::nanf(""); }, "bind pose 1"},
        {"weights without bones",
         [](Mesh& m) {
             m.boneNames.clear();
             m.bindPoses.clear();
         },
         "without bones"},
        {"too many bones",
         [](Mesh& m) {
             // Names and bind poses grow together, so their counts still agree and the bone limit
             // is the rule that is broken.
             m.boneNames.resize(Mesh::kMaxBones + 1);
             m.bindPoses.resize(Mesh::kMaxBones + 1, Matrix4x4(1.0f));
         },
         "more than 64"},
    };
    for (const auto& c : cases) {
        // A new tube for each case keeps one case's damage out of the next. It comes with two
        // bones, which makes bone index 2 the first invalid one.
        auto m = engine::testing::SkinnedTube();
        c.spoil(*m);
        const std::string error = m->Validate();
        if (std::string(c.mentions).empty())
            EXPECT_EQ(error, "") << c.what;
        else
            EXPECT_NE(error.find(c.mentions), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
