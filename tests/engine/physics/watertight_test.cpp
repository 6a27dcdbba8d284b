// Rays aimed exactly at the vertices and edges of closed meshes must hit them: no ray may slip
// between two triangles. Distances are checked against a double-precision reference.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/mesh_bvh.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_primitives.h"
#include "support/test_world.h"
#include "test_meshes.h"

namespace engine {
namespace {

using DVec = glm::dvec3;

// Nearest front-face hit in double precision, edges inclusive; -1 when there is none.
double ReferenceDistance(const Mesh& mesh, const glm::dmat4& toLocal, const Vector3& origin,
                         const Vector3& dir) {
    const DVec o = DVec(toLocal * glm::dvec4(DVec(origin), 1.0));
    const DVec d = DVec(toLocal * glm::dvec4(DVec(dir), 0.0));
    double best = std::numeric_limits<double>::infinity();
    constexpr double eps = 1e-9;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const DVec a(mesh.positions[mesh.indices[t]]), b(mesh.positions[mesh.indices[t + 1]]),
            c(mesh.positions[mesh.indices[t + 2]]);
        const DVec e1 = b - a, e2 = c - a;
        const DVec p = glm::cross(d, e2);
        const double det = glm::dot(e1, p);  // positive for a front face (its normal against d)
        if (det <= 0) continue;
        const DVec s = o - a;
        const double u = glm::dot(s, p) / det;
        if (u < -eps || u > 1 + eps) continue;
        const DVec q = glm::cross(s, e1);
        const double v = glm::dot(d, q) / det;
        if (v < -eps || u + v > 1 + eps) continue;
        const double dist = glm::dot(e2, q) / det;
        if (dist >= 0 && dist < best) best = dist;
    }
    return std::isinf(best) ? -1.0 : best;
}

struct MeshCase {
    const char* name;
    std::shared_ptr<Mesh> mesh;
    Vector3 position, euler, scale;
};

// A unit vector in front of every plane normal in `normals` by a clear margin (so that a ray
// coming from there toward the target is nowhere near tangent to the surface), or zero.
Vector3 DirectionInFrontOf(const std::vector<Vector3>& normals, std::mt19937& rng) {
    Vector3 axis(0);
    for (const Vector3& n : normals) axis += n;
    axis = glm::normalize(axis);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int attempt = 0; attempt < 200; ++attempt) {
        Vector3 v(u(rng), u(rng), u(rng));
        const float len = glm::length(v);
        if (len < 0.1f || len > 1.0f) continue;
        v /= len;
        if (glm::dot(v, axis) < 0.5f) continue;
        bool clear = true;
        for (const Vector3& n : normals) clear = clear && glm::dot(v, n) >= 0.2f;
        if (clear) return v;
    }
    return Vector3(0);
}

TEST(WatertightRaycast, VertexAndEdgeAimedRaysNeverSlipThrough) {
    const MeshCase cases[] = {
        {"cube", testing::CubeMesh(1), {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {"cube, moved and turned", testing::CubeMesh(1), {3, -1, 2}, {30, 45, 10}, {1, 1, 1}},
        {"icosphere", testing::IcosphereMesh(2), {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {"lumpy icosphere", testing::IcosphereMesh(3, 0.1f), {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {"lumpy icosphere, stretched",
         testing::IcosphereMesh(2, 0.1f),
         {-2, 5, 1},
         {10, 200, 33},
         {2, 0.5f, 1.25f}},
        {"lumpy icosphere, mirrored", testing::IcosphereMesh(2, 0.1f), {1, 1, 1}, {0, 0, 0}, {-1, 1, 1}},
    };
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TestWorld tw;
        GameObject* go = GameObject::Create("model");
        go->transform().SetPosition(c.position);
        go->transform().SetEulerAngles(c.euler);
        go->transform().SetLocalScale(c.scale);
        go->AddComponent<MeshCollider>()->SetSharedMesh(c.mesh);
        const Matrix4x4 m = go->transform().LocalToWorldMatrix();
        const glm::dmat4 toLocal = glm::inverse(glm::dmat4(m));
        const glm::mat3 normalToWorld = glm::transpose(glm::inverse(glm::mat3(m)));
        const Mesh& mesh = *c.mesh;

        // World-space outward normal of every face, and the faces around each vertex and edge.
        std::vector<Vector3> faceNormal;
        std::map<std::uint32_t, std::vector<Vector3>> aroundVertex;
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<Vector3>> aroundEdge;
        for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
            const std::uint32_t i[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
            const Vector3 n =
                glm::normalize(normalToWorld * glm::cross(mesh.positions[i[1]] - mesh.positions[i[0]],
                                                          mesh.positions[i[2]] - mesh.positions[i[0]]));
            for (int e = 0; e < 3; ++e) {
                aroundVertex[i[e]].push_back(n);
                aroundEdge[std::minmax(i[e], i[(e + 1) % 3])].push_back(n);
            }
        }
        struct Target {
            Vector3 point;
            const std::vector<Vector3>* normals;
        };
        std::vector<Target> targets;
        for (const auto& [v, normals] : aroundVertex)
            targets.push_back({math::MultiplyPoint(m, mesh.positions[v]), &normals});
        for (const auto& [edge, normals] : aroundEdge)
            for (float f : {0.5f, 0.25f, 0.8f}) {
                const Vector3 a = mesh.positions[edge.first], b = mesh.positions[edge.second];
                targets.push_back({math::MultiplyPoint(m, a + (b - a) * f), &normals});
            }

        std::mt19937 rng(1234);
        const int perTarget = std::max(1, 3000 / static_cast<int>(targets.size()));
        int rays = 0, slips = 0, mismatches = 0, referenceMisses = 0, noDirection = 0;
        for (const Target& target : targets) {
            for (int k = 0; k < perTarget; ++k) {
                const Vector3 dir = DirectionInFrontOf(*target.normals, rng);
                if (dir == Vector3(0)) {
                    ++noDirection;
                    continue;
                }
                const Vector3 origin = target.point + dir * 6.0f;
                const Ray ray(origin, target.point - origin);
                ++rays;
                RaycastHit hit;
                const bool found = Physics::Raycast(ray, hit);
                const double ref = ReferenceDistance(mesh, toLocal, ray.origin, ray.direction);
                if (ref < 0) ++referenceMisses;
                if (!found) {
                    ++slips;
                    continue;
                }
                if (ref >= 0 &&
                    std::fabs(static_cast<double>(hit.distance) - ref) > 1e-4 * std::max(1.0, ref))
                    ++mismatches;
            }
        }
        EXPECT_GE(rays, 1500);
        EXPECT_LE(noDirection, rays / 100);
        EXPECT_EQ(slips, 0) << "of " << rays << " rays";
        EXPECT_EQ(mismatches, 0) << "of " << rays << " rays";
        EXPECT_EQ(referenceMisses, 0) << "of " << rays << " rays";
    }
}

// Many rays at the apex of a fan of 100 triangles, from every side in front of it: a sphere's pole
// whose 100 tips are computed one by one and land a ulp apart round the pole (sin(pi) is not 0 in
// float), the same sphere with exact poles, and a double cone whose apexes are one shared vertex;
// each on a plain object and on objects moved, turned and unevenly scaled.
TEST(WatertightRaycast, RaysAtTheApexOfAFanNeverSlipThrough) {
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
    };
    const Case cases[] = {
        {"UV sphere, pole tips apart", testing::UvSphereMesh(100, 50)},
        {"UV sphere, exact poles", primitives::UVSphere(1.0f, 100, 50)},
        {"double cone", testing::DoubleConeMesh(100, 3.0f)},
    };
    // The apexes, aimed at exactly: the poles of the spheres and the tips of the cone.
    const Vector3 apexes[] = {{0, 1, 0}, {0, -1, 0}};
    struct Placement {
        Vector3 position, euler, scale;
    };
    const Placement placements[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {{-2.1f, 3.7f, 0.4f}, {117, -48, 23}, {1.3f, 0.8f, 1.1f}},
        {{4.4f, -1.2f, -3.3f}, {-35, 160, 71}, {2.2f, 1.9f, 2.6f}},
    };
    for (const Case& c : cases) {
        for (const Placement& at : placements) {
            SCOPED_TRACE(::testing::Message() << c.name << " at " << at.position.x);
            testing::TestWorld tw;
            GameObject* go = GameObject::Create("fan");
            go->transform().SetPosition(at.position);
            go->transform().SetEulerAngles(at.euler);
            go->transform().SetLocalScale(at.scale);
            go->AddComponent<MeshCollider>()->SetSharedMesh(c.mesh);
            const Matrix4x4 m = go->transform().LocalToWorldMatrix();
            const glm::mat3 normalToWorld = glm::transpose(glm::inverse(glm::mat3(m)));
            const Mesh& mesh = *c.mesh;
            std::mt19937 rng(42);
            std::uniform_real_distribution<float> u(0.0f, 1.0f);
            int rays = 0, slips = 0;
            for (const Vector3& apex : apexes) {
                // The world normals of the faces around the apex.
                std::vector<Vector3> normals;
                for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
                    const Vector3 a = mesh.positions[mesh.indices[t]],
                                  b = mesh.positions[mesh.indices[t + 1]],
                                  cc = mesh.positions[mesh.indices[t + 2]];
                    if (glm::distance(a, apex) < 1e-5f || glm::distance(b, apex) < 1e-5f ||
                        glm::distance(cc, apex) < 1e-5f)
                        normals.push_back(glm::normalize(normalToWorld * glm::cross(b - a, cc - a)));
                }
                ASSERT_EQ(normals.size(), 100u);
                const Vector3 target = math::MultiplyPoint(m, apex);
                for (int k = 0; k < 20000; ++k) {
                    const Vector3 d = DirectionInFrontOf(normals, rng);
                    ASSERT_NE(d, Vector3(0));
                    const Vector3 origin = target + d * (2.0f + 8.0f * u(rng));
                    ++rays;
                    RaycastHit hit;
                    if (!Physics::Raycast(Ray(origin, target - origin), hit)) ++slips;
                }
            }
            EXPECT_EQ(slips, 0) << "of " << rays << " rays";
        }
    }
}

// Rays running inside a face's plane, meeting the next face exactly on its edge or corner: the
// direction has exact zeros and the origin lies on bounding-box planes.
TEST(WatertightRaycast, RaysAlongFacePlanesHitTheAdjacentEdge) {
    struct Case {
        const char* name;
        Vector3 origin, direction;
        float distance;
    };
    const Case cases[] = {
        {"top plane onto the left face's top edge", {-5, 1, 0}, {1, 0, 0}, 4},
        {"two planes onto a corner", {-5, 1, 1}, {1, 0, 0}, 4},
        {"down onto the top face's back edge", {0, 5, 1}, {0, -1, 0}, 4},
        {"onto the lowest corner", {-5, -1, -1}, {1, 0, 0}, 4},
        {"top plane onto the front face's top edge", {0.3f, 1, -5}, {0, 0, 1}, 4},
        {"side plane onto the front face's right edge", {1, 0.2f, -5}, {0, 0, 1}, 4},
        {"diagonal in the top plane onto a corner", {-5, 1, -5}, {1, 0, 1}, 4 * std::sqrt(2.0f)},
    };
    for (const Vector3& offset : {Vector3(0), Vector3(0.5f, 0.25f, -2)}) {
        testing::TestWorld tw;
        GameObject* go = GameObject::Create("cube");
        go->transform().SetPosition(offset);
        go->AddComponent<MeshCollider>()->SetSharedMesh(testing::CubeMesh(1));
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << " offset " << offset.x);
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast(Ray(c.origin + offset, c.direction), hit));
            EXPECT_NEAR(hit.distance, c.distance, 1e-5f);
        }
    }
}

// The tree must find exactly what testing every triangle finds, including rays through vertices
// and edges that sit on node boxes.
TEST(MeshBvh, MatchesBruteForce) {
    auto mesh = testing::IcosphereMesh(3, 0.15f);
    auto bvh = MeshBvh::Build(*mesh);
    ASSERT_EQ(bvh->TriangleCount(), mesh->TriangleCount());
    EXPECT_LE(bvh->Depth(), 40);
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::uniform_int_distribution<std::size_t> pick(0, mesh->positions.size() - 1);
    int hits = 0;
    for (int i = 0; i < 12000; ++i) {
        const Vector3 origin = glm::normalize(Vector3(u(rng), u(rng), u(rng)) + Vector3(1e-3f)) * 4.0f;
        // Alternate between vertices, edge midpoints and free points.
        Vector3 target;
        if (i % 3 == 0) {
            target = mesh->positions[pick(rng)];
        } else if (i % 3 == 1) {
            const std::size_t t = 3 * (pick(rng) % mesh->TriangleCount());
            target = 0.5f * (mesh->positions[mesh->indices[t]] + mesh->positions[mesh->indices[t + 1]]);
        } else {
            target = Vector3(u(rng), u(rng), u(rng)) * 1.2f;
        }
        const WatertightRay ray(origin, target - origin);
        MeshHit a, b;
        const bool ha = bvh->Raycast(ray, std::numeric_limits<float>::infinity(), a);
        const bool hb = bvh->RaycastBruteForce(ray, std::numeric_limits<float>::infinity(), b);
        ASSERT_EQ(ha, hb) << "ray " << i;
        if (!ha) continue;
        ++hits;
        ASSERT_EQ(a.t, b.t) << "ray " << i << " tri " << a.triangle << " " << b.triangle << " uvw " << a.u
                            << " " << a.v << " " << a.w << " / " << b.u << " " << b.v << " " << b.w << " dt "
                            << (a.t - b.t);
        // A ray through an edge may take either triangle; otherwise they are the same one.
        if (a.triangle != b.triangle) {
            EXPECT_TRUE(a.u == 0 || a.v == 0 || a.w == 0 || b.u == 0 || b.v == 0 || b.w == 0);
        }
    }
    EXPECT_GT(hits, 9000);

    // A cap on the distance stops at it.
    const WatertightRay ray(Vector3(0, 0, -4), Vector3(0, 0, 1));
    MeshHit h;
    ASSERT_TRUE(bvh->Raycast(ray, 10.0f, h));
    EXPECT_FALSE(bvh->Raycast(ray, h.t * 0.999f, h));
}

TEST(MeshBvh, SharedPerMeshAndRebuiltForNewData) {
    auto mesh = testing::IcosphereMesh(2);
    auto first = MeshBvh::ForMesh(mesh);
    auto again = MeshBvh::ForMesh(mesh);
    EXPECT_EQ(first.get(), again.get());

    testing::TestWorld tw;
    auto* a = GameObject::Create("a")->AddComponent<MeshCollider>();
    auto* b = GameObject::Create("b")->AddComponent<MeshCollider>();
    a->SetSharedMesh(mesh);
    b->SetSharedMesh(mesh);
    EXPECT_EQ(a->Bvh().get(), first.get());
    EXPECT_EQ(b->Bvh().get(), first.get());

    // Another mesh with the same data gets its own tree.
    auto copy = std::make_shared<Mesh>(*mesh);
    EXPECT_NE(MeshBvh::ForMesh(copy).get(), first.get());
    EXPECT_EQ(MeshBvh::ForMesh(nullptr), nullptr);

    // Declared-changed data is picked up by the next cast: the sphere shrinks to half size.
    a->gameObject().SetActive(false);
    for (Vector3& p : mesh->positions) p *= 0.5f;
    mesh->MarkChanged();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, -5}, {0, 0, 1}), hit));
    EXPECT_NEAR(hit.distance, 4.5f, 0.03f);  // a vertex-free spot, slightly inside the sphere
    EXPECT_NE(b->Bvh().get(), first.get());
    EXPECT_EQ(b->Bvh()->MeshVersion(), mesh->Version());
}

}  // namespace
}  // namespace engine
