// content/generators/content_generators.h — the game's procedural resources as content types.
//
// RegisterContentGenerators adds asset types that level and asset files name in "type", each a
// loader that reads its parameters through field descriptions (a typo or a value out of range is
// a content error at its JSON pointer) and builds the resource deterministically:
//   meshes    "HoofMesh", "MudLumpMesh", "SpatulaMesh", "GrinderMesh" (part "body" or "disk"),
//             "HorseBodyMesh" (part "body", "coat" or "hair"; rig "stand" or "wash"),
//             "StableMesh" (part "floor", "walls", "beams", "hay"), "SolarPanelMesh" (a panel's
//             frame and back), "HorseshoeMesh" (part "shoe" or "ghost"), "NailMesh", "HammerMesh";
//   textures  "DustMask" (green = dust), "Brush" (green = what a stamp leaves of the dirt),
//             "SolarCells" (a panel's cells).
// Every document may carry a "name"; the default is its file's name. The host calls this once at
// start-up, after the engine's and the game's types and before anything loads.
#pragma once

namespace engine {
class AssetDatabase;
}

/// Registers the game's mesh and texture generators with `db`.
void RegisterContentGenerators(engine::AssetDatabase& db);
