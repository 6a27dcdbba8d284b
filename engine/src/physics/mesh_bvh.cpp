#include "engine/physics/mesh_bvh.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "bvh_build.h"
#include "engine/render/mesh.h"

// This file is compiled with -ffp-contract=off: the edge functions must be evaluated the same way
// for both triangles that share an edge, which a fused multiply-add would break.

namespace engine {

using physics_detail::BoxRay;
using physics_detail::BvhNode;
using physics_detail::HitBox;

// ---------------------------------------------------------------------------------------------
// Watertight ray/triangle test
// ---------------------------------------------------------------------------------------------

WatertightRay::WatertightRay(const Vector3& o, const Vector3& d) : origin(o), direction(d) {
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    kz = ax > ay ? (ax > az ? 0 : 2) : (ay > az ? 1 : 2);
    kx = kz + 1 == 3 ? 0 : kz + 1;
    ky = kx + 1 == 3 ? 0 : kx + 1;
    const float dv[3] = {d.x, d.y, d.z};
    // Keep the winding: seen along +kz, a front face stays clockwise after the permutation.
    if (dv[kz] < 0.0f) std::swap(kx, ky);
    sx = dv[kx] / dv[kz];
    sy = dv[ky] / dv[kz];
    sz = 1.0f / dv[kz];
}

namespace {

// The test on raw vertex arrays; `o` is the ray origin as an array.
inline bool TestTriangle(const WatertightRay& r, const float* o, const float* a, const float* b, const float* c,
                         float tMax, TriangleHit& hit) {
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

bool IntersectTriangle(const WatertightRay& ray, const Vector3& a, const Vector3& b, const Vector3& c, float tMax,
                       TriangleHit& hit) {
    const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float av[3] = {a.x, a.y, a.z};
    const float bv[3] = {b.x, b.y, b.z};
    const float cv[3] = {c.x, c.y, c.z};
    return TestTriangle(ray, o, av, bv, cv, tMax, hit);
}

// ---------------------------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------------------------

std::shared_ptr<const MeshBvh> MeshBvh::Build(const Mesh& mesh) {
    auto bvh = std::make_shared<MeshBvh>();
    bvh->meshVersion_ = mesh.Version();
    const std::size_t vertexCount = mesh.positions.size();
    const std::size_t triCount = mesh.indices.size() / 3;

    std::vector<Vector3> lo, hi;
    std::vector<std::uint32_t> ids;
    lo.reserve(triCount);
    hi.reserve(triCount);
    ids.reserve(triCount);
    for (std::size_t t = 0; t < triCount; ++t) {
        const std::uint32_t i0 = mesh.indices[3 * t], i1 = mesh.indices[3 * t + 1], i2 = mesh.indices[3 * t + 2];
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
        const Vector3& a = mesh.positions[i0];
        const Vector3& b = mesh.positions[i1];
        const Vector3& c = mesh.positions[i2];
        lo.push_back(glm::min(a, glm::min(b, c)));
        hi.push_back(glm::max(a, glm::max(b, c)));
        ids.push_back(static_cast<std::uint32_t>(t));
    }

    physics_detail::BvhBuildSettings settings;
    settings.maxLeafSize = 4;
    settings.traversalCost = 1.0f;
    settings.primitiveCost = 1.5f;  // the watertight test costs about one and a half box tests
    physics_detail::BvhBuildResult built = physics_detail::BuildBvh(lo, hi, settings);
    bvh->nodes_ = std::move(built.nodes);
    bvh->depth_ = built.depth;
    bvh->triangles_.resize(built.order.size());
    bvh->triangleIds_.resize(built.order.size());
    for (std::size_t slot = 0; slot < built.order.size(); ++slot) {
        const std::uint32_t local = built.order[slot];
        const std::uint32_t t = ids[local];
        Triangle& tri = bvh->triangles_[slot];
        for (int k = 0; k < 3; ++k) {
            const Vector3& p = mesh.positions[mesh.indices[3 * t + static_cast<std::uint32_t>(k)]];
            tri.v[3 * k + 0] = p.x;
            tri.v[3 * k + 1] = p.y;
            tri.v[3 * k + 2] = p.z;
        }
        bvh->triangleIds_[slot] = t;
    }
    if (!bvh->nodes_.empty()) {
        const BvhNode& root = bvh->nodes_[0];
        bvh->bounds_ = Bounds::FromMinMax(Vector3(root.min[0], root.min[1], root.min[2]),
                                          Vector3(root.max[0], root.max[1], root.max[2]));
    }
    return bvh;
}

namespace {

struct CacheEntry {
    std::weak_ptr<const Mesh> mesh;
    std::uint64_t version = 0;
    std::weak_ptr<const MeshBvh> bvh;
};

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
    std::shared_ptr<const MeshBvh> built = Build(*mesh);
    std::lock_guard<std::mutex> lock(CacheMutex());
    auto& cache = Cache();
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
    const Vector3 o = glm::abs(ray.origin);
    const Vector3 b = glm::max(glm::abs(bounds.Min()), glm::abs(bounds.Max()));
    const float m = std::max(std::max(o.x, o.y), o.z) + std::max(std::max(b.x, b.y), b.z);
    return m * 1e-6f;
}

}  // namespace

bool MeshBvh::LeafHit(const WatertightRay& ray, const Node& leaf, float& tMax, TriangleHit& best,
                      std::uint32_t& bestSlot) const {
    const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    bool found = false;
    const std::uint32_t end = leaf.first + leaf.count;
    for (std::uint32_t s = leaf.first; s < end; ++s) {
        const float* v = triangles_[s].v;
        TriangleHit th;
        if (TestTriangle(ray, o, v, v + 3, v + 6, tMax, th)) {
            tMax = th.t;
            best = th;
            bestSlot = s;
            found = true;
        }
    }
    return found;
}

void MeshBvh::FillHit(std::uint32_t slot, const TriangleHit& th, MeshHit& hit) const {
    const float* v = triangles_[slot].v;
    const Vector3 a(v[0], v[1], v[2]), b(v[3], v[4], v[5]), c(v[6], v[7], v[8]);
    hit.t = th.t;
    hit.u = th.u;
    hit.v = th.v;
    hit.w = th.w;
    hit.triangle = triangleIds_[slot];
    hit.faceNormal = glm::cross(b - a, c - a);
}

bool MeshBvh::Raycast(const WatertightRay& ray, float tMax, MeshHit& hit) const {
    if (nodes_.empty() || !(tMax >= 0.0f)) return false;
    const BoxRay br(ray.origin, ray.direction, BoxMargin(ray, bounds_));
    float tEnter;
    if (!HitBox(nodes_[0], br, tMax, tEnter)) return false;

    struct Pending {
        std::uint32_t node;
        float t;
    };
    Pending stack[physics_detail::kMaxBvhDepth + 4];
    int sp = 0;
    std::uint32_t current = 0;
    bool found = false;
    TriangleHit best;
    std::uint32_t bestSlot = 0;
    for (;;) {
        const Node& n = nodes_[current];
        if (n.count != 0) {
            if (LeafHit(ray, n, tMax, best, bestSlot)) found = true;
        } else {
            float tl, tr;
            const bool hl = HitBox(nodes_[n.first], br, tMax, tl);
            const bool hr = HitBox(nodes_[n.first + 1], br, tMax, tr);
            if (hl && hr) {
                // Nearer child first; the other waits with its entry distance for the early-out.
                if (tr < tl) {
                    stack[sp++] = {n.first, tl};
                    current = n.first + 1;
                } else {
                    stack[sp++] = {n.first + 1, tr};
                    current = n.first;
                }
                continue;
            }
            if (hl || hr) {
                current = hl ? n.first : n.first + 1;
                continue;
            }
        }
        // Pop the next node that may still hold something nearer than the best hit.
        for (;;) {
            if (sp == 0) {
                if (found) FillHit(bestSlot, best, hit);
                return found;
            }
            --sp;
            if (stack[sp].t <= tMax * physics_detail::kFarWiden) {
                current = stack[sp].node;
                break;
            }
        }
    }
}

bool MeshBvh::RaycastBruteForce(const WatertightRay& ray, float tMax, MeshHit& hit) const {
    if (!(tMax >= 0.0f)) return false;
    const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    bool found = false;
    TriangleHit best;
    std::uint32_t bestSlot = 0;
    for (std::uint32_t s = 0; s < triangles_.size(); ++s) {
        const float* v = triangles_[s].v;
        TriangleHit th;
        if (TestTriangle(ray, o, v, v + 3, v + 6, tMax, th)) {
            tMax = th.t;
            best = th;
            bestSlot = s;
            found = true;
        }
    }
    if (found) FillHit(bestSlot, best, hit);
    return found;
}

}  // namespace engine
