// Bad content for the engine's types fails with the file, the JSON pointer and what was expected,
// and a broken resource referenced from a scene names the resource's file and where it was used.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/scene.h"
#include "fixture.h"

namespace content_test {
namespace {

// Feeds broken content to the asset database and checks the error that comes back. The table test
// writes each row's text under the temporary root, loads it by id and compares the error's file,
// JSON pointer and part of its message. A second test breaks a mesh that a scene refers to and
// compares the whole error text, including the place of use. The last one loads damaged files that
// are not JSON, where the pointer stays empty. Rows of a table share one fixture, so files and
// cache carry over from row to row unless cleared.
struct ErrorCase {
    const char* label;
    // Has to end in ".json": the test cuts five characters off to get the id.
    const char* file;  // written under the root, and loaded (as a scene when under scenes/)
    const char* text;
    // Compared in full. It is empty when the error concerns the document as a whole, such as a
    // mesh whose indices do not fit its positions.
    const char* pointer;
    const char* message;  // a part of the message
};

// Array indices in the pointers count from 0: "/bursts/1/count" is the second burst, so the valid
// first one must be passed over. In "index 2 is 7, beyond 3 positions", 2 is the place in the
// index list and 7 the value found there, where only 0 to 2 would fit.
const ErrorCase kCases[] = {
    {"wrong field type on a component", "scenes/s.json",
     R"({"type": "Scene", "roots": [{"components": [{"type": "SphereCollider", "radius": "big"}]}]})",
     "/roots/0/components/0/radius", "expected a number, got a string (\"big\")"},
    {"misspelt component field", "scenes/s.json",
     R"({"type": "Scene", "roots": [{"components": [{"type": "Camera", "fov": 50}]}]})",
     "/roots/0/components/0/fov",
     "unknown field \"fov\" of Camera (its fields: fieldOfView, near, far, isMain, backgroundColor)"},
    {"wrong element in a nested struct list", "scenes/s.json",
     R"({"type": "Scene", "roots": [{"components": [{"type": "ParticleSystem",
         "bursts": [{"count": 3}, {"count": 2.5}]}]}]})",
     "/roots/0/components/0/bursts/1/count", "expected an integer"},
    {"asset of another type", "scenes/s.json",
     R"({"type": "Scene", "roots": [{"components": [{"type": "MeshRenderer",
         "material": {"type": "Texture", "generator": "solid"}}]}]})",
     "/roots/0/components/0/material", "the inline asset is a Texture, expected a Material"},
    {"unknown mesh generator", "meshes/m.json", R"({"type": "Mesh", "generator": "torus", "radius": 1})",
     "/generator", "unknown generator \"torus\" (known: quad, box, uvSphere, icosphere, cylinder)"},
    {"parameter of another generator", "meshes/m.json",
     R"({"type": "Mesh", "generator": "box", "radius": 1})", "/radius",
     "unknown field \"radius\" of Mesh generator \"box\" (its fields: size)"},
    {"segment count out of range", "meshes/m.json",
     R"({"type": "Mesh", "generator": "cylinder", "segments": 2})", "/segments",
     "expected a value from 3 to 1024, got 2"},
    {"mesh with neither form", "meshes/m.json", R"({"type": "Mesh", "size": [1, 1, 1]})", "",
     "a Mesh needs a \"generator\""},
    {"explicit mesh with a bad index", "meshes/m.json",
     R"({"type": "Mesh", "positions": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "indices": [0, 1, 7]})", "",
     "bad mesh: index 2 is 7, beyond 3 positions"},
    {"unknown texture generator", "textures/t.json", R"({"type": "Texture", "generator": "plasma"})",
     "/generator", "unknown generator \"plasma\" (known: solid, gradient, checker, noise, radial)"},
    {"texture too small", "textures/t.json", R"({"type": "Texture", "generator": "solid", "width": 0})",
     "/width", "expected a value from 1 to 8192, got 0"},
    {"material texture that is missing", "materials/m.json",
     R"({"type": "Material", "textures": {"Mask": "textures/none"}})", "/textures/Mask", "textures/none"},
    {"material colour of the wrong kind", "materials/m.json",
     R"({"type": "Material", "colors": {"_Color": 1}})", "/colors/_Color", "expected a colour"},
    {"material key it does not have", "materials/m.json", R"({"type": "Material", "shaders": "Lit"})",
     "/shaders", "unknown key \"shaders\""},
    {"unknown preset", "sounds/s.json", R"({"type": "Sound", "preset": "moo"})", "/preset",
     "unknown preset \"moo\" (known: scrape, scrape_stop"},
    {"unknown waveform name", "sounds/s.json", R"({"type": "Sound", "layers": [{"waveform": "sinus"}]})",
     "/layers/0/waveform",
     "expected one of sine, square, saw, triangle, white_noise, pink_noise, brown_noise, got a string "
     "(\"sinus\")"},
    {"enum as a number", "sounds/s.json", R"({"type": "Sound", "layers": [{"filters": [{"type": 1}]}]})",
     "/layers/0/filters/0/type", "expected one of low_pass, high_pass, band_pass"},
    {"sound too long", "sounds/s.json", R"({"type": "Sound", "length": 90})", "/length",
     "expected a value from 0 to 60, got 90"},
};

class ErrorsTest : public ContentTest {};

TEST_F(ErrorsTest, NameTheFileThePointerAndWhatWasExpected) {
    for (const ErrorCase& c : kCases) {
        SCOPED_TRACE(c.label);
        // Several rows write the same path with different text, so nothing cached under that id by
        // an earlier row may answer for this one.
        db().ClearCache();
        Write(c.file, c.text);
        std::string id = c.file;
        // "scenes/s.json" has 13 characters and becomes the 8 of "scenes/s".
        id.resize(id.size() - 5);  // without ".json"
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        const bool scene = id.rfind("scenes/", 0) == 0;
        const std::size_t objectsBefore = tw_.scene().Roots().size();
        // The two loads are handled in separate scopes, so the error is copied out here to outlive
        // the result it came from.
        std::optional<ContentError> error;
        if (scene) {
            auto r = db().LoadScene(id);
            if (!r.Ok()) error = r.Error();
        } else {
            auto r = db().LoadAny(id);
            if (!r.Ok()) error = r.Error();
        }
        // Fatal, because the checks below read through the optional; a row that loads cleanly ends
        // the test and the rows after it do not run.
        ASSERT_TRUE(error.has_value()) << "loaded without an error";
        EXPECT_EQ(error->File(), PathOf(c.file));
        EXPECT_EQ(error->Pointer(), c.pointer);
        // A substring is enough, which lets a row quote just the start of a long list, as the
        // preset row does.
        EXPECT_NE(error->Message().find(c.message), std::string::npos) << error->what();
        EXPECT_EQ(tw_.scene().Roots().size(), objectsBefore) << "nothing is built from a failed scene";
    }
}

TEST_F(ErrorsTest, ABrokenResourceNamesItsOwnFileAndWhereItWasReferenced) {
    Write("meshes/bad.json", R"({"type": "Mesh", "generator": "torus"})");
    // The faulty reference sits under the second root, so the expected pointer starts with
    // /roots/1 and a position that was always 0 would be noticed.
    Write("scenes/s.json", R"({"type": "Scene", "roots": [{"name": "A"}, {"name": "B",
        "components": [{"type": "MeshRenderer", "mesh": "meshes/bad"}]}]})");
    auto r = db().LoadScene("scenes/s");
    ASSERT_FALSE(r.Ok());
    // File and pointer describe the mesh, where the mistake is; the scene shows up only in the
    // full text below.
    EXPECT_EQ(r.Error().File(), PathOf("meshes/bad.json"));
    EXPECT_EQ(r.Error().Pointer(), "/generator");
    // Compared whole to fix the layout: file, pointer, message, then the referring file and the
    // pointer inside it.
    EXPECT_EQ(r.ErrorText(),
              PathOf("meshes/bad.json") +
                  ": /generator: unknown generator \"torus\" (known: quad, box, uvSphere, icosphere, "
                  "cylinder); referenced from " +
                  PathOf("scenes/s.json") + " at /roots/1/components/0/mesh");
}

TEST_F(ErrorsTest, BrokenFilesOfRegisteredExtensionsNameTheFile) {
    struct Case {
        const char* file;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"meshes/broken.obj", "v 0 0 0\nv 1 0 0\n\nf 1 2 9\n", "line 4: position index 9 is out of range"},
        {"textures/broken.png", "not a png at all", "not a PNG image"},
        {"sounds/broken.wav", "just some text", "not a RIFF WAVE file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Write(c.file, c.text);
        std::string id = c.file;
        // Each of these extensions is four characters long with its dot; a longer one would need a
        // different cut.
        id.resize(id.size() - 4);
        auto r = db().LoadAny(id);
        ASSERT_FALSE(r.Ok());
        EXPECT_EQ(r.Error().File(), PathOf(c.file));
        // There is no JSON to point into, so any position, like the OBJ line number, has to be in
        // the message.
        EXPECT_EQ(r.Error().Pointer(), "");
        EXPECT_NE(r.Error().Message().find(c.message), std::string::npos) << r.ErrorText();
    }
}

}  // namespace
}  // namespace content_test
