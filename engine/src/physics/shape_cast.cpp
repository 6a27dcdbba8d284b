/*
 * Turns a collider and its matrix into a ShapeData, intersects world rays with that, and expands a
 * hit into a RaycastHit. PrepareShape has to run first, because CastShape relies on the castable
 * flag, inverse transform and shape parameters it stores. Boxes, meshes and stretched spheres are
 * tested in local space, spheres that stay round in world space, and skinned meshes by their own
 * collider. A local ray's direction is left unnormalised, so t is the same world distance in every
 * case and compares directly with tMax.
 */
#include "shape_cast.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_bvh.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/skinned_mesh_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine::physics_detail {
namespace {

// World box of the local box (center c, half-size h) under linear part L and offset p.
void BoxBounds(const glm::mat3& L, const Vector3& p, const Vector3& c, const Vector3& h, ShapeData& out) {
    const Vector3 wc = L * c + p;
    Vector3 e;
    // glm matrices are indexed column first, so L[0][i] to L[2][i] form row i. A quarter turn
    // about z with h = (1, 2, 3) gives e = (2, 1, 3).
    for (int i = 0; i < 3; ++i) {
        // Row i of L dotted with |h|.
        e[i] = std::fabs(L[0][i]) * h.x + std::fabs(L[1][i]) * h.y + std::fabs(L[2][i]) * h.z;
    }
    out.boundsMin = wc - e;
    out.boundsMax = wc + e;
}

// Widens the world box a little so that rounding in the move to local space cannot lose a hit.
void WidenBounds(ShapeData& out) {
    const Vector3 mag = glm::max(glm::abs(out.boundsMin), glm::abs(out.boundsMax));
    // The margin follows the largest coordinate, not the box size, as float rounding does: a box
    // reaching 1000 grows by about 0.004. The tiny constant keeps it above zero at the origin.
    const float m = std::max(std::max(mag.x, mag.y), mag.z) * 4e-6f + 1e-30f;
    out.boundsMin -= Vector3(m);
    out.boundsMax += Vector3(m);
}

}  // namespace

bool UnitDirection(const Vector3& d, Vector3& out) {
    const float len2 = glm::dot(d, d);
    // Written as a negated test so that NaN fails too. The squared length is what counts, so a
    // finite vector whose square overflows is also refused.
    if (!(len2 > 0.0f) || !std::isfinite(len2)) return false;
    out = len2 == 1.0f ? d : d / std::sqrt(len2);
    return true;
}

void PrepareShape(const Collider& collider, const Matrix4x4& m, ShapeData& out) {
    out = ShapeData{};
    out.shape = collider.Shape();
    out.matrix = m;
    const glm::mat3 L(m);
    const Vector3 p(m[3]);
    // Shapes without a usable mesh keep this point box at the transform's position.
    out.boundsMin = out.boundsMax = p;

    const float det = glm::determinant(L);
    // The determinant is judged against the product of the column lengths, so small scales are not
    // mistaken for singular ones: a uniform 0.001 gives 1e-9 for both, a ratio of 1. Flattened or
    // nearly parallel axes drive the ratio towards 0.
    const float scaleProduct = glm::length(L[0]) * glm::length(L[1]) * glm::length(L[2]);
    const bool invertible =
        std::isfinite(det) && std::fabs(det) > 1e-12f * scaleProduct && scaleProduct > 0.0f;
    if (invertible) {
        out.toLocal = glm::inverse(L);
        // Solves world = L * local + p for local, giving inverse(L) * world - inverse(L) * p.
        out.toLocalOffset = -(out.toLocal * p);
        out.normalToWorld = glm::transpose(out.toLocal);
    }

    switch (out.shape) {
        case ColliderShape::Sphere: {
            const auto& s = static_cast<const SphereCollider&>(collider);
            out.center = s.Center();
            out.radius = std::fabs(s.Radius());
            const Vector3 h(out.radius);
            // The box around the sphere is what gets transformed, so the bounds enclose the sphere
            // under any skew but may be looser than needed.
            BoxBounds(L, p, out.center, h, out);
            out.castable = invertible && out.radius > 0.0f;
            // A rotation times a uniform scale keeps the sphere a sphere: test it in world space.
            const float l0 = glm::dot(L[0], L[0]), l1 = glm::dot(L[1], L[1]), l2 = glm::dot(L[2], L[2]);
            // The tolerance scales with the squared column length. Equal lengths and perpendicular
            // columns also admit mirrored transforms, which leave a sphere round. An all-zero L
            // passes as well, but castable is already false then.
            const float tol = 1e-6f * l0;
            if (std::fabs(l0 - l1) <= tol && std::fabs(l0 - l2) <= tol &&
                std::fabs(glm::dot(L[0], L[1])) <= tol && std::fabs(glm::dot(L[0], L[2])) <= tol &&
                std::fabs(glm::dot(L[1], L[2])) <= tol) {
                out.simpleSphere = true;
                out.worldCenter = L * out.center + p;
                out.worldRadius = out.radius * std::sqrt(l0);
            }
            break;
        }
        case ColliderShape::Box: {
            const auto& b = static_cast<const BoxCollider&>(collider);
            // The absolute value keeps boxMin <= boxMax for negative sizes, an order the box's
            // inside test in BoxT depends on.
            const Vector3 h = glm::abs(b.Size()) * 0.5f;
            out.boxMin = b.Center() - h;
            out.boxMax = b.Center() + h;
            BoxBounds(L, p, b.Center(), h, out);
            out.castable = invertible && h.x > 0.0f && h.y > 0.0f && h.z > 0.0f;
            break;
        }
        case ColliderShape::Mesh: {
            const auto& mc = static_cast<const MeshCollider&>(collider);
            const auto& bvh = mc.Bvh();
            // A plain pointer without ownership: the tree has to outlive this ShapeData.
            out.bvh = bvh.get();
            if (bvh && bvh->TriangleCount() > 0) {
                BoxBounds(L, p, bvh->LocalBounds().center, bvh->LocalBounds().extents, out);
                out.castable = invertible;
            }
            break;
        }
        case ColliderShape::SkinnedMesh: {
            const auto& sc = static_cast<const SkinnedMeshCollider&>(collider);
            const SkinnedMeshRenderer* r = sc.Renderer();
            const auto split = sc.Bvh();
            if (r && split && split->TriangleCount() > 0) {
                // The renderer's bounds are already in world space, so neither the matrix nor its
                // invertibility matters here.
                const Bounds b = r->WorldBounds();
                out.boundsMin = b.Min();
                out.boundsMax = b.Max();
                out.skinned = &sc;
                out.castable = true;
            }
            break;
        }
    }
    WidenBounds(out);
}

namespace {

// Nearest t >= 0 of the ray o + t d (d any length) with the sphere (c, r), from outside only.
// Solved in the form that loses no precision for far origins or grazing rays.
bool SphereT(const Vector3& o, const Vector3& d, const Vector3& c, float r, float& t) {
    const Vector3 oc = o - c;
    const float a = glm::dot(d, d);
    const float b = glm::dot(oc, d);
    const float cc = glm::dot(oc, oc) - r * r;
    if (cc < 0.0f) return false;         // starts inside
    // A zero direction gives b = 0 and leaves here, before the division by a.
    if (b >= 0.0f) return false;         // heading away (or standing on it, leaving)
    const Vector3 l = oc - d * (b / a);  // closest approach offset
    const float disc = r * r - glm::dot(l, l);
    if (disc < 0.0f) return false;
    // Dividing cc by the sum avoids subtracting two nearly equal numbers. With oc = (0, 0, -5), d
    // = (0, 0, 2) and r = 1: cc = 24, b = -10, a = 4, disc = 1, so q = 12 and t = 2, which lands
    // at z = -1.
    const float q = -b + std::sqrt(a * disc);  // > 0
    t = cc / q;
    return true;
}

// Intersects the ray's intervals between the three pairs of faces: the latest entry is the hit,
// provided it comes no later than the earliest exit. The axis and sign of that entry give the face
// normal.
bool BoxT(const Vector3& o, const Vector3& d, const Vector3& lo, const Vector3& hi, float& t, int& axis,
          float& sign) {
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    axis = -1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these faces is tested by position alone, as dividing by zero could
        // produce NaN for an origin lying on a face.
        if (d[i] == 0.0f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        const float inv = 1.0f / d[i];
        float t0 = (lo[i] - o[i]) * inv;
        float t1 = (hi[i] - o[i]) * inv;
        float s = -1.0f;  // entering through the low face: its normal points to -axis
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1.0f;
        }
        // The strict comparison lets the lower axis keep the normal when a ray enters exactly
        // through an edge or corner.
        if (t0 > tNear) {
            tNear = t0;
            axis = i;
            sign = s;
        }
        tFar = std::min(tFar, t1);
    }
    if (axis < 0 || tNear > tFar || tNear < 0.0f) return false;  // missed, or starts inside
    t = tNear;
    return true;
}

}  // namespace

bool CastShape(const ShapeData& s, const Vector3& o, const Vector3& d, float tMax, ShapeHit& hit) {
    if (!s.castable) return false;
    switch (s.shape) {
        case ColliderShape::Sphere: {
            float t;
            if (s.simpleSphere) {
                // SphereDistance assumes a unit direction, and its -1 for a miss is caught by the
                // t < 0 test.
                t = SphereDistance(o, d, s.worldCenter, s.worldRadius);
                if (t < 0.0f || t > tMax) return false;
                hit.t = t;
                // Stores the centre in place of the normal; CompleteHit subtracts it from the hit
                // point. The other cases leave normalFromCentre untouched, so pass in a fresh
                // ShapeHit.
                hit.normal = s.worldCenter;
                hit.normalFromCentre = true;
                return true;
            }
            const Vector3 lo = s.toLocal * o + s.toLocalOffset;
            // Not renormalised: under a scale of 2 a unit direction becomes 0.5 long while local
            // distances halve too, so t is unchanged.
            const Vector3 ld = s.toLocal * d;
            if (!SphereT(lo, ld, s.center, s.radius, t) || t > tMax) return false;
            hit.t = t;
            hit.normal = math::Normalized(s.normalToWorld * (lo + ld * t - s.center));
            return true;
        }
        case ColliderShape::Box: {
            const Vector3 lo = s.toLocal * o + s.toLocalOffset;
            const Vector3 ld = s.toLocal * d;
            float t, sign = 0;
            int axis;
            if (!BoxT(lo, ld, s.boxMin, s.boxMax, t, axis, sign) || t > tMax) return false;
            Vector3 n(0);
            n[axis] = sign;
            hit.t = t;
            hit.normal = math::Normalized(s.normalToWorld * n);
            return true;
        }
        case ColliderShape::Mesh: {
            const Vector3 lo = s.toLocal * o + s.toLocalOffset;
            const Vector3 ld = s.toLocal * d;
            // In mesh space: a mirroring transform keeps the mesh solid from outside, as it is
            // drawn, so the faces tested are always the mesh's own front faces.
            const WatertightRay wr(lo, ld);
            MeshHit mh;
            if (!s.bvh->Raycast(wr, tMax, mh)) return false;
            hit.t = mh.t;
            hit.normal = math::Normalized(s.normalToWorld * mh.faceNormal);
            hit.triangle = static_cast<int>(mh.triangle);
            hit.barycentric = Vector3(mh.u, mh.v, mh.w);
            return true;
        }
        case ColliderShape::SkinnedMesh: {
            SkinnedMeshCollider::SurfaceHit sk;
            // Takes the world ray as it is, since each bone has its own inverse transform.
            if (!s.skinned->CastPosed(o, d, tMax, sk)) return false;
            hit.t = sk.t;
            hit.normal = sk.normal;
            hit.triangle = static_cast<int>(sk.triangle);
            hit.barycentric = sk.barycentric;
            return true;
        }
    }
    return false;
}

void CompleteHit(Collider& collider, const ShapeHit& sh, const Vector3& o, const Vector3& d, RaycastHit& out,
                 bool mayHaveBody) {
    // Clears the record first, so spheres and boxes keep the default triangle and texture fields.
    out = RaycastHit{};
    out.point = o + d * sh.t;
    out.normal = sh.normalFromCentre ? math::Normalized(out.point - sh.normal) : sh.normal;
    out.distance = sh.t;
    out.collider = &collider;
    out.transform = &collider.transform();
    out.rigidbody = mayHaveBody ? collider.AttachedRigidbody() : nullptr;
    const Mesh* mesh = nullptr;
    if (collider.Shape() == ColliderShape::Mesh)
        mesh = static_cast<MeshCollider&>(collider).SharedMesh().get();
    if (collider.Shape() == ColliderShape::SkinnedMesh)
        if (const SkinnedMeshRenderer* r = static_cast<SkinnedMeshCollider&>(collider).Renderer())
            mesh = r->Mesh().get();
    if (sh.triangle >= 0 &&
        (collider.Shape() == ColliderShape::Mesh || collider.Shape() == ColliderShape::SkinnedMesh)) {
        out.triangleIndex = sh.triangle;
        out.barycentricCoordinate = sh.barycentric;
        const auto tri = static_cast<std::size_t>(sh.triangle);
        // Triangle 4 reads indices 12 to 14, so at least 15 must exist. Without them, or with a
        // corner lacking a uv, textureCoord stays at its default while the triangle index is still
        // reported.
        if (mesh && mesh->indices.size() >= 3 * tri + 3) {
            const std::uint32_t ia = mesh->indices[3 * tri], ib = mesh->indices[3 * tri + 1],
                                ic = mesh->indices[3 * tri + 2];
            const std::size_t n = mesh->uvs.size();
            if (ia < n && ib < n && ic < n)
                out.textureCoord = mesh->uvs[ia] * sh.barycentric.x + mesh->uvs[ib] * sh.barycentric.y +
                                   mesh->uvs[ic] * sh.barycentric.z;
        }
    }
}

}  // namespace engine::physics_detail
