// engine/content/engine_types.h — every engine class and resource that content files can name.
//
// One call registers what each engine module offers to content: components (colliders, rigid
// bodies, renderers, cameras, particle systems, audio sources, interface elements, animation
// players, virtual cameras) and resource loaders (meshes, textures, materials, sounds, animation
// clips). The host calls it right after creating the world's asset database, before loading any
// content; the game registers its own types after it. Each module keeps its own
// RegisterXContentTypes (engine/<module>/content_types.h); this only lists them, and registers
// what needs two modules at once: the interface properties that clips can animate.
#pragma once

namespace engine {

class AssetDatabase;

/// Registers the content types of every engine module with `db`, and the interface's animatable
/// properties (RegisterUiAnimatedProperties).
void RegisterEngineContentTypes(AssetDatabase& db);

/// Registers, once per process, the interface properties animation clips can drive:
/// "CanvasGroup" "alpha"; "Graphic", "Image" and "Text" "color" (r, g, b, a); "RectTransform"
/// "anchoredPosition" (x, y). Lives here because the interface and animation modules do not
/// depend on each other.
void RegisterUiAnimatedProperties();

}  // namespace engine
