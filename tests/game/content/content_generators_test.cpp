// The content generators: the same document always gives the same resource, seeds matter, the
// hoof's sole is hit from below where its dust mask says, lumps face outward, brushes stamp as
// their parameters say, and bad parameters fail at their JSON pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/generators/hoof_shape.h"
#include "content/generators/loader_helpers.h"
#include "content/generators/param_ranges.h"
#include "content_fixture.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/raycast_hit.h"

namespace content_test {
namespace {

using engine::Color32;
using engine::Mesh;
using engine::Texture2D;
using engine::Vector2;
using engine::Vector3;

// One generated document for the parameterised test. The label becomes part of the test's name, so
// it must be unique in the table and hold only letters, digits and underscores.
struct Doc {
    const char* label;
    const char* json;
    // Selects Load<Texture2D> instead of Load<Mesh>, so it has to agree with what the generator
    // named in the JSON produces.
    bool texture;
};

// Adding a row here is enough to put another document through the repeatability checks. Rows with
// no parameters beyond the type exercise the defaults; the others override some of them.
const Doc kDocs[] = {
    {"hoof", R"({"type": "HoofMesh"})", false},
    {"hoof_custom",
     R"({"type": "HoofMesh", "outline": {"width": 1.2, "notchDepth": 0.2}, "rings": 12, "seed": 9})", false},
    {"mud", R"({"type": "MudLumpMesh", "seed": 7})", false},
    {"spatula", R"({"type": "SpatulaMesh"})", false},
    {"grinder_body", R"({"type": "GrinderMesh", "part": "body"})", false},
    {"grinder_disk", R"({"type": "GrinderMesh", "part": "disk", "flaps": 9})", false},
    {"horse_far", R"({"type": "HorseBodyMesh", "cell": 0.4, "blaze": true, "marking": 1.5})", false},
    {"horse_hair", R"({"type": "HorseBodyMesh", "part": "hair", "rig": "wash"})", false},
    {"stable_floor", R"({"type": "StableMesh", "part": "floor", "seed": 3})", false},
    {"stable_walls", R"({"type": "StableMesh", "part": "walls", "rightWall": true})", false},
    {"stable_beams", R"({"type": "StableMesh", "part": "beams"})", false},
    {"stable_hay", R"({"type": "StableMesh", "part": "hay"})", false},
    {"dust_hoof", R"({"type": "DustMask", "width": 40, "height": 48, "patches": 0.4})", true},
    {"dust_ellipse", R"({"type": "DustMask", "shape": "ellipse", "radius": [0.3, 0.45], "seed": 5})", true},
    {"dust_full", R"({"type": "DustMask", "shape": "full", "width": 16, "height": 16})", true},
    {"brush", R"({"type": "Brush", "grain": 0.3, "seed": 2})", true},
};

// Each row runs with a fresh fixture, and so with its own world, asset database and content
// folder.
class ContentGenerators : public ContentFixture, public ::testing::WithParamInterface<Doc> {};

// Compares exactly, with no tolerance, because the same document must give bit-for-bit equal
// floats. A failed ASSERT in here leaves only this helper; the calling test goes on with its next
// line.
void ExpectSameMesh(const Mesh& a, const Mesh& b) {
    ASSERT_EQ(a.positions.size(), b.positions.size());
    ASSERT_EQ(a.indices, b.indices);
    for (std::size_t i = 0; i < a.positions.size(); ++i) {
        ASSERT_EQ(a.positions[i], b.positions[i]) << "vertex " << i;
        ASSERT_EQ(a.normals[i], b.normals[i]) << "vertex " << i;
        ASSERT_EQ(a.uvs[i], b.uvs[i]) << "vertex " << i;
        ASSERT_EQ(a.colors[i], b.colors[i]) << "vertex " << i;
    }
}

// The same text is written under two ids, so the generator has to run twice and the results can be
// compared. Both files are called x, in different folders, which lets the name check expect the
// same value for either kind of resource.
TEST_P(ContentGenerators, TheSameDocumentGivesTheSameResource) {
    const Doc& doc = GetParam();
    Write("a/x", doc.json);
    Write("b/x", doc.json);
    if (doc.texture) {
        auto a = Load<Texture2D>("a/x"), b = Load<Texture2D>("b/x");
        ASSERT_TRUE(a && b);
        // Were both ids to give one shared object, the data comparison below would hold trivially.
        ASSERT_NE(a.get(), b.get()) << "two files, two generated textures";
        EXPECT_EQ(a->RawData(), b->RawData());
        EXPECT_EQ(a->name, "x");
        return;
    }
    auto a = Load<Mesh>("a/x"), b = Load<Mesh>("b/x");
    ASSERT_TRUE(a && b);
    ASSERT_NE(a.get(), b.get());
    EXPECT_EQ(a->Validate(), "");
    EXPECT_GT(a->TriangleCount(), 0u);
    // These sizes are settled before the loops below and before ExpectSameMesh, which reads
    // normals and colours by vertex index.
    ASSERT_EQ(a->normals.size(), a->positions.size());
    ASSERT_EQ(a->colors.size(), a->positions.size());
    for (const Vector3& n : a->normals)
        ASSERT_NEAR(glm::length(n), 1.0f, 1e-3f) << "every vertex has a unit normal";
    for (const engine::Color& c : a->colors) ASSERT_EQ(c.a, 1.0f) << "vertex colours are opaque";
    ExpectSameMesh(*a, *b);
    EXPECT_EQ(a->name, "x");
}

// The lambda supplies the readable suffix of each test's name; without it the rows would be told
// apart by their index.
INSTANTIATE_TEST_SUITE_P(EveryGenerator, ContentGenerators, ::testing::ValuesIn(kDocs),
                         [](const ::testing::TestParamInfo<Doc>& p) { return std::string(p.param.label); });

// Carries no parameter, so its tests run once each and not once per row of kDocs.
class Generators : public ContentFixture {};

TEST_F(Generators, TheSeedChangesTheResult) {
    struct Case {
        const char* type;
        // Spliced in straight after the seed, so it is either empty or starts with a comma: the
        // Brush row becomes {"type": "Brush", "seed": 1, "grain": 0.5}.
        const char* rest;
        bool texture;
    };
    const Case cases[] = {
        {"MudLumpMesh", "", false},
        {"HoofMesh", "", false},
        {"StableMesh", R"(, "part": "floor")", false},
        {"DustMask", "", true},
        {"Brush", R"(, "grain": 0.5)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Write("s/one", std::string(R"({"type": ")") + c.type + R"(", "seed": 1)" + c.rest + "}");
        Write("s/two", std::string(R"({"type": ")") + c.type + R"(", "seed": 2)" + c.rest + "}");
        // The two ids are reused with new text for every case, so whatever was cached for the case
        // before has to go first.
        Db().ClearCache();
        if (c.texture) {
            auto a = Load<Texture2D>("s/one"), b = Load<Texture2D>("s/two");
            ASSERT_TRUE(a && b);
            EXPECT_NE(a->RawData(), b->RawData());
        } else {
            auto a = Load<Mesh>("s/one"), b = Load<Mesh>("s/two");
            ASSERT_TRUE(a && b);
            // A difference in either is enough, since a seed may move the vertices or only change
            // their colours.
            EXPECT_TRUE(a->positions != b->positions || a->colors != b->colors);
        }
    }
}

TEST_F(Generators, MudLumpsAreClosedFaceOutwardAndSitNearlyFlat) {
    for (int seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        // All parameters but the seed are fixed, because the expected height further down is
        // worked out from them.
        Write("m/" + std::to_string(seed),
              R"({"type": "MudLumpMesh", "radius": 0.2, "flatten": 0.5, "contactCut": 0.4, "seed": )" +
                  std::to_string(seed) + "}");
        auto mesh = Load<Mesh>("m/" + std::to_string(seed));
        ASSERT_TRUE(mesh);
        // Star-shaped around its centre: every face's front looks away from it.
        for (std::size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
            const Vector3 a = mesh->positions[mesh->indices[t]], b = mesh->positions[mesh->indices[t + 1]],
                          c = mesh->positions[mesh->indices[t + 2]];
            // Left unnormalised: its length is twice the triangle's area, which the next line uses
            // to skip slivers too small to have a reliable direction.
            const Vector3 n = glm::cross(b - a, c - a);
            if (glm::length(n) < 1e-9f) continue;
            // The mesh's origin serves as the lump's centre, so the sum of the corners over three
            // is the direction from the centre to the face. A negative product would mean the
            // winding is reversed.
            ASSERT_GT(glm::dot(n, (a + b + c) / 3.0f), 0.0f) << "triangle " << t / 3;
        }
        // Welded: every edge is shared by exactly two triangles (no seam, no hole).
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
        for (std::size_t t = 0; t + 2 < mesh->indices.size(); t += 3)
            for (int k = 0; k < 3; ++k) {
                std::uint32_t i = mesh->indices[t + static_cast<std::size_t>(k)];
                std::uint32_t j = mesh->indices[t + static_cast<std::size_t>((k + 1) % 3)];
                // The smaller index goes first so that both directions of an edge count as one:
                // neighbours walking it as 5-2 and 2-5 both add to {2, 5}. A vertex duplicated
                // along a seam would leave edges with a count of 1.
                ++edges[{std::min(i, j), std::max(i, j)}];
            }
        for (const auto& [edge, count] : edges) ASSERT_EQ(count, 2) << edge.first << "-" << edge.second;
        // contactCut times radius times flatten, 0.4 * 0.2 * 0.5 = 0.04, so the highest point has
        // to lie between 0.04 and 0.05.
        const float cut = 0.4f * 0.2f * 0.5f;
        EXPECT_GT(mesh->GetBounds().Max().y, cut) << "pressed, not cut: the squashed top stays closed";
        EXPECT_LT(mesh->GetBounds().Max().y, cut + 0.01f) << "nearly flat on the side that sticks";
    }
}

class HoofMeshTest : public ContentFixture {};

TEST_F(HoofMeshTest, TheSoleIsHitFromBelowWhereItsTextureCoordinatesSay) {
    // These outline values must match the HoofOutlineParams set below. The test compares the mesh
    // with an outline built separately, and a change to only one of them would shift the expected
    // coordinates.
    const char* doc = R"({"type": "HoofMesh", "outline": {"width": 1.1, "length": 1.2, "uvMargin": 0.05}})";
    Write("h", doc);
    auto mesh = Load<Mesh>("h");
    ASSERT_TRUE(mesh);
    for (const Vector2& uv : mesh->uvs) {
        ASSERT_GE(uv.x, 0.0f);
        ASSERT_LE(uv.x, 1.0f);
        ASSERT_GE(uv.y, 0.0f);
        ASSERT_LE(uv.y, 1.0f);
    }
    engine::GameObject* go = tw.scene().CreateGameObject("Hoof");
    // The object is left at its default transform, so the outline's x and z can be used directly
    // as world coordinates for the rays.
    go->AddComponent<engine::MeshCollider>()->SetSharedMesh(mesh);
    contentgen::HoofOutlineParams params;
    params.width = 1.1f;
    params.length = 1.2f;
    params.uvMargin = 0.05f;
    const contentgen::HoofOutline outline(params);
    int inside = 0;
    for (float x = -0.6f; x <= 0.6f; x += 0.05f)
        for (float z = -0.65f; z <= 0.65f; z += 0.05f) {
            // Keeps off the rim, where a ray could graze the edge between sole and wall and the
            // result would hang on rounding.
            if (outline.NormalizedRadius(x, z) > 0.97f) continue;
            ++inside;
            engine::RaycastHit hit;
            // Fatal on a miss, because the checks that follow read the hit.
            ASSERT_TRUE(engine::Physics::Raycast(engine::Ray(Vector3(x, -1.0f, z), Vector3(0, 1, 0)), hit))
                << "the sole at (" << x << ", " << z << ") faces down";
            EXPECT_LT(hit.normal.y, 0.0f);
            // The hit's coordinate is interpolated across the triangle that was struck, so this
            // ties the mesh's uvs to ToUv between the vertices as well as at them.
            const Vector2 want = outline.ToUv(x, z);
            EXPECT_NEAR(hit.textureCoord.x, want.x, 1e-4f);
            EXPECT_NEAR(hit.textureCoord.y, want.y, 1e-4f);
            // From above, the coronet closes the hoof (seen from the leg's side).
            if (outline.NormalizedRadius(x, z) < 0.6f) {
                EXPECT_TRUE(
                    engine::Physics::Raycast(engine::Ray(Vector3(x, 2.0f, z), Vector3(0, -1, 0)), hit));
            }
        }
    // The grid has roughly 25 by 27 points. This makes sure the rim test above did not skip so
    // many that the loop proved little.
    EXPECT_GT(inside, 300);
    // From the side the wall is hit; a ray beside the hoof misses it.
    engine::RaycastHit hit;
    EXPECT_TRUE(engine::Physics::Raycast(engine::Ray(Vector3(-2.0f, 0.2f, 0.0f), Vector3(1, 0, 0)), hit));
    EXPECT_FALSE(engine::Physics::Raycast(engine::Ray(Vector3(-2.0f, 0.2f, 0.9f), Vector3(1, 0, 0)), hit));
}

/// The texels whose centres lie in a sole triangle (a face of `mesh` whose front looks down).
std::vector<bool> SoleCoverage(const Mesh& mesh, int width, int height) {
    // Row by row, with texel (x, y) at y * width + x; the caller indexes it the same way.
    std::vector<bool> covered(static_cast<std::size_t>(width * height), false);
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
        const Vector3 n =
            glm::cross(mesh.positions[i1] - mesh.positions[i0], mesh.positions[i2] - mesh.positions[i0]);
        // Drops the walls and the top, whose uvs could otherwise mark texels that are not part of
        // the sole.
        if (n.y >= 0.0f) continue;
        // From here on the corners are in texel units, so a uv of 0.5 on a mask 40 wide becomes
        // 20.
        const Vector2 a = mesh.uvs[i0] * Vector2(width, height), b = mesh.uvs[i1] * Vector2(width, height),
                      c = mesh.uvs[i2] * Vector2(width, height);
        // Twice the triangle's signed area. The sign is kept on purpose: dividing by it makes the
        // weights below positive inside the triangle whichever way it is wound in uv space.
        const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (std::fabs(area) < 1e-9f) continue;
        // The bounding box is clamped to the texture, which keeps the index in range for corners
        // lying on its border. A texel too many at the far side does no harm, since the weights
        // decide.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const Vector2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                // Barycentric weights of the texel's centre. With a = (0, 0), b = (4, 0), c = (0,
                // 4) the area term is 16, and the centre (0.5, 0.5) gives w0 = 12 / 16 = 0.75, w1
                // = 2 / 16 = 0.125 and w2 = 0.125, so it is covered.
                const float w0 = ((b.x - p.x) * (c.y - p.y) - (c.x - p.x) * (b.y - p.y)) / area;
                const float w1 = ((c.x - p.x) * (a.y - p.y) - (a.x - p.x) * (c.y - p.y)) / area;
                const float w2 = 1.0f - w0 - w1;
                // The small tolerance stops a centre lying on an edge shared by two triangles from
                // being rejected by both through rounding.
                if (w0 >= -1e-4f && w1 >= -1e-4f && w2 >= -1e-4f)
                    covered[static_cast<std::size_t>(y * width + x)] = true;
            }
    }
    return covered;
}

TEST_F(HoofMeshTest, TheLevelsDustLiesOnlyOnTheSoleOfTheirHoof) {
    if (!UseRealContent()) GTEST_SKIP() << "STABLEHAND_CONTENT is not set";
    const std::pair<const char*, const char*> pairs[] = {{"textures/dust_mask_1", "meshes/hoof_1"},
                                                         {"textures/dust_mask_2", "meshes/hoof_2"}};
    for (const auto& [maskId, meshId] : pairs) {
        SCOPED_TRACE(maskId);
        auto mask = Load<Texture2D>(maskId);
        auto mesh = Load<Mesh>(meshId);
        ASSERT_TRUE(mask && mesh);
        const int w = mask->Width(), h = mask->Height();
        // Built at the mask's own size, so each entry answers for exactly one texel.
        const std::vector<bool> covered = SoleCoverage(*mesh, w, h);
        double total = 0, onSole = 0;
        int stray = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The green channel is read as the amount of dust, from 0 for none to 1 for full.
                const float g = mask->GetPixel(x, y).g;
                total += static_cast<double>(g);
                if (covered[static_cast<std::size_t>(y * w + x)]) {
                    onSole += static_cast<double>(g);
                } else if (g > 0.0f) {
                    ++stray;
                    ADD_FAILURE() << "dust " << g << " at texel (" << x << ", " << y << "), where no sole is";
                }
                // Ends the whole test after the sixth stray texel, so that a badly misplaced mask
                // does not flood the log with a failure per texel.
                if (stray > 5) return;
            }
        // The bound is a quarter of the texel count: a 40 by 48 mask would need a dust sum above
        // 480. It keeps an empty mask from passing.
        EXPECT_GT(total, 0.5 * w * h * 0.5) << "a good half of the sole's texels carry dust";
        // With no stray texel both sums add the same values in the same order, so they can be
        // compared without a wider tolerance.
        EXPECT_DOUBLE_EQ(onSole, total);
    }
}

TEST_F(Generators, BrushesClearTheMiddleAndLeaveTheRim) {
    struct Case {
        float strength, hardness;
        int size;
    };
    // Covers even and odd sizes, a soft and a nearly hard edge, and a strength of 0, whose stamp
    // should leave the dirt alone even in the middle.
    const Case cases[] = {{1.0f, 0.3f, 32}, {1.0f, 0.9f, 16}, {0.4f, 0.0f, 31}, {0.0f, 0.5f, 8}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string id = "b/" + std::to_string(n++);
        Write(id, R"({"type": "Brush", "size": )" + std::to_string(c.size) + R"(, "strength": )" +
                      std::to_string(c.strength) + R"(, "hardness": )" + std::to_string(c.hardness) + "}");
        auto brush = Load<Texture2D>(id);
        ASSERT_TRUE(brush);
        ASSERT_EQ(brush->Width(), c.size);
        ASSERT_EQ(brush->Height(), c.size);
        // For size 31 this is the true middle texel, 15; for size 32 it is 16, half a texel past
        // the centre. The tolerance below absorbs that offset along with 8-bit rounding.
        const int mid = c.size / 2;
        EXPECT_NEAR(brush->GetPixel(mid, mid).g, 1.0f - c.strength, 0.06f) << "the centre keeps 1 - strength";
        EXPECT_EQ(brush->GetPixel32(0, 0).g, 255) << "the corners leave the dirt";
        // From the centre outward the stamp only gets weaker.
        for (int x = mid; x + 1 < c.size; ++x)
            EXPECT_LE(brush->GetPixel32(x, mid).g, brush->GetPixel32(x + 1, mid).g);
        EXPECT_EQ(brush->GetPixel32(mid, mid).r, brush->GetPixel32(mid, mid).g) << "grey";
    }
}

TEST_F(Generators, BadParametersFailAtTheirPlace) {
    struct Case {
        const char* json;
        // Only has to occur somewhere in the error text, so a row may leave off the end of the
        // message, as the uvMargin one does.
        const char* message;
    };
    const Case cases[] = {
        {R"({"type": "HorseBodyMesh", "part": "wing"})", "/part: unknown part \"wing\""},
        {R"({"type": "HorseBodyMesh", "rig": "gallop"})", "/rig: unknown rig \"gallop\""},
        {R"({"type": "GrinderMesh", "part": "handle"})", "/part: unknown part \"handle\""},
        {R"({"type": "StableMesh", "part": "roof"})", "/part: unknown part \"roof\""},
        {R"({"type": "HoofMesh", "rings": 2})", "/rings: expected a value from 4 to 256, got 2"},
        {R"({"type": "HoofMesh", "outline": {"uvMargin": 0.5}})",
         "/outline/uvMargin: expected a value from 0 to 0.25"},
        {R"({"type": "MudLumpMesh", "subdivisions": 9})",
         "/subdivisions: expected a value from 0 to 5, got 9"},
        {R"({"type": "DustMask", "shape": "star"})", "/shape: unknown shape \"star\""},
        {R"({"type": "DustMask", "width": 0})", "/width: expected a value from 1 to 4096, got 0"},
        {R"({"type": "Brush", "radiuss": 0.3})", "radiuss"},
        {R"({"type": "SpatulaMesh", "bladeColor": "red"})", "/bladeColor"},
        {R"({"type": "TubeMesh", "segments": 2})", "/segments: expected a value from 6 to 512, got 2"},
        {R"({"type": "CoatTexture", "pattern": "stripes"})", "/pattern: unknown pattern \"stripes\""},
        {R"({"type": "CoatMask", "minDirt": 2})", "/minDirt: expected a value from 0 to 1, got 2"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string id = "bad/" + std::to_string(n++);
        Write(id, c.json);
        // The document is requested as the kind of resource its generator makes, so that the error
        // comes from the bad parameter. A row for another texture generator needs its name added
        // here.
        const bool texture = std::string(c.json).find("DustMask") != std::string::npos ||
                             std::string(c.json).find("Brush") != std::string::npos ||
                             std::string(c.json).find("Coat") != std::string::npos;
        const std::string error = texture ? LoadError<Texture2D>(id) : LoadError<Mesh>(id);
        // LoadError gives an empty string when the load succeeds, so a bad document that is
        // accepted fails here too.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find(id + ".json"), std::string::npos) << "names the file: " << error;
    }
}

// Every range in the table is enforced at its member, just below its lowest and just above its
// highest value, for the generator it names.
TEST_F(Generators, EveryTabledRangeFailsOutsideItself) {
    // The names are set between spaces, and the lookup adds spaces as well, so that only a whole
    // type name matches. A type missing from this list is loaded as a mesh.
    const std::string textures = " DustMask Brush Icon SolarCells CoatTexture CoatMask ";
    int n = 0;
    for (const contentgen::ParamRange& range : contentgen::ParamRanges()) {
        // Steps one whole unit past each end: a range from 4 to 256 is tried with 3 and 257.
        for (const double value : {range.lo - 1, range.hi + 1}) {
            // The member as JSON: a number, or an array of that number; nested under its path.
            std::string member = contentgen::loading::Number(value);
            // Zero components means a plain number. Otherwise every element gets the bad value, so
            // two components with -1 give [-1, -1].
            if (range.components > 0) {
                std::string array = "[" + member;
                for (int i = 1; i < range.components; ++i) array += ", " + member;
                member = array + "]";
            }
            // The pointer is taken from the full path here, before the loop shortens it. For
            // outline/uvMargin and 1.25 the loop wraps the value as {"uvMargin": 1.25} and cuts
            // the path to outline, and the line after it adds the type and that outer member.
            std::string path = range.path, json = member, pointer = "/" + path;
            for (std::size_t slash; (slash = path.rfind('/')) != std::string::npos; path.resize(slash))
                json = "{\"" + path.substr(slash + 1) + "\": " + json + "}";
            json = R"({"type": ")" + std::string(range.type) + R"(", ")" + path + "\": " + json + "}";
            // With every element out of range, the error is expected at the first one.
            if (range.components > 0) pointer += "/0";
            SCOPED_TRACE(json);

            const std::string id = "range/" + std::to_string(n++);
            Write(id, json);
            const bool texture = textures.find(" " + std::string(range.type) + " ") != std::string::npos;
            const std::string error = texture ? LoadError<Texture2D>(id) : LoadError<Mesh>(id);
            // The limits and the value go through the same Number function that wrote the JSON, so
            // the expected text does not depend on how a double is printed.
            const std::string expected =
                pointer + ": expected a value from " + contentgen::loading::Number(range.lo) + " to " +
                contentgen::loading::Number(range.hi) + ", got " + contentgen::loading::Number(value);
            EXPECT_NE(error.find(expected), std::string::npos) << error;
        }
    }
    // Each range adds two documents, so this needs at least 76 ranges and fails if the table is
    // empty or largely lost.
    EXPECT_GT(n, 150) << "the table lists the generators' ranges";
}

}  // namespace
}  // namespace content_test
