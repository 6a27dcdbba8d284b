/*
 * Connects content files to the procedural generators in two halves. The Describe methods bind
 * JSON keys to parameter members; the loaders read a parameter struct through them, check choices
 * and those ranges that depend on several fields, run the generator and name the result.
 * RegisterContentGenerators hands the loaders to the asset database, which finds them by type
 * name. Nothing is kept here between loads. A new asset type needs a description, a loader and a
 * registration.
 */
#include "content/generators/content_generators.h"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/generators/hoof_mesh.h"
#include "content/generators/horse_body_mesh.h"
#include "content/generators/icon_textures.h"
#include "content/generators/loader_helpers.h"
#include "content/generators/mask_textures.h"
#include "content/generators/mud_lump_mesh.h"
#include "content/generators/shoe_meshes.h"
#include "content/generators/solar_panel_mesh.h"
#include "content/generators/stable_mesh.h"
#include "content/generators/tool_meshes.h"
#include "content/generators/wash_generators.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/fields.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

// ---------------------------------------------------------------------------------------------
// Field descriptions of the generator parameters
// ---------------------------------------------------------------------------------------------

namespace contentgen {

// Each string is the key that content files use, tied to a member by pointer. A member can be
// renamed freely, but a changed string breaks existing files, and a new member stays out of reach
// of content until it is listed. The hoof mesh halves `width` and `length` to get its
// half-extents, and half of `uvMargin` becomes the uv corner that its wall is mapped into.
void HoofOutlineParams::Describe(engine::TypeInfo<HoofOutlineParams>& t) {
    t.Field("width", &HoofOutlineParams::width);
    t.Field("length", &HoofOutlineParams::length);
    t.Field("heelNarrowing", &HoofOutlineParams::heelNarrowing);
    t.Field("notchDepth", &HoofOutlineParams::notchDepth);
    t.Field("notchWidth", &HoofOutlineParams::notchWidth);
    t.Field("uvMargin", &HoofOutlineParams::uvMargin);
}

// `outline` is a struct of its own, so its keys sit in a nested object. Several fields are shares,
// not lengths: `rimWidth` of the normalised radius, `frogLength` of the outline's length,
// `frogWidth` of its half-width. `soleDepth` and `grooveDepth` raise the surface while
// `frogHeight` lowers it, because the sole faces down.
void HoofMeshParams::Describe(engine::TypeInfo<HoofMeshParams>& t) {
    t.Field("outline", &HoofMeshParams::outline);
    t.Field("wallHeight", &HoofMeshParams::wallHeight);
    t.Field("heelHeight", &HoofMeshParams::heelHeight);
    t.Field("topScale", &HoofMeshParams::topScale);
    t.Field("toeSlant", &HoofMeshParams::toeSlant);
    t.Field("rimWidth", &HoofMeshParams::rimWidth);
    t.Field("soleDepth", &HoofMeshParams::soleDepth);
    t.Field("frogLength", &HoofMeshParams::frogLength);
    t.Field("frogWidth", &HoofMeshParams::frogWidth);
    t.Field("frogHeight", &HoofMeshParams::frogHeight);
    t.Field("grooveDepth", &HoofMeshParams::grooveDepth);
    t.Field("grooveWidth", &HoofMeshParams::grooveWidth);
    t.Field("rings", &HoofMeshParams::rings);
    t.Field("segments", &HoofMeshParams::segments);
    t.Field("seed", &HoofMeshParams::seed);
    t.Field("hornColor", &HoofMeshParams::hornColor);
    t.Field("soleColor", &HoofMeshParams::soleColor);
    t.Field("frogColor", &HoofMeshParams::frogColor);
    t.Field("coronetColor", &HoofMeshParams::coronetColor);
}

// LoadMudLumpMesh adds no checks of its own, so a value that passes ReadParams reaches the
// generator as it is. `seed` is part of the content, so two files can describe lumps that differ
// in nothing else.
void MudLumpMeshParams::Describe(engine::TypeInfo<MudLumpMeshParams>& t) {
    t.Field("seed", &MudLumpMeshParams::seed);
    t.Field("radius", &MudLumpMeshParams::radius);
    t.Field("subdivisions", &MudLumpMeshParams::subdivisions);
    t.Field("lumpiness", &MudLumpMeshParams::lumpiness);
    t.Field("noiseScale", &MudLumpMeshParams::noiseScale);
    t.Field("flatten", &MudLumpMeshParams::flatten);
    t.Field("contactCut", &MudLumpMeshParams::contactCut);
    t.Field("straw", &MudLumpMeshParams::straw);
    t.Field("wetColor", &MudLumpMeshParams::wetColor);
    t.Field("dryColor", &MudLumpMeshParams::dryColor);
    t.Field("strawColor", &MudLumpMeshParams::strawColor);
}

// Blade, shank and handle are described by separate fields, and LoadSpatulaMesh compares none of
// them with another.
void SpatulaMeshParams::Describe(engine::TypeInfo<SpatulaMeshParams>& t) {
    t.Field("bladeLength", &SpatulaMeshParams::bladeLength);
    t.Field("bladeWidth", &SpatulaMeshParams::bladeWidth);
    t.Field("neckWidth", &SpatulaMeshParams::neckWidth);
    t.Field("bladeThickness", &SpatulaMeshParams::bladeThickness);
    t.Field("shankLength", &SpatulaMeshParams::shankLength);
    t.Field("handleLength", &SpatulaMeshParams::handleLength);
    t.Field("handleRadius", &SpatulaMeshParams::handleRadius);
    t.Field("bladeAngle", &SpatulaMeshParams::bladeAngle);
    t.Field("handleAngle", &SpatulaMeshParams::handleAngle);
    t.Field("segments", &SpatulaMeshParams::segments);
    t.Field("bladeColor", &SpatulaMeshParams::bladeColor);
    t.Field("ferruleColor", &SpatulaMeshParams::ferruleColor);
    t.Field("handleColor", &SpatulaMeshParams::handleColor);
}

// To the description `part` is a plain string; LoadGrinderMesh narrows it to the names
// IsGrinderPart accepts. One description serves both parts, so a file for the disk may also carry
// body fields, as their keys are known.
void GrinderMeshParams::Describe(engine::TypeInfo<GrinderMeshParams>& t) {
    t.Field("part", &GrinderMeshParams::part);
    t.Field("diskRadius", &GrinderMeshParams::diskRadius);
    t.Field("diskThickness", &GrinderMeshParams::diskThickness);
    t.Field("flaps", &GrinderMeshParams::flaps);
    t.Field("bodyLength", &GrinderMeshParams::bodyLength);
    t.Field("bodyRadius", &GrinderMeshParams::bodyRadius);
    t.Field("segments", &GrinderMeshParams::segments);
    t.Field("diskColor", &GrinderMeshParams::diskColor);
    t.Field("flapColor", &GrinderMeshParams::flapColor);
    t.Field("bodyColor", &GrinderMeshParams::bodyColor);
    t.Field("headColor", &GrinderMeshParams::headColor);
    t.Field("gripColor", &GrinderMeshParams::gripColor);
}

// `part` and `rig` are checked by LoadHorseBodyMesh for content files, while the outline of
// GenerateCoatMask fills the same struct in code with "coat" and "wash". Renaming either value
// means changing that code too, since no loader check runs there.
void HorseBodyParams::Describe(engine::TypeInfo<HorseBodyParams>& t) {
    t.Field("part", &HorseBodyParams::part);
    t.Field("rig", &HorseBodyParams::rig);
    t.Field("cell", &HorseBodyParams::cell);
    t.Field("coatColor", &HorseBodyParams::coatColor);
    t.Field("maneColor", &HorseBodyParams::maneColor);
    t.Field("markingColor", &HorseBodyParams::markingColor);
    t.Field("marking", &HorseBodyParams::marking);
    t.Field("blaze", &HorseBodyParams::blaze);
}

// An asset builds the one part it names, so a complete stable takes several assets, each with its
// own copy of these fields. Values such as `size` have to be repeated in each for the parts to
// agree.
void StableMeshParams::Describe(engine::TypeInfo<StableMeshParams>& t) {
    t.Field("part", &StableMeshParams::part);
    t.Field("size", &StableMeshParams::size);
    t.Field("seed", &StableMeshParams::seed);
    t.Field("plankWidth", &StableMeshParams::plankWidth);
    t.Field("boardHeight", &StableMeshParams::boardHeight);
    t.Field("postSpacing", &StableMeshParams::postSpacing);
    t.Field("backWall", &StableMeshParams::backWall);
    t.Field("leftWall", &StableMeshParams::leftWall);
    t.Field("rightWall", &StableMeshParams::rightWall);
    t.Field("baleSize", &StableMeshParams::baleSize);
    t.Field("floorColor", &StableMeshParams::floorColor);
    t.Field("wallColor", &StableMeshParams::wallColor);
    t.Field("beamColor", &StableMeshParams::beamColor);
    t.Field("hayColor", &StableMeshParams::hayColor);
}

// `shape` passes through here as a plain string; LoadDustMask narrows it to the names the mask
// supports.
void DustMaskParams::Describe(engine::TypeInfo<DustMaskParams>& t) {
    t.Field("width", &DustMaskParams::width);
    t.Field("height", &DustMaskParams::height);
    t.Field("seed", &DustMaskParams::seed);
    t.Field("shape", &DustMaskParams::shape);
    t.Field("outline", &DustMaskParams::outline);
    t.Field("center", &DustMaskParams::center);
    t.Field("radius", &DustMaskParams::radius);
    t.Field("extent", &DustMaskParams::extent);
    t.Field("edgeNoise", &DustMaskParams::edgeNoise);
    t.Field("edgeSoftness", &DustMaskParams::edgeSoftness);
    t.Field("minDust", &DustMaskParams::minDust);
    t.Field("maxDust", &DustMaskParams::maxDust);
    t.Field("noiseScale", &DustMaskParams::noiseScale);
    t.Field("patches", &DustMaskParams::patches);
    t.Field("patchDust", &DustMaskParams::patchDust);
}

void BrushParams::Describe(engine::TypeInfo<BrushParams>& t) {
    t.Field("size", &BrushParams::size);
    t.Field("radius", &BrushParams::radius);
    t.Field("strength", &BrushParams::strength);
    t.Field("hardness", &BrushParams::hardness);
    t.Field("grain", &BrushParams::grain);
    t.Field("seed", &BrushParams::seed);
}

void SolarPanelMeshParams::Describe(engine::TypeInfo<SolarPanelMeshParams>& t) {
    t.Field("size", &SolarPanelMeshParams::size);
    t.Field("frameWidth", &SolarPanelMeshParams::frameWidth);
    t.Field("frameDepth", &SolarPanelMeshParams::frameDepth);
    t.Field("frameColor", &SolarPanelMeshParams::frameColor);
    t.Field("backColor", &SolarPanelMeshParams::backColor);
    t.Field("railColor", &SolarPanelMeshParams::railColor);
    t.Field("boxColor", &SolarPanelMeshParams::boxColor);
}

// `backColor` also exists in SolarPanelMeshParams, but the two are separate fields of separate
// assets: changing the colour behind the cells does not change the one in the panel's mesh.
void SolarCellsParams::Describe(engine::TypeInfo<SolarCellsParams>& t) {
    t.Field("width", &SolarCellsParams::width);
    t.Field("height", &SolarCellsParams::height);
    t.Field("columns", &SolarCellsParams::columns);
    t.Field("rows", &SolarCellsParams::rows);
    t.Field("gap", &SolarCellsParams::gap);
    t.Field("corner", &SolarCellsParams::corner);
    t.Field("busbars", &SolarCellsParams::busbars);
    t.Field("fingers", &SolarCellsParams::fingers);
    t.Field("cellColor", &SolarCellsParams::cellColor);
    t.Field("busbarColor", &SolarCellsParams::busbarColor);
    t.Field("backColor", &SolarCellsParams::backColor);
}

// `outline`, `inset` and `web` limit one another, as do `heelOpening`, `holeStart`, `holeSpacing`
// and `holesPerBranch`. LoadHorseshoeMesh checks them together, because a fixed range on a single
// field cannot express that. `heelOpening` is subtracted from pi there, so it and the hole
// positions are angles in radians.
void HorseshoeMeshParams::Describe(engine::TypeInfo<HorseshoeMeshParams>& t) {
    t.Field("part", &HorseshoeMeshParams::part);
    t.Field("outline", &HorseshoeMeshParams::outline);
    t.Field("inset", &HorseshoeMeshParams::inset);
    t.Field("web", &HorseshoeMeshParams::web);
    t.Field("thickness", &HorseshoeMeshParams::thickness);
    t.Field("heelOpening", &HorseshoeMeshParams::heelOpening);
    t.Field("segments", &HorseshoeMeshParams::segments);
    t.Field("holesPerBranch", &HorseshoeMeshParams::holesPerBranch);
    t.Field("holeStart", &HorseshoeMeshParams::holeStart);
    t.Field("holeSpacing", &HorseshoeMeshParams::holeSpacing);
    t.Field("holeAcross", &HorseshoeMeshParams::holeAcross);
    t.Field("holeSize", &HorseshoeMeshParams::holeSize);
    t.Field("color", &HorseshoeMeshParams::color);
    t.Field("holeColor", &HorseshoeMeshParams::holeColor);
}

// `headSize` is the upper limit for `shankSize` in LoadNailMesh, so a thicker shank in a file may
// call for a larger head as well.
void NailMeshParams::Describe(engine::TypeInfo<NailMeshParams>& t) {
    t.Field("headSize", &NailMeshParams::headSize);
    t.Field("headHeight", &NailMeshParams::headHeight);
    t.Field("shankSize", &NailMeshParams::shankSize);
    t.Field("length", &NailMeshParams::length);
    t.Field("color", &NailMeshParams::color);
}

void HammerMeshParams::Describe(engine::TypeInfo<HammerMeshParams>& t) {
    t.Field("headLength", &HammerMeshParams::headLength);
    t.Field("headRadius", &HammerMeshParams::headRadius);
    t.Field("handleLength", &HammerMeshParams::handleLength);
    t.Field("handleRadius", &HammerMeshParams::handleRadius);
    t.Field("segments", &HammerMeshParams::segments);
    t.Field("headColor", &HammerMeshParams::headColor);
    t.Field("faceColor", &HammerMeshParams::faceColor);
    t.Field("handleColor", &HammerMeshParams::handleColor);
    t.Field("gripColor", &HammerMeshParams::gripColor);
}

}  // namespace contentgen

// ---------------------------------------------------------------------------------------------
// Loaders
// ---------------------------------------------------------------------------------------------

namespace {

using contentgen::DustMaskParams;

using contentgen::loading::AssetName;
using contentgen::loading::CheckChoice;
using contentgen::loading::CheckRange;
using contentgen::loading::ReadParams;

// Shows the pattern the other loaders follow: read, generate, name. Naming comes last because it
// replaces the name the generator gave, here "HoofMesh".
std::shared_ptr<engine::Mesh> LoadHoofMesh(const engine::Json& doc, engine::ReadContext& ctx) {
    const auto p = ReadParams<contentgen::HoofMeshParams>(doc, ctx);
    auto mesh = contentgen::GenerateHoofMesh(p);
    mesh->name = AssetName(doc, ctx);
    return mesh;
}

std::shared_ptr<engine::Mesh> LoadMudLumpMesh(const engine::Json& doc, engine::ReadContext& ctx) {
    const auto p = ReadParams<contentgen::MudLumpMeshParams>(doc, ctx);
    auto mesh = contentgen::GenerateMudLumpMesh(p);
    mesh->name = AssetName(doc, ctx);
    return mesh;
}

std::shared_ptr<engine::Mesh> LoadSpatulaMesh(const engine::Json& doc, engine::ReadContext& ctx) {
    const auto p = ReadParams<contentgen::SpatulaMeshParams>(doc, ctx);
    auto mesh = contentgen::GenerateSpatulaMesh(p);
    mesh->name = AssetName(doc, ctx);
    return mesh;
}

std::shared_ptr<engine::Mesh> LoadGrinderMesh(const engine::Json& doc, engine::ReadContext& ctx) {
    const auto p = ReadParams<contentgen::GrinderMeshParams>(doc, ctx);
    // IsGrinderPart decides; the last argument just spells out the choices as text, so it has to
    // be kept in step with that function by hand.
    CheckChoice(ctx, "part", p.part, contentgen::IsGrinderPart(p.part), "body, disk");
    auto mesh = contentgen::GenerateGrinderMesh(p);
    mesh->name = AssetName(doc, ctx);
    return mesh;
}

std::shared_ptr<engine::Mesh> LoadHorseBodyMesh(const engine::Json& doc, engine::ReadContext& ctx) {
    const auto p = ReadParams<contentgen::HorseBodyParams>(doc, ctx);
    // Part and rig are tested separately, each under its own key, and no pairing is ruled out:
    // three parts times two rigs make six accepted combinations.
    CheckChoice(ctx, "part", p.part, contentgen::IsHorseBodyPart(p.part), "body, coat, hair");
    CheckChoice(ctx, "rig", p.rig, contentgen::IsHorseRig(p.rig), "stand, wash");
    auto mesh = contentgen::GenerateHorseBody(p);
    mesh->name = AssetName(doc, ctx);
    return mesh;
}

std::shared_ptr<engine::Mesh> LoadStableMesh(const engine::Json& doc, engine::ReadContext& ctx) {
    const auto p = ReadParams<contentgen::StableMeshParams>(doc, ctx);
    // Checked before the generator runs, so that a misspelt part is reported at its key in the
    // file that contains it.
    CheckChoice(ctx, "part", p.part, contentgen::IsStablePart(p.part), "floor, walls, beams, hay");
    auto mesh = contentgen::GenerateStableMesh(p);
    mesh->name = AssetName(doc, ctx);
    return mesh;
}

std::shared_ptr<engine::Mesh> LoadHorseshoeMesh(const engine::Json& doc, engine::ReadContext& ctx) {
    const auto p = ReadParams<contentgen::HorseshoeMeshParams>(doc, ctx);
    CheckChoice(ctx, "part", p.part, contentgen::IsHorseshoePart(p.part), "shoe, ghost");
    // The band must stay inside the outline: inset plus web below the sole's half-width.
    const double halfWidth = 0.5 * static_cast<double>(std::min(p.outline.width, p.outline.length));
    // The shorter side of the outline governs. An outline 0.5 wide and 0.6 long gives a halfWidth
    // of 0.25, so the inset may run from -0.125 to 0.125; negative values are allowed.
    CheckRange(ctx, {"inset"}, p.inset, -0.5 * halfWidth, 0.5 * halfWidth);
    // The upper limit moves with the inset, which is why the inset is checked first. In the same
    // example an inset of 0.025 leaves room for a web of up to 0.2, and one of -0.125 for up to
    // 0.35. Inset and web together stay within nine tenths of the half-width.
    CheckRange(ctx, {"web"}, p.web, 0.01, 0.9 * halfWidth - static_cast<double>(p.inset));
    // Every hole on its branch: the last one short of the heel opening.
    const double branch = static_cast<double>(engine::math::kPi - p.heelOpening);
    // `branch` is the angle left on one side once the heel opening is taken off: an opening of 0.5
    // leaves about 2.64.
    CheckRange(ctx, {"holeStart"}, p.holeStart, 0, branch);
    // n holes have n - 1 gaps, so a single hole has no spacing to check and would make the divisor
    // zero. Four holes starting at 0.6 on a branch of 2.64 allow a spacing of up to 0.68, which
    // puts the last one at 0.6 + 3 * 0.68 = 2.64, the end of the branch.
    if (p.holesPerBranch > 1)
        CheckRange(ctx, {"holeSpacing"}, p.holeSpacing, 0,
                   (branch - static_cast<double>(p.holeStart)) / static_cast<double>(p.holesPerBranch - 1));
    auto mesh = contentgen::GenerateHorseshoeMesh(p);
    mesh->name = AssetName(doc, ctx);
    return mesh;
}

std::shared_ptr<engine::Mesh> LoadNailMesh(const engine::Json& doc, engine::ReadContext& ctx) {
    const auto p = ReadParams<contentgen::NailMeshParams>(doc, ctx);
    // The shank may be as thick as the head but no thicker: a headSize of 0.02 accepts 0.001 to
    // 0.02. The limit depends on another field just read, so it is tested here and not in the
    // description.
    CheckRange(ctx, {"shankSize"}, p.shankSize, 0.001, static_cast<double>(p.headSize));
    auto mesh = contentgen::GenerateNailMesh(p);
    mesh->name = AssetName(doc, ctx);
    return mesh;
}

std::shared_ptr<engine::Mesh> LoadHammerMesh(const engine::Json& doc, engine::ReadContext& ctx) {
    const auto p = ReadParams<contentgen::HammerMeshParams>(doc, ctx);
    auto mesh = contentgen::GenerateHammerMesh(p);
    mesh->name = AssetName(doc, ctx);
    return mesh;
}

std::shared_ptr<engine::Texture2D> LoadDustMask(const engine::Json& doc, engine::ReadContext& ctx) {
    const auto p = ReadParams<DustMaskParams>(doc, ctx);
    // Both the comparison and the list of names are written out here, so a new shape has to be
    // added to each of them as well as to the generator.
    CheckChoice(ctx, "shape", p.shape, p.shape == "hoof" || p.shape == "ellipse" || p.shape == "full",
                "hoof, ellipse, full");
    auto tex = contentgen::GenerateDustMask(p);
    tex->name = AssetName(doc, ctx);
    return tex;
}

std::shared_ptr<engine::Texture2D> LoadBrush(const engine::Json& doc, engine::ReadContext& ctx) {
    const auto p = ReadParams<contentgen::BrushParams>(doc, ctx);
    auto tex = contentgen::GenerateBrush(p);
    tex->name = AssetName(doc, ctx);
    return tex;
}

std::shared_ptr<engine::Texture2D> LoadIcon(const engine::Json& doc, engine::ReadContext& ctx) {
    const auto p = ReadParams<contentgen::IconParams>(doc, ctx);
    // As with dust masks, the accepted names appear twice, once in the test and once in the text,
    // and must be changed together.
    CheckChoice(ctx, "shape", p.shape, p.shape == "hand" || p.shape == "gear" || p.shape == "ring",
                "hand, gear, ring");
    auto tex = contentgen::GenerateIcon(p);
    // The result is tested before it is named, so a null texture is passed on to the caller as
    // null.
    if (tex) tex->name = AssetName(doc, ctx);
    return tex;
}

std::shared_ptr<engine::Mesh> LoadSolarPanelMesh(const engine::Json& doc, engine::ReadContext& ctx) {
    const auto p = ReadParams<contentgen::SolarPanelMeshParams>(doc, ctx);
    auto mesh = contentgen::GenerateSolarPanelMesh(p);
    mesh->name = AssetName(doc, ctx);
    return mesh;
}

std::shared_ptr<engine::Texture2D> LoadSolarCells(const engine::Json& doc, engine::ReadContext& ctx) {
    const auto p = ReadParams<contentgen::SolarCellsParams>(doc, ctx);
    auto tex = contentgen::GenerateSolarCells(p);
    tex->name = AssetName(doc, ctx);
    return tex;
}

}  // namespace

// The string is what a content file writes as its type, and the template argument is the resource
// class, which has to agree with the loader's return type. The loaders have internal linkage, so
// these pointers are the way to them from outside: a loader that is not listed here cannot be
// reached by content.
void RegisterContentGenerators(engine::AssetDatabase& db) {
    db.RegisterLoader<engine::Mesh>("HoofMesh", &LoadHoofMesh);
    db.RegisterLoader<engine::Mesh>("MudLumpMesh", &LoadMudLumpMesh);
    db.RegisterLoader<engine::Mesh>("SpatulaMesh", &LoadSpatulaMesh);
    db.RegisterLoader<engine::Mesh>("GrinderMesh", &LoadGrinderMesh);
    db.RegisterLoader<engine::Mesh>("HorseBodyMesh", &LoadHorseBodyMesh);
    db.RegisterLoader<engine::Mesh>("StableMesh", &LoadStableMesh);
    db.RegisterLoader<engine::Mesh>("HorseshoeMesh", &LoadHorseshoeMesh);
    db.RegisterLoader<engine::Mesh>("NailMesh", &LoadNailMesh);
    db.RegisterLoader<engine::Mesh>("HammerMesh", &LoadHammerMesh);
    db.RegisterLoader<engine::Texture2D>("DustMask", &LoadDustMask);
    db.RegisterLoader<engine::Texture2D>("Brush", &LoadBrush);
    db.RegisterLoader<engine::Texture2D>("Icon", &LoadIcon);
    // Adds the wash types to the same database, so one call from the host covers both sets.
    RegisterWashGenerators(db);
    db.RegisterLoader<engine::Mesh>("SolarPanelMesh", &LoadSolarPanelMesh);
    db.RegisterLoader<engine::Texture2D>("SolarCells", &LoadSolarCells);
}
