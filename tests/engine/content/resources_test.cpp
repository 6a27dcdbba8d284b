// The resource loaders on their own: meshes (generators, explicit arrays, OBJ files), textures
// (generators, PNG files), sounds (synthesiser parameters, presets, WAV files).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/synth.h"
#include "engine/audio/wav.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/obj_mesh.h"
#include "engine/render/png.h"
#include "engine/render/texture.h"
#include "fixture.h"

namespace content_test {
namespace {

using ResourceTest = ContentTest;

// Opens in binary mode so that the bytes come back exactly as stored, NULs included; the chunk
// test below cuts the result at fixed offsets. A file that can't be opened gives an empty string
// rather than an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// --- meshes ---

TEST_F(ResourceTest, MeshGeneratorsPassTheirParameters) {
    struct Case {
        const char* json;
        std::shared_ptr<Mesh> expected;
    };
    // Each expected mesh comes from calling the generator directly, so the loop can compare vertex
    // data exactly, without tolerances: the loader has to hand over the very same arguments.
    const Case cases[] = {
        {R"({"type": "Mesh", "generator": "quad", "size": [3, 2]})", primitives::Quad(Vector2(3, 2))},
        {R"({"type": "Mesh", "generator": "box", "size": [1, 2, 3]})", primitives::Box(Vector3(1, 2, 3))},
        {R"({"type": "Mesh", "generator": "uvSphere", "radius": 2, "longitudeSegments": 5, "latitudeSegments": 3})",
         primitives::UVSphere(2, 5, 3)},
        {R"({"type": "Mesh", "generator": "icosphere", "radius": 1.5, "subdivisions": 0})",
         primitives::Icosphere(1.5f, 0)},
        {R"({"type": "Mesh", "generator": "cylinder", "radius": 0.25, "height": 4, "segments": 7})",
         primitives::Cylinder(0.25f, 4, 7)},
        // Parameters left out keep the generator's defaults.
        {R"({"type": "Mesh", "generator": "uvSphere"})", primitives::UVSphere()},
        {R"({"type": "Mesh", "generator": "cylinder", "height": 1})", primitives::Cylinder(0.5f, 1.0f)},
    };
    // Gives each case its own id (meshes/m0, meshes/m1 and so on), so no case can be answered with
    // a mesh loaded for an earlier one.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string id = "meshes/m" + std::to_string(n++);
        Write(id + ".json", c.json);
        auto mesh = MustLoad<Mesh>(id);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->positions, c.expected->positions);
        EXPECT_EQ(mesh->normals, c.expected->normals);
        EXPECT_EQ(mesh->uvs, c.expected->uvs);
        EXPECT_EQ(mesh->indices, c.expected->indices);
        // The JSON has no "name", so the mesh takes the last part of its id. Dropping the 7
        // characters of "meshes/" turns "meshes/m0" into "m0".
        EXPECT_EQ(mesh->name, id.substr(7));
    }
}

TEST_F(ResourceTest, ExplicitMeshKeepsItsArraysAndComputesWhatIsMissing) {
    // The colours mix hex strings with a number array on purpose: both notations have to work
    // within one list. "normals" is left out so that the loader must compute them.
    Write("meshes/tri.json", R"({"type": "Mesh", "name": "Wedge",
        "positions": [[0, 0, 0], [0, 2, 0], [2, 0, 0]],
        "uvs": [[0, 0], [0, 1], [1, 0]],
        "colors": ["#ff0000", "#00ff00", [0, 0, 1, 0.5]],
        "indices": [0, 1, 2]})");
    auto mesh = MustLoad<Mesh>("meshes/tri");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->name, "Wedge");
    EXPECT_EQ(mesh->positions[1], Vector3(0, 2, 0));
    EXPECT_EQ(mesh->uvs[2], Vector2(1, 0));
    EXPECT_EQ(mesh->colors[2], Color(0, 0, 1, 0.5f));
    EXPECT_EQ(mesh->indices, (std::vector<std::uint32_t>{0, 1, 2}));
    // No normals given: the front normal of the clockwise triangle (toward -Z) on every vertex.
    ASSERT_EQ(mesh->normals.size(), 3u);
    // The edges from vertex 0 are (0, 2, 0) and (2, 0, 0). Their cross product is (0, 0, -4),
    // which normalises to (0, 0, -1).
    for (const Vector3& nrm : mesh->normals) EXPECT_EQ(nrm, Vector3(0, 0, -1));
    EXPECT_EQ(mesh->GetBounds().Min(), Vector3(0, 0, 0));
    EXPECT_EQ(mesh->GetBounds().Max(), Vector3(2, 2, 0));
}

TEST_F(ResourceTest, ObjFileIsReadMirroredIntoTheLeftHandedWorld) {
    // A quad (cut in two) and a triangle written with negative indices; the quad's corners carry
    // uvs and normals, the triangle only positions, so normals are computed for the whole mesh.
    Write("meshes/part.obj", R"(# exported
o Part
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 1
s off
usemtl skin
f 1/1/1 2/2/1 3/3/1 4/4/1
v 0 0 1
v 1 0 1
v 0 1 1
f -3 -2 -1
)");
    // When the last face is read there are 7 positions, so -3 -2 -1 mean positions 5, 6 and 7, the
    // three just above it. The quad is face 1 2 3 4 and gives two triangles, which makes three in
    // all.
    auto mesh = MustLoad<Mesh>("meshes/part");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->name, "part");
    ASSERT_EQ(mesh->TriangleCount(), 3u);
    EXPECT_EQ(mesh->positions.size(), 7u) << "the quad's 4 corners are shared by its two triangles";
    ASSERT_EQ(mesh->uvs.size(), 7u);
    // The vertices keep the order in which the file's corners first use them, so the third corner
    // is still at index 2 and the separate triangle starts at index 4.
    EXPECT_EQ(mesh->positions[2], Vector3(1, 1, 0));
    EXPECT_EQ(mesh->uvs[2], Vector2(1, 1));
    EXPECT_EQ(mesh->positions[4], Vector3(0, 0, -1)) << "z is negated";
    EXPECT_EQ(mesh->uvs[4], Vector2(0, 0)) << "a corner without uv in a file with uvs";
    // Every triangle's front normal points where the file's did, mirrored: (0, 0, 1) becomes -Z.
    for (std::size_t t = 0; t < mesh->TriangleCount(); ++t) {
        // Negating z alone would not pass here. The quad lies at z = 0, so its corners don't move
        // and its cross product would stay (0, 0, 1); the order of the indices has to be reversed
        // as well.
        const Vector3 a = mesh->positions[mesh->indices[3 * t]],
                      b = mesh->positions[mesh->indices[3 * t + 1]],
                      c = mesh->positions[mesh->indices[3 * t + 2]];
        EXPECT_EQ(math::Normalized(glm::cross(b - a, c - a)), Vector3(0, 0, -1)) << "triangle " << t;
    }
    EXPECT_EQ(mesh->normals[0], Vector3(0, 0, -1));
    EXPECT_EQ(mesh->GetBounds().Min(), Vector3(0, 0, -1));
}

TEST_F(ResourceTest, ObjReaderReportsTheLineOfAProblem) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Line numbers count from 1, and an index is checked against the positions read up to that
    // line. Index 0 is refused because OBJ counts from 1. In the last case each coordinate fits a
    // float, whose limit is about 3.4e38, but the cross product of the edges needs 3e38 * 3e38 =
    // 9e76 and becomes infinite. Problems of the whole file, such as having no faces, carry no
    // line number.
    const Case cases[] = {
        {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "line 3: position index 3 is out of range (2 positions so far)"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/4 2 3\n", "line 4: texture coordinate index 4 is out of range"},
        {"v 0 0\n", "line 1: a position needs x y z"},
        {"v 0 zero 0\n", "line 1: expected a number, got \"zero\""},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3: a face needs at least 3 corners"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 0\n", "line 4: expected a position index, got \"0\""},
        {"v 0 0 0\n# nothing else\n", "no faces"},
        // Finite as a double, infinite as the float it would become.
        {"v 0 0 1e39\n", "line 1: the number 1e39 is beyond the range of a float"},
        {"v 0 0 0\nvt 0.5 -1e39\n", "line 2: the number -1e39 is beyond the range of a float"},
        // In range, but the computed normal overflows: the finished mesh is checked too.
        {"v 0 0 0\nv 3e38 0 0\nv 0 3e38 0\nf 1 2 3\n", "normal 0 is not finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(ParseObj(c.text, "x", &error));
        // Compares only as much of the message as the case spells out, so an expected text may
        // stop before the details at the end. A message shorter than expected still fails, since
        // substr then returns all of it.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error);
    }
}

// --- textures ---

TEST_F(ResourceTest, NoiseTextureIsDeterministicForASeedAndTilesSeamlessly) {
    const std::string a = R"({"type": "Texture", "generator": "noise", "width": 64, "height": 32, "seed": 7,
                             "scale": 4, "octaves": 3})";
    Write("textures/a.json", a);
    Write("textures/same.json", a);
    std::string b = a;
    // The 9 characters replaced are exactly "seed": 7 with its quotes, so the two files differ in
    // the seed and nothing else.
    b.replace(b.find("\"seed\": 7"), 9, "\"seed\": 8");
    Write("textures/b.json", b);
    auto ta = MustLoad<Texture2D>("textures/a");
    auto same = MustLoad<Texture2D>("textures/same");
    auto tb = MustLoad<Texture2D>("textures/b");
    ASSERT_TRUE(ta && same && tb);
    // Also makes the pixel comparison below meaningful: if both ids gave the same object, it would
    // be equal to itself whatever the generator did.
    ASSERT_NE(ta, same) << "two files, two textures";
    EXPECT_EQ(ta->Width(), 64);
    EXPECT_EQ(ta->Height(), 32);
    EXPECT_EQ(ta->RawData(), same->RawData());
    EXPECT_NE(ta->RawData(), tb->RawData());

    // Grey levels: a real spread, and no jump across the edges larger than between neighbours
    // inside (the texture repeats, so a seam would show).
    int lo = 255, hi = 0, inside = 0, across = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The red channel stands for the grey level. lo and hi start at the wrong ends of the
            // range, so the first pixel sets both.
            const int v = ta->GetPixel32(x, y).r;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            // At x = 63 this reads column 64, which wraps round to column 0; the row above y = 31
            // wraps to row 0 in the same way. Those steps are the seam and go into across, the
            // others into inside.
            const int right = std::abs(ta->GetPixel32(x + 1, y).r - v);
            const int up = std::abs(ta->GetPixel32(x, y + 1).r - v);
            if (x == 63)
                across = std::max(across, right);
            else
                inside = std::max(inside, right);
            if (y == 31)
                across = std::max(across, up);
            else
                inside = std::max(inside, up);
        }
    }
    // Guards the seam check against a flat image, which would have no jumps anywhere and pass it
    // without proving anything.
    EXPECT_GT(hi - lo, 80);
    // One level of slack, because grey levels are whole numbers and equally steep steps can differ
    // by one after rounding.
    EXPECT_LE(across, inside + 1);
}

TEST_F(ResourceTest, TextureGeneratorsPaintWhatTheirParametersSay) {
    struct Probe {
        int x, y;
        Color32 expected;
    };
    struct Case {
        const char* json;
        std::vector<Probe> probes;
    };
    const Color32 white{255, 255, 255, 255}, black{0, 0, 0, 255}, red{255, 0, 0, 255}, clear{0, 0, 0, 0};
    // In the five-row gradient, row 2 is halfway from row 0 to row 4: 127.5, which must round up
    // to 128. The checker has 8 / 4 = 2 pixels to a cell, so (1, 1) is still in the first cell and
    // (2, 0) is in the next one. In the radial case the centres of (3, 3) and (4, 4) lie about 0.7
    // pixels from the middle and that of (6, 3) about 2.5, so the hard edge has to fall between
    // them.
    const Case cases[] = {
        {R"({"generator": "solid", "width": 3, "height": 2, "color": [1, 0, 0]})",
         {{0, 0, red}, {2, 1, red}}},
        // Default: black at the bottom row to white at the top row, exactly at both ends.
        {R"({"generator": "gradient", "width": 4, "height": 5})",
         {{0, 0, black}, {3, 0, black}, {0, 4, white}, {2, 2, Color32{128, 128, 128, 255}}}},
        {R"({"generator": "gradient", "width": 5, "height": 2, "direction": [1, 0], "from": "#ff0000", "to": "#ffffff"})",
         {{0, 1, red}, {4, 0, white}}},
        {R"({"generator": "checker", "width": 8, "height": 8, "cells": 4})",
         {{0, 0, white}, {1, 1, white}, {2, 0, black}, {0, 2, black}, {2, 2, white}, {7, 7, white}}},
        {R"({"generator": "radial", "width": 8, "height": 8, "hardness": 1, "radius": 0.25})",
         {{3, 3, white}, {4, 4, white}, {0, 0, clear}, {6, 3, clear}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string json = c.json;
        // Position 1 is just after the opening brace, so every case gets its "type" here and the
        // table need not repeat it.
        json.insert(1, R"("type": "Texture", )");
        const std::string id = "textures/t" + std::to_string(n++);
        Write(id + ".json", json);
        auto tex = MustLoad<Texture2D>(id);
        ASSERT_TRUE(tex);
        for (const Probe& p : c.probes) {
            const Color32 got = tex->GetPixel32(p.x, p.y);
            // The channels are 8-bit values, which a stream would print as characters; the int
            // casts make a failure show numbers.
            EXPECT_EQ(got, p.expected) << "at (" << p.x << ", " << p.y << "): " << int(got.r) << " "
                                       << int(got.g) << " " << int(got.b) << " " << int(got.a);
        }
    }
}

TEST_F(ResourceTest, PngFileKeepsItsPixelsWithTheBottomRowFirst) {
    // 3 × 2, written top row first as PNG stores it.
    const std::vector<std::uint8_t> top = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 0};
    // Each row is 3 pixels of 4 bytes, 12 in all. WritePng returns false unless it gets exactly
    // width * height * 4 bytes, here 24, so a wrong table stops the test at the ASSERT.
    const std::vector<std::uint8_t> bottom = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::vector<std::uint8_t> rgba = top;
    rgba.insert(rgba.end(), bottom.begin(), bottom.end());
    ASSERT_TRUE(WritePng(Prepare("textures/photo.png"), 3, 2, rgba));
    auto tex = MustLoad<Texture2D>("textures/photo");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->name, "photo");
    ASSERT_EQ(tex->Width(), 3);
    ASSERT_EQ(tex->Height(), 2);
    EXPECT_EQ(tex->GetPixel32(0, 0), (Color32{1, 2, 3, 4}));
    EXPECT_EQ(tex->GetPixel32(2, 0), (Color32{9, 10, 11, 12}));
    EXPECT_EQ(tex->GetPixel32(0, 1), (Color32{10, 20, 30, 255}));
    // Alpha is 0 here, yet the colour must survive: loading may neither premultiply nor clear
    // transparent pixels.
    EXPECT_EQ(tex->GetPixel32(2, 1), (Color32{70, 80, 90, 0}));

    // Too large to be content: refused before it is decoded.
    ASSERT_TRUE(WritePng(Prepare("textures/wide.png"), 8193, 1, std::vector<std::uint8_t>(8193 * 4, 7)));
    // One pixel over the limit in width only, so a single side is enough for refusal. Load is used
    // instead of MustLoad because the error itself is what gets examined.
    auto wide = db().Load<Texture2D>("textures/wide");
    ASSERT_FALSE(wide.Ok());
    EXPECT_EQ(wide.Error().Message(), "8193 x 1 pixels is larger than 8192 on a side");

    // A .json of the same id wins over the image.
    Write("textures/photo.json", R"({"type": "Texture", "generator": "solid", "width": 1, "height": 1})");
    // This id was already loaded from the PNG above. Without clearing the cache, that texture
    // could be returned again and the choice between the two files would not be tested.
    db().ClearCache();
    auto json = MustLoad<Texture2D>("textures/photo");
    ASSERT_TRUE(json);
    EXPECT_EQ(json->Width(), 1);
}

TEST_F(ResourceTest, PngChunksThatWouldMisleadTheDecoderAreRefused) {
    ASSERT_TRUE(WritePng(Prepare("textures/tiny.png"), 2, 2, std::vector<std::uint8_t>(16, 200)));
    const std::string bytes = ReadAll(Root() + "/textures/tiny.png");
    // A complete chunk without data: 4 bytes of length, 4 of type, 4 of checksum. The explicit
    // size 12 is needed because the text starts with NULs, and a string built from the pointer
    // alone would be empty.
    const std::string emptyIdat("\0\0\0\0IDAT\x35\xaf\x06\x1e", 12);
    // The 8-byte signature is followed by the IHDR chunk of 4 + 4 + 13 + 4 = 25 bytes, so the next
    // chunk starts at offset 33. The closing IEND chunk has no data and takes the last 12 bytes.
    // Both offsets rely on the file ending right after IEND.
    const std::size_t afterHeader = 8 + 25, iend = bytes.size() - 12;
    // The cut case keeps only the length and type of the empty chunk, so the refusal must not
    // depend on reading its checksum. In the last case the length bytes 40 00 00 00 are
    // big-endian, 0x40000000 = 1073741824.
    const struct {
        const char* name;
        std::string png;
        const char* problem;  // null: decoded
    } cases[] = {
        {"as written", bytes, nullptr},
        {"empty chunk first", bytes.substr(0, afterHeader) + emptyIdat + bytes.substr(afterHeader),
         "an empty IDAT chunk before any image data"},
        {"empty chunk first, cut after its header", bytes.substr(0, afterHeader) + emptyIdat.substr(0, 8),
         "an empty IDAT chunk before any image data"},
        {"empty chunk after the data", bytes.substr(0, iend) + emptyIdat + bytes.substr(iend), nullptr},
        {"bytes after the end", bytes + std::string(20, '\x7f'), nullptr},
        // 1 GB claimed by a file of a hundred bytes: refused before anything makes room for it.
        {"chunk past the end", bytes.substr(0, iend) + std::string("\x40\0\0\0IDAT", 8) + bytes.substr(iend),
         "a chunk of 1073741824 bytes runs past the end of the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto tex =
            DecodePng(reinterpret_cast<const std::uint8_t*>(c.png.data()), c.png.size(), "tiny", &error);
        // Holds in both directions: a case with a problem must give no texture, and a case without
        // one must give a texture. The accepted ones are then checked for their pixel, so extra
        // chunks or trailing bytes may not disturb the image.
        EXPECT_EQ(tex == nullptr, c.problem != nullptr) << error;
        if (c.problem) {
            EXPECT_EQ(error, std::string("not a PNG image this reader understands (") + c.problem + ")");
        }
        if (tex) {
            EXPECT_EQ(tex->GetPixel32(1, 1), (Color32{200, 200, 200, 200}));
        }
    }
}

TEST_F(ResourceTest, FileLoadersRefuseAFolderOrAFifoInAFilesPlace) {
    // LoadAny takes no type, which lets one loop cover all three loaders; the folder of the id and
    // the file extension decide which one is meant.
    const struct {
        const char* id;
        const char* file;
    } cases[] = {
        {"meshes/m", "meshes/m.obj"}, {"textures/t", "textures/t.png"}, {"sounds/s", "sounds/s.wav"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = Root() + "/" + c.file;
        // Makes a folder that bears the file's own name, along with its parents. The parents stay
        // after the remove below, which is why mkfifo can then create its entry at the same path.
        std::filesystem::create_directories(path);
        auto folder = db().LoadAny(c.id);
        ASSERT_FALSE(folder.Ok());
        EXPECT_NE(folder.ErrorText().find("it is a folder"), std::string::npos) << folder.ErrorText();
        std::filesystem::remove(path);
        // An ordinary blocking open of a FIFO for reading waits for a writer, and none ever comes
        // here. A loader that opened the path that way before checking its kind would hang this
        // test instead of failing it.
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        db().ClearCache();
        auto fifo = db().LoadAny(c.id);
        ASSERT_FALSE(fifo.Ok());
        EXPECT_NE(fifo.ErrorText().find("it is not a regular file"), std::string::npos) << fifo.ErrorText();
    }
}

// --- sounds ---

TEST_F(ResourceTest, SoundFromParametersMatchesTheSynthesiser) {
    Write("sounds/zap.json", R"({"type": "Sound", "length": 0.25, "sampleRate": 8000, "seed": 3, "peak": 0.8,
        "layers": [
            {"waveform": "square", "frequency": 880, "frequencyEnd": 220, "glide": "linear", "pulseWidth": 0.3,
             "envelope": {"attack": 0.01, "decay": 0.1, "sustain": 0.2, "release": 0.05, "curve": 3},
             "vibrato": {"rate": 6, "depth": 0.5, "shape": "triangle"}},
            {"waveform": "pink_noise", "volume": 0.4, "start": 0.05, "duration": 0.1,
             "tremolo": {"rate": 20, "depth": 0.3},
             "filters": [{"type": "band_pass", "cutoff": 1200, "cutoffEnd": 400, "resonance": 2,
                          "wobble": {"rate": 4, "depth": 0.5, "shape": "random"}},
                         {"type": "high_pass", "cutoff": 100}]}
        ]})");
    // Repeats the JSON above by hand. Whatever the JSON leaves out stays at the struct's default
    // here, so the test also requires the loader to start from those defaults. A change to either
    // side has to be made in both.
    SynthParams p;
    p.length = 0.25f;
    p.sampleRate = 8000;
    p.seed = 3;
    p.peak = 0.8f;
    SynthLayer tone;
    tone.waveform = Waveform::Square;
    tone.frequency = 880;
    tone.frequencyEnd = 220;
    tone.glide = GlideCurve::Linear;
    tone.pulseWidth = 0.3f;
    tone.envelope = SynthEnvelope{0.01f, 0.1f, 0.2f, 0.05f, 3.0f};
    tone.vibrato = SynthWobble{6, 0.5f, WobbleShape::Triangle};
    SynthLayer noise;
    noise.waveform = Waveform::PinkNoise;
    noise.volume = 0.4f;
    noise.start = 0.05f;
    noise.duration = 0.1f;
    // The JSON gives the tremolo no "shape"; Sine is what the loader must fill in.
    noise.tremolo = SynthWobble{20, 0.3f, WobbleShape::Sine};
    SynthFilter band;
    band.type = FilterType::BandPass;
    band.cutoff = 1200;
    band.cutoffEnd = 400;
    band.resonance = 2;
    band.wobble = SynthWobble{4, 0.5f, WobbleShape::Random};
    SynthFilter high;
    high.type = FilterType::HighPass;
    high.cutoff = 100;
    // Order matters: the band pass comes first, as in the JSON list.
    noise.filters = {band, high};
    p.layers = {tone, noise};

    auto clip = MustLoad<AudioClip>("sounds/zap");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "zap");
    EXPECT_EQ(clip->SampleRate(), 8000);
    // Exact equality of floats, which needs the synthesiser to repeat itself for the same
    // parameters and seed, even with a noise layer and a random wobble.
    EXPECT_EQ(clip->Samples(), SynthesizeSamples(p));
}

TEST_F(ResourceTest, PresetIsTheStockSoundWithTheFileOverridingSomeFields) {
    Write("sounds/click.json", R"({"type": "Sound", "preset": "button_click"})");
    // A named preset's fields come first; members written beside "preset" replace them.
    Write("sounds/soft_click.json",
          R"({"type": "Sound", "preset": "button_click", "name": "soft", "peak": 0.1, "sampleRate": 22050})");
    // Dereferenced without a check, so the preset must exist under this name.
    const SynthParams stock = *SynthPreset("button_click");
    SynthParams soft = stock;
    soft.name = "soft";
    soft.peak = 0.1f;
    soft.sampleRate = 22050;
    auto click = MustLoad<AudioClip>("sounds/click");
    auto softClick = MustLoad<AudioClip>("sounds/soft_click");
    ASSERT_TRUE(click && softClick);
    // Not "click": the preset brings its own name, which takes precedence over the one from the
    // file. Only a "name" in the JSON replaces it, as the soft variant shows.
    EXPECT_EQ(click->Name(), "button_click");
    EXPECT_EQ(click->Samples(), SynthesizeSamples(stock));
    EXPECT_EQ(softClick->Name(), "soft");
    EXPECT_EQ(softClick->SampleRate(), 22050);
    EXPECT_EQ(softClick->Samples(), SynthesizeSamples(soft));
}

TEST_F(ResourceTest, WavFileLoadsByExtension) {
    std::vector<float> samples;
    // A sawtooth from -0.5 to 0.4 that repeats every 10 samples; i = 13 gives 3 / 10 - 0.5 = -0.2.
    // Staying well inside -1 to 1 keeps clipping out of the comparison.
    for (int i = 0; i < 100; ++i) samples.push_back(static_cast<float>(i % 10) / 10.0f - 0.5f);
    // With 2 channels the 100 values make 50 stereo frames. Samples() counts the values of both
    // channels, so 100 are expected back.
    ASSERT_TRUE(WriteWav16(Prepare("sounds/knock.wav"), *AudioClip::Create("knock", samples, 11025, 2)));
    auto clip = MustLoad<AudioClip>("sounds/knock");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "knock");
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->SampleRate(), 11025);
    ASSERT_EQ(clip->Samples().size(), samples.size());
    // The file holds 16-bit integers, so values such as -0.2 can't return exactly; the tolerance
    // is one step of that scale. The size check above has to be an ASSERT, as this loop indexes
    // both arrays.
    for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(clip->Samples()[i], samples[i], 1.0 / 32767);
}

}  // namespace
}  // namespace content_test
