// content/generators/wash_generators.h — the washing levels' generated resources as content types.
//
// RegisterWashGenerators adds, beside the generators of content_generators.h:
//   meshes    "SpongeMesh", "TubeMesh" (part "nozzle" or "reel");
//   textures  "CoatTexture" (the coat's colours, clean or muddy), "CoatMask" (green = dirt).
// Each reads its parameters through field descriptions, so a typo or a value out of range is a
// content error at its JSON pointer; every document may carry a "name" (default: its file's name).
#pragma once

namespace engine {
class AssetDatabase;
}

/// Registers the washing levels' mesh and texture generators with `db`.
void RegisterWashGenerators(engine::AssetDatabase& db);
