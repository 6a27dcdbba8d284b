/*
 * Collects vertices and index triples, turns them into an engine mesh, and offers helpers that
 * sweep elliptical sections along a path and merge coincident vertices. A shape first adds its
 * vertices, then joins the returned indices into faces; Build copies the result out and leaves the
 * builder as it was. RingsAlongSpine turns a path, such as the points from Bezier, into the rings
 * that Loft feeds to the builder. WeldVertices works on a finished mesh instead and leaves it
 * without normals.
 */
#include "content/generators/mesh_builder.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

namespace contentgen {

namespace m = engine::math;

// The three arrays grow together, so one index addresses the same vertex in each of them.
std::uint32_t MeshBuilder::Vertex(const Vector3& position, const Vector2& uv, const Color& color) {
    positions_.push_back(position);
    uvs_.push_back(uv);
    colors_.push_back(color);
    return static_cast<std::uint32_t>(positions_.size() - 1);
}

// The vertices must already be added, since their positions are read here. Only the sign of the
// dot product counts, so `outward` need not be unit length, and a zero keeps the given order. For
// a = (0,0,0), b = (1,0,0), c = (0,1,0) the normal is (0,0,1); an outward of (0,0,-1) stores a, c,
// b.
void MeshBuilder::Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vector3& outward) {
    const Vector3 n = glm::cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
    indices_.push_back(a);
    if (glm::dot(n, outward) >= 0.0f) {
        indices_.push_back(b);
        indices_.push_back(c);
    } else {
        indices_.push_back(c);
        indices_.push_back(b);
    }
}

// The corners must go round the perimeter, because the quad is split along the diagonal a-c.
void MeshBuilder::Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                       const Vector3& outward) {
    Triangle(a, b, c, outward);
    Triangle(a, c, d, outward);
}

// Every face gets four vertices of its own, 24 in all, so that the smooth normals made in Build do
// not blend across the box's edges.
void MeshBuilder::Box(const Vector3& center, const Vector3& size, const Color& color,
                      const engine::Quaternion& rotation) {
    const Vector3 h = size * 0.5f;
    // Each face: its normal axis and two in-plane axes.
    const Vector3 axes[3] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
    for (int axis = 0; axis < 3; ++axis) {
        const Vector3 n = axes[axis];
        const Vector3 u = axes[(axis + 1) % 3];
        const Vector3 v = axes[(axis + 2) % 3];
        const float hn = h[axis], hu = h[(axis + 1) % 3], hv = h[(axis + 2) % 3];
        for (float sign : {-1.0f, 1.0f}) {
            const Vector3 normal = n * sign;
            std::uint32_t idx[4];
            // The signs walk round the face in the order Quad needs, and also give the texture
            // corners: -1 becomes 0 and 1 becomes 1.
            const float cu[4] = {-1, 1, 1, -1}, cv[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k) {
                const Vector3 local = normal * hn + u * (cu[k] * hu) + v * (cv[k] * hv);
                idx[k] = Vertex(center + rotation * local, Vector2(0.5f + 0.5f * cu[k], 0.5f + 0.5f * cv[k]),
                                color);
            }
            // Both sides of an axis use the same corner order; the outward hint flips the winding
            // where needed.
            Quad(idx[0], idx[1], idx[2], idx[3], rotation * normal);
        }
    }
}

void MeshBuilder::Append(const engine::Mesh& mesh, const engine::Matrix4x4& transform, const Color& tint) {
    // Taken before any vertex is added: with 10 vertices already here, the mesh's index 3 becomes
    // 13.
    const std::uint32_t base = static_cast<std::uint32_t>(positions_.size());
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        // Missing colours count as white and missing texture coordinates as zero, which keeps the
        // builder's arrays equally long.
        const Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::White();
        Vertex(m::MultiplyPoint(transform, mesh.positions[i]),
               i < mesh.uvs.size() ? mesh.uvs[i] : Vector2(0.0f), c * tint);
    }
    // A mirroring transform turns the winding over; keep the fronts where they were.
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        indices_.push_back(base + mesh.indices[t]);
        indices_.push_back(base + mesh.indices[mirrored ? t + 2 : t + 1]);
        indices_.push_back(base + mesh.indices[mirrored ? t + 1 : t + 2]);
    }
}

std::shared_ptr<engine::Mesh> MeshBuilder::Build(std::string name) const {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = std::move(name);
    // Only vertices that some triangle uses: a loose one would have no normal.
    std::vector<std::uint32_t> remap(positions_.size(), UINT32_MAX);
    // Numbers the vertices by first use, UINT32_MAX meaning not yet used: indices 5, 2, 5 make
    // vertex 5 the new 0 and vertex 2 the new 1.
    for (std::uint32_t index : indices_) {
        if (remap[index] != UINT32_MAX) continue;
        remap[index] = static_cast<std::uint32_t>(mesh->positions.size());
        mesh->positions.push_back(positions_[index]);
        mesh->uvs.push_back(uvs_[index]);
        mesh->colors.push_back(colors_[index]);
    }
    mesh->indices.reserve(indices_.size());
    for (std::uint32_t index : indices_) mesh->indices.push_back(remap[index]);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

// Adds all ring vertices first, then the side quads, then the caps. Fewer than two rings or three
// segments add nothing. Each ring takes segments + 1 vertices, so 5 rings of 8 segments make 45
// before the caps.
void Loft(MeshBuilder& builder, const std::vector<LoftRing>& rings, int segments, const LoftColor& color,
          bool capStart, bool capEnd, float capBulge) {
    if (rings.size() < 2 || segments < 3) return;
    const int count = static_cast<int>(rings.size());
    std::vector<std::uint32_t> first(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
        const LoftRing& ring = rings[static_cast<std::size_t>(r)];
        const float along = static_cast<float>(r) / static_cast<float>(count - 1);
        first[static_cast<std::size_t>(r)] = static_cast<std::uint32_t>(builder.VertexCount());
        // The modulo gives the repeated vertex exactly the angle 0 rather than a rounded full
        // turn, so both positions are identical and WeldVertices can merge them.
        for (int s = 0; s <= segments; ++s) {  // the last one repeats the first, for the u seam
            const float angle =
                2.0f * m::kPi * static_cast<float>(s % segments) / static_cast<float>(segments);
            const Vector3 p = ring.center + ring.side * (ring.radiusSide * std::cos(angle)) +
                              ring.up * (ring.radiusUp * std::sin(angle));
            const Vector2 uv(static_cast<float>(s) / static_cast<float>(segments), along);
            builder.Vertex(p, uv, color ? color(r, along, angle) : Color::White());
        }
    }
    for (int r = 0; r + 1 < count; ++r) {
        const Vector3 mid =
            (rings[static_cast<std::size_t>(r)].center + rings[static_cast<std::size_t>(r + 1)].center) *
            0.5f;
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t a = first[static_cast<std::size_t>(r)] + static_cast<std::uint32_t>(s);
            const std::uint32_t b = a + 1;
            const std::uint32_t c =
                first[static_cast<std::size_t>(r + 1)] + static_cast<std::uint32_t>(s + 1);
            const std::uint32_t d = c - 1;
            const Vector3 centroid =
                (builder.Position(a) + builder.Position(b) + builder.Position(c) + builder.Position(d)) *
                0.25f;
            // The hint runs from the midpoint between the two ring centres to the middle of the
            // face, so it points away from the loft's axis.
            builder.Quad(a, b, c, d, centroid - mid);
        }
    }
    auto cap = [&](int r, int neighbour) {
        const LoftRing& ring = rings[static_cast<std::size_t>(r)];
        Vector3 outward = m::Normalized(ring.center - rings[static_cast<std::size_t>(neighbour)].center);
        // Two coinciding centres give no direction, so the ring's own plane supplies one.
        if (m::SqrMagnitude(outward) == 0.0f) outward = glm::cross(ring.side, ring.up);
        // The geometric mean stands for both radii: 0.4 and 0.1 give 0.2, and a capBulge of 0.5
        // then puts the tip 0.1 out.
        const float radius = std::sqrt(ring.radiusSide * ring.radiusUp);
        const float along = r == 0 ? 0.0f : 1.0f;
        const std::uint32_t tip =
            builder.Vertex(ring.center + outward * (radius * capBulge), Vector2(0.5f, along),
                           color ? color(r, along, 0.0f) : Color::White());
        // An intermediate ring keeps the bulge rounded instead of conical.
        const std::uint32_t inner = static_cast<std::uint32_t>(builder.VertexCount());
        for (int s = 0; s <= segments; ++s) {
            const float angle =
                2.0f * m::kPi * static_cast<float>(s % segments) / static_cast<float>(segments);
            // 0.7 of the radii at 0.72 of the bulge lies almost on the ellipse from rim to tip,
            // since 0.49 + 0.52 is about 1.
            const Vector3 p = ring.center + outward * (radius * capBulge * 0.72f) +
                              ring.side * (ring.radiusSide * 0.7f * std::cos(angle)) +
                              ring.up * (ring.radiusUp * 0.7f * std::sin(angle));
            builder.Vertex(p, Vector2(static_cast<float>(s) / static_cast<float>(segments), along),
                           color ? color(r, along, angle) : Color::White());
        }
        // The cap shares the end ring's vertices, so shading runs smoothly from the side into the
        // cap.
        const std::uint32_t outer = first[static_cast<std::size_t>(r)];
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t a = outer + static_cast<std::uint32_t>(s), b = a + 1;
            const std::uint32_t c = inner + static_cast<std::uint32_t>(s + 1), d = c - 1;
            const Vector3 centroid =
                (builder.Position(a) + builder.Position(b) + builder.Position(c) + builder.Position(d)) *
                0.25f;
            // Measured from one radius inside the end. From the ring's centre, a flat cap would
            // give a hint lying in its own plane, which could not pick a front.
            builder.Quad(a, b, c, d, centroid - (ring.center - outward * radius));
            builder.Triangle(d, c, tip, outward);
        }
    };
    if (capStart) cap(0, 1);
    if (capEnd) cap(count - 1, count - 2);
}

// Carries each ring's side on to the next and flattens it against the new tangent, so the rings do
// not twist suddenly along a bend. A spine of fewer than two points gives no rings, which Loft
// ignores.
std::vector<LoftRing> RingsAlongSpine(const std::vector<Vector3>& spine, const Vector3& sideHint,
                                      const std::function<Vector2(float t)>& radius) {
    std::vector<LoftRing> rings;
    const std::size_t n = spine.size();
    if (n < 2) return rings;
    Vector3 previousSide = m::Normalized(sideHint);
    for (std::size_t i = 0; i < n; ++i) {
        // Inner points use the direction between their two neighbours; the ends use their single
        // segment.
        const Vector3 tangent = m::Normalized(spine[i + 1 < n ? i + 1 : i] - spine[i > 0 ? i - 1 : i]);
        Vector3 side = m::Normalized(m::ProjectOnPlane(previousSide, tangent));
        // A side parallel to the tangent projects to nothing, so the z axis takes its place.
        if (m::SqrMagnitude(side) == 0.0f) side = m::Normalized(m::ProjectOnPlane(Vector3(0, 0, 1), tangent));
        LoftRing ring;
        ring.center = spine[i];
        ring.side = side;
        ring.up = m::Normalized(glm::cross(tangent, side));
        // The fraction counts points, not length: the second of five gets 0.25 however the points
        // are spaced.
        const Vector2 r = radius(static_cast<float>(i) / static_cast<float>(n - 1));
        ring.radiusSide = r.x;
        ring.radiusUp = r.y;
        rings.push_back(ring);
        previousSide = side;
    }
    return rings;
}

// The ends land on `a` and `c`, while `b` only pulls: halfway, the weights are 0.25, 0.5 and 0.25.
// A count below 2 is raised to 2.
std::vector<Vector3> Bezier(const Vector3& a, const Vector3& b, const Vector3& c, int count) {
    std::vector<Vector3> out;
    if (count < 2) count = 2;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count - 1);
        const float u = 1.0f - t;
        out.push_back(a * (u * u) + b * (2.0f * u * t) + c * (t * t));
    }
    return out;
}

// Positions must match exactly; there is no tolerance. The first vertex at a position keeps its
// texture coordinates and colour, and those of later ones are dropped.
void WeldVertices(engine::Mesh& mesh) {
    std::map<std::tuple<float, float, float>, std::uint32_t> seen;
    std::vector<std::uint32_t> remap(mesh.positions.size());
    engine::Mesh out;
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vector3& p = mesh.positions[i];
        const auto key = std::make_tuple(p.x, p.y, p.z);
        auto it = seen.find(key);
        if (it != seen.end()) {
            remap[i] = it->second;
            continue;
        }
        const std::uint32_t index = static_cast<std::uint32_t>(out.positions.size());
        seen.emplace(key, index);
        remap[i] = index;
        out.positions.push_back(p);
        if (i < mesh.uvs.size()) out.uvs.push_back(mesh.uvs[i]);
        if (i < mesh.colors.size()) out.colors.push_back(mesh.colors[i]);
    }
    // The number of triangles stays the same, even where two corners of one have merged.
    for (std::uint32_t& index : mesh.indices) index = remap[index];
    mesh.positions = std::move(out.positions);
    mesh.uvs = mesh.uvs.empty() ? std::vector<Vector2>{} : std::move(out.uvs);
    mesh.colors = mesh.colors.empty() ? std::vector<Color>{} : std::move(out.colors);
    // The old normals no longer match the vertices, so the caller must recalculate them, as
    // GenerateMudLumpMesh does after displacing the points.
    mesh.normals.clear();
}

}  // namespace contentgen
