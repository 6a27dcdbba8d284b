// engine/content/engine_types.h — every engine class and resource that content files can name.
//
// One call registers what each engine module offers to content: components (colliders, rigid
// bodies, renderers, cameras, particle systems, audio sources) and resource loaders (meshes,
// textures, materials, sounds). The host calls it right after creating the world's asset
// database, before loading any content; the game registers its own types after it. Each module
// keeps its own RegisterXContentTypes (engine/<module>/content_types.h); this only lists them.
#pragma once

namespace engine {

class AssetDatabase;

/// Registers the content types of every engine module with `db`.
void RegisterEngineContentTypes(AssetDatabase& db);

}  // namespace engine
