// engine/render/mesh_primitives.h — procedural meshes: quad, box, spheres, cylinder.
//
// Each function builds a new mesh centred on the origin with normals, texture coordinates and
// bounds, every triangle front face outward (clockwise seen from outside, see mesh.h). Texture
// coordinates run (0, 0) at the bottom-left to (1, 1) at the top-right of a face seen from
// outside; on round shapes u goes once around the Y axis with its seam at the back (+Z) and
// v from the bottom (0) to the top (1), so u = 0.5 faces a camera that looks along +Z. Vertices
// on a seam are duplicated with bit-identical positions, so the closed shapes stay watertight for
// ray casts. Used by tests, the physics module and the content generators.
#pragma once

#include <memory>

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace engine::primitives {

/// A size.x × size.y rectangle in the XY plane, its front facing -Z (toward a camera looking +Z).
std::shared_ptr<Mesh> Quad(Vector2 size = Vector2(1.0f, 1.0f));
/// An axis-aligned box of `size`: 24 vertices, each face mapped over the whole texture.
std::shared_ptr<Mesh> Box(Vector3 size = Vector3(1.0f));
/// A latitude-longitude sphere; at least 3 longitude and 2 latitude segments. The poles are single
/// points (one vertex per pole triangle, u at the middle of its column).
std::shared_ptr<Mesh> UVSphere(float radius = 0.5f, int longitudeSegments = 24, int latitudeSegments = 16);
/// A subdivided icosahedron (20 × 4^subdivisions triangles, subdivisions clamped to 0..7) with
/// vertices shared between triangles. Triangles that cross the u seam use duplicated vertices
/// whose u is above 1 (u + 1), so their interpolated u runs on past 1 instead of back through the
/// whole texture; repeat addressing reads the same texels. A vertex on a pole is duplicated per
/// triangle with the mean u of the triangle's other corners.
std::shared_ptr<Mesh> Icosphere(float radius = 0.5f, int subdivisions = 2);
/// A closed cylinder along Y from -height/2 to +height/2; at least 3 segments. The caps have their
/// own vertices (flat normals) mapped with u, v = 0.5 + x / (2 radius), 0.5 + z / (2 radius)
/// (the bottom cap mirrors z so that it reads unmirrored from below).
std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);

}  // namespace engine::primitives
