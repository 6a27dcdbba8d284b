// engine/render/content_types.h — the render classes and resources that content files can name.
//
// Components: MeshRenderer, Camera, ParticleSystem. Asset types, each made by a loader from its
// JSON document or from a file an author drops in:
//   "Mesh"      a generated primitive ({"generator": "box", ...}), explicit arrays
//               ({"positions": [...], "indices": [...]}), or an .obj file;
//   "Texture"   a generated texture ({"generator": "noise", "width": 256, ...}) or a .png file;
//   "Material"  a shader name and named textures (asset ids), floats and colours.
// The formats are in docs/content-types.md. Called once at start-up (RegisterEngineContentTypes
// does it for the host); loading happens when content is loaded, never per frame.
#pragma once

namespace engine {

class AssetDatabase;

/// Registers the render components and the Mesh, Texture and Material loaders with `db`.
void RegisterRenderContentTypes(AssetDatabase& db);

}  // namespace engine
