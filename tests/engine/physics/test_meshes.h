// Small closed and open meshes for the physics tests, wound so that front faces point outward.
#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "engine/render/mesh.h"

namespace engine::testing {

// Turns every triangle so that its front normal, cross(b - a, c - a), points away from `inside`.
inline void OrientOutward(Mesh& m, const Vector3& inside = Vector3(0)) {
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vector3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                      c = m.positions[m.indices[t + 2]];
        if (glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - inside) < 0)
            std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
}

// Axis-aligned cube of half-size `h` around the origin: 8 shared corners, 12 triangles.
inline std::shared_ptr<Mesh> CubeMesh(float h = 1.0f) {
    auto m = std::make_shared<Mesh>();
    for (int i = 0; i < 8; ++i)
        m->positions.emplace_back((i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h);
    const std::uint32_t faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                       {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (const auto& f : faces) {
        m->indices.insert(m->indices.end(), {f[0], f[1], f[2]});
        m->indices.insert(m->indices.end(), {f[0], f[2], f[3]});
    }
    OrientOutward(*m);
    return m;
}

// Icosahedron subdivided `levels` times onto the unit sphere (20 * 4^levels triangles), each
// vertex pushed out by `lump` * a smooth bumpy function of its direction: closed and non-convex
// when lump > 0.
inline std::shared_ptr<Mesh> IcosphereMesh(int levels, float lump = 0.0f, float radius = 1.0f) {
    auto m = std::make_shared<Mesh>();
    const float g = (1.0f + std::sqrt(5.0f)) / 2.0f;
    const Vector3 base[12] = {{-1, g, 0},  {1, g, 0},  {-1, -g, 0}, {1, -g, 0}, {0, -1, g},  {0, 1, g},
                              {0, -1, -g}, {0, 1, -g}, {g, 0, -1},  {g, 0, 1},  {-g, 0, -1}, {-g, 0, 1}};
    for (const Vector3& v : base) m->positions.push_back(glm::normalize(v));
    m->indices = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                  4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                  6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
    for (int l = 0; l < levels; ++l) {
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> mid;
        auto midpoint = [&](std::uint32_t a, std::uint32_t b) {
            auto key = std::minmax(a, b);
            auto it = mid.find(key);
            if (it != mid.end()) return it->second;
            m->positions.push_back(glm::normalize(m->positions[a] + m->positions[b]));
            const auto i = static_cast<std::uint32_t>(m->positions.size() - 1);
            mid.emplace(key, i);
            return i;
        };
        std::vector<std::uint32_t> next;
        for (std::size_t t = 0; t < m->indices.size(); t += 3) {
            const std::uint32_t a = m->indices[t], b = m->indices[t + 1], c = m->indices[t + 2];
            const std::uint32_t ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
            next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        m->indices = std::move(next);
    }
    OrientOutward(*m);  // on the convex sphere; the radial lumps below keep the orientation
    for (Vector3& p : m->positions) {
        const float bump = std::sin(5 * p.x) * std::sin(4 * p.y + 1) * std::sin(3 * p.z + 2);
        p *= radius * (1.0f + lump * bump);
    }
    return m;
}

// Unit quad in the XY plane facing -Z (seen by a camera looking along +Z), UVs 0..1 over it:
// (-0.5, -0.5) has UV (0, 0), (0.5, 0.5) has UV (1, 1).
inline std::shared_ptr<Mesh> QuadMesh() {
    auto m = std::make_shared<Mesh>();
    m->positions = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
    m->uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    m->indices = {0, 1, 2, 0, 2, 3};
    return m;
}

// Latitude-longitude sphere of radius 1: vertex (i, j) sits at longitude 2*pi*i/lon about +Y
// measured from +X toward +Z, latitude pi*j/lat from the south pole, with UV (i/lon, j/lat).
// The seam column is duplicated so that U runs 0..1.
inline Vector3 UvSphereDirection(float u, float v) {
    const float lon = 2.0f * math::kPi * u;
    const float lat = math::kPi * v;
    return {std::sin(lat) * std::cos(lon), -std::cos(lat), std::sin(lat) * std::sin(lon)};
}

inline std::shared_ptr<Mesh> UvSphereMesh(int lon, int lat) {
    auto m = std::make_shared<Mesh>();
    for (int j = 0; j <= lat; ++j)
        for (int i = 0; i <= lon; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(lon);
            const float v = static_cast<float>(j) / static_cast<float>(lat);
            m->positions.push_back(UvSphereDirection(u, v));
            m->uvs.emplace_back(u, v);
        }
    auto at = [&](int i, int j) { return static_cast<std::uint32_t>(j * (lon + 1) + i); };
    for (int j = 0; j < lat; ++j)
        for (int i = 0; i < lon; ++i) {
            if (j > 0) m->indices.insert(m->indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            if (j < lat - 1) m->indices.insert(m->indices.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    OrientOutward(*m);
    return m;
}

// Two fans of `n` triangles meeting at a ring of `radius` in the XZ plane, one apex at (0, 1, 0)
// and one at (0, -1, 0): a closed double cone whose apexes are shared by every triangle of their fan.
inline std::shared_ptr<Mesh> DoubleConeMesh(int n, float radius = 1.0f) {
    auto m = std::make_shared<Mesh>();
    m->positions.emplace_back(0.0f, 1.0f, 0.0f);
    m->positions.emplace_back(0.0f, -1.0f, 0.0f);
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * math::kPi * static_cast<float>(i) / static_cast<float>(n);
        m->positions.emplace_back(radius * std::cos(a), 0.0f, radius * std::sin(a));
    }
    for (int i = 0; i < n; ++i) {
        const auto r0 = static_cast<std::uint32_t>(2 + i), r1 = static_cast<std::uint32_t>(2 + (i + 1) % n);
        m->indices.insert(m->indices.end(), {0u, r0, r1});
        m->indices.insert(m->indices.end(), {1u, r0, r1});
    }
    OrientOutward(*m);
    return m;
}

}  // namespace engine::testing
