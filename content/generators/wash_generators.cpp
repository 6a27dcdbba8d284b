/*
 * Connects the sponge, tube and coat generators to the asset database. The first half ties field
 * names to parameter members; the second holds one loader per asset type. A loader reads its
 * parameters from the document, checks a named choice where there is one, runs the generator and
 * puts the asset's name on the result. RegisterWashGenerators hands these loaders to the database,
 * which does not have them until it is called.
 */
#include "content/generators/wash_generators.h"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "content/generators/coat_textures.h"
#include "content/generators/loader_helpers.h"
#include "content/generators/wash_tool_meshes.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/fields.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

// ---------------------------------------------------------------------------------------------
// Field descriptions of the generator parameters
// ---------------------------------------------------------------------------------------------

namespace contentgen {

// The string is the field's outward name and the pointer is the member behind it. Renaming a
// member breaks the build here, but a changed string, or a new member left out of the list,
// compiles without complaint.
void SpongeMeshParams::Describe(engine::TypeInfo<SpongeMeshParams>& t) {
    t.Field("size", &SpongeMeshParams::size);
    t.Field("roundness", &SpongeMeshParams::roundness);
    t.Field("resolution", &SpongeMeshParams::resolution);
    t.Field("seed", &SpongeMeshParams::seed);
    t.Field("pores", &SpongeMeshParams::pores);
    t.Field("scourer", &SpongeMeshParams::scourer);
    t.Field("color", &SpongeMeshParams::color);
    t.Field("scourerColor", &SpongeMeshParams::scourerColor);
}

// The part field is free text at this point; LoadTube is where it is compared with the names the
// generator knows.
void TubeMeshParams::Describe(engine::TypeInfo<TubeMeshParams>& t) {
    t.Field("part", &TubeMeshParams::part);
    t.Field("length", &TubeMeshParams::length);
    t.Field("radius", &TubeMeshParams::radius);
    t.Field("segments", &TubeMeshParams::segments);
    t.Field("bodyColor", &TubeMeshParams::bodyColor);
    t.Field("tipColor", &TubeMeshParams::tipColor);
    t.Field("gripColor", &TubeMeshParams::gripColor);
    t.Field("hoseColor", &TubeMeshParams::hoseColor);
}

// As with the tube's part, the pattern is described as a plain field and gets its check in
// LoadCoatTexture.
void CoatTextureParams::Describe(engine::TypeInfo<CoatTextureParams>& t) {
    t.Field("width", &CoatTextureParams::width);
    t.Field("height", &CoatTextureParams::height);
    t.Field("seed", &CoatTextureParams::seed);
    t.Field("pattern", &CoatTextureParams::pattern);
    t.Field("coatColor", &CoatTextureParams::coatColor);
    t.Field("patternColor", &CoatTextureParams::patternColor);
    t.Field("patternScale", &CoatTextureParams::patternScale);
    t.Field("patternAmount", &CoatTextureParams::patternAmount);
    t.Field("hair", &CoatTextureParams::hair);
    t.Field("mud", &CoatTextureParams::mud);
    t.Field("mudColor", &CoatTextureParams::mudColor);
    t.Field("shading", &CoatTextureParams::shading);
    t.Field("points", &CoatTextureParams::points);
    t.Field("pointsColor", &CoatTextureParams::pointsColor);
}

// Width, height and seed are described separately from those of the coat texture, so a mask can
// differ from its coat in size and seed.
void CoatMaskParams::Describe(engine::TypeInfo<CoatMaskParams>& t) {
    t.Field("width", &CoatMaskParams::width);
    t.Field("height", &CoatMaskParams::height);
    t.Field("seed", &CoatMaskParams::seed);
    t.Field("minDirt", &CoatMaskParams::minDirt);
    t.Field("maxDirt", &CoatMaskParams::maxDirt);
    t.Field("lowDirt", &CoatMaskParams::lowDirt);
    t.Field("noiseScale", &CoatMaskParams::noiseScale);
    t.Field("margin", &CoatMaskParams::margin);
    t.Field("edgeDirt", &CoatMaskParams::edgeDirt);
    t.Field("outline", &CoatMaskParams::outline);
}

}  // namespace contentgen

// ---------------------------------------------------------------------------------------------
// Loaders
// ---------------------------------------------------------------------------------------------

namespace {

using contentgen::loading::AssetName;
using contentgen::loading::CheckChoice;
using contentgen::loading::CheckRange;
using contentgen::loading::ReadParams;

// The name is set last and replaces whatever the generator wrote there. The result is used without
// a null check, so the generator has to return a mesh; the same goes for the other loaders.
std::shared_ptr<engine::Mesh> LoadSponge(const engine::Json& doc, engine::ReadContext& ctx) {
    const auto p = ReadParams<contentgen::SpongeMeshParams>(doc, ctx);
    auto mesh = contentgen::GenerateSpongeMesh(p);
    mesh->name = AssetName(doc, ctx);
    return mesh;
}

std::shared_ptr<engine::Mesh> LoadTube(const engine::Json& doc, engine::ReadContext& ctx) {
    const auto p = ReadParams<contentgen::TubeMeshParams>(doc, ctx);
    // The verdict comes from IsTubePart, while the list of names is only text. A new part has to
    // be added in both places, and the check must stay ahead of the generator.
    CheckChoice(ctx, "part", p.part, contentgen::IsTubePart(p.part), "nozzle, reel");
    auto mesh = contentgen::GenerateTubeMesh(p);
    mesh->name = AssetName(doc, ctx);
    return mesh;
}

std::shared_ptr<engine::Texture2D> LoadCoatTexture(const engine::Json& doc, engine::ReadContext& ctx) {
    const auto p = ReadParams<contentgen::CoatTextureParams>(doc, ctx);
    // Follows the same pattern: IsCoatPattern decides, and the text beside it has to be kept up by
    // hand.
    CheckChoice(ctx, "pattern", p.pattern, contentgen::IsCoatPattern(p.pattern), "solid, dapple, pinto");
    auto tex = contentgen::GenerateCoatTexture(p);
    tex->name = AssetName(doc, ctx);
    return tex;
}

std::shared_ptr<engine::Texture2D> LoadCoatMask(const engine::Json& doc, engine::ReadContext& ctx) {
    const auto p = ReadParams<contentgen::CoatMaskParams>(doc, ctx);
    // The outline is optional: an empty one passes as well as "horse", though only the latter is
    // listed. The test is written out here, so another outline means changing both the condition
    // and the text.
    CheckChoice(ctx, "outline", p.outline, p.outline.empty() || p.outline == "horse", "horse");
    auto tex = contentgen::GenerateCoatMask(p);
    tex->name = AssetName(doc, ctx);
    return tex;
}

}  // namespace

// The template argument has to agree with what the loader returns. Two loaders share each resource
// type, so the string is what tells them apart. The loaders are local to this source file and are
// reached through the pointers passed here.
void RegisterWashGenerators(engine::AssetDatabase& db) {
    db.RegisterLoader<engine::Mesh>("SpongeMesh", &LoadSponge);
    db.RegisterLoader<engine::Mesh>("TubeMesh", &LoadTube);
    db.RegisterLoader<engine::Texture2D>("CoatTexture", &LoadCoatTexture);
    db.RegisterLoader<engine::Texture2D>("CoatMask", &LoadCoatMask);
}
