#include "engine/physics/skinned_mesh_collider.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/physics/mesh_bvh.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {

namespace {

// A split is held here for as long as its mesh lives (the split holds nothing of the mesh), so
// that making a level again finds it built; entries of dead meshes go at the next build.
struct CacheEntry {
    std::weak_ptr<const Mesh> mesh;
    std::uint64_t version = 0;
    std::shared_ptr<const SkinnedMeshBvh> split;
};

std::mutex& CacheMutex() {
    static std::mutex m;
    return m;
}

std::unordered_map<const Mesh*, CacheEntry>& Cache() {
    static std::unordered_map<const Mesh*, CacheEntry> cache;
    return cache;
}

// The bones moving any corner of the triangle; returns how many (at most 12).
std::size_t Influences(const Mesh& mesh, const std::uint32_t* corners, std::uint32_t (&bones)[12]) {
    std::size_t used = 0;
    for (int c = 0; c < 3; ++c) {
        const BoneWeights& w = mesh.boneWeights[corners[c]];
        for (std::size_t k = 0; k < 4; ++k) {
            if (w.weights[k] <= 0.0f) continue;
            if (std::find(bones, bones + used, w.bones[k]) == bones + used) bones[used++] = w.bones[k];
        }
    }
    return used;
}

}  // namespace

std::shared_ptr<const SkinnedMeshBvh> SkinnedMeshBvh::Build(const Mesh& mesh) {
    auto out = std::make_shared<SkinnedMeshBvh>();
    out->meshVersion_ = mesh.Version();
    const std::size_t n = mesh.positions.size();
    const bool skinned = mesh.IsSkinned() && mesh.ValidateBones().empty() && mesh.boneWeights.size() == n;
    const std::size_t bones = skinned ? mesh.boneNames.size() : 1;
    std::vector<std::vector<std::uint32_t>> triangles(bones);
    std::vector<bool> blendedPart(bones, false);
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t* corners = &mesh.indices[t];
        if (corners[0] >= n || corners[1] >= n || corners[2] >= n) continue;
        std::uint32_t influences[12] = {0};
        const std::size_t used = skinned ? Influences(mesh, corners, influences) : 1;
        // A blended triangle goes to every bone that moves it: whichever copy the ray meets, the
        // walk from there finds the drawn one.
        out->blended_.push_back(used > 1 ? 1 : 0);
        for (std::size_t i = 0; i < std::max<std::size_t>(used, 1); ++i) {
            triangles[influences[i]].push_back(static_cast<std::uint32_t>(t / 3));
            if (used > 1) blendedPart[influences[i]] = true;
        }
    }
    // Which triangles meet at each vertex, for the walk over the drawn surface around a hit.
    out->ringStart_.assign(n + 1, 0);
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
        for (std::size_t c = 0; c < 3; ++c)
            if (mesh.indices[t + c] < n) ++out->ringStart_[mesh.indices[t + c] + 1];
    for (std::size_t v = 0; v < n; ++v) out->ringStart_[v + 1] += out->ringStart_[v];
    out->ringTriangles_.resize(out->ringStart_[n]);
    {
        std::vector<std::uint32_t> fill(out->ringStart_.begin(), out->ringStart_.end() - 1);
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
            for (std::size_t c = 0; c < 3; ++c)
                if (mesh.indices[t + c] < n)
                    out->ringTriangles_[fill[mesh.indices[t + c]]++] = static_cast<std::uint32_t>(t / 3);
    }
    std::vector<std::uint32_t> remap(n, ~0u);
    for (std::size_t b = 0; b < bones; ++b) {
        if (triangles[b].empty()) continue;
        // The bone's triangles as a compact mesh of their own.
        Mesh part;
        std::fill(remap.begin(), remap.end(), ~0u);
        for (std::uint32_t tri : triangles[b])
            for (std::size_t c = 0; c < 3; ++c) {
                const std::uint32_t v = mesh.indices[3 * static_cast<std::size_t>(tri) + c];
                if (remap[v] == ~0u) {
                    remap[v] = static_cast<std::uint32_t>(part.positions.size());
                    part.positions.push_back(mesh.positions[v]);
                }
                part.indices.push_back(remap[v]);
            }
        part.RecalculateBounds();
        Part p;
        p.bone = static_cast<std::uint32_t>(b);
        p.tree = MeshBvh::Build(part);
        p.triangles = std::move(triangles[b]);
        p.blended = blendedPart[b];
        out->triangleCount_ += p.triangles.size();
        out->parts_.push_back(std::move(p));
    }
    return out;
}

std::shared_ptr<const SkinnedMeshBvh> SkinnedMeshBvh::Built(const std::shared_ptr<const Mesh>& mesh) {
    if (!mesh) return nullptr;
    std::lock_guard<std::mutex> lock(CacheMutex());
    auto it = Cache().find(mesh.get());
    // The weak mesh pointer guards against a new mesh that reuses a freed one's address.
    if (it != Cache().end() && it->second.version == mesh->Version() && it->second.mesh.lock() == mesh)
        return it->second.split;
    return nullptr;
}

std::shared_ptr<const SkinnedMeshBvh> SkinnedMeshBvh::ForMesh(const std::shared_ptr<const Mesh>& mesh) {
    if (!mesh) return nullptr;
    const std::uint64_t version = mesh->Version();
    if (auto split = Built(mesh)) return split;
    std::shared_ptr<const SkinnedMeshBvh> built = Build(*mesh);
    std::lock_guard<std::mutex> lock(CacheMutex());
    auto& cache = Cache();
    for (auto it = cache.begin(); it != cache.end();)
        it = it->second.mesh.expired() ? cache.erase(it) : std::next(it);
    cache[mesh.get()] = CacheEntry{mesh, version, built};
    return built;
}

SkinnedMeshRenderer* SkinnedMeshCollider::Renderer() const {
    if (SkinnedMeshRenderer* r = renderer_.Get()) return r;
    return GetComponent<SkinnedMeshRenderer>();
}

void SkinnedMeshCollider::SetRenderer(SkinnedMeshRenderer* renderer) {
    renderer_.Reset(renderer);
    ShapeChanged();
}

std::shared_ptr<const SkinnedMeshBvh> SkinnedMeshCollider::Bvh() const {
    const SkinnedMeshRenderer* r = Renderer();
    const std::shared_ptr<engine::Mesh>& mesh = r ? r->Mesh() : nullptr;
    if (!mesh) {
        bvh_.reset();
        bvhMesh_ = nullptr;
        return nullptr;
    }
    if (!bvh_ || bvhMesh_ != mesh.get() || bvh_->MeshVersion() != mesh->Version()) {
        bvh_ = SkinnedMeshBvh::ForMesh(mesh);
        bvhMesh_ = mesh.get();
    }
    return bvh_;
}

void SkinnedMeshCollider::PreparePose(const SkinnedMeshBvh& split) const {
    const SkinnedMeshRenderer* r = Renderer();
    const std::uint64_t pose = r->PoseVersion();
    if (r == spacesRenderer_ && pose == spacesPose_ && &split == spacesSplit_) return;
    spacesRenderer_ = r;
    spacesPose_ = pose;
    spacesSplit_ = &split;
    const std::vector<Matrix4x4>& skin = r->SkinMatrices();
    spaces_.resize(skin.size());
    for (std::size_t b = 0; b < skin.size(); ++b) {
        BoneSpace& s = spaces_[b];
        const glm::mat3 L(skin[b]);
        const float det = glm::determinant(L);
        const float scale = glm::length(L[0]) * glm::length(L[1]) * glm::length(L[2]);
        s.usable = std::isfinite(det) && scale > 0.0f && std::fabs(det) > 1e-12f * scale;
        if (!s.usable) continue;
        s.toRest = glm::inverse(L);
        s.toRestOffset = -(s.toRest * Vector3(skin[b][3]));
        s.normalToWorld = glm::transpose(s.toRest);
    }
    // Each part's box carried by its bone, widened by the rounding of the move into bone space: a
    // ray that misses it cannot meet the part. (A blended triangle's drawn place may leave the
    // box; the walk over the drawn surface reaches it from a copy the ray does meet.)
    partBoxes_.resize(split.Parts().size());
    const Matrix4x4& rootMatrix = r->RootBone().LocalToWorldMatrix();
    for (std::size_t p = 0; p < split.Parts().size(); ++p) {
        const SkinnedMeshBvh::Part& part = split.Parts()[p];
        const Matrix4x4& m = part.bone < skin.size() ? skin[part.bone] : rootMatrix;
        Bounds b = part.tree->LocalBounds().Transformed(m);
        const Vector3 mag = glm::max(glm::abs(b.Min()), glm::abs(b.Max()));
        b.extents += Vector3(std::max(std::max(mag.x, mag.y), mag.z) * 1e-5f + 1e-6f);
        partBoxes_[p] = b;
    }
}

namespace {

// Whether the ray o + t d (1 / d given) meets the box for some 0 <= t <= tMax.
bool RayMeetsBox(const Vector3& o, const Vector3& inv, float tMax, const Bounds& box) {
    const Vector3 lo = box.Min(), hi = box.Max();
    float tNear = 0.0f, tFar = tMax;
    for (int i = 0; i < 3; ++i) {
        float t0 = (lo[i] - o[i]) * inv[i];
        float t1 = (hi[i] - o[i]) * inv[i];
        if (t0 > t1) std::swap(t0, t1);
        // NaN (a zero direction component along a face) keeps the bounds as they are.
        if (t0 > tNear) tNear = t0;
        if (t1 < tFar) tFar = t1;
        if (tNear > tFar) return false;
    }
    return true;
}

}  // namespace

bool SkinnedMeshCollider::WalkDrawnSurface(const SkinnedMeshRenderer& r, const SkinnedMeshBvh& split,
                                           const Vector3& o, const Vector3& d, float tMax, bool mirrored,
                                           SurfaceHit& hit) const {
    // Near a joint the hit was found on the dominant bone's copy of the surface. The drawn
    // triangles around it (those sharing a corner with it) are skinned as the GPU skins them and
    // crossed with the ray; the nearest one crossed becomes the hit, and the walk goes on around
    // it while it moves, a few rings at most.
    const Mesh& mesh = *r.Mesh();
    const WatertightRay world(o, d);
    const std::vector<std::uint32_t>& start = split.RingStart();
    const std::vector<std::uint32_t>& ring = split.RingTriangles();
    const std::vector<Matrix4x4>& skin = r.SkinMatrices();
    // Corners are shared by the triangles around them: each is skinned once per walk.
    constexpr std::size_t kSlots = 128;
    std::uint32_t slotVertex[kSlots];
    Vector3 slotPosition[kSlots];
    std::fill(slotVertex, slotVertex + kSlots, ~0u);
    const auto drawn = [&](std::uint32_t v) {
        const std::size_t slot = v % kSlots;
        if (slotVertex[slot] == v) return slotPosition[slot];
        const BoneWeights& w = mesh.boneWeights[v];
        const Vector4 p(mesh.positions[v], 1.0f);
        Vector3 q(0.0f);
        for (std::size_t k = 0; k < 4; ++k)
            if (w.weights[k] > 0.0f) q += w.weights[k] * Vector3(skin[w.bones[k]] * p);
        slotVertex[slot] = v;
        slotPosition[slot] = q;
        return q;
    };
    // Mostly the ray crosses the drawn triangle of the copy it met: then that is the hit.
    const auto cross = [&](std::uint32_t tri, float limit, TriangleHit& th, Vector3(&corner)[3]) {
        const std::size_t first = 3 * static_cast<std::size_t>(tri);
        for (std::size_t j = 0; j < 3; ++j) corner[j] = drawn(mesh.indices[first + j]);
        // A mirrored pose draws the other winding as the front.
        return mirrored ? IntersectTriangle(world, corner[0], corner[2], corner[1], limit, th)
                        : IntersectTriangle(world, corner[0], corner[1], corner[2], limit, th);
    };
    const auto take = [&](std::uint32_t tri, const TriangleHit& th, const Vector3(&corner)[3]) {
        hit.t = th.t;
        hit.triangle = tri;
        hit.barycentric = mirrored ? Vector3(th.u, th.w, th.v) : Vector3(th.u, th.v, th.w);
        const Vector3 n = glm::cross(corner[1] - corner[0], corner[2] - corner[0]);
        hit.normal = math::Normalized(mirrored ? -n : n);
    };
    {
        TriangleHit th;
        Vector3 corner[3];
        if (cross(hit.triangle, tMax, th, corner)) {
            take(hit.triangle, th, corner);
            return true;
        }
    }
    std::uint32_t centre = hit.triangle;
    bool onDrawn = false;
    for (int step = 0; step < 4; ++step) {
        float best = onDrawn ? hit.t : tMax;
        std::uint32_t found = centre;
        bool crossed = false;
        for (std::size_t c = 0; c < 3; ++c) {
            const std::uint32_t v = mesh.indices[3 * static_cast<std::size_t>(centre) + c];
            for (std::uint32_t k = start[v]; k < start[v + 1]; ++k) {
                const std::uint32_t tri = ring[k];
                Vector3 corner[3];
                TriangleHit th;
                if (!cross(tri, best, th, corner)) continue;
                if (onDrawn && tri == hit.triangle) continue;
                best = th.t;
                found = tri;
                crossed = true;
                take(tri, th, corner);
            }
        }
        if (crossed) onDrawn = true;
        if (!crossed || found == centre) break;
        centre = found;
    }
    return onDrawn;
}

bool SkinnedMeshCollider::CastPosed(const Vector3& o, const Vector3& d, float tMax, SurfaceHit& hit) const {
    const SkinnedMeshRenderer* r = Renderer();
    const std::shared_ptr<const SkinnedMeshBvh> split = Bvh();
    if (!r || !split) return false;
    const Mesh& mesh = *r->Mesh();
    PreparePose(*split);
    const bool skinned = mesh.IsSkinned() && !spaces_.empty();
    // A rigid mesh on a skinned renderer is drawn at the root.
    BoneSpace rigid;
    if (!skinned) {
        const Matrix4x4& m = r->RootBone().LocalToWorldMatrix();
        const glm::mat3 L(m);
        if (!(std::fabs(glm::determinant(L)) > 0.0f)) return false;
        rigid.toRest = glm::inverse(L);
        rigid.toRestOffset = -(rigid.toRest * Vector3(m[3]));
        rigid.normalToWorld = glm::transpose(rigid.toRest);
        rigid.usable = true;
    }
    // Every part's nearest hit on its bone's copy of the surface.
    candidates_.clear();
    const Vector3 inv(1.0f / d.x, 1.0f / d.y, 1.0f / d.z);
    for (std::size_t p = 0; p < split->Parts().size(); ++p) {
        const SkinnedMeshBvh::Part& part = split->Parts()[p];
        const BoneSpace& s = skinned ? spaces_[part.bone] : rigid;
        if (!s.usable || (skinned && !RayMeetsBox(o, inv, tMax, partBoxes_[p]))) continue;
        // In the bone's rest space the ray's parameter is still the world distance.
        const WatertightRay ray(s.toRest * o + s.toRestOffset, s.toRest * d);
        MeshHit mh;
        if (!part.tree->Raycast(ray, tMax, mh)) continue;
        candidates_.push_back(Candidate{mh.t, &part, mh.triangle, Vector3(mh.u, mh.v, mh.w), mh.faceNormal});
    }
    if (candidates_.empty()) return false;
    std::sort(candidates_.begin(), candidates_.end(),
              [](const Candidate& a, const Candidate& b) { return a.t < b.t; });
    // A triangle one bone moves is drawn exactly where that bone's copy lies. A blended one is
    // looked for on the drawn surface around the copy; the nearest confirmed hit wins, and with
    // none the nearest copy stands in.
    bool confirmed = false;
    SurfaceHit best, nearest;
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        const Candidate& c = candidates_[i];
        if (confirmed && c.t >= best.t &&
            !split->Blended(static_cast<const SkinnedMeshBvh::Part*>(c.part)->triangles[c.triangle]))
            continue;
        const auto& part = *static_cast<const SkinnedMeshBvh::Part*>(c.part);
        const BoneSpace& s = skinned ? spaces_[part.bone] : rigid;
        SurfaceHit h;
        h.t = c.t;
        h.triangle = part.triangles[c.triangle];
        h.barycentric = c.barycentric;
        h.normal = math::Normalized(s.normalToWorld * c.faceNormal);
        if (i == 0) nearest = h;
        const bool exact = !skinned || !split->Blended(h.triangle) ||
                           WalkDrawnSurface(*r, *split, o, d, tMax, glm::determinant(s.toRest) < 0.0f, h);
        if (exact && (!confirmed || h.t < best.t)) {
            best = h;
            confirmed = true;
        }
    }
    hit = confirmed ? best : nearest;
    return true;
}

}  // namespace engine
