/*
 * Holds the numeric limits of the generators as rows of data and tests a parsed document against
 * them. BuildTable joins the per-generator rows with the shared outline rows, and ParamRanges
 * keeps the result for later calls. CheckParamRanges picks the rows of one generator, follows each
 * row's path down the document and hands the numbers it finds to CheckNumber, which reports
 * through the read context. The keys have to be entered on that context before a number is
 * checked, because the error takes its place from there.
 */
#include "content/generators/param_ranges.h"

#include <memory>
#include <string>
#include <vector>

#include "content/generators/loader_helpers.h"

namespace contentgen {
namespace {

// Counts are capped so that a slip of the keyboard cannot ask for millions of triangles.
constexpr double kMaxSegments = 1024;
// A lower cap than kMaxSegments, used by the TubeMesh row.
constexpr double kMaxWashSegments = 512;
// Applies to width and height separately, so the largest texture allowed is 4096 x 4096, about
// 16.8 million pixels.
constexpr double kMaxTexture = 4096;

// The hoof outline's ranges, shared by every generator that takes an "outline" member.
struct OutlineRange {
    // A bare pointer that is copied into the ParamRange rows, so it must refer to text that lives
    // as long as the table, as the string literals below do.
    const char* path;
    double lo, hi;
};
// These rows carry no generator name; BuildTable adds it. A limit changed here changes for all the
// generators listed there.
constexpr OutlineRange kOutline[] = {
    {"outline/width", 0.01, 100},   {"outline/length", 0.01, 100}, {"outline/heelNarrowing", 0, 0.9},
    {"outline/notchDepth", 0, 0.9}, {"outline/notchWidth", 0, 3},  {"outline/uvMargin", 0, 0.25},
};

std::vector<ParamRange> BuildTable() {
    // A row without a fifth value keeps components at 0, meaning a plain number; 2 or 3 marks a
    // vector whose elements share the same limits. Type and path must match the document's
    // spelling exactly, since a row that matches nothing is passed over silently.
    std::vector<ParamRange> t = {
        {"HoofMesh", "rings", 4, 256},
        {"HoofMesh", "segments", 12, kMaxSegments},
        {"HoofMesh", "rimWidth", 0.02, 0.4},
        {"HoofMesh", "wallHeight", 0.01, 100},
        {"HoofMesh", "heelHeight", 0.01, 100},
        {"HoofMesh", "topScale", 0.1, 2},

        {"MudLumpMesh", "radius", 0.001, 100},
        {"MudLumpMesh", "subdivisions", 0, 5},
        {"MudLumpMesh", "lumpiness", 0, 0.9},
        {"MudLumpMesh", "flatten", 0.1, 2},
        {"MudLumpMesh", "contactCut", -1, 1},
        {"MudLumpMesh", "straw", 0, 1},

        {"SpatulaMesh", "segments", 3, kMaxSegments},
        {"SpatulaMesh", "bladeLength", 0.01, 100},
        {"SpatulaMesh", "bladeWidth", 0.01, 100},
        {"SpatulaMesh", "handleLength", 0.01, 100},
        {"SpatulaMesh", "handleAngle", -90, 90},
        {"SpatulaMesh", "bladeAngle", -90, 90},

        {"GrinderMesh", "segments", 6, kMaxSegments},
        {"GrinderMesh", "flaps", 2, 256},
        {"GrinderMesh", "diskRadius", 0.01, 100},

        {"StableMesh", "plankWidth", 0.05, 100},
        {"StableMesh", "boardHeight", 0.05, 100},
        {"StableMesh", "postSpacing", 0.5, 1000},
        {"StableMesh", "size", 0.1, 1000, 3},
        {"StableMesh", "baleSize", 0.05, 100, 3},

        {"HorseshoeMesh", "thickness", 0.005, 1},
        {"HorseshoeMesh", "heelOpening", 0, 1.5},
        {"HorseshoeMesh", "segments", 8, kMaxSegments},
        {"HorseshoeMesh", "holesPerBranch", 0, 8},
        {"HorseshoeMesh", "holeAcross", 0, 1},
        {"HorseshoeMesh", "holeSize", 0, 1},

        {"NailMesh", "headSize", 0.001, 10},
        {"NailMesh", "headHeight", 0.001, 10},
        {"NailMesh", "length", 0.001, 100},

        {"HammerMesh", "headLength", 0.01, 100},
        {"HammerMesh", "headRadius", 0.005, 100},
        {"HammerMesh", "handleLength", 0.01, 100},
        {"HammerMesh", "handleRadius", 0.005, 100},
        {"HammerMesh", "segments", 6, kMaxSegments},

        {"DustMask", "width", 1, kMaxTexture},
        {"DustMask", "height", 1, kMaxTexture},
        {"DustMask", "minDust", 0, 1},
        {"DustMask", "maxDust", 0, 1},
        {"DustMask", "patches", 0, 1},
        {"DustMask", "patchDust", 0, 1},
        {"DustMask", "noiseScale", 1, 1024},

        {"Brush", "size", 1, 1024},
        {"Brush", "radius", 0.01, 0.75},
        {"Brush", "strength", 0, 1},
        {"Brush", "hardness", 0, 1},
        {"Brush", "grain", 0, 1},

        {"Icon", "size", 1, 1024},
        {"Icon", "outlineWidth", 0, 0.5},

        {"SolarPanelMesh", "size", 0.01, 100, 2},
        {"SolarPanelMesh", "frameWidth", 0.001, 10},
        {"SolarPanelMesh", "frameDepth", 0.005, 10},

        {"SolarCells", "width", 1, kMaxTexture},
        {"SolarCells", "height", 1, kMaxTexture},
        {"SolarCells", "columns", 1, 256},
        {"SolarCells", "rows", 1, 256},
        {"SolarCells", "gap", 0, 0.5},
        {"SolarCells", "corner", 0, 0.5},
        {"SolarCells", "busbars", 0, 16},
        {"SolarCells", "fingers", 0, 256},

        {"HorseBodyMesh", "cell", 0.06, 1},
        {"HorseBodyMesh", "marking", 0, 6},

        {"SpongeMesh", "size", 0.001, 100, 3},
        {"SpongeMesh", "roundness", 0, 1},
        {"SpongeMesh", "resolution", 2, 64},
        {"SpongeMesh", "pores", 0, 1},
        {"SpongeMesh", "scourer", 0, 0.5},

        {"TubeMesh", "length", 0.01, 100},
        {"TubeMesh", "radius", 0.001, 10},
        {"TubeMesh", "segments", 6, kMaxWashSegments},

        {"CoatTexture", "width", 1, kMaxTexture},
        {"CoatTexture", "height", 1, kMaxTexture},
        {"CoatTexture", "patternScale", 0.1, 1024},
        {"CoatTexture", "patternAmount", 0, 1},
        {"CoatTexture", "hair", 0, 1},
        {"CoatTexture", "mud", 0, 1},
        {"CoatTexture", "shading", 0, 1},
        {"CoatTexture", "points", 0, 1},

        {"CoatMask", "width", 1, kMaxTexture},
        {"CoatMask", "height", 1, kMaxTexture},
        {"CoatMask", "minDirt", 0, 1},
        {"CoatMask", "maxDirt", 0, 1},
        {"CoatMask", "lowDirt", 0, 1},
        {"CoatMask", "noiseScale", 0.1, 1024},
        {"CoatMask", "margin", 0, 0.5},
        {"CoatMask", "edgeDirt", 0, 1},
    };
    // Adds 18 rows, six for each of three generators. They need not sit beside their generator's
    // other rows, because CheckParamRanges scans the whole table. A new generator with an
    // "outline" member has to be named here to get these limits.
    for (const char* type : {"HoofMesh", "HorseshoeMesh", "DustMask"})
        for (const OutlineRange& o : kOutline) t.push_back({type, o.path, o.lo, o.hi, 0});
    return t;
}

// Checks one number against `range`; its place is already entered on the read context, so that
// the error names it.
void CheckNumber(const engine::Json& value, const ParamRange& range, engine::ReadContext& ctx) {
    if (!value.IsNumber()) return;  // reading the parameters reports the wrong type
    const double v = value.AsNumber();
    // Written as a test for being inside, so both limits pass and a NaN, for which both
    // comparisons are false, goes on to the failure. For lumpiness, 0.9 passes and 0.95 fails.
    if (v >= range.lo && v <= range.hi) return;
    ctx.Fail("expected a value from " + loading::Number(range.lo) + " to " + loading::Number(range.hi) +
             ", got " + loading::Number(v));
}

}  // namespace

std::span<const ParamRange> ParamRanges() {
    // Built on the first call and kept until the program ends, so the returned span stays valid
    // for callers. The initialisation of a local static is also thread-safe.
    static const std::vector<ParamRange> table = BuildTable();
    return table;
}

void loading::CheckParamRanges(const engine::Json& doc, engine::ReadContext& ctx, std::string_view type) {
    for (const ParamRange& range : ParamRanges()) {
        // Compares the characters, not the pointers. A type with no rows in the table therefore
        // passes with nothing checked.
        if (type != range.type) continue;
        // Walk the path, entering each key on the context so that a failure names the member.
        std::vector<std::unique_ptr<engine::ReadContext::Scope>> scopes;
        // Points into the document and moves down one level per key; nothing is copied, and null
        // means the member was not found.
        const engine::Json* value = &doc;
        const std::string_view path = range.path;
        // For "outline/width" the first turn takes characters 0 to 6 and sets start to 8; the
        // second finds no slash, so the end is the path's size, 13, and start becomes 14, which
        // ends the loop. A missing key ends it early.
        for (std::size_t start = 0; value && start <= path.size();) {
            const std::size_t slash = std::min(path.find('/', start), path.size());
            const std::string key(path.substr(start, slash - start));
            // A parent that is not an object counts as a missing member, so looking up
            // "outline/width" when "outline" is a number skips the row.
            value = value->IsObject() ? value->Find(key) : nullptr;
            // The scopes must still be alive when CheckNumber runs below, or the error would lose
            // its place. The vector belongs to one row, so the keys are gone before the next row
            // starts from the root.
            scopes.push_back(std::make_unique<engine::ReadContext::Scope>(ctx, key));
            start = slash + 1;
        }
        // Reached with null for a member the document leaves out, which is no error here.
        if (!value) continue;
        if (!value->IsArray()) {
            CheckNumber(*value, range, ctx);
            continue;
        }
        // The length is not compared with range.components, and an empty array passes. For the
        // StableMesh "size" row, [4, 0.05, 6] fails at index 1, below the limit of 0.1.
        for (std::size_t i = 0; i < value->Size(); ++i) {
            // Lasts for one turn of the loop, so the index is named in the error beneath the
            // member's keys and the next element replaces it.
            engine::ReadContext::Scope element(ctx, i);
            CheckNumber((*value)[i], range, ctx);
        }
    }
}

}  // namespace contentgen
