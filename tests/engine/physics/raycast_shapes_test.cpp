// Ray casts against each collider shape under translated, rotated, scaled, parented and mirrored
// transforms, and texture coordinates on mesh colliders.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "support/test_world.h"
#include "test_meshes.h"

namespace engine {
namespace {

// Allowed error for distances, normals, points and texture coordinates. Floats near 10 are about
// 1e-6 apart, so this leaves room for rounding through the transforms but not for a wrong scale or
// axis.
constexpr float kTol = 1e-4f;

enum class Kind { Sphere, Box, Mesh };

// A collider whose shape spans -1..1 on each local axis.
Collider* AddUnitShape(GameObject& go, Kind kind) {
    // The extents are given in different terms: a sphere takes its radius, a box its full edge
    // length, so 1 and 2 both reach from -1 to 1. The expected distances in the case tables rest
    // on this, so a change to one shape here must keep the same span.
    switch (kind) {
        case Kind::Sphere: {
            auto* s = go.AddComponent<SphereCollider>();
            s->SetRadius(1.0f);
            return s;
        }
        case Kind::Box: {
            auto* b = go.AddComponent<BoxCollider>();
            b->SetSize(Vector3(2.0f));
            return b;
        }
        case Kind::Mesh: {
            auto* m = go.AddComponent<MeshCollider>();
            m->SetSharedMesh(testing::CubeMesh(1.0f));
            return m;
        }
    }
    return nullptr;
}

// Goes into SCOPED_TRACE. Rows are shared by the shapes, so a failure that showed just the row's
// name would not tell which collider gave the wrong answer.
const char* KindName(Kind k) {
    return k == Kind::Sphere ? "sphere" : k == Kind::Box ? "box" : "mesh";
}

// One placed shape, one ray and the answer expected. The direction may have any length, but
// distance is in world units along the normalised direction. Rows with hit set to false leave
// distance at 0 and the normal empty, as neither is read for a miss.
struct TransformCase {
    const char* name;
    Vector3 position, euler, scale;
    Vector3 origin, direction;
    float maxDistance;
    bool hit;
    float distance;
    Vector3 normal;
};

constexpr float kInf = Physics::kInfinity;

// Rays along an axis through the object's centre: a sphere, a box and a closed cube mesh that span
// -1..1 locally all give the same answer.
const TransformCase kAxisCases[] = {
    {"identity", {0, 0, 5}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, kInf, true, 4, {0, 0, -1}},
    {"translated", {3, -2, 10}, {0, 0, 0}, {1, 1, 1}, {3, -2, 0}, {0, 0, 1}, kInf, true, 9, {0, 0, -1}},
    {"from above", {0, 0, 5}, {0, 0, 0}, {1, 1, 1}, {0, 10, 5}, {0, -1, 0}, kInf, true, 9, {0, 1, 0}},
    {"stretched along the ray",
     {0, 0, 10},
     {0, 0, 0},
     {1, 1, 3},
     {0, 0, 0},
     {0, 0, 1},
     kInf,
     true,
     7,
     {0, 0, -1}},
    {"stretched across, cast along x",
     {0, 0, 10},
     {0, 0, 0},
     {3, 1, 1},
     {-10, 0, 10},
     {1, 0, 0},
     kInf,
     true,
     7,
     {-1, 0, 0}},
    {"stretched, cast from +x",
     {0, 0, 10},
     {0, 0, 0},
     {3, 1, 1},
     {10, 0, 10},
     {-1, 0, 0},
     kInf,
     true,
     7,
     {1, 0, 0}},
    {"stretched x turned onto z",
     {0, 0, 10},
     {0, 90, 0},
     {3, 1, 1},
     {0, 0, 0},
     {0, 0, 1},
     kInf,
     true,
     7,
     {0, 0, -1}},
    {"stretched y tipped onto z",
     {0, 0, 10},
     {90, 0, 0},
     {1, 2, 1},
     {0, 0, 0},
     {0, 0, 1},
     kInf,
     true,
     8,
     {0, 0, -1}},
    {"turned about the ray",
     {0, 0, 5},
     {0, 0, 37},
     {1, 1, 1},
     {0, 0, 0},
     {0, 0, 1},
     kInf,
     true,
     4,
     {0, 0, -1}},
    {"mirrored", {0, 0, 10}, {0, 0, 0}, {-3, 1, 1}, {-10, 0, 10}, {1, 0, 0}, kInf, true, 7, {-1, 0, 0}},
    {"mirrored, from inside", {0, 0, 10}, {0, 0, 0}, {-3, 1, 1}, {0, 0, 10}, {1, 0, 0}, kInf, false, 0, {}},
    {"beside", {0, 0, 5}, {0, 0, 0}, {1, 1, 1}, {0, 1.5f, 0}, {0, 0, 1}, kInf, false, 0, {}},
    {"beside a squashed one",
     {0, 0, 5},
     {0, 0, 0},
     {1, 0.5f, 1},
     {0, 0.75f, 0},
     {0, 0, 1},
     kInf,
     false,
     0,
     {}},
    {"pointing away", {0, 0, 5}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, -1}, kInf, false, 0, {}},
    {"starting inside", {0, 0, 5}, {0, 0, 0}, {1, 1, 1}, {0, 0, 5}, {0, 0, 1}, kInf, false, 0, {}},
    {"beyond max distance", {0, 0, 5}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 3.9f, false, 0, {}},
    {"just within max distance",
     {0, 0, 5},
     {0, 0, 0},
     {1, 1, 1},
     {0, 0, 0},
     {0, 0, 1},
     4.001f,
     true,
     4,
     {0, 0, -1}},
    {"unnormalised direction",
     {0, 0, 5},
     {0, 0, 0},
     {1, 1, 1},
     {0, 0, 0},
     {0, 0, 7},
     kInf,
     true,
     4,
     {0, 0, -1}},
};

// Call this for rows that expect a hit; a miss row has no distance or normal to compare with. The
// collider is passed in because the same row is used for a new object each time.
void ExpectHit(const TransformCase& c, const RaycastHit& hit, Collider* collider) {
    EXPECT_NEAR(hit.distance, c.distance, kTol);
    EXPECT_NEAR(hit.normal.x, c.normal.x, kTol);
    EXPECT_NEAR(hit.normal.y, c.normal.y, kTol);
    EXPECT_NEAR(hit.normal.z, c.normal.z, kTol);
    // Normalised because the row's distance is in world units: direction (0, 0, 7) with distance 4
    // means the point (0, 0, 4), not (0, 0, 28).
    const Vector3 expected = c.origin + glm::normalize(c.direction) * c.distance;
    EXPECT_LT(glm::length(hit.point - expected), kTol);
    EXPECT_EQ(hit.collider, collider);
    EXPECT_EQ(hit.transform, &collider->transform());
}

TEST(ColliderRaycast, AxisRaysOnTransformedShapes) {
    for (Kind kind : {Kind::Sphere, Kind::Box, Kind::Mesh}) {
        // The distance is the way to the centre less the scaled half extent: stretched by 3 along
        // the ray it is 10 - 3 = 7, and with y scaled by 2 and tipped onto z it is 10 - 2 = 8. A
        // scale of -3 gives 7 as well, with the normal still facing the ray. The mirrored row from
        // inside must miss: mirroring swaps a triangle's winding, so a cast that ignored it would
        // take the cube's back faces for front ones.
        for (const TransformCase& c : kAxisCases) {
            SCOPED_TRACE(std::string(KindName(kind)) + ": " + c.name);
            // Built before the object, since neither GameObject::Create nor the cast is told which
            // world to use. A new one for each row also keeps the previous row's shape out of the
            // ray's way.
            testing::TestWorld tw;
            GameObject* go = GameObject::Create("shape");
            go->transform().SetPosition(c.position);
            go->transform().SetEulerAngles(c.euler);
            go->transform().SetLocalScale(c.scale);
            Collider* collider = AddUnitShape(*go, kind);

            Ray ray;
            ray.origin = c.origin;
            ray.direction = c.direction;  // unnormalised on purpose in one case
            RaycastHit hit;
            // ASSERT ends the test on a wrong answer, so the fields of a hit that was never filled
            // are not compared.
            ASSERT_EQ(Physics::Raycast(ray, hit, c.maxDistance), c.hit);
            if (c.hit) ExpectHit(c, hit, collider);
            // The single-collider cast agrees with the world's.
            RaycastHit own;
            ASSERT_EQ(collider->Raycast(ray, own, c.maxDistance), c.hit);
            if (c.hit) ExpectHit(c, own, collider);
        }
    }
}

TEST(ColliderRaycast, ParentTransformsApply) {
    for (Kind kind : {Kind::Sphere, Kind::Box, Kind::Mesh}) {
        SCOPED_TRACE(KindName(kind));
        testing::TestWorld tw;
        GameObject* parent = GameObject::Create("parent");
        parent->transform().SetPosition({0, 0, 10});
        parent->transform().SetLocalScale(Vector3(2));
        parent->transform().SetEulerAngles({0, 90, 0});
        GameObject* child = GameObject::Create("child", &parent->transform());
        // Local x of the child: scaled by 0.5 and then 2, and turned onto the world z axis.
        child->transform().SetLocalPosition({0.5f, 0, 0});
        child->transform().SetLocalScale({0.5f, 1, 1});
        AddUnitShape(*child, kind);
        // Comes out at 9: the local offset 0.5 is scaled by the parent's 2 to 1, and the 90 degree
        // yaw turns local x onto world -z, so z is 10 - 1. The half extent along the ray is 1 *
        // 0.5 * 2 = 1, which makes the first distance 8.
        const float centreZ = child->transform().Position().z;
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
        EXPECT_NEAR(hit.distance, centreZ - 1.0f, kTol);

        // Moving the parent moves the collider for the very next cast.
        parent->transform().SetPosition({0, 0, 20});
        ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
        EXPECT_NEAR(hit.distance, child->transform().Position().z - 1.0f, kTol);
        // The parent's scale of 2 stretches the child's offset but not the parent's own move, so
        // ten units arrive as ten.
        EXPECT_NEAR(child->transform().Position().z - centreZ, 10.0f, kTol);
    }
}

TEST(ColliderRaycast, ShapeSpecificOffAxisRays) {
    // Away from the centre the shapes no longer agree, so each row names its own. A ray at (0.8,
    // 0.8) runs about 1.13 from the axis: past the sphere's radius of 1, but within the box's 1 on
    // both x and y.
    struct Case {
        Kind kind;
        const char* name;
        Vector3 scale, euler, origin;
        bool hit;
        float distance;
        Vector3 normal;
    };
    // Objects at (0, 0, 5); rays along +z.
    const float ellipsoidDepth = std::sqrt(1.0f - 0.75f * 0.75f);
    // The ellipsoid is a unit sphere with y stretched by 2, so height 1.5 is 0.75 on the sphere.
    // Its surface there lies sqrt(1 - 0.5625), about 0.661, in front of the centre, and the ray
    // travels about 4.339. A normal is divided by the scale where a point is multiplied by it,
    // hence 0.75 / 2 for y; scaling it like a point would tilt it the wrong way.
    const Vector3 ellipsoidNormal = glm::normalize(Vector3(0, 0.75f / 2.0f, -ellipsoidDepth));
    // Rolled by 45 degrees, the box reaches sqrt(2), about 1.414, up the y axis, so 1.3 hits and
    // 1.45 misses. In the tilted rows the front edge is at z = 5 - 1.414 = 3.586 at height 0. The
    // face slopes back at 45 degrees, so 0.1 further down costs 0.1 more distance, about 3.686.
    const Case cases[] = {
        {Kind::Sphere, "outside the round edge", {1, 1, 1}, {0, 0, 0}, {0.8f, 0.8f, 0}, false, 0, {}},
        {Kind::Box, "inside the corner", {1, 1, 1}, {0, 0, 0}, {0.8f, 0.8f, 0}, true, 4, {0, 0, -1}},
        {Kind::Mesh, "inside the corner", {1, 1, 1}, {0, 0, 0}, {0.8f, 0.8f, 0}, true, 4, {0, 0, -1}},
        {Kind::Sphere,
         "tall ellipsoid off axis",
         {1, 2, 1},
         {0, 0, 0},
         {0, 1.5f, 0},
         true,
         5 - ellipsoidDepth,
         ellipsoidNormal},
        {Kind::Box, "diamond reaches further", {1, 1, 1}, {0, 0, 45}, {0, 1.3f, 0}, true, 4, {0, 0, -1}},
        {Kind::Box, "diamond ends", {1, 1, 1}, {0, 0, 45}, {0, 1.45f, 0}, false, 0, {}},
        {Kind::Mesh, "diamond reaches further", {1, 1, 1}, {0, 0, 45}, {0, 1.3f, 0}, true, 4, {0, 0, -1}},
        // Tilted 45 degrees about x, the section is a diamond: a ray just below the centre meets
        // the slanted face between its front and bottom corners.
        {Kind::Box,
         "tilted",
         {1, 1, 1},
         {45, 0, 0},
         {0, -0.1f, 0},
         true,
         5 - std::sqrt(2.0f) + 0.1f,
         {0, -0.70710678f, -0.70710678f}},
        {Kind::Mesh,
         "tilted",
         {1, 1, 1},
         {45, 0, 0},
         {0, -0.1f, 0},
         true,
         5 - std::sqrt(2.0f) + 0.1f,
         {0, -0.70710678f, -0.70710678f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(KindName(c.kind)) + ": " + c.name);
        testing::TestWorld tw;
        GameObject* go = GameObject::Create("shape");
        go->transform().SetPosition({0, 0, 5});
        go->transform().SetEulerAngles(c.euler);
        go->transform().SetLocalScale(c.scale);
        AddUnitShape(*go, c.kind);
        RaycastHit hit;
        ASSERT_EQ(Physics::Raycast(Ray(c.origin, {0, 0, 1}), hit), c.hit);
        if (!c.hit) continue;
        EXPECT_NEAR(hit.distance, c.distance, kTol);
        EXPECT_LT(glm::length(hit.normal - c.normal), kTol);
    }
}

TEST(MeshColliderRaycast, BackFacesAreNotHit) {
    testing::TestWorld tw;
    GameObject* quad = GameObject::Create("quad");
    quad->transform().SetPosition({0, 0, 2});
    quad->AddComponent<MeshCollider>()->SetSharedMesh(testing::QuadMesh());
    GameObject* cube = GameObject::Create("cube");
    // Far enough aside that the quad's rays along z pass it by, as the cube covers x from 9 to 11.
    // The cube's own rays stay clear of the quad too: the one leaning towards -x is at y = 3 when
    // it gets to the quad at x = 0, z = 2.
    cube->transform().SetPosition({10, 0, 0});
    cube->AddComponent<MeshCollider>()->SetSharedMesh(testing::CubeMesh(1));

    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 4}, {0, 0, -1}), hit)) << "quad seen from behind";
    // From the cube's centre every direction meets only back faces.
    for (const Vector3& d :
         {Vector3(1, 0, 0), Vector3(-1, 0.3f, 0.2f), Vector3(0, -1, 0), Vector3(0.2f, 0.5f, 1)})
        EXPECT_FALSE(Physics::Raycast(Ray({10, 0, 0}, d), hit));
}

struct UvCase {
    const char* name;
    Vector3 position, euler, scale;
    Vector3 origin, direction;
    Vector2 uv;
};

TEST(MeshColliderRaycast, TextureCoordinateOnQuad) {
    // The slanted ray starts at x = -0.2 and drifts by (0.2, 0.1) on its way to z = 2, so it lands
    // at (0, 0.1), which is (0.5, 0.6). The point on the diagonal lies on the edge both triangles
    // share: either may be reported, and the coordinate is the same from both.
    const UvCase cases[] = {
        {"centre", {0, 0, 2}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, {0.5f, 0.5f}},
        {"upper left", {0, 0, 2}, {0, 0, 0}, {1, 1, 1}, {-0.25f, 0.25f, 0}, {0, 0, 1}, {0.25f, 0.75f}},
        {"lower right, other triangle",
         {0, 0, 2},
         {0, 0, 0},
         {1, 1, 1},
         {0.4f, -0.4f, 0},
         {0, 0, 1},
         {0.9f, 0.1f}},
        {"near a corner", {0, 0, 2}, {0, 0, 0}, {1, 1, 1}, {-0.49f, -0.49f, 0}, {0, 0, 1}, {0.01f, 0.01f}},
        {"on the diagonal", {0, 0, 2}, {0, 0, 0}, {1, 1, 1}, {0.1f, 0.1f, 0}, {0, 0, 1}, {0.6f, 0.6f}},
        {"slanted ray", {0, 0, 2}, {0, 0, 0}, {1, 1, 1}, {-0.2f, 0, 0}, {0.2f, 0.1f, 2}, {0.5f, 0.6f}},
        // Turned to face +z, stretched 4 x 2 and moved to x = 1: world (2, 0.5) is local
        // (-0.25, 0.25) because the half turn flips x.
        {"turned and stretched",
         {1, 0, 3},
         {0, 180, 0},
         {4, 2, 1},
         {2, 0.5f, 10},
         {0, 0, -1},
         {0.25f, 0.75f}},
    };
    for (const UvCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TestWorld tw;
        GameObject* go = GameObject::Create("quad");
        go->transform().SetPosition(c.position);
        go->transform().SetEulerAngles(c.euler);
        go->transform().SetLocalScale(c.scale);
        go->AddComponent<MeshCollider>()->SetSharedMesh(testing::QuadMesh());
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Ray(c.origin, c.direction), hit));
        EXPECT_NEAR(hit.textureCoord.x, c.uv.x, kTol);
        EXPECT_NEAR(hit.textureCoord.y, c.uv.y, kTol);
        // Either of the quad's two triangles will do; which index belongs to which half is up to
        // the mesh.
        EXPECT_GE(hit.triangleIndex, 0);
        EXPECT_LT(hit.triangleIndex, 2);
        // The three weights of a point in a triangle's plane add up to 1, whatever the transform
        // or the slant of the ray.
        EXPECT_NEAR(hit.barycentricCoordinate.x + hit.barycentricCoordinate.y + hit.barycentricCoordinate.z,
                    1.0f, 1e-5f);
    }
}

TEST(MeshColliderRaycast, TextureCoordinateOnUvSphere) {
    constexpr int kLon = 48, kLat = 24;
    testing::TestWorld tw;
    GameObject* go = GameObject::Create("globe");
    go->transform().SetPosition({1, 2, 3});
    go->transform().SetLocalScale(Vector3(2));
    go->AddComponent<MeshCollider>()->SetSharedMesh(testing::UvSphereMesh(kLon, kLat));
    const Vector3 centre(1, 2, 3);
    // Rays toward the centre from outside the direction of (u, v): at grid vertices the UV is the
    // vertex's own; inside a cell it is off by less than a quarter of the cell.
    struct Case {
        float u, v, tolU, tolV;
    };
    std::vector<Case> cases;
    // Columns 1, 8, ... 43 and rows 1, 6, ... 21 give 35 grid points with two rays each. Starting
    // at 1 stays off the seam, where u could be 0 or 1, and off the poles, where any u describes
    // the same point.
    for (int i = 1; i < kLon; i += 7)
        for (int j = 1; j < kLat; j += 5) {
            const float u = static_cast<float>(i) / kLon, v = static_cast<float>(j) / kLat;
            cases.push_back({u, v, kTol, kTol});
            cases.push_back({u + 0.37f / kLon, v + 0.61f / kLat, 0.25f / kLon, 0.25f / kLat});
        }
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "u " << c.u << " v " << c.v);
        // Can be used as a world direction because the globe is scaled evenly and not turned. With
        // a rotation it would have to be turned as well.
        const Vector3 dir = testing::UvSphereDirection(c.u, c.v);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Ray(centre + dir * 10.0f, -dir), hit));
        EXPECT_NEAR(hit.textureCoord.x, c.u, c.tolU);
        EXPECT_NEAR(hit.textureCoord.y, c.v, c.tolV);
        // The ray starts 10 from the centre and the radius is 2, so 8 is the ideal. The flat
        // triangles lie slightly inside the round surface: with grid steps of 7.5 degrees by at
        // most about 0.009, which the tolerance covers. A coarser grid would need a larger one.
        EXPECT_NEAR(hit.distance, 8.0f, 0.02f);
        // Allows the normal to lean about 8 degrees away from the ideal sphere's.
        EXPECT_GT(glm::dot(hit.normal, dir), 0.99f);
    }
}

}  // namespace
}  // namespace engine
