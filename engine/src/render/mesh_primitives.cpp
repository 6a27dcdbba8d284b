#include "engine/render/mesh_primitives.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

namespace engine::primitives {

namespace {

std::uint32_t U32(std::size_t i) {
    return static_cast<std::uint32_t>(i);
}

std::uint32_t AddVertex(Mesh& m, const Vector3& p, const Vector3& n, const Vector2& uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return U32(m.positions.size() - 1);
}

void AddTriangle(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    m.indices.push_back(a);
    m.indices.push_back(b);
    m.indices.push_back(c);
}

// A face seen from outside: corners bottom-left, top-left, top-right, bottom-right. Going up and
// then right is clockwise to that viewer, which is the front winding.
void AddFace(Mesh& m, std::uint32_t bl, std::uint32_t tl, std::uint32_t tr, std::uint32_t br) {
    AddTriangle(m, bl, tl, tr);
    AddTriangle(m, bl, tr, br);
}

// Unit direction for latitude `theta` (-pi/2 at the bottom) and longitude `phi` (0 at the back,
// +Z; pi at the front, -Z, where u grows toward +X as seen from a camera looking along +Z).
Vector3 SphereDirection(float theta, float phi) {
    const float c = std::cos(theta);
    return {-c * std::sin(phi), std::sin(theta), c * std::cos(phi)};
}

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m, const char* name) {
    m->name = name;
    m->RecalculateBounds();
    return m;
}

}  // namespace

std::shared_ptr<Mesh> Quad(Vector2 size) {
    auto m = std::make_shared<Mesh>();
    const float hx = size.x * 0.5f, hy = size.y * 0.5f;
    const Vector3 n(0, 0, -1);
    const auto bl = AddVertex(*m, {-hx, -hy, 0}, n, {0, 0});
    const auto tl = AddVertex(*m, {-hx, hy, 0}, n, {0, 1});
    const auto tr = AddVertex(*m, {hx, hy, 0}, n, {1, 1});
    const auto br = AddVertex(*m, {hx, -hy, 0}, n, {1, 0});
    AddFace(*m, bl, tl, tr, br);
    return Finish(std::move(m), "Quad");
}

std::shared_ptr<Mesh> Box(Vector3 size) {
    auto m = std::make_shared<Mesh>();
    const Vector3 h = size * 0.5f;
    struct Face {
        Vector3 normal, up;
    };
    const Face faces[] = {
        {{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, -1}},
    };
    for (const Face& f : faces) {
        // The viewer looks along -normal; in the left-handed world right = up x view direction.
        const Vector3 right = glm::cross(f.up, -f.normal);
        const Vector3 c = f.normal * h, r = right * h, u = f.up * h;
        const auto bl = AddVertex(*m, c - r - u, f.normal, {0, 0});
        const auto tl = AddVertex(*m, c - r + u, f.normal, {0, 1});
        const auto tr = AddVertex(*m, c + r + u, f.normal, {1, 1});
        const auto br = AddVertex(*m, c + r - u, f.normal, {1, 0});
        AddFace(*m, bl, tl, tr, br);
    }
    return Finish(std::move(m), "Box");
}

std::shared_ptr<Mesh> UVSphere(float radius, int longitudeSegments, int latitudeSegments) {
    const int lon = std::max(3, longitudeSegments), lat = std::max(2, latitudeSegments);
    auto m = std::make_shared<Mesh>();
    const std::size_t cols = static_cast<std::size_t>(lon) + 1;
    for (int i = 0; i <= lat; ++i) {
        const float v = static_cast<float>(i) / static_cast<float>(lat);
        const float theta = -math::kPi * 0.5f + math::kPi * v;
        for (int j = 0; j <= lon; ++j) {
            const float u = static_cast<float>(j) / static_cast<float>(lon);
            Vector3 d = SphereDirection(theta, 2.0f * math::kPi * u);
            Vector2 uv(u, v);
            if (i == 0 || i == lat) {
                // Poles are exact points; their u is the middle of the column they close.
                d = Vector3(0, i == 0 ? -1.0f : 1.0f, 0);
                // (The seam column's pole vertex is left unused.)
                uv.x = j < lon ? (static_cast<float>(j) + 0.5f) / static_cast<float>(lon) : 1.0f;
            } else if (j == lon) {
                // The seam column repeats column 0 bit for bit so the surface stays closed.
                d = m->normals[static_cast<std::size_t>(i) * cols];
            }
            AddVertex(*m, d * radius, d, uv);
        }
    }
    for (int i = 0; i < lat; ++i) {
        for (int j = 0; j < lon; ++j) {
            const std::uint32_t bl = U32(static_cast<std::size_t>(i) * cols + static_cast<std::size_t>(j));
            const std::uint32_t br = bl + 1;
            const std::uint32_t tl = bl + U32(cols), tr = tl + 1;
            // Pole rows are fans: in the bottom row bl and br are the pole, in the top row tl and tr,
            // and the pole vertex of column j carries that column's u.
            if (i < lat - 1) AddTriangle(*m, bl, tl, tr);
            if (i > 0) AddTriangle(*m, bl, i == lat - 1 ? tl : tr, br);
        }
    }
    return Finish(std::move(m), "UVSphere");
}

std::shared_ptr<Mesh> Icosphere(float radius, int subdivisions) {
    const int levels = std::clamp(subdivisions, 0, 7);
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<Vector3> dirs = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                 {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (Vector3& d : dirs) d = math::Normalized(d);
    std::vector<std::uint32_t> tris = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                                       4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                                       6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> midpoints;
        auto midpoint = [&](std::uint32_t a, std::uint32_t b) {
            const auto key = std::minmax(a, b);
            auto it = midpoints.find(key);
            if (it != midpoints.end()) return it->second;
            dirs.push_back(math::Normalized(dirs[a] + dirs[b]));
            const std::uint32_t index = U32(dirs.size() - 1);
            midpoints.emplace(key, index);
            return index;
        };
        std::vector<std::uint32_t> next;
        next.reserve(tris.size() * 4);
        for (std::size_t k = 0; k < tris.size(); k += 3) {
            const std::uint32_t a = tris[k], b = tris[k + 1], c = tris[k + 2];
            const std::uint32_t ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
            next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        tris = std::move(next);
    }

    auto m = std::make_shared<Mesh>();
    for (const Vector3& d : dirs) {
        float u = std::atan2(-d.x, d.z) / (2.0f * math::kPi);
        if (u < 0.0f) u += 1.0f;
        if (u >= 1.0f) u -= 1.0f;
        u += 0.0f;  // turns -0 (a vertex on the seam) into +0
        const float v = std::asin(std::clamp(d.y, -1.0f, 1.0f)) / math::kPi + 0.5f;
        AddVertex(*m, d * radius, d, {u, v});
    }
    // A vertex on the Y axis (from the first subdivision on, both poles are vertices) has no
    // longitude of its own; each triangle gets a copy with the mean u of its other corners.
    auto isPole = [&m](std::uint32_t i) { return m->positions[i].x == 0.0f && m->positions[i].z == 0.0f; };
    // Triangles that straddle the seam get copies of their low-u vertices shifted by one.
    std::map<std::uint32_t, std::uint32_t> shifted;
    for (std::size_t k = 0; k < tris.size(); k += 3) {
        float lo = 1.0f, hi = 0.0f;
        for (std::size_t c = 0; c < 3; ++c) {
            if (isPole(tris[k + c])) continue;
            lo = std::min(lo, m->uvs[tris[k + c]].x);
            hi = std::max(hi, m->uvs[tris[k + c]].x);
        }
        if (hi - lo <= 0.5f) continue;
        for (std::size_t c = 0; c < 3; ++c) {
            const std::uint32_t index = tris[k + c];
            if (isPole(index) || m->uvs[index].x >= 0.5f) continue;
            auto it = shifted.find(index);
            if (it == shifted.end()) {
                const Vector3 p = m->positions[index], n = m->normals[index];
                const Vector2 uv = m->uvs[index] + Vector2(1, 0);
                it = shifted.emplace(index, AddVertex(*m, p, n, uv)).first;
            }
            tris[k + c] = it->second;
        }
    }
    for (std::size_t k = 0; k < tris.size(); k += 3) {
        for (std::size_t c = 0; c < 3; ++c) {
            const std::uint32_t index = tris[k + c];
            if (!isPole(index)) continue;
            float sum = 0.0f;
            for (std::size_t o = 0; o < 3; ++o)
                if (o != c) sum += m->uvs[tris[k + o]].x;
            const Vector3 p = m->positions[index], n = m->normals[index];
            tris[k + c] = AddVertex(*m, p, n, Vector2(sum * 0.5f, m->uvs[index].y));
        }
    }
    // The table above is wound one way; make every face point outward whichever it is.
    for (std::size_t k = 0; k < tris.size(); k += 3) {
        const Vector3 a = m->positions[tris[k]], b = m->positions[tris[k + 1]], c = m->positions[tris[k + 2]];
        if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0.0f) std::swap(tris[k + 1], tris[k + 2]);
    }
    m->indices = std::move(tris);
    return Finish(std::move(m), "Icosphere");
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments) {
    const int seg = std::max(3, segments);
    auto m = std::make_shared<Mesh>();
    const float hy = height * 0.5f;
    std::vector<Vector3> ring;  // unit directions; the last repeats the first exactly
    for (int j = 0; j < seg; ++j) {
        const float phi = 2.0f * math::kPi * static_cast<float>(j) / static_cast<float>(seg);
        ring.push_back(SphereDirection(0.0f, phi));
    }
    ring.push_back(ring.front());

    // Side: a bottom and a top row.
    const std::uint32_t side = U32(m->positions.size());
    for (int row = 0; row < 2; ++row)
        for (int j = 0; j <= seg; ++j) {
            const Vector3& d = ring[static_cast<std::size_t>(j)];
            const float u = static_cast<float>(j) / static_cast<float>(seg);
            AddVertex(*m, Vector3(d.x * radius, row == 0 ? -hy : hy, d.z * radius), d,
                      {u, static_cast<float>(row)});
        }
    const std::uint32_t cols = U32(static_cast<std::size_t>(seg) + 1);
    for (std::uint32_t j = 0; j < U32(static_cast<std::size_t>(seg)); ++j) {
        const std::uint32_t bl = side + j, br = bl + 1, tl = bl + cols, tr = tl + 1;
        AddFace(*m, bl, tl, tr, br);
    }

    // Caps: a centre and a ring each, wound so that each faces away from the middle.
    for (int cap = 0; cap < 2; ++cap) {
        const bool top = cap == 1;
        const float y = top ? hy : -hy;
        const float vSign = top ? 1.0f : -1.0f;
        const Vector3 n(0, top ? 1.0f : -1.0f, 0);
        const std::uint32_t centre = AddVertex(*m, Vector3(0, y, 0), n, {0.5f, 0.5f});
        const std::uint32_t first = U32(m->positions.size());
        for (int j = 0; j < seg; ++j) {
            const Vector3& d = ring[static_cast<std::size_t>(j)];
            AddVertex(*m, Vector3(d.x * radius, y, d.z * radius), n,
                      {0.5f + d.x * 0.5f, 0.5f + vSign * d.z * 0.5f});
        }
        for (std::uint32_t j = 0; j < U32(static_cast<std::size_t>(seg)); ++j) {
            const std::uint32_t a = first + j;
            const std::uint32_t b = first + (j + 1) % U32(static_cast<std::size_t>(seg));
            if (top)
                AddTriangle(*m, centre, b, a);
            else
                AddTriangle(*m, centre, a, b);
        }
    }
    return Finish(std::move(m), "Cylinder");
}

}  // namespace engine::primitives
