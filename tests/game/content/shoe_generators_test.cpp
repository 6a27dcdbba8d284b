// The horseshoe stage's generators: the same document gives the same mesh; the shoe lies on the
// hoof's rim, inside its outline, with its holes in the band on both branches; its outline (the
// ghost) is the same band, flat; bad parameters fail at their JSON pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/generators/hoof_shape.h"
#include "content/generators/shoe_meshes.h"
#include "content_fixture.h"

namespace content_test {
namespace {

using engine::Mesh;
using engine::Vector3;

// The empty subclass gives these tests a suite name of their own, and gtest builds a fresh fixture
// object for each of them.
class ShoeGenerators : public ContentFixture {};

TEST_F(ShoeGenerators, TheSameDocumentGivesTheSameMesh) {
    const char* docs[] = {
        R"({"type": "HorseshoeMesh", "holesPerBranch": 3})",
        R"({"type": "HorseshoeMesh", "part": "ghost", "outline": {"width": 1.08}})",
        R"({"type": "NailMesh", "length": 0.4})",
        R"({"type": "HammerMesh", "headLength": 0.3})",
    };
    // Numbers the ids. The two names below are initialised left to right and only the second one
    // increments n, so the first document gets same/a0 and same/b0, the next same/a1 and same/b1.
    int n = 0;
    for (const char* doc : docs) {
        SCOPED_TRACE(doc);
        const std::string a = "same/a" + std::to_string(n), b = "same/b" + std::to_string(n++);
        // One text goes out under two ids so that the loads are of two separate documents; loading
        // one id twice could end up comparing a mesh with itself.
        Write(a, doc);
        Write(b, doc);
        auto ma = Load<Mesh>(a), mb = Load<Mesh>(b);
        ASSERT_TRUE(ma && mb);
        // Two empty meshes would compare equal, so a generator that built nothing would pass the
        // checks below.
        ASSERT_FALSE(ma->indices.empty());
        EXPECT_EQ(ma->positions, mb->positions);
        EXPECT_EQ(ma->indices, mb->indices);
        EXPECT_EQ(ma->colors, mb->colors);
    }
}

// A shoe that stuck out past the hoof's wall, or floated off the rim, would show at once.
TEST_F(ShoeGenerators, TheShoeLiesOnTheRimInsideTheOutlineWithItsHolesInTheBand) {
    // The mesh is built from json, while the outline, thickness and holes it is measured against
    // come from params. Both must state the same values, so change them together.
    struct Case {
        const char* json;
        contentgen::HorseshoeMeshParams params;
    };
    // Left at the struct's defaults and paired with a document that sets nothing, so this case
    // also needs the loader's defaults to agree with the struct's.
    contentgen::HorseshoeMeshParams narrow;
    contentgen::HorseshoeMeshParams broad;
    broad.outline.width = 1.08f;
    broad.outline.length = 1.12f;
    broad.outline.heelNarrowing = 0.14f;
    broad.web = 0.17f;
    broad.holesPerBranch = 3;
    const Case cases[] = {
        {R"({"type": "HorseshoeMesh"})", narrow},
        {R"({"type": "HorseshoeMesh", "outline": {"width": 1.08, "length": 1.12, "heelNarrowing": 0.14}, "web": 0.17,
             "holesPerBranch": 3})",
         broad},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string id = "shoe/" + std::to_string(n++);
        Write(id, c.json);
        auto shoe = Load<Mesh>(id);
        ASSERT_TRUE(shoe);
        const contentgen::HoofOutline outline(c.params.outline);
        // The start values keep a misplaced mesh from passing: highest starts below the rim, so a
        // shoe lying wholly under it reports its real top instead of 0, and a mesh without
        // vertices fails at -1.
        float lowest = 0.0f, highest = -1.0f, outermost = 0.0f;
        for (const Vector3& p : shoe->positions) {
            lowest = std::min(lowest, p.y);
            highest = std::max(highest, p.y);
            outermost = std::max(outermost, outline.NormalizedRadius(p.x, p.z));
        }
        EXPECT_FLOAT_EQ(highest, 0.0f) << "the top face sits on the rim";
        EXPECT_NEAR(lowest, -c.params.thickness, 0.005f);
        EXPECT_LE(outermost, 1.001f) << "nothing sticks out past the hoof's outline";
        EXPECT_GT(outermost, 0.97f) << "the shoe covers the wall's edge";

        // These are computed from the params, not read back from the loaded mesh.
        const std::vector<Vector3> holes = contentgen::HorseshoeNailHoles(c.params);
        // Stops the test on a wrong count, because the mirror check below indexes i + half and
        // relies on two equal halves.
        ASSERT_EQ(static_cast<int>(holes.size()), 2 * c.params.holesPerBranch);
        for (std::size_t i = 0; i < holes.size(); ++i) {
            const Vector3& h = holes[i];
            EXPECT_FLOAT_EQ(h.y, -c.params.thickness);
            const float r = outline.NormalizedRadius(h.x, h.z);
            EXPECT_LT(r, 0.97f) << "hole " << i << " is in the band, inside the outer edge";
            EXPECT_GT(r, 0.6f) << "hole " << i << " is in the band, outside the inner edge";
            EXPECT_GT(h.z, 0.0f) << "hole " << i << " lies toward the toe, short of the heel opening";
            // The branches mirror each other: hole i of the +X branch and of the -X one.
            const std::size_t half = holes.size() / 2;
            // The +X branch fills the first half of the list. With three holes per branch there
            // are six, half is 3, and hole 0 pairs with hole 3, hole 2 with hole 5. Stopping at
            // half keeps i + half in range.
            if (i < half) {
                EXPECT_GT(h.x, 0.0f);
                EXPECT_NEAR(h.x, -holes[i + half].x, 1e-4f);
                EXPECT_NEAR(h.z, holes[i + half].z, 1e-4f);
            }
        }
    }
}

TEST_F(ShoeGenerators, TheOutlineIsTheShoesBandLaidFlat) {
    Write("band/shoe", R"({"type": "HorseshoeMesh"})");
    Write("band/ghost", R"({"type": "HorseshoeMesh", "part": "ghost"})");
    auto shoe = Load<Mesh>("band/shoe");
    auto ghost = Load<Mesh>("band/ghost");
    ASSERT_TRUE(shoe && ghost);
    const engine::Bounds& s = shoe->GetBounds();
    const engine::Bounds& g = ghost->GetBounds();
    // Equal centres and extents in x and z mean both meshes fill the same rectangle seen from
    // above; y is left out because the ghost has no thickness to match.
    EXPECT_NEAR(g.center.x, s.center.x, 1e-4f);
    EXPECT_NEAR(g.center.z, s.center.z, 1e-4f);
    EXPECT_NEAR(g.extents.x, s.extents.x, 1e-4f);
    EXPECT_NEAR(g.extents.z, s.extents.z, 1e-4f);
    // Extents are half sizes, so this allows a total height of just under 0.01.
    EXPECT_LT(g.extents.y, 0.005f) << "flat";
    EXPECT_LT(g.center.y, 0.0f) << "just below the rim, so the sole does not hide it";
}

TEST_F(ShoeGenerators, BadParametersFailAtTheirPlace) {
    // The message is a fragment of the expected error. Some stop at "to", which leaves the upper
    // limit free to change without breaking the test.
    struct Case {
        const char* json;
        const char* message;
    };
    // Apart from the bad value each document should be valid, or another error could come first.
    // Four holes per branch are within the 0 to 8 of the case before, so it is the spacing that
    // must be refused.
    const Case cases[] = {
        {R"({"type": "HorseshoeMesh", "part": "clip"})", "/part: unknown part \"clip\""},
        {R"({"type": "HorseshoeMesh", "web": 0.6})", "/web: expected a value from 0.01 to"},
        {R"({"type": "HorseshoeMesh", "holesPerBranch": 9})",
         "/holesPerBranch: expected a value from 0 to 8, got 9"},
        {R"({"type": "HorseshoeMesh", "holesPerBranch": 4, "holeSpacing": 1.0})",
         "/holeSpacing: expected a value from 0 to"},
        {R"({"type": "HorseshoeMesh", "outline": {"heelNarrowing": 2}})", "/outline/heelNarrowing"},
        {R"({"type": "NailMesh", "shankSize": 0.2})", "/shankSize: expected a value from 0.001 to 0.07"},
        {R"({"type": "HammerMesh", "handleLength": 0})",
         "/handleLength: expected a value from 0.01 to 100, got 0"},
        {R"({"type": "HammerMesh", "faceColour": "#ffffff"})", "faceColour"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string id = "bad/" + std::to_string(n++);
        Write(id, c.json);
        const std::string error = LoadError<Mesh>(id);
        // The fragment may stand anywhere in the error, and the whole error is printed when it is
        // absent.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find(id + ".json"), std::string::npos) << "names the file: " << error;
    }
}

}  // namespace
}  // namespace content_test
