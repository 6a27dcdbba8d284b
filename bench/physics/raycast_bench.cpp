// Ray-cast throughput of the engine against a brute-force loop over the same data.
//
//   mesh:    a closed, lumpy mesh of 20,480 triangles on a moved, turned and scaled object;
//            100,000 random rays from around it toward points inside its bounds.
//   spheres: 750 small sphere colliders spread over a body-sized shell (foam bubbles); fans of 9
//            rays (a water tube's spray) toward random spots on the shell. Run twice: all
//            colliders joining at once (one tree built over them), and joining one at a time
//            with a cast after each (the tree grown by insertion, as while lathering).
//   skinned: a body of 12,288 triangles bent by a chain of 32 bones (every vertex near a joint
//            blended between two), posed anew every frame as a clip would, with 12 rays a frame at
//            it (a sponge, a tube's fan, a mask). The skinned collider is set against the
//            alternative of skinning every vertex on the CPU and building a tree over the result
//            whenever a cast finds the pose changed (and against the skinning alone, the least
//            that alternative could cost even with a refit in place of the build).
// The brute force runs the same exact tests (watertight triangle test in the mesh's local space;
// the ray/sphere test on every sphere) without any tree. Both answers are compared on the rays
// the brute force casts; differences are reported on stderr. Each figure is the best of several
// passes on one thread.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/mesh_bvh.h"
#include "engine/physics/physics.h"
#include "engine/physics/skinned_mesh_collider.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace {

using engine::Vector3;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Icosahedron subdivided `levels` times, pushed out by smooth lumps; front faces outward.
std::shared_ptr<engine::Mesh> LumpyMesh(int levels) {
    auto m = std::make_shared<engine::Mesh>();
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
            const auto key = std::minmax(a, b);
            const auto it = mid.find(key);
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
    for (std::size_t t = 0; t < m->indices.size(); t += 3) {
        const Vector3 a = m->positions[m->indices[t]], b = m->positions[m->indices[t + 1]],
                      c = m->positions[m->indices[t + 2]];
        if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0)
            std::swap(m->indices[t + 1], m->indices[t + 2]);
    }
    for (Vector3& p : m->positions) {
        const float bump = 0.12f * std::sin(7 * p.x + 0.3f) * std::sin(6 * p.y + 1) * std::sin(5 * p.z + 2) +
                           0.05f * std::sin(19 * p.x) * std::sin(17 * p.y + 0.5f);
        p *= 1.0f + bump;
    }
    m->RecalculateBounds();
    return m;
}

Vector3 RandomUnit(std::mt19937& rng) {
    std::normal_distribution<float> n(0.0f, 1.0f);
    for (;;) {
        const Vector3 v(n(rng), n(rng), n(rng));
        const float len = glm::length(v);
        if (len > 1e-3f) return v / len;
    }
}

// The unit direction the engine casts along (it normalises once more unless the length is exactly 1).
Vector3 UnitAsCast(const Vector3& d) {
    const float len2 = glm::dot(d, d);
    return len2 == 1.0f ? d : d / std::sqrt(len2);
}

// Best rays per second of `pass` (which casts `rays` rays) over passes lasting at least `minTime`.
template <class F>
double BestRate(std::size_t rays, double minTime, F&& pass) {
    double best = 0;
    double spent = 0;
    int passes = 0;
    while (passes < 3 || spent < minTime) {
        const auto t0 = Clock::now();
        pass();
        const double s = Seconds(t0, Clock::now());
        spent += s;
        ++passes;
        best = std::max(best, static_cast<double>(rays) / s);
    }
    return best;
}

volatile float g_sink = 0;

void MeshBench() {
    engine::World world;
    auto mesh = LumpyMesh(5);
    engine::GameObject* go = engine::GameObject::Create("model");
    go->transform().SetPosition({0.5f, 1.0f, -2.0f});
    go->transform().SetEulerAngles({20, 35, 5});
    go->transform().SetLocalScale(Vector3(1.5f));
    auto* collider = go->AddComponent<engine::MeshCollider>();
    collider->SetSharedMesh(mesh);

    const engine::Matrix4x4 m = go->transform().LocalToWorldMatrix();
    const engine::Bounds local = mesh->GetBounds();
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<engine::Ray> rays;
    constexpr std::size_t kRays = 100000;
    for (std::size_t i = 0; i < kRays; ++i) {
        const Vector3 target =
            engine::math::MultiplyPoint(m, local.center + local.extents * Vector3(u(rng), u(rng), u(rng)));
        const Vector3 origin = go->transform().Position() + RandomUnit(rng) * 5.0f;
        rays.emplace_back(origin, target - origin);
    }

    engine::RaycastHit hit;
    engine::Physics::Raycast(rays[0], hit);  // first cast builds the collider tree
    std::size_t hits = 0;
    const double engineRate = BestRate(rays.size(), 1.0, [&] {
        hits = 0;
        float sum = 0;
        for (const engine::Ray& r : rays)
            if (engine::Physics::Raycast(r, hit)) {
                ++hits;
                sum += hit.distance;
            }
        g_sink = sum;
    });

    // Brute force: the same move into mesh space and the same exact triangle test, on every
    // triangle.
    const glm::mat3 toLocal = glm::inverse(glm::mat3(m));
    const Vector3 toLocalOffset = -(toLocal * Vector3(m[3]));
    std::vector<Vector3> tris;
    for (std::size_t t = 0; t < mesh->indices.size(); ++t) tris.push_back(mesh->positions[mesh->indices[t]]);
    constexpr std::size_t kBruteRays = 1500;
    std::vector<float> bruteDistance(kBruteRays);
    const double bruteRate = BestRate(kBruteRays, 1.0, [&] {
        for (std::size_t i = 0; i < kBruteRays; ++i) {
            const engine::WatertightRay wr(toLocal * rays[i].origin + toLocalOffset,
                                           toLocal * UnitAsCast(rays[i].direction));
            float best = std::numeric_limits<float>::infinity();
            for (std::size_t t = 0; t < tris.size(); t += 3) {
                engine::TriangleHit th;
                if (engine::IntersectTriangle(wr, tris[t], tris[t + 1], tris[t + 2], best, th)) best = th.t;
            }
            bruteDistance[i] = best;
        }
    });
    int differences = 0;
    float worst = 0;
    for (std::size_t i = 0; i < kBruteRays; ++i) {
        const bool found = engine::Physics::Raycast(rays[i], hit);
        const bool bruteFound = !std::isinf(bruteDistance[i]);
        if (found != bruteFound || (found && hit.distance != bruteDistance[i])) ++differences;
        if (found && bruteFound) worst = std::max(worst, std::fabs(hit.distance - bruteDistance[i]));
    }
    std::fprintf(stderr,
                 "mesh: %zu triangles, tree depth %d, %zu of %zu rays hit; %d differences from brute force "
                 "on %zu rays "
                 "(largest distance difference %g)\n",
                 mesh->TriangleCount(), collider->Bvh()->Depth(), hits, rays.size(), differences, kBruteRays,
                 static_cast<double>(worst));
    std::printf("mesh: engine %.0f rays/s, brute force %.0f rays/s, ratio %.1f\n", engineRate, bruteRate,
                engineRate / bruteRate);
}

// The ray/sphere test the colliders use, on plain world-space data.
bool SphereHit(const Vector3& o, const Vector3& d, const Vector3& c, float r, float& t) {
    const Vector3 oc = o - c;
    const float b = glm::dot(oc, d);
    const float cc = glm::dot(oc, oc) - r * r;
    if (cc < 0.0f || b >= 0.0f) return false;
    const Vector3 l = oc - d * b;
    const float disc = r * r - glm::dot(l, l);
    if (disc < 0.0f) return false;
    t = cc / (-b + std::sqrt(disc));
    return true;
}

// `oneByOne`: the bubbles join one at a time with a cast after each, as a sponge places them, so
// that the collider tree grows by insertion instead of being built over all of them at once.
void SphereBench(bool oneByOne) {
    engine::World world;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u01(0.0f, 1.0f);
    // Bubbles on a horse-sized ellipsoidal shell, 2.4 x 1.2 x 0.8 units.
    const Vector3 shell(1.2f, 0.6f, 0.4f);
    struct Bubble {
        Vector3 centre;
        float radius;
    };
    std::vector<Bubble> bubbles;
    for (int i = 0; i < 750; ++i) {
        engine::GameObject* go = engine::GameObject::Create("bubble");
        const Vector3 at = RandomUnit(rng) * shell;
        const float scale = 0.5f + 0.5f * u01(rng);
        go->transform().SetPosition(at);
        go->transform().SetLocalScale(Vector3(scale));
        auto* s = go->AddComponent<engine::SphereCollider>();
        s->SetRadius(0.06f);
        bubbles.push_back({at, 0.06f * scale});
        if (oneByOne) engine::Physics::Raycast(engine::Ray(Vector3(0, 5, 0), Vector3(0, -1, 0)));
    }
    const char* const label = oneByOne ? "spheres, added one by one" : "spheres";

    // Fans of 9 rays, 3 degrees apart, from a nozzle 1.5 units off the shell toward a spot on it.
    constexpr int kFans = 20000;
    constexpr int kFan = 9;
    std::vector<engine::Ray> rays;
    for (int f = 0; f < kFans; ++f) {
        const Vector3 spot = RandomUnit(rng) * shell;
        const Vector3 nozzle = spot + glm::normalize(spot + RandomUnit(rng) * 0.3f) * 1.5f;
        const Vector3 forward = glm::normalize(spot - nozzle);
        const Vector3 side = glm::normalize(glm::cross(forward, Vector3(0, 1, 0.1f)));
        for (int k = 0; k < kFan; ++k) {
            const float angle = static_cast<float>(k - kFan / 2) * 3.0f * engine::math::kDeg2Rad;
            rays.emplace_back(nozzle, forward * std::cos(angle) + side * std::sin(angle));
        }
    }

    engine::RaycastHit hit;
    engine::Physics::Raycast(rays[0], hit);
    std::size_t hits = 0;
    const double engineRate = BestRate(rays.size(), 1.0, [&] {
        hits = 0;
        float sum = 0;
        for (const engine::Ray& r : rays)
            if (engine::Physics::Raycast(r, hit)) {
                ++hits;
                sum += hit.distance;
            }
        g_sink = sum;
    });

    constexpr std::size_t kBruteRays = 18000;
    std::vector<float> bruteDistance(kBruteRays);
    const double bruteRate = BestRate(kBruteRays, 1.0, [&] {
        for (std::size_t i = 0; i < kBruteRays; ++i) {
            float best = std::numeric_limits<float>::infinity();
            const Vector3 o = rays[i].origin;
            const Vector3 d = UnitAsCast(rays[i].direction);
            for (const Bubble& b : bubbles) {
                float t;
                if (SphereHit(o, d, b.centre, b.radius, t) && t < best) best = t;
            }
            bruteDistance[i] = best;
        }
    });
    int differences = 0;
    for (std::size_t i = 0; i < kBruteRays; ++i) {
        const bool found = engine::Physics::Raycast(rays[i], hit);
        const bool bruteFound = !std::isinf(bruteDistance[i]);
        if (found != bruteFound || (found && hit.distance != bruteDistance[i])) ++differences;
    }
    std::fprintf(stderr,
                 "%s: %zu spheres, %zu of %zu rays hit; %d differences from brute force on %zu rays\n", label,
                 bubbles.size(), hits, rays.size(), differences, kBruteRays);
    std::printf("%s: engine %.0f rays/s, brute force %.0f rays/s, ratio %.1f\n", label, engineRate, bruteRate,
                engineRate / bruteRate);
}

// A tube along +Y of `bones` segments, each a bone child of the one before ("B0/B1/..."), its
// vertices blended over the last and first quarter of each segment.
std::shared_ptr<engine::Mesh> ChainBody(int bones, int segments, int rings, float length, float radius) {
    auto m = std::make_shared<engine::Mesh>();
    const float step = length / static_cast<float>(bones);
    std::string path;
    for (int b = 0; b < bones; ++b) {
        path += (b ? "/B" : "B") + std::to_string(b);
        m->boneNames.push_back(path);
        engine::Matrix4x4 bind(1.0f);
        bind[3] = engine::Vector4(0.0f, -step * static_cast<float>(b), 0.0f, 1.0f);
        m->bindPoses.push_back(bind);
    }
    for (int r = 0; r <= rings; ++r) {
        const float y = length * static_cast<float>(r) / static_cast<float>(rings);
        const float along = y / step;
        const int b = std::min(bones - 1, static_cast<int>(along));
        const float f = along - static_cast<float>(b);
        engine::BoneWeights w;
        w.bones = {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b), 0, 0};
        w.weights = {1.0f, 0.0f, 0.0f, 0.0f};
        if (f < 0.25f && b > 0) {
            const float k = 0.5f + 2.0f * f;  // 0.5 at the joint, 1 a quarter in
            w.bones = {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b - 1), 0, 0};
            w.weights = {k, 1.0f - k, 0.0f, 0.0f};
        } else if (f > 0.75f && b < bones - 1) {
            const float k = 0.5f + 2.0f * (1.0f - f);
            w.bones = {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b + 1), 0, 0};
            w.weights = {k, 1.0f - k, 0.0f, 0.0f};
        }
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * engine::math::kPi * static_cast<float>(s) / static_cast<float>(segments);
            m->positions.emplace_back(radius * std::cos(a), y, radius * std::sin(a));
            m->uvs.emplace_back(static_cast<float>(s) / static_cast<float>(segments), y / length);
            m->boneWeights.push_back(w);
        }
    }
    const auto at = [&](int r, int s) { return static_cast<std::uint32_t>(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
            m->indices.insert(m->indices.end(), {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s),
                                                 at(r + 1, s + 1), at(r, s + 1)});
    m->RecalculateBounds();
    return m;
}

void SkinnedBench() {
    engine::World world;
    constexpr int kBones = 32;
    auto mesh = ChainBody(kBones, 48, 128, 4.0f, 0.3f);
    engine::GameObject* body = engine::GameObject::Create("Body");
    std::vector<engine::Transform*> bones;
    engine::Transform* parent = &body->transform();
    for (int b = 0; b < kBones; ++b) {
        engine::GameObject* bone = engine::GameObject::Create("B" + std::to_string(b), parent);
        bone->transform().SetLocalPosition({0.0f, b ? 4.0f / kBones : 0.0f, 0.0f});
        bones.push_back(&bone->transform());
        parent = &bone->transform();
    }
    auto* skin = body->AddComponent<engine::SkinnedMeshRenderer>();
    skin->SetMesh(mesh);
    body->AddComponent<engine::SkinnedMeshCollider>();
    const auto pose = [&](int frame) {
        for (int b = 0; b < kBones; ++b)
            bones[static_cast<std::size_t>(b)]->SetLocalEulerAngles(
                {4.0f * std::sin(0.05f * static_cast<float>(frame) + 0.3f * static_cast<float>(b)), 0.0f,
                 5.0f * std::cos(0.04f * static_cast<float>(frame) + 0.2f * static_cast<float>(b))});
    };
    constexpr int kFrames = 600;
    constexpr int kRaysPerFrame = 12;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<engine::Ray> rays;
    for (int i = 0; i < kFrames * kRaysPerFrame; ++i) {
        const float h = 0.2f + 3.6f * u(rng);
        const Vector3 origin = Vector3(0.0f, h, 0.0f) + RandomUnit(rng) * 3.0f;
        rays.emplace_back(origin, Vector3(0.3f * u(rng), h, 0.0f) - origin);
    }
    engine::RaycastHit hit;
    pose(0);
    engine::Physics::Raycast(rays[0], hit);  // builds the split and the collider tree
    std::size_t hits = 0;
    const double colliderRate = BestRate(static_cast<std::size_t>(kFrames), 1.0, [&] {
        hits = 0;
        for (int f = 0; f < kFrames; ++f) {
            pose(f);
            for (int k = 0; k < kRaysPerFrame; ++k)
                hits += engine::Physics::Raycast(rays[static_cast<std::size_t>(f * kRaysPerFrame + k)], hit);
        }
    });

    const double poseRate = BestRate(static_cast<std::size_t>(kFrames), 1.0, [&] {
        for (int f = 0; f < kFrames; ++f) pose(f);
        g_sink = bones[5]->LocalToWorldMatrix()[3][0];
    });

    // The alternative: the whole mesh skinned on the CPU, a tree over it, then the same rays.
    engine::Mesh posed;
    posed.indices = mesh->indices;
    posed.positions.resize(mesh->positions.size());
    const auto reskin = [&] {
        for (std::size_t i = 0; i < mesh->positions.size(); ++i)
            posed.positions[i] = skin->SkinPoint(mesh->positions[i], mesh->boneWeights[i]);
        posed.MarkChanged();
    };
    std::size_t rebuiltHits = 0;
    const double rebuildRate = BestRate(static_cast<std::size_t>(kFrames / 10), 1.0, [&] {
        rebuiltHits = 0;
        for (int f = 0; f < kFrames / 10; ++f) {
            pose(f);
            reskin();
            const auto tree = engine::MeshBvh::Build(posed);
            for (int k = 0; k < kRaysPerFrame; ++k) {
                const engine::Ray& r = rays[static_cast<std::size_t>(f * kRaysPerFrame + k)];
                engine::MeshHit mh;
                rebuiltHits +=
                    tree->Raycast(engine::WatertightRay(r.origin, UnitAsCast(r.direction)), 1e30f, mh);
            }
        }
    });
    const double reskinRate = BestRate(static_cast<std::size_t>(kFrames / 10), 1.0, [&] {
        for (int f = 0; f < kFrames / 10; ++f) {
            pose(f);
            reskin();
        }
        g_sink = posed.positions[5].x;
    });
    // Building the split (once per mesh, with the content) against one tree over the whole mesh.
    double splitBuild = 1e30, wholeBuild = 1e30;
    for (int pass = 0; pass < 3; ++pass) {
        auto t0 = Clock::now();
        auto split = engine::SkinnedMeshBvh::Build(*mesh);
        splitBuild = std::min(splitBuild, Seconds(t0, Clock::now()));
        t0 = Clock::now();
        auto whole = engine::MeshBvh::Build(*mesh);
        wholeBuild = std::min(wholeBuild, Seconds(t0, Clock::now()));
        g_sink = static_cast<float>(split->TriangleCount() + whole->TriangleCount());
    }
    std::printf("skinned: split built in %.2f ms, one tree over the mesh in %.2f ms\n", splitBuild * 1e3,
                wholeBuild * 1e3);
    std::fprintf(stderr, "skinned: %zu triangles, %d bones, %zu of %d rays hit\n", mesh->TriangleCount(),
                 kBones, hits, kFrames * kRaysPerFrame);
    (void)rebuiltHits;
    // Each figure includes posing the bones (the clip's work), which is also given alone.
    std::printf(
        "skinned: collider %.1f us/frame (pose + %d rays), re-skin + build %.1f us/frame, re-skin alone %.1f "
        "us/frame, pose alone %.1f us/frame, ratio %.1f\n",
        1e6 / colliderRate, kRaysPerFrame, 1e6 / rebuildRate, 1e6 / reskinRate, 1e6 / poseRate,
        colliderRate / rebuildRate);
}

}  // namespace

int main() {
    MeshBench();
    SphereBench(false);
    SphereBench(true);
    SkinnedBench();
    return 0;
}
