#include "engine/physics/mesh_bvh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "bvh4.h"
#include "bvh_build.h"
#include "engine/render/mesh.h"

// This file is compiled with -ffp-contract=off: the edge functions must be evaluated the same way
// for both triangles that share an edge, which a fused multiply-add would break.

namespace engine {

using physics_detail::BoxRay;

// ---------------------------------------------------------------------------------------------
// Watertight ray/triangle test
// ---------------------------------------------------------------------------------------------

WatertightRay::WatertightRay(const Vector3& o, const Vector3& d) : origin(o), direction(d) {
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    // Picks the axis where the direction is largest in magnitude, so the divisions below give
    // shears of at most 1 in size. The direction must not be zero. For d = (0.2, -0.9, 0.4), kz is
    // 1, kx is 2 and ky is 0, and the negative kz component then swaps kx and ky.
    kz = ax > ay ? (ax > az ? 0 : 2) : (ay > az ? 1 : 2);
    kx = kz + 1 == 3 ? 0 : kz + 1;
    ky = kx + 1 == 3 ? 0 : kx + 1;
    const float dv[3] = {d.x, d.y, d.z};
    // Keep the winding: seen along +kz, a front face stays clockwise after the permutation.
    if (dv[kz] < 0.0f) std::swap(kx, ky);
    // These shears map the ray onto the kz axis, which reduces the triangle test to two
    // dimensions.
    sx = dv[kx] / dv[kz];
    sy = dv[ky] / dv[kz];
    sz = 1.0f / dv[kz];
}

namespace {

// The test on raw vertex arrays; `o` is the ray origin as an array.
inline bool TestTriangle(const WatertightRay& r, const float* o, const float* a, const float* b,
                         const float* c, float tMax, TriangleHit& hit) {
    const int kx = r.kx, ky = r.ky, kz = r.kz;
    const float az = a[kz] - o[kz];
    const float bz = b[kz] - o[kz];
    const float cz = c[kz] - o[kz];
    const float ax = (a[kx] - o[kx]) - r.sx * az;
    const float ay = (a[ky] - o[ky]) - r.sy * az;
    const float bx = (b[kx] - o[kx]) - r.sx * bz;
    const float by = (b[ky] - o[ky]) - r.sy * bz;
    const float cx = (c[kx] - o[kx]) - r.sx * cz;
    const float cy = (c[ky] - o[ky]) - r.sy * cz;

    float u = cx * by - cy * bx;
    float v = ax * cy - ay * cx;
    float w = bx * ay - by * ax;
    if (u == 0.0f || v == 0.0f || w == 0.0f) {
        // On an edge or vertex in float: decide exactly (products of floats are exact in double).
        u = static_cast<float>(static_cast<double>(cx) * static_cast<double>(by) -
                               static_cast<double>(cy) * static_cast<double>(bx));
        v = static_cast<float>(static_cast<double>(ax) * static_cast<double>(cy) -
                               static_cast<double>(ay) * static_cast<double>(cx));
        w = static_cast<float>(static_cast<double>(bx) * static_cast<double>(ay) -
                               static_cast<double>(by) * static_cast<double>(ax));
    }
    if (u < 0.0f || v < 0.0f || w < 0.0f) return false;  // outside, or a back face
    const float det = u + v + w;
    if (det == 0.0f) return false;  // seen edge-on
    // A correctly rounded division, compared in distance units, keeps "nearer than the best so
    // far" independent of the order in which triangles are met.
    const float t = (u * (r.sz * az) + v * (r.sz * bz) + w * (r.sz * cz)) / det;
    if (!(t >= 0.0f) || t > tMax) return false;
    const float rcp = 1.0f / det;
    hit.t = t;
    hit.u = u * rcp;
    hit.v = v * rcp;
    hit.w = w * rcp;
    return true;
}

}  // namespace

bool IntersectTriangle(const WatertightRay& ray, const Vector3& a, const Vector3& b, const Vector3& c,
                       float tMax, TriangleHit& hit) {
    const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float av[3] = {a.x, a.y, a.z};
    const float bv[3] = {b.x, b.y, b.z};
    const float cv[3] = {c.x, c.y, c.z};
    return TestTriangle(ray, o, av, bv, cv, tMax, hit);
}

// ---------------------------------------------------------------------------------------------
// Four triangles at a time
// ---------------------------------------------------------------------------------------------

namespace {

constexpr std::uint32_t kNoTriangle = 0xFFFFFFFFu;

// Up to four triangles side by side; unused lanes are degenerate (all corners at 0) and have no id.
struct alignas(16) TrianglePacket {
    float v[3][3][4];     // [corner a, b, c][axis][lane]
    std::uint32_t id[4];  // mesh triangle index, or kNoTriangle
};

// Remembers where the best hit lies instead of its corners, so they are looked up once, after the
// cast has finished.
struct PacketHit {
    TriangleHit hit;
    std::uint32_t packet = 0;
    int lane = 0;
};

void LaneCorners(const TrianglePacket& p, int lane, float a[3], float b[3], float c[3]) {
    for (int k = 0; k < 3; ++k) {
        a[k] = p.v[0][k][lane];
        b[k] = p.v[1][k][lane];
        c[k] = p.v[2][k][lane];
    }
}

// Scalar test of one lane (also the path for lanes whose edge function is exactly 0).
inline bool TestLane(const WatertightRay& r, const float* o, const TrianglePacket& p, std::uint32_t index,
                     int lane, float& tMax, PacketHit& best) {
    float a[3], b[3], c[3];
    LaneCorners(p, lane, a, b, c);
    TriangleHit th;
    if (!TestTriangle(r, o, a, b, c, tMax, th)) return false;
    tMax = th.t;
    best = {th, index, lane};
    return true;
}

// The watertight test on four lanes at once. Lanes are decided exactly as TestTriangle decides
// them: the same float operations in the same order (SSE arithmetic is IEEE single precision,
// like the scalar code), and a lane with an edge function of exactly 0 goes through
// TestTriangle itself, which then decides in double.
inline bool TestPacket(const WatertightRay& r, const float* o, const TrianglePacket& p, std::uint32_t index,
                       float& tMax, PacketHit& best) {
    const int kx = r.kx, ky = r.ky, kz = r.kz;
#if STABLEHAND_PHYSICS_SSE
    const __m128 ox = _mm_set1_ps(o[kx]), oy = _mm_set1_ps(o[ky]), oz = _mm_set1_ps(o[kz]);
    const __m128 sx = _mm_set1_ps(r.sx), sy = _mm_set1_ps(r.sy), sz = _mm_set1_ps(r.sz);
    const __m128 az = _mm_sub_ps(_mm_load_ps(p.v[0][kz]), oz);
    const __m128 bz = _mm_sub_ps(_mm_load_ps(p.v[1][kz]), oz);
    const __m128 cz = _mm_sub_ps(_mm_load_ps(p.v[2][kz]), oz);
    const __m128 ax = _mm_sub_ps(_mm_sub_ps(_mm_load_ps(p.v[0][kx]), ox), _mm_mul_ps(sx, az));
    const __m128 ay = _mm_sub_ps(_mm_sub_ps(_mm_load_ps(p.v[0][ky]), oy), _mm_mul_ps(sy, az));
    const __m128 bx = _mm_sub_ps(_mm_sub_ps(_mm_load_ps(p.v[1][kx]), ox), _mm_mul_ps(sx, bz));
    const __m128 by = _mm_sub_ps(_mm_sub_ps(_mm_load_ps(p.v[1][ky]), oy), _mm_mul_ps(sy, bz));
    const __m128 cx = _mm_sub_ps(_mm_sub_ps(_mm_load_ps(p.v[2][kx]), ox), _mm_mul_ps(sx, cz));
    const __m128 cy = _mm_sub_ps(_mm_sub_ps(_mm_load_ps(p.v[2][ky]), oy), _mm_mul_ps(sy, cz));
    const __m128 u = _mm_sub_ps(_mm_mul_ps(cx, by), _mm_mul_ps(cy, bx));
    const __m128 v = _mm_sub_ps(_mm_mul_ps(ax, cy), _mm_mul_ps(ay, cx));
    const __m128 w = _mm_sub_ps(_mm_mul_ps(bx, ay), _mm_mul_ps(by, ax));
    const __m128 zero = _mm_setzero_ps();
    const unsigned onEdge = static_cast<unsigned>(_mm_movemask_ps(
        _mm_or_ps(_mm_or_ps(_mm_cmpeq_ps(u, zero), _mm_cmpeq_ps(v, zero)), _mm_cmpeq_ps(w, zero))));
    const __m128 inside =
        _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(u, zero), _mm_cmpge_ps(v, zero)), _mm_cmpge_ps(w, zero));
    unsigned candidates = static_cast<unsigned>(_mm_movemask_ps(inside)) & ~onEdge;
    bool found = false;
    if (candidates) {
        const __m128 det = _mm_add_ps(_mm_add_ps(u, v), w);
        const __m128 tt = _mm_div_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(u, _mm_mul_ps(sz, az)), _mm_mul_ps(v, _mm_mul_ps(sz, bz))),
                       _mm_mul_ps(w, _mm_mul_ps(sz, cz))),
            det);
        alignas(16) float t[4], du[4], dv[4], dw[4], dd[4];
        _mm_store_ps(t, tt);
        _mm_store_ps(du, u);
        _mm_store_ps(dv, v);
        _mm_store_ps(dw, w);
        _mm_store_ps(dd, det);
        while (candidates) {
            const int i = __builtin_ctz(candidates);
            candidates &= candidates - 1;
            if (!(t[i] >= 0.0f) || t[i] > tMax) continue;
            const float rcp = 1.0f / dd[i];
            tMax = t[i];
            best.hit = {t[i], du[i] * rcp, dv[i] * rcp, dw[i] * rcp};
            best.packet = index;
            best.lane = i;
            found = true;
        }
    }
    for (unsigned edge = onEdge; edge;) {
        const int i = __builtin_ctz(edge);
        edge &= edge - 1;
        if (p.id[i] != kNoTriangle && TestLane(r, o, p, index, i, tMax, best)) found = true;
    }
    return found;
#else
    (void)kx;
    (void)ky;
    (void)kz;
    bool found = false;
    for (int i = 0; i < 4; ++i)
        if (p.id[i] != kNoTriangle && TestLane(r, o, p, index, i, tMax, best)) found = true;
    return found;
#endif
}

}  // namespace

struct MeshBvh::Data {
    physics_detail::Bvh4 tree;  // leaf lanes: first packet and packet count
    std::vector<TrianglePacket> packets;

    // The normal is left unnormalized; its length is twice the triangle's area. The corners come
    // from the packet, so this needs no access to the mesh.
    void Fill(const PacketHit& ph, MeshHit& hit) const {
        const TrianglePacket& p = packets[ph.packet];
        float a[3], b[3], c[3];
        LaneCorners(p, ph.lane, a, b, c);
        const Vector3 va(a[0], a[1], a[2]), vb(b[0], b[1], b[2]), vc(c[0], c[1], c[2]);
        hit.t = ph.hit.t;
        hit.u = ph.hit.u;
        hit.v = ph.hit.v;
        hit.w = ph.hit.w;
        hit.triangle = p.id[ph.lane];
        hit.faceNormal = glm::cross(vb - va, vc - va);
    }
};

MeshBvh::MeshBvh() = default;
MeshBvh::~MeshBvh() = default;

std::size_t MeshBvh::NodeCount() const {
    return data_ ? data_->tree.nodes.size() : 0;
}
int MeshBvh::Depth() const {
    return data_ ? data_->tree.depth : 0;
}

// ---------------------------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------------------------

namespace {

// Vertices closer than this to one another stand for one point: a few ulps of the mesh's largest
// coordinate. Corners meant to be one vertex but computed one by one (the tips of a fan closing a
// sphere's pole, where sin(pi) is not 0 in float) otherwise differ in their last bits, and a ray
// aimed between them finds a gap no triangle covers.
float WeldDistance(const std::vector<Vector3>& positions) {
    float extent = 0.0f;
    for (const Vector3& p : positions)
        extent = std::max(extent, std::max(std::fabs(p.x), std::max(std::fabs(p.y), std::fabs(p.z))));
    return extent * 4.0f * std::numeric_limits<float>::epsilon();
}

// The positions with every vertex within `weld` (on each axis) of an earlier kept one moved onto
// it, so that triangles meeting there share their corner bit for bit; the watertight test then
// covers the point. Only the first vertex of a cluster is kept, so nothing drifts along a chain.
std::vector<Vector3> WeldedPositions(const std::vector<Vector3>& positions, float weld) {
    std::vector<Vector3> out(positions);
    if (!(weld > 0.0f) || !std::isfinite(weld)) return out;
    using Cell = std::array<std::int64_t, 3>;
    struct CellHash {
        std::size_t operator()(const Cell& c) const {
            std::uint64_t h = 1469598103934665603ull;
            for (std::int64_t v : c) h = (h ^ static_cast<std::uint64_t>(v)) * 1099511628211ull;
            return static_cast<std::size_t>(h);
        }
    };
    // Kept vertices by cell, as lists threaded through `next`. A cell is twice the weld distance,
    // so a vertex within reach lies in its own cell or, on each axis, in the neighbour on the
    // side of the cell it is nearer to: eight cells to look in.
    constexpr std::uint32_t kEnd = 0xFFFFFFFFu;
    std::unordered_map<Cell, std::uint32_t, CellHash> first;
    first.reserve(positions.size());
    std::vector<std::uint32_t> next(positions.size(), kEnd);
    const float cell = 2.0f * weld;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const Vector3& p = positions[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
        Cell c{}, side{};
        for (int a = 0; a < 3; ++a) {
            const float f = p[a] / cell;
            const float base = std::floor(f);
            c[static_cast<std::size_t>(a)] = static_cast<std::int64_t>(base);
            side[static_cast<std::size_t>(a)] = f - base < 0.5f ? -1 : 1;
        }
        bool moved = false;
        for (int corner = 0; corner < 8 && !moved; ++corner) {
            const Cell look{c[0] + ((corner & 1) ? side[0] : 0), c[1] + ((corner & 2) ? side[1] : 0),
                            c[2] + ((corner & 4) ? side[2] : 0)};
            auto it = first.find(look);
            if (it == first.end()) continue;
            for (std::uint32_t k = it->second; k != kEnd; k = next[k]) {
                const Vector3 d = glm::abs(positions[k] - p);
                if (d.x <= weld && d.y <= weld && d.z <= weld) {
                    out[i] = positions[k];
                    moved = true;
                    break;
                }
            }
        }
        if (moved) continue;
        auto [it, inserted] = first.try_emplace(c, static_cast<std::uint32_t>(i));
        if (!inserted) {
            next[i] = it->second;
            it->second = static_cast<std::uint32_t>(i);
        }
    }
    return out;
}

}  // namespace

std::shared_ptr<const MeshBvh> MeshBvh::Build(const Mesh& mesh) {
    auto bvh = std::make_shared<MeshBvh>();
    bvh->data_ = std::make_unique<Data>();
    bvh->meshVersion_ = mesh.Version();
    const std::vector<Vector3> positions = WeldedPositions(mesh.positions, WeldDistance(mesh.positions));
    const std::size_t vertexCount = positions.size();
    const std::size_t triCount = mesh.indices.size() / 3;

    std::vector<Vector3> lo, hi;
    std::vector<std::uint32_t> ids;
    lo.reserve(triCount);
    hi.reserve(triCount);
    ids.reserve(triCount);
    for (std::size_t t = 0; t < triCount; ++t) {
        const std::uint32_t i0 = mesh.indices[3 * t], i1 = mesh.indices[3 * t + 1],
                            i2 = mesh.indices[3 * t + 2];
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
        const Vector3& a = positions[i0];
        const Vector3& b = positions[i1];
        const Vector3& c = positions[i2];
        lo.push_back(glm::min(a, glm::min(b, c)));
        hi.push_back(glm::max(a, glm::max(b, c)));
        ids.push_back(static_cast<std::uint32_t>(t));
    }
    bvh->triangleCount_ = ids.size();
    if (ids.empty()) return bvh;

    physics_detail::BvhBuildSettings settings;
    settings.maxLeafSize = 4;  // one packet
    settings.traversalCost = 1.0f;
    settings.primitiveCost = 0.5f;  // a packet tests four triangles for about the price of two
    const physics_detail::BvhBuildResult built = physics_detail::BuildBvh(lo, hi, settings);
    Data& data = *bvh->data_;
    data.tree = physics_detail::CollapseToBvh4(built.nodes);

    // Lay the triangles out leaf by leaf, four to a packet.
    for (physics_detail::Bvh4Node& node : data.tree.nodes)
        for (int lane = 0; lane < 4; ++lane) {
            if (node.count[lane] == 0) continue;
            const auto first = static_cast<std::uint32_t>(node.child[lane]);
            const std::uint32_t count = node.count[lane];
            const auto firstPacket = static_cast<std::uint32_t>(data.packets.size());
            for (std::uint32_t k = 0; k < count; k += 4) {
                TrianglePacket packet{};
                for (int l = 0; l < 4; ++l) packet.id[l] = kNoTriangle;
                for (std::uint32_t l = 0; l < 4 && k + l < count; ++l) {
                    const std::uint32_t t = ids[built.order[first + k + l]];
                    for (int corner = 0; corner < 3; ++corner) {
                        const Vector3& p =
                            positions[mesh.indices[3 * t + static_cast<std::uint32_t>(corner)]];
                        packet.v[corner][0][l] = p.x;
                        packet.v[corner][1][l] = p.y;
                        packet.v[corner][2][l] = p.z;
                    }
                    packet.id[l] = t;
                }
                data.packets.push_back(packet);
            }
            node.child[lane] = static_cast<std::int32_t>(firstPacket);
            node.count[lane] = static_cast<std::uint32_t>(data.packets.size()) - firstPacket;
        }

    const physics_detail::BvhNode& root = built.nodes[0];
    bvh->bounds_ = Bounds::FromMinMax(Vector3(root.min[0], root.min[1], root.min[2]),
                                      Vector3(root.max[0], root.max[1], root.max[2]));
    return bvh;
}

namespace {

// Both pointers are weak, so the cache keeps neither a mesh nor its tree in memory; a tree lives
// as long as someone else holds it.
struct CacheEntry {
    std::weak_ptr<const Mesh> mesh;
    std::uint64_t version = 0;
    std::weak_ptr<const MeshBvh> bvh;
};

// Must be held for every access to the map returned by Cache(). Being function-local statics, both
// are created on first use.
std::mutex& CacheMutex() {
    static std::mutex m;
    return m;
}
std::unordered_map<const Mesh*, CacheEntry>& Cache() {
    static std::unordered_map<const Mesh*, CacheEntry> cache;
    return cache;
}

}  // namespace

std::shared_ptr<const MeshBvh> MeshBvh::ForMesh(const std::shared_ptr<const Mesh>& mesh) {
    if (!mesh) return nullptr;
    const std::uint64_t version = mesh->Version();
    {
        std::lock_guard<std::mutex> lock(CacheMutex());
        auto it = Cache().find(mesh.get());
        // The weak mesh pointer guards against a new mesh that reuses a freed one's address.
        if (it != Cache().end() && it->second.version == version && it->second.mesh.lock() == mesh)
            if (auto bvh = it->second.bvh.lock()) return bvh;
    }
    // Built without holding the lock, so a long build does not block lookups of other meshes. Two
    // threads may build the same mesh at once; the later one replaces the cache entry, and each
    // caller keeps a valid tree.
    std::shared_ptr<const MeshBvh> built = Build(*mesh);
    std::lock_guard<std::mutex> lock(CacheMutex());
    auto& cache = Cache();
    // Drops entries whose mesh or tree is gone. This runs only after a build, so dead entries can
    // stay until the next cache miss.
    for (auto it = cache.begin(); it != cache.end();)
        it = it->second.mesh.expired() || it->second.bvh.expired() ? cache.erase(it) : std::next(it);
    cache[mesh.get()] = CacheEntry{mesh, version, built};
    return built;
}

// ---------------------------------------------------------------------------------------------
// Casting
// ---------------------------------------------------------------------------------------------

namespace {

// Widening of the boxes for the triangle test's rounding: a few float ulps of the largest
// coordinate the test subtracts (vertex or origin).
float BoxMargin(const WatertightRay& ray, const Bounds& bounds) {
    // An origin whose largest coordinate is 50 and a box reaching to 10 give a margin of 60 * 1e-6
    // = 0.00006.
    const Vector3 o = glm::abs(ray.origin);
    const Vector3 b = glm::max(glm::abs(bounds.Min()), glm::abs(bounds.Max()));
    const float m = std::max(std::max(o.x, o.y), o.z) + std::max(std::max(b.x, b.y), b.z);
    return m * 1e-6f;
}

}  // namespace

bool MeshBvh::Raycast(const WatertightRay& ray, float tMax, MeshHit& hit) const {
    if (!data_ || data_->tree.nodes.empty() || !(tMax >= 0.0f)) return false;
    const BoxRay br(ray.origin, ray.direction, BoxMargin(ray, bounds_));
    const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const TrianglePacket* packets = data_->packets.data();
    PacketHit best;
    bool found = false;
    physics_detail::TraverseBvh4(data_->tree, br, tMax,
                                 [&](std::uint32_t first, std::uint32_t count, float& limit) {
                                     for (std::uint32_t p = first; p < first + count; ++p)
                                         if (TestPacket(ray, o, packets[p], p, limit, best)) found = true;
                                 });
    if (found) data_->Fill(best, hit);
    return found;
}

// Tests every triangle with the scalar code and uses no boxes, so its answer does not depend on
// the tree or the margin. When several triangles lie at the same distance it may name a different
// one than Raycast, since the order of testing can differ.
bool MeshBvh::RaycastBruteForce(const WatertightRay& ray, float tMax, MeshHit& hit) const {
    if (!data_ || !(tMax >= 0.0f)) return false;
    const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    PacketHit best;
    bool found = false;
    for (std::uint32_t p = 0; p < data_->packets.size(); ++p)
        for (int lane = 0; lane < 4; ++lane) {
            if (data_->packets[p].id[lane] == kNoTriangle) continue;
            float a[3], b[3], c[3];
            LaneCorners(data_->packets[p], lane, a, b, c);
            TriangleHit th;
            if (TestTriangle(ray, o, a, b, c, tMax, th)) {
                // Narrowing the limit makes the last accepted triangle the nearest one.
                tMax = th.t;
                best = {th, p, lane};
                found = true;
            }
        }
    if (found) data_->Fill(best, hit);
    return found;
}

}  // namespace engine
