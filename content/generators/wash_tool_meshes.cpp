#include "content/generators/wash_tool_meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "content/generators/mesh_builder.h"
#include "content/generators/noise.h"

namespace contentgen {

namespace m = engine::math;

namespace {

// Captures the colour by value, so the returned function stays valid when the argument was a
// temporary, as in Flat(Shade(...)).
LoftColor Flat(const Color& c) {
    return [c](int, float, float) { return c; };
}

std::vector<Vector3> Line(const Vector3& from, const Vector3& to, int steps) {
    std::vector<Vector3> out;
    for (int i = 0; i <= steps; ++i)
        out.push_back(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    return out;
}

/// A straight tube piece from `from` to `to` with radii `r0` at the start and `r1` at the end.
void Piece(MeshBuilder& b, const Vector3& from, const Vector3& to, float r0, float r1, int segments,
           const Color& c, bool capStart = true, bool capEnd = true) {
    Loft(b,
         RingsAlongSpine(Line(from, to, 3), Vector3(1, 0, 0),
                         [&](float t) {
                             const float r = r0 + (r1 - r0) * t;
                             return Vector2(r, r);
                         }),
         segments, Flat(c), capStart, capEnd, 0.15f);
}

void Nozzle(MeshBuilder& b, const TubeMeshParams& p) {
    const float L = p.length;
    const float r = p.radius;
    const int seg = p.segments;
    // Tip: a brass cone flaring back from the origin, with a ring where it meets the barrel.
    Piece(b, Vector3(0, 0, 0), Vector3(0, 0, -0.16f * L), r * 0.55f, r * 1.05f, seg, p.tipColor);
    Piece(b, Vector3(0, 0, -0.15f * L), Vector3(0, 0, -0.2f * L), r * 1.25f, r * 1.25f, seg,
          Shade(p.tipColor, 0.8f));
    // Barrel and body.
    Piece(b, Vector3(0, 0, -0.2f * L), Vector3(0, 0, -0.7f * L), r, r * 1.15f, seg, p.bodyColor);
    Piece(b, Vector3(0, 0, -0.68f * L), Vector3(0, 0, -0.82f * L), r * 1.4f, r * 1.4f, seg,
          Shade(p.bodyColor, 0.8f));
    // Grip, hanging down and back from the body, with a trigger in front of it.
    const Vector3 gripTop(0, -0.2f * r, -0.74f * L);
    const Vector3 gripBottom(0, -0.62f * L, -0.92f * L);
    Loft(
        b,
        RingsAlongSpine(Line(gripTop, gripBottom, 6), Vector3(1, 0, 0),
                        [&](float t) { return Vector2(r * 0.9f, r * (1.3f - 0.2f * t)); }),
        seg, [&](int ring, float, float) { return Shade(p.gripColor, ring % 2 == 0 ? 1.0f : 1.3f); }, true,
        true, 0.4f);
    const Vector3 trigger(0, -0.25f * L, -0.62f * L);
    Piece(b, Vector3(0, -0.5f * r, -0.6f * L), trigger, r * 0.35f, r * 0.3f, 8, Shade(p.gripColor, 1.6f));
    // Coupling under the grip, where the hose joins.
    Piece(b, gripBottom, gripBottom + Vector3(0, -0.08f * L, -0.04f * L), r * 0.75f, r * 0.75f, seg,
          p.tipColor);
}

void Reel(MeshBuilder& b, const TubeMeshParams& p) {
    const float W = p.length;
    const float R = p.radius * 6.0f;
    const int seg = p.segments;
    // Drum about X, rims at both ends, coils of hose around it.
    Loft(b,
         RingsAlongSpine(Line(Vector3(-0.5f * W, 0, 0), Vector3(0.5f * W, 0, 0), 2), Vector3(0, 1, 0),
                         [&](float) { return Vector2(R * 0.55f, R * 0.55f); }),
         seg, Flat(Shade(p.bodyColor, 0.7f)), true, true, 0.0f);
    for (float side : {-0.5f, 0.5f}) {
        Loft(b,
             RingsAlongSpine(Line(Vector3(side * W - 0.02f, 0, 0), Vector3(side * W + 0.02f, 0, 0), 1),
                             Vector3(0, 1, 0), [&](float) { return Vector2(R, R); }),
             seg, Flat(p.bodyColor), true, true, 0.0f);
    }
    const int coils = 5;
    for (int c = 0; c < coils; ++c) {
        const float x = -0.4f * W + 0.8f * W * (static_cast<float>(c) + 0.5f) / static_cast<float>(coils);
        std::vector<Vector3> loop;
        for (int i = 0; i <= seg; ++i) {
            const float a = 2.0f * m::kPi * static_cast<float>(i) / static_cast<float>(seg);
            loop.push_back(Vector3(x, std::cos(a) * R * 0.72f, std::sin(a) * R * 0.72f));
        }
        Loft(b,
             RingsAlongSpine(loop, Vector3(1, 0, 0),
                             [&](float) {
                                 const float h = 0.8f * W / static_cast<float>(coils) * 0.5f;
                                 return Vector2(h, h);
                             }),
             10, Flat(Shade(p.hoseColor, c % 2 == 0 ? 1.0f : 0.9f)), false, false);
    }
    // Axle and bracket to the wall behind.
    Piece(b, Vector3(-0.5f * W - 0.06f, 0, 0), Vector3(0.5f * W + 0.06f, 0, 0), R * 0.12f, R * 0.12f, 10,
          p.gripColor);
    b.Box(Vector3(0, 0, -R * 1.15f), Vector3(W * 1.3f, R * 2.4f, 0.06f), Shade(p.gripColor, 1.5f));
    for (float side : {-0.5f, 0.5f})
        b.Box(Vector3(side * (W + 0.12f), 0, -R * 0.56f), Vector3(0.05f, R * 0.3f, R * 1.15f),
              Shade(p.gripColor, 1.5f));
}

}  // namespace

std::shared_ptr<engine::Mesh> GenerateSpongeMesh(const SpongeMeshParams& p) {
    MeshBuilder b;
    const int n = std::max(1, p.resolution / 2);
    const Vector3 half = p.size * 0.5f;
    const float r = m::Clamp01(p.roundness) * std::min({half.x, half.y, half.z});
    const Vector3 inner(half.x - r, half.y - r, half.z - r);
    // Points on the surface of a lattice cube (coordinates -n..n), shared between faces so the
    // rounded block is smooth across its edges.
    std::map<std::tuple<int, int, int>, std::uint32_t> lattice;
    auto vertex = [&](int ix, int iy, int iz) {
        const auto key = std::make_tuple(ix, iy, iz);
        if (auto it = lattice.find(key); it != lattice.end()) return it->second;
        const float fn = static_cast<float>(n);
        const Vector3 q(half.x * static_cast<float>(ix) / fn, half.y * static_cast<float>(iy) / fn,
                        half.z * static_cast<float>(iz) / fn);
        const Vector3 core(std::clamp(q.x, -inner.x, inner.x), std::clamp(q.y, -inner.y, inner.y),
                           std::clamp(q.z, -inner.z, inner.z));
        const Vector3 d = q - core;
        const float len = m::Magnitude(d);
        const Vector3 pos = len > 1e-6f ? core + d * (r / len) : q;
        Color c = p.color;
        if (p.scourer > 0.0f && pos.z > half.z * (1.0f - 2.0f * p.scourer)) c = p.scourerColor;
        const float h = Hash01(p.seed, ix + 97, iy + 193, iz + 389);
        if (h < p.pores) c = Shade(c, 0.72f + 0.2f * h / std::max(p.pores, 1e-3f));
        const std::uint32_t index =
            b.Vertex(pos, Vector2(0.5f + pos.x / p.size.x, 0.5f + pos.y / p.size.y), c);
        lattice.emplace(key, index);
        return index;
    };
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign : {-1, 1}) {
            Vector3 normal(0.0f);
            if (axis == 0)
                normal.x = static_cast<float>(sign);
            else if (axis == 1)
                normal.y = static_cast<float>(sign);
            else
                normal.z = static_cast<float>(sign);
            auto at = [&](int i, int j) {
                std::array<int, 3> c{};
                c[static_cast<std::size_t>(axis)] = sign * n;
                c[static_cast<std::size_t>((axis + 1) % 3)] = i;
                c[static_cast<std::size_t>((axis + 2) % 3)] = j;
                return vertex(c[0], c[1], c[2]);
            };
            for (int i = -n; i < n; ++i) {
                for (int j = -n; j < n; ++j) {
                    const std::uint32_t a = at(i, j), bb = at(i + 1, j), cc = at(i + 1, j + 1),
                                        d = at(i, j + 1);
                    // Each quad faces away from the block's centre.
                    const Vector3 mid = (b.Position(a) + b.Position(cc)) * 0.5f;
                    b.Quad(a, bb, cc, d, m::Magnitude(mid) > 1e-6f ? mid : normal);
                }
            }
        }
    }
    return b.Build("Sponge");
}

bool IsTubePart(const std::string& part) {
    return part == "nozzle" || part == "reel";
}

std::shared_ptr<engine::Mesh> GenerateTubeMesh(const TubeMeshParams& p) {
    MeshBuilder b;
    if (p.part == "reel")
        Reel(b, p);
    else
        Nozzle(b, p);
    return b.Build(p.part == "reel" ? "Hose reel" : "Tube nozzle");
}

}  // namespace contentgen
