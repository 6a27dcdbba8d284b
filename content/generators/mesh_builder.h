// content/generators/mesh_builder.h — assembling generated meshes from vertices, faces and lofts.
//
// MeshBuilder gathers positions, texture coordinates and vertex colours, and triangles whose
// front is chosen by an outward hint (so a generator never has to reason about winding), then
// builds an engine::Mesh with smooth normals and bounds. Loft sweeps rings of an ellipse along a
// spine: limbs, necks, tails, handles. Used while content loads, never per frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace contentgen {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

/// `c` with its colour scaled by `k`, its alpha kept.
inline Color Shade(const Color& c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

class MeshBuilder {
public:
    /// Adds a vertex; returns its index.
    std::uint32_t Vertex(const Vector3& position, const Vector2& uv = Vector2(0.0f),
                         const Color& color = Color::White());
    /// Adds the triangle so that its front faces `outward` (clockwise seen from that side).
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vector3& outward);
    /// Two triangles a-b-c and a-c-d, each facing `outward`.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, const Vector3& outward);

    /// A closed box of `size` centred at `center`, turned by `rotation`, each face flat-shaded.
    void Box(const Vector3& center, const Vector3& size, const Color& color,
             const engine::Quaternion& rotation = engine::Quaternion(1, 0, 0, 0));
    /// Appends another mesh transformed by `transform` with its colours multiplied by `tint`.
    void Append(const engine::Mesh& mesh, const engine::Matrix4x4& transform,
                const Color& tint = Color::White());

    std::size_t VertexCount() const { return positions_.size(); }
    const Vector3& Position(std::uint32_t i) const { return positions_[i]; }

    /// The mesh: the vertices the triangles use, normals computed smooth from the triangles
    /// (vertices shared between faces are smoothed, separate ones keep hard edges), bounds, `name`.
    std::shared_ptr<engine::Mesh> Build(std::string name) const;

private:
    std::vector<Vector3> positions_;
    std::vector<Vector2> uvs_;
    std::vector<Color> colors_;
    std::vector<std::uint32_t> indices_;
};

/// One cross-section of a loft: an ellipse around `center` in the plane of `side` and `up`.
struct LoftRing {
    Vector3 center{0.0f};
    Vector3 side{1.0f, 0.0f, 0.0f};  // unit, the first radius' direction
    Vector3 up{0.0f, 1.0f, 0.0f};    // unit, the second radius' direction
    float radiusSide = 0.5f;
    float radiusUp = 0.5f;
};

/// Colour of a loft vertex from the ring index, the ring's fraction along the loft (0..1) and the
/// angle around the ring (radians, 0 on `side`, pi/2 on `up`).
using LoftColor = std::function<Color(int ring, float along, float angle)>;

/// Sweeps `rings` (at least two) with `segments` vertices each; closes the ends with fans that
/// bulge out by `capBulge` times the end radius. Rings are joined in order; every face points away
/// from its rings' centres.
void Loft(MeshBuilder& builder, const std::vector<LoftRing>& rings, int segments, const LoftColor& color,
          bool capStart = true, bool capEnd = true, float capBulge = 0.5f);

/// Rings along a spine of points: each ring is perpendicular to the spine, its `side` kept as
/// close to `sideHint` as possible; radii from `radius(t)` with t = 0..1 along the spine.
std::vector<LoftRing> RingsAlongSpine(const std::vector<Vector3>& spine, const Vector3& sideHint,
                                      const std::function<Vector2(float t)>& radius);

/// Points of a quadratic Bezier curve from `a` to `c` pulled toward `b`, `count` (>= 2) of them.
std::vector<Vector3> Bezier(const Vector3& a, const Vector3& b, const Vector3& c, int count);

/// Merges vertices at identical positions (so smooth normals do not split along seams).
void WeldVertices(engine::Mesh& mesh);

}  // namespace contentgen
