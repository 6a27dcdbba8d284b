// Field descriptions of the render components, and the Mesh, Texture and Material loaders.
//
// Loaders read their parameters through field descriptions like any component, so a typo or a
// value of the wrong kind fails with the file and the JSON pointer. Generated resources are named
// after their file unless the document gives a "name".
#include "engine/render/content_types.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/fields.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/obj_mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/png.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/render/texture_generator.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Components
// ---------------------------------------------------------------------------------------------

void MeshRenderer::Describe(TypeInfo<MeshRenderer>& t) {
    // The string is the key that content files use, so the C++ member can be renamed freely while
    // a changed string breaks documents already written.
    t.Field("mesh", &MeshRenderer::mesh_);
    t.Field("material", &MeshRenderer::material_);
}

void SkinnedMeshRenderer::Describe(TypeInfo<SkinnedMeshRenderer>& t) {
    // Brings in the keys described by MeshRenderer, so "mesh" and "material" are accepted here
    // without being listed again.
    t.Base<MeshRenderer>();
    t.Field("rootBone", &SkinnedMeshRenderer::rootBone_);
}

void Camera::Describe(TypeInfo<Camera>& t) {
    // Through the setters, which keep the lens in range.
    t.Property("fieldOfView", &Camera::SetFieldOfView);
    t.Property("near", &Camera::SetNearClipPlane);
    t.Property("far", &Camera::SetFarClipPlane);
    // A plain field, since a flag has no range for a setter to keep.
    t.Field("isMain", &Camera::isMain);
    t.Property("backgroundColor", &Camera::SetBackgroundColor);
}

void ParticleBurst::Describe(TypeInfo<ParticleBurst>& t) {
    t.Field("time", &ParticleBurst::time);
    t.Field("count", &ParticleBurst::count);
    t.Field("cycles", &ParticleBurst::cycles);
    t.Field("interval", &ParticleBurst::interval);
}

// The key type has a description of its own because the curve's "keys" list is made of these
// objects, each written with its own "time" and "value".
void ParticleCurve::Key::Describe(TypeInfo<Key>& t) {
    t.Field("time", &Key::time);
    t.Field("value", &Key::value);
}

void ParticleCurve::Describe(TypeInfo<ParticleCurve>& t) {
    t.Field("keys", &ParticleCurve::keys);
}

void ParticleGradient::Key::Describe(TypeInfo<Key>& t) {
    t.Field("time", &Key::time);
    t.Field("color", &Key::color);
}

void ParticleGradient::Describe(TypeInfo<ParticleGradient>& t) {
    t.Field("keys", &ParticleGradient::keys);
}

void ParticleSystem::Describe(TypeInfo<ParticleSystem>& t) {
    t.Field("playOnAwake", &ParticleSystem::playOnAwake);
    t.Field("looping", &ParticleSystem::looping);
    t.Field("duration", &ParticleSystem::duration);
    t.Field("startLifetime", &ParticleSystem::startLifetime);
    t.Field("startSpeed", &ParticleSystem::startSpeed);
    t.Field("startSize", &ParticleSystem::startSize);
    t.Field("startColor", &ParticleSystem::startColor);
    t.Field("emissionRate", &ParticleSystem::emissionRate);
    t.Field("bursts", &ParticleSystem::bursts);
    t.Field("gravityModifier", &ParticleSystem::gravityModifier);
    t.Field("maxParticles", &ParticleSystem::maxParticles);
    t.Field("shapeAngle", &ParticleSystem::shapeAngle);
    t.Field("shapeRadius", &ParticleSystem::shapeRadius);
    t.Field("worldSpace", &ParticleSystem::worldSpace);
    t.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
    t.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
}

// ---------------------------------------------------------------------------------------------
// Texture generator parameters
// ---------------------------------------------------------------------------------------------

void GeneratedTextureSize::Describe(TypeInfo<GeneratedTextureSize>& t) {
    // Base of the five generator parameter sets below. MakeTexture relies on these two members,
    // because it checks width and height for every generator after reading.
    t.Field("width", &GeneratedTextureSize::width);
    t.Field("height", &GeneratedTextureSize::height);
}

void SolidTextureParams::Describe(TypeInfo<SolidTextureParams>& t) {
    t.Base<GeneratedTextureSize>();
    t.Field("color", &SolidTextureParams::color);
}

void GradientTextureParams::Describe(TypeInfo<GradientTextureParams>& t) {
    t.Base<GeneratedTextureSize>();
    t.Field("from", &GradientTextureParams::from);
    t.Field("to", &GradientTextureParams::to);
    t.Field("direction", &GradientTextureParams::direction);
}

void CheckerTextureParams::Describe(TypeInfo<CheckerTextureParams>& t) {
    t.Base<GeneratedTextureSize>();
    t.Field("a", &CheckerTextureParams::a);
    t.Field("b", &CheckerTextureParams::b);
    t.Field("cells", &CheckerTextureParams::cells);
}

void NoiseTextureParams::Describe(TypeInfo<NoiseTextureParams>& t) {
    t.Base<GeneratedTextureSize>();
    t.Field("seed", &NoiseTextureParams::seed);
    t.Field("scale", &NoiseTextureParams::scale);
    t.Field("octaves", &NoiseTextureParams::octaves);
    t.Field("persistence", &NoiseTextureParams::persistence);
    t.Field("contrast", &NoiseTextureParams::contrast);
    t.Field("low", &NoiseTextureParams::low);
    t.Field("high", &NoiseTextureParams::high);
}

void RadialTextureParams::Describe(TypeInfo<RadialTextureParams>& t) {
    t.Base<GeneratedTextureSize>();
    t.Field("inner", &RadialTextureParams::inner);
    t.Field("outer", &RadialTextureParams::outer);
    t.Field("center", &RadialTextureParams::center);
    t.Field("radius", &RadialTextureParams::radius);
    t.Field("hardness", &RadialTextureParams::hardness);
}

namespace {

// ---------------------------------------------------------------------------------------------
// Loader helpers
// ---------------------------------------------------------------------------------------------

/// Reads the members of `doc` (except `reserved`) into `out`; `label` names the parameter set
/// in messages ("Mesh generator \"box\"").
template <class S>
void ReadParams(const Json& doc, S& out, ReadContext& ctx, std::initializer_list<std::string_view> reserved,
                const std::string& label) {
    // Compile checks the document against S and yields the setters, which then run at once on
    // `out`. Members the document leaves out keep the initial values of S, so those initializers
    // are the defaults. The build context is empty because a parameter set is a plain local
    // struct. `reserved` must list the keys that the caller handles itself, or they would count as
    // unknown members.
    for (const ErasedSetter& set : DescriptionOf<S>().Compile(doc, ctx, reserved, label))
        set(&out, BuildContext{});
}

/// The document's "name", else the file's name without folder and extension.
std::string AssetName(const Json& doc, ReadContext& ctx) {
    // An explicit name is taken as written, without the trimming below. The scope puts "name" on
    // the JSON pointer in case the value is of the wrong kind.
    if (const Json* name = doc.Find("name")) {
        ReadContext::Scope scope(ctx, "name");
        std::string out;
        ReadField(*name, out, ctx);
        return out;
    }
    std::string file = ctx.File();
    // Only '/' separates folders here. "props/crate.mesh.json" becomes "crate.mesh.json" and then
    // "crate.mesh", since just the last extension is cut.
    const std::size_t slash = file.find_last_of('/');
    if (slash != std::string::npos) file = file.substr(slash + 1);
    const std::size_t dot = file.find_last_of('.');
    // A dot in first place is part of the name, so ".json" stays whole instead of becoming empty.
    if (dot != std::string::npos && dot > 0) file.resize(dot);
    return file;
}

/// A generator of resource R from the whole document.
template <class R>
struct Generator {
    // The value of "generator" that selects this entry, compared exactly, including case.
    const char* name;
    // A bare function pointer, so an entry can be a lambda without captures or an instance of a
    // function template. It receives the whole document, still with the common keys in it, and a
    // label for messages.
    std::shared_ptr<R> (*make)(const Json& doc, ReadContext& ctx, const std::string& label);
};

/// The generator that the document's "generator" names; fails listing the known ones.
template <class R, std::size_t N>
const Generator<R>& FindGenerator(const Json& doc, ReadContext& ctx, const Generator<R> (&table)[N]) {
    // The caller must have checked that "generator" exists, because the pointer is used below
    // without a test. LoadMesh and LoadTexture both do so first.
    const Json* g = doc.Find("generator");
    ReadContext::Scope scope(ctx, "generator");
    std::string known;
    // The list is built from the table itself, so a new entry shows up in the messages with no
    // further change. For meshes it reads "quad, box, uvSphere, icosphere, cylinder".
    for (const Generator<R>& e : table) known += (known.empty() ? "" : ", ") + std::string(e.name);
    if (!g->IsString()) ctx.FailExpected("a generator name (" + known + ")", *g);
    for (const Generator<R>& e : table)
        if (g->AsString() == e.name) return e;
    // The function has no value to return here, so it depends on Fail not coming back. The loaders
    // below count on the same thing.
    ctx.Fail("unknown generator \"" + g->AsString() + "\" (known: " + known + ")");
}

// ---------------------------------------------------------------------------------------------
// Mesh
// ---------------------------------------------------------------------------------------------

struct QuadParams {
    // The initial value doubles as the default, so a document with only the generator "quad" gets
    // a 1 by 1 quad.
    Vector2 size{1.0f, 1.0f};
    static void Describe(TypeInfo<QuadParams>& t) { t.Field("size", &QuadParams::size); }
};
struct BoxParams {
    Vector3 size{1.0f};
    static void Describe(TypeInfo<BoxParams>& t) { t.Field("size", &BoxParams::size); }
};
struct UVSphereParams {
    float radius = 0.5f;
    int longitudeSegments = 24;
    int latitudeSegments = 16;
    static void Describe(TypeInfo<UVSphereParams>& t) {
        t.Field("radius", &UVSphereParams::radius);
        t.Field("longitudeSegments", &UVSphereParams::longitudeSegments);
        t.Field("latitudeSegments", &UVSphereParams::latitudeSegments);
    }
};
struct IcosphereParams {
    float radius = 0.5f;
    int subdivisions = 2;
    static void Describe(TypeInfo<IcosphereParams>& t) {
        t.Field("radius", &IcosphereParams::radius);
        t.Field("subdivisions", &IcosphereParams::subdivisions);
    }
};
struct CylinderParams {
    float radius = 0.5f;
    float height = 2.0f;
    int segments = 24;
    static void Describe(TypeInfo<CylinderParams>& t) {
        t.Field("radius", &CylinderParams::radius);
        t.Field("height", &CylinderParams::height);
        t.Field("segments", &CylinderParams::segments);
    }
};
/// The explicit form: the mesh's arrays as written.
struct MeshArrays {
    // Along with "indices", the part an explicit mesh is built on: LoadMesh picks this form by the
    // presence of "positions". Missing normals are computed there.
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<std::uint32_t> indices;
    // Skinning: bone paths, one bind pose per bone (16 numbers, row by row), and per vertex up to
    // four pairs of bone index and weight: [bone, weight, bone, weight, ...].
    std::vector<std::string> boneNames;
    // Inner lists of free length rather than fixed arrays, so that LoadMesh can count the numbers
    // itself and report the index of the bad entry.
    std::vector<std::vector<float>> bindPoses;
    std::vector<std::vector<float>> boneWeights;
    static void Describe(TypeInfo<MeshArrays>& t) {
        t.Field("boneNames", &MeshArrays::boneNames);
        t.Field("bindPoses", &MeshArrays::bindPoses);
        t.Field("boneWeights", &MeshArrays::boneWeights);
        t.Field("positions", &MeshArrays::positions);
        t.Field("normals", &MeshArrays::normals);
        t.Field("uvs", &MeshArrays::uvs);
        t.Field("colors", &MeshArrays::colors);
        t.Field("indices", &MeshArrays::indices);
    }
};

/// A number as content would write it ("3", not "3.0").
std::string NumberText(double v) {
    // 1024.0 gives "1024", while 0.25 goes to the JSON writer. The 1e15 limit keeps the cast well
    // inside the range of long long. NaN fails the first test and infinity the second, so neither
    // reaches the cast.
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    return Json(v).Dump();
}

/// Fails unless `value` (already read from member `key`) is within [lo, hi].
void CheckRange(ReadContext& ctx, const char* key, double value, double lo, double hi) {
    // Both ends are allowed. The test asks for being inside rather than outside, so NaN, for which
    // each comparison is false, falls through to the failure.
    if (value >= lo && value <= hi) return;
    // The member was read earlier and its scope is gone, so the key goes back on the pointer for
    // this message.
    ReadContext::Scope scope(ctx, key);
    ctx.Fail("expected a value from " + NumberText(lo) + " to " + NumberText(hi) + ", got " +
             NumberText(value));
}

// Segment counts are capped so that a slip of the keyboard cannot ask for a billion triangles.
constexpr int kMaxSegments = 1024;

// Each entry follows the same steps: fill a parameter struct with its defaults, overwrite them
// from the document, check the counts, build the mesh. The reserved keys belong to the document
// rather than to the shape: "generator" has been read by FindGenerator, and "name" is read by
// AssetName afterwards.
const Generator<Mesh> kMeshGenerators[] = {
    {"quad",
     [](const Json& doc, ReadContext& ctx, const std::string& label) {
         QuadParams p;
         ReadParams(doc, p, ctx, {"type", "generator", "name"}, label);
         return primitives::Quad(p.size);
     }},
    {"box",
     [](const Json& doc, ReadContext& ctx, const std::string& label) {
         BoxParams p;
         ReadParams(doc, p, ctx, {"type", "generator", "name"}, label);
         return primitives::Box(p.size);
     }},
    {"uvSphere",
     [](const Json& doc, ReadContext& ctx, const std::string& label) {
         UVSphereParams p;
         ReadParams(doc, p, ctx, {"type", "generator", "name"}, label);
         // Three segments are the fewest that close a ring around an axis, and two bands the
         // fewest that leave a ring between the poles. At the cap, 1024 by 1024 gives about a
         // million cells.
         CheckRange(ctx, "longitudeSegments", p.longitudeSegments, 3, kMaxSegments);
         CheckRange(ctx, "latitudeSegments", p.latitudeSegments, 2, kMaxSegments);
         return primitives::UVSphere(p.radius, p.longitudeSegments, p.latitudeSegments);
     }},
    {"icosphere",
     [](const Json& doc, ReadContext& ctx, const std::string& label) {
         IcosphereParams p;
         ReadParams(doc, p, ctx, {"type", "generator", "name"}, label);
         // The cap is far lower than for segments because the count grows by powers. In the usual
         // scheme each step splits a triangle into four, so 7 steps turn the 20 faces into 20 *
         // 4^7 = 327,680.
         CheckRange(ctx, "subdivisions", p.subdivisions, 0, 7);
         return primitives::Icosphere(p.radius, p.subdivisions);
     }},
    {"cylinder",
     [](const Json& doc, ReadContext& ctx, const std::string& label) {
         CylinderParams p;
         ReadParams(doc, p, ctx, {"type", "generator", "name"}, label);
         CheckRange(ctx, "segments", p.segments, 3, kMaxSegments);
         return primitives::Cylinder(p.radius, p.height, p.segments);
     }},
};

std::shared_ptr<Mesh> LoadMesh(const Json& doc, ReadContext& ctx) {
    std::shared_ptr<Mesh> mesh;
    // A generator takes precedence over explicit arrays. The two do not mix: "positions" beside a
    // generator is not among its parameters, so it is treated as an unknown member.
    if (doc.Find("generator")) {
        const Generator<Mesh>& g = FindGenerator(doc, ctx, kMeshGenerators);
        mesh = g.make(doc, ctx, std::string("Mesh generator \"") + g.name + "\"");
    } else if (doc.Find("positions")) {
        MeshArrays a;
        // "generator" need not be reserved here, as this branch runs only when the document has
        // none.
        ReadParams(doc, a, ctx, {"type", "name"}, "Mesh");
        mesh = std::make_shared<Mesh>();
        // The arrays that match the mesh's own layout are moved over. Bind poses and bone weights
        // stay in `a`, because they must be checked and converted entry by entry below.
        mesh->positions = std::move(a.positions);
        mesh->normals = std::move(a.normals);
        mesh->uvs = std::move(a.uvs);
        mesh->colors = std::move(a.colors);
        mesh->indices = std::move(a.indices);
        mesh->boneNames = std::move(a.boneNames);
        for (std::size_t b = 0; b < a.bindPoses.size(); ++b) {
            const std::vector<float>& rows = a.bindPoses[b];
            if (rows.size() != 16) {
                // Scopes nest, so the pointer ends in the list's key and then the index of the
                // entry, such as /bindPoses/2.
                ReadContext::Scope field(ctx, "bindPoses");
                ReadContext::Scope item(ctx, b);
                ctx.Fail("expected 16 numbers (a matrix, row by row), got " + std::to_string(rows.size()));
            }
            Matrix4x4 m(1.0f);
            // The matrix is indexed by column first, while the document lists rows, so the indices
            // swap. Number 7 of the list is row 1, column 3, and lands in m[3][1]. All 16 elements
            // are overwritten, so nothing of the initial matrix remains.
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) m[c][r] = rows[static_cast<std::size_t>(r * 4 + c)];
            mesh->bindPoses.push_back(m);
        }
        for (std::size_t v = 0; v < a.boneWeights.size(); ++v) {
            const std::vector<float>& pairs = a.boneWeights[v];
            BoneWeights w;
            // Slots without a pair keep weight 0 and so add nothing to the vertex.
            w.weights = {0.0f, 0.0f, 0.0f, 0.0f};
            // Checks the bone indices before they are cast to a byte, since casting a float
            // outside the byte's range is undefined. NaN fails too, as it is unequal to its own
            // floor. Only even positions are read, so a list of odd length is never overrun even
            // though its length is tested afterwards.
            const bool wholeBones = [&] {
                for (std::size_t k = 0; k < pairs.size(); k += 2)
                    if (pairs[k] < 0.0f || pairs[k] > 255.0f || pairs[k] != std::floor(pairs[k]))
                        return false;
                return true;
            }();
            // The limit of 8 numbers is what keeps the loop below within the four slots of
            // BoneWeights. An empty list passes the lambda and has to be caught here.
            if (pairs.empty() || pairs.size() % 2 != 0 || pairs.size() > 8 || !wholeBones) {
                ReadContext::Scope field(ctx, "boneWeights");
                ReadContext::Scope item(ctx, v);
                ctx.Fail("expected one to four pairs of a bone index (0 to 255) and a weight");
            }
            // [3, 0.75, 7, 0.25] gives bones 3 and 7 in slots 0 and 1, with weights 0.75 and 0.25.
            // The weights are stored as written, without scaling them to a sum of 1.
            for (std::size_t k = 0; k < pairs.size() / 2; ++k) {
                w.bones[k] = static_cast<std::uint8_t>(pairs[2 * k]);
                w.weights[k] = pairs[2 * k + 1];
            }
            mesh->boneWeights.push_back(w);
        }
        // Must come after the arrays are in place and before the two calls below, so that these
        // work only on a mesh that has passed. The message carries no member key, as a problem may
        // lie between several arrays.
        if (const std::string problem = mesh->Validate(); !problem.empty()) ctx.Fail("bad mesh: " + problem);
        // Normals given in the document are kept as they are.
        if (mesh->normals.empty()) mesh->RecalculateNormals();
        mesh->RecalculateBounds();
    } else {
        std::string known;
        for (const Generator<Mesh>& e : kMeshGenerators)
            known += (known.empty() ? "" : ", ") + std::string(e.name);
        ctx.Fail("a Mesh needs a \"generator\" (" + known + ") or explicit \"positions\" and \"indices\"");
    }
    // Done last for both forms, so it replaces any name that a generator may have given the mesh.
    mesh->name = AssetName(doc, ctx);
    return mesh;
}

// ---------------------------------------------------------------------------------------------
// Texture
// ---------------------------------------------------------------------------------------------

constexpr int kMaxTextureSize = 8192;

// Make is a template argument rather than a parameter, so each instance is an ordinary function
// with the signature that Generator::make needs. P must have width and height, which the parameter
// sets above get from GeneratedTextureSize.
template <class P, std::shared_ptr<Texture2D> (*Make)(const P&)>
std::shared_ptr<Texture2D> MakeTexture(const Json& doc, ReadContext& ctx, const std::string& label) {
    P p;
    ReadParams(doc, p, ctx, {"type", "generator", "name"}, label);
    // Checked before Make runs, so a generator gets neither an empty nor a negative size. The
    // largest allowed, 8192 by 8192, is about 67 million texels.
    CheckRange(ctx, "width", p.width, 1, kMaxTextureSize);
    CheckRange(ctx, "height", p.height, 1, kMaxTextureSize);
    return Make(p);
}

const Generator<Texture2D> kTextureGenerators[] = {
    {"solid", &MakeTexture<SolidTextureParams, &GenerateSolidTexture>},
    {"gradient", &MakeTexture<GradientTextureParams, &GenerateGradientTexture>},
    {"checker", &MakeTexture<CheckerTextureParams, &GenerateCheckerTexture>},
    {"noise", &MakeTexture<NoiseTextureParams, &GenerateNoiseTexture>},
    {"radial", &MakeTexture<RadialTextureParams, &GenerateRadialTexture>},
};

std::shared_ptr<Texture2D> LoadTexture(const Json& doc, ReadContext& ctx) {
    // This test has to precede FindGenerator, which expects the key to exist. Unlike a mesh, a
    // texture document has no form with explicit data.
    if (!doc.Find("generator")) {
        std::string known;
        for (const Generator<Texture2D>& e : kTextureGenerators)
            known += (known.empty() ? "" : ", ") + std::string(e.name);
        ctx.Fail("a Texture needs a \"generator\" (" + known +
                 "); for an image, put a .png file there instead");
    }
    const Generator<Texture2D>& g = FindGenerator(doc, ctx, kTextureGenerators);
    std::shared_ptr<Texture2D> tex = g.make(doc, ctx, std::string("Texture generator \"") + g.name + "\"");
    tex->name = AssetName(doc, ctx);
    return tex;
}

// ---------------------------------------------------------------------------------------------
// Material
// ---------------------------------------------------------------------------------------------

/// Calls `each(key, value)` for every member of the object `doc[key]`, with the pointer on it.
template <class F>
void ForEachMember(const Json& doc, const char* key, ReadContext& ctx, F each) {
    // A missing table is fine and leaves the material without entries of that kind. One that is
    // present but not an object fails.
    const Json* table = doc.Find(key);
    if (!table) return;
    ReadContext::Scope scope(ctx, key);
    if (!table->IsObject()) ctx.FailExpected("an object of property names and values", *table);
    for (std::size_t i = 0; i < table->Size(); ++i) {
        // Keys and values are parallel: index i means the same member in both.
        const std::string& name = table->Keys()[i];
        // Skipped before the value is looked at, so such a member may hold anything. It also means
        // that a property name cannot begin with two slashes.
        if (name.size() >= 2 && name[0] == '/' && name[1] == '/') continue;  // a comment
        ReadContext::Scope member(ctx, name);
        each(name, (*table)[i]);
    }
}

std::shared_ptr<Material> LoadMaterial(const Json& doc, ReadContext& ctx) {
    // A material has no parameter struct whose description would reject unknown members, so its
    // top-level keys are checked by hand. The keys inside the three tables are free: they are
    // passed on as property names.
    ctx.CheckKeys(doc, {"type", "name", "shader", "textures", "floats", "colors"});
    auto material = std::make_shared<Material>();
    // Without this key the material keeps the shader it was constructed with.
    if (const Json* shader = doc.Find("shader")) {
        ReadContext::Scope scope(ctx, "shader");
        std::string s;
        ReadField(*shader, s, ctx);
        if (s.empty()) ctx.Fail("expected a shader name, got an empty string");
        material->SetShader(std::move(s));
    }
    // The type of the local variable picks the ReadField overload, so a texture here is written in
    // the same way as in any field that holds a texture.
    ForEachMember(doc, "textures", ctx, [&](const std::string& name, const Json& value) {
        std::shared_ptr<Texture2D> tex;
        ReadField(value, tex, ctx);
        material->SetTexture(name, std::move(tex));
    });
    ForEachMember(doc, "floats", ctx, [&](const std::string& name, const Json& value) {
        float f = 0;
        ReadField(value, f, ctx);
        material->SetFloat(name, f);
    });
    ForEachMember(doc, "colors", ctx, [&](const std::string& name, const Json& value) {
        Color c;
        ReadField(value, c, ctx);
        material->SetColor(name, c);
    });
    material->name = AssetName(doc, ctx);
    return material;
}

}  // namespace

// Ties the names used in content to the C++ types, so it has to run before documents using them
// are loaded. ParticleBurst, ParticleCurve and ParticleGradient are described above but not
// registered, because they are values inside a component and not components themselves.
void RegisterRenderContentTypes(AssetDatabase& db) {
    ComponentRegistry& c = db.Components();
    c.Register<MeshRenderer>("MeshRenderer");
    c.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    c.Register<Camera>("Camera");
    c.Register<ParticleSystem>("ParticleSystem");

    db.RegisterLoader<Mesh>("Mesh", &LoadMesh);
    // The name in content is "Texture", while the C++ type is Texture2D. The PNG loader below uses
    // the same name.
    db.RegisterLoader<Texture2D>("Texture", &LoadTexture);
    db.RegisterLoader<Material>("Material", &LoadMaterial);
    // These loaders take a path instead of a JSON document, so no field description is involved.
    // The reader reports trouble with a null result and a text, which Fail turns into the same
    // kind of error as a bad document.
    db.RegisterFileLoader<Mesh>("obj", "Mesh", [](const std::string& path, ReadContext& ctx) {
        std::string error;
        std::shared_ptr<Mesh> mesh = LoadObj(path, &error);
        if (!mesh) ctx.Fail(error);
        return mesh;
    });
    db.RegisterFileLoader<Texture2D>("png", "Texture", [](const std::string& path, ReadContext& ctx) {
        std::string error;
        std::shared_ptr<Texture2D> tex = LoadPng(path, &error);
        if (!tex) ctx.Fail(error);
        return tex;
    });
}

}  // namespace engine
