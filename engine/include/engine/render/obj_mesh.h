// engine/render/obj_mesh.h — Wavefront OBJ text as a mesh, for authors who bring a model.
//
// Reads positions (v), texture coordinates (vt), normals (vn) and faces (f) with any of the
// v, v/vt, v//vn, v/vt/vn forms and negative (relative) indices; a polygon of more than three
// corners is cut into a fan from its first corner (so polygons are expected convex, as modelling
// tools export them). Every other statement (o, g, s, usemtl, mtllib...) is ignored. Corners that
// share the same position, uv and normal become one vertex.
//
// Handedness: OBJ files are right-handed with counter-clockwise front faces, this engine is
// left-handed with clockwise ones (render/mesh.h). z is negated on positions and normals and each
// face's corner order reversed, so the model is not mirrored and its front faces stay in front:
// what the modelling tool's front view shows (looking down its -z, +x to the right) is what a
// camera looking along +Z sees here. v = 0 is the bottom of the texture in both. Missing normals are computed
// (smooth, area-weighted); a file with no uvs gives a mesh without uvs, and corners without one in a file
// that has some get (0, 0).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/render/mesh.h"

namespace engine {

/// The mesh in OBJ `text`, named `name`; nullptr (and `error` set to "line N: why", if given) when
/// the text is not a mesh this reader understands.
std::shared_ptr<Mesh> ParseObj(std::string_view text, std::string name, std::string* error = nullptr);
/// Reads and parses the file at `path`; the mesh is named after the file, without folder and
/// extension.
std::shared_ptr<Mesh> LoadObj(const std::string& path, std::string* error = nullptr);

}  // namespace engine
