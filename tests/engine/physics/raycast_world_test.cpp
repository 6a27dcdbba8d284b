// The world's casts: layer masks, what takes part (active objects, enabled colliders), the
// nearest of several, the hit's rigid body, and the collider tree staying exact under change.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "support/test_world.h"

namespace engine {
namespace {

// Makes an object with a sphere collider in the current world, so a TestWorld must exist first.
// The position is set after the parent, which makes it a world position even for a child.
SphereCollider* Sphere(const char* name, const Vector3& at, float radius = 0.5f, int layer = 0,
                       Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->SetLayer(layer);
    go->transform().SetPosition(at);
    auto* s = go->AddComponent<SphereCollider>();
    s->SetRadius(radius);
    return s;
}

// Targets in these tests mostly sit on the +z axis, so whichever has the smaller z, less its
// radius, is the one this ray should name.
const Ray kForward({0, 0, 0}, {0, 0, 1});

// Answers with the name of the nearest object hit, or "none", which no object here is called.
// Compare it with EXPECT_STREQ, as == on the result would compare pointers.
const char* HitName(const Ray& ray, LayerMask mask = LayerMask::DefaultRaycastLayers()) {
    RaycastHit hit;
    if (!Physics::Raycast(ray, hit, Physics::kInfinity, mask)) return "none";
    return hit.collider->gameObject().Name().c_str();
}

TEST(PhysicsRaycast, LayerMaskFiltering) {
    testing::TestWorld tw;
    // The spheres stand in a row, with the layer that is skipped by default in front. A mask that
    // let too much through would therefore name a nearer sphere, and one that let too little
    // through a farther one.
    Sphere("ignored", {0, 0, 3}, 0.5f, kIgnoreRaycastLayer);
    Sphere("five", {0, 0, 5}, 0.5f, 5);
    Sphere("zero", {0, 0, 7}, 0.5f, 0);
    struct Case {
        const char* name;
        LayerMask mask;
        const char* expected;
    };
    const Case cases[] = {
        {"default skips Ignore Raycast", LayerMask::DefaultRaycastLayers(), "five"},
        {"everything", LayerMask::Everything(), "ignored"},
        {"asked for explicitly", LayerMask::FromLayer(kIgnoreRaycastLayer), "ignored"},
        {"only layer 0", LayerMask::FromLayer(0), "zero"},
        {"two layers", LayerMask::FromLayers({0, 5}), "five"},
        {"default without 5", LayerMask::DefaultRaycastLayers().Without(5), "zero"},
        {"an unused layer", LayerMask::FromLayer(31), "none"},
        {"nothing", LayerMask::Nothing(), "none"},
    };
    for (const Case& c : cases) EXPECT_STREQ(HitName(kForward, c.mask), c.expected) << c.name;

    // A layer change counts from the next cast.
    tw.scene().Find("five")->SetLayer(kIgnoreRaycastLayer);
    EXPECT_STREQ(HitName(kForward), "zero");
}

TEST(PhysicsRaycast, OnlyEnabledCollidersOfActiveObjectsCount) {
    testing::TestWorld tw;
    // With near under a holder, it can be taken out by itself or through its parent. The far
    // sphere behind it shows up whenever near does not take part.
    GameObject* holder = GameObject::Create("holder");
    SphereCollider* near = Sphere("near", {0, 0, 3}, 0.5f, 0, &holder->transform());
    Sphere("far", {0, 0, 6});
    ASSERT_STREQ(HitName(kForward), "near");

    near->gameObject().SetActive(false);
    EXPECT_STREQ(HitName(kForward), "far") << "inactive object";
    near->gameObject().SetActive(true);
    EXPECT_STREQ(HitName(kForward), "near");

    holder->SetActive(false);
    EXPECT_STREQ(HitName(kForward), "far") << "inactive parent";
    // Disabled while its parent is inactive: activating the parent must not enable it again. The
    // collider's own flag and the state of its objects are separate conditions, and both must hold
    // for a hit.
    near->SetEnabled(false);
    holder->SetActive(true);
    EXPECT_STREQ(HitName(kForward), "far") << "disabled collider on a reactivated object";
    EXPECT_FALSE(near->IsActiveAndEnabled());
    near->SetEnabled(true);
    EXPECT_STREQ(HitName(kForward), "near");
    EXPECT_TRUE(near->IsActiveAndEnabled());

    // A collider added to an inactive object joins when the object is activated.
    GameObject* later = GameObject::Create("later");
    later->SetActive(false);
    // In front of near at z = 3, so the moment it joins shows as a new nearest name.
    later->transform().SetPosition({0, 0, 1});
    later->AddComponent<SphereCollider>();
    EXPECT_STREQ(HitName(kForward), "near");
    later->SetActive(true);
    EXPECT_STREQ(HitName(kForward), "later");
    // Works without a step, unlike Destroy below. The pointer must not be used after this line.
    DestroyImmediate(later);
    EXPECT_STREQ(HitName(kForward), "near") << "destroyed at once";

    // Destroy takes effect at the end of the frame: the object is still hit until then.
    Destroy(&near->gameObject());
    EXPECT_STREQ(HitName(kForward), "near");
    tw.Step();
    EXPECT_STREQ(HitName(kForward), "far");
    // Just far is left, which shows that the destroyed colliders have left the physics world and
    // are not merely skipped by casts.
    EXPECT_EQ(tw.world().Service<PhysicsWorld>().ColliderCount(), 1u);
}

TEST(PhysicsRaycast, NearestOfSeveralAndAllInOrder) {
    testing::TestWorld tw;
    std::vector<float> distances;
    // Centres at 2, 3.5, ... 45.5. With a radius of 0.25 the surfaces start at 1.75 and never
    // overlap.
    for (int i = 0; i < 30; ++i) distances.push_back(2.0f + static_cast<float>(i) * 1.5f);
    // Shuffled so that the order of creation differs from the order along the ray; results
    // returned as created would fail the checks below. The fixed seed repeats the same order on
    // each run.
    std::mt19937 rng(7);
    std::shuffle(distances.begin(), distances.end(), rng);
    for (float z : distances) Sphere("s", {0, 0, z}, 0.25f);
    Sphere("beside", {3, 0, 5}, 0.25f);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_NEAR(hit.distance, 1.75f, 1e-5f);
    EXPECT_NEAR(hit.point.z, 1.75f, 1e-5f);

    const std::vector<RaycastHit> all = Physics::RaycastAll(kForward);
    ASSERT_EQ(all.size(), 30u);
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_NEAR(all[i].distance, 1.75f + 1.5f * static_cast<float>(i), 1e-4f);
    // Surfaces lie at 1.75 + 1.5 * i. The sixth, at 9.25, is within 10 and the seventh, at 10.75,
    // is not.
    EXPECT_EQ(Physics::RaycastAll(kForward, 10.0f).size(), 6u);
    EXPECT_TRUE(Physics::RaycastAll(Ray({0, 0, 0}, {0, 1, 0})).empty());
}

TEST(PhysicsRaycast, HitNamesTheRigidbodyOnTheObjectOrAnAncestor) {
    testing::TestWorld tw;
    GameObject* root = GameObject::Create("root");
    Rigidbody* body = root->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    // Has no body of its own, so the search from the child has to go on past its direct parent up
    // to the root.
    GameObject* mid = GameObject::Create("mid", &root->transform());
    SphereCollider* child = Sphere("child", {0, 0, 3}, 0.5f, 0, &mid->transform());
    SphereCollider* loose = Sphere("loose", {5, 0, 3});
    SphereCollider* own = Sphere("own", {-5, 0, 3});
    Rigidbody* ownBody = own->gameObject().AddComponent<Rigidbody>();

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_EQ(hit.collider, child);
    EXPECT_EQ(hit.rigidbody, body);
    // The transform is the collider's own, even though the body sits two levels above it.
    EXPECT_EQ(hit.transform, &child->transform());
    ASSERT_TRUE(Physics::Raycast(Ray({5, 0, 0}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.collider, loose);
    EXPECT_EQ(hit.rigidbody, nullptr);
    ASSERT_TRUE(Physics::Raycast(Ray({-5, 0, 0}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.rigidbody, ownBody);
    // A sphere has no triangles, so the mesh fields keep the values that mean none: a zero
    // coordinate and index -1.
    EXPECT_EQ(hit.textureCoord, Vector2(0));
    EXPECT_EQ(hit.triangleIndex, -1);
}

TEST(PhysicsRaycast, MissesWithoutAWorldOrWithADegenerateRay) {
    {
        testing::TestWorld tw;
        Sphere("s", {0, 0, 3});
        RaycastHit hit;
        EXPECT_FALSE(Physics::Raycast(Ray(), hit, -1.0f)) << "negative distance";
        Ray zero;
        // A zero vector has no direction and cannot be normalised; the cast must report a miss and
        // not carry NaN into the result.
        zero.direction = Vector3(0);
        EXPECT_FALSE(Physics::Raycast(zero, hit)) << "zero direction";
        // The sphere can be hit with a proper ray, so the two misses above come from their
        // arguments.
        EXPECT_TRUE(Physics::Raycast(kForward, hit));
    }
    // The block has ended and taken its world with it. The static cast must then answer with a
    // miss, as there is no world to ask.
    ASSERT_EQ(World::Current(), nullptr);
    EXPECT_FALSE(Physics::Raycast(kForward));
}

// Many colliders moving, growing, joining and leaving between casts: the world's answer must
// always equal testing every live collider one by one.
TEST(PhysicsRaycast, ColliderTreeStaysExactUnderChange) {
    testing::TestWorld tw;
    // A fixed seed, so that the round and ray named in a failure can be run again.
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    // Draws from a cube reaching r on each side, not from a ball; with 180 it also serves as three
    // angles. The compiler may evaluate the three draws in any order, so another one can give
    // other scenes.
    auto randomPoint = [&](float r) { return Vector3(u(rng), u(rng), u(rng)) * r; };

    GameObject* carrier = GameObject::Create("carrier");  // a parent that keeps moving
    std::vector<Collider*> all;
    for (int i = 0; i < 400; ++i) {
        // Every third sphere, 134 of the 400, hangs under the carrier. One move of the carrier
        // shifts them all without a call on any of them, and the tree has to notice that too.
        Transform* parent = i % 3 == 0 ? &carrier->transform() : nullptr;
        SphereCollider* s =
            Sphere("s", randomPoint(10), 0.1f + 0.2f * (u(rng) + 1), i % 7 == 0 ? 3 : 0, parent);
        // Uneven factors from 0.5 to 1.5 on x and z make ellipsoids.
        if (i % 5 == 0) s->transform().SetLocalScale({1 + u(rng) * 0.5f, 1, 1 + u(rng) * 0.5f});
        all.push_back(s);
    }
    for (int i = 0; i < 40; ++i) {
        GameObject* go = GameObject::Create("box");
        go->transform().SetPosition(randomPoint(10));
        go->transform().SetEulerAngles(randomPoint(180));
        go->AddComponent<BoxCollider>()->SetSize(Vector3(0.5f, 1.0f, 0.3f));
        all.push_back(go->GetComponent<BoxCollider>());
    }

    // Layer 3 holds every seventh of the first spheres, so the mask has something to leave out in
    // most casts.
    const LayerMask mask = LayerMask::DefaultRaycastLayers().Without(3);
    int compared = 0, hits = 0;
    for (int round = 0; round < 30; ++round) {
        // Change things.
        carrier->transform().SetPosition(randomPoint(2));
        carrier->transform().SetEulerAngles({0, static_cast<float>(round) * 12.0f, 0});
        // Twenty changes a round, each one a move, a flip of the active state, a flip of the
        // enabled flag, a new scale from 0.5 to 2.5 or a new radius. A box drawn for a new radius
        // stays as it is. Colliders switched off remain in the list, so a later round can bring
        // them back.
        for (int k = 0; k < 20; ++k) {
            Collider* c = all[static_cast<std::size_t>(rng() % all.size())];
            switch (rng() % 5) {
                case 0:
                    c->transform().SetPosition(randomPoint(10));
                    break;
                case 1:
                    c->gameObject().SetActive(!c->gameObject().ActiveSelf());
                    break;
                case 2:
                    c->SetEnabled(!c->Enabled());
                    break;
                case 3:
                    c->transform().SetLocalScale(Vector3(0.5f + u(rng) + 1));
                    break;
                case 4:
                    if (auto* s = dynamic_cast<SphereCollider*>(c)) s->SetRadius(0.1f + 0.3f * (u(rng) + 1));
                    break;
            }
        }
        if (round % 4 == 0)
            for (int k = 0; k < 12; ++k) all.push_back(Sphere("new", randomPoint(10), 0.3f));
        // Stepping in alternate rounds makes the casts face changes both with and without a frame
        // having passed since they were made.
        if (round % 2 == 0) tw.Step();

        // Compare.
        for (int r = 0; r < 100; ++r) {
            // Half of the rays aim at some collider, the others go anywhere.
            const Vector3 origin = randomPoint(14);
            // The collider aimed at may be switched off or masked out. That does no harm, because
            // the loop below decides what the ray should hit.
            const Vector3 aim = all[static_cast<std::size_t>(rng() % all.size())]->transform().Position();
            const Ray ray(origin, r % 2 ? aim - origin : randomPoint(1) + Vector3(1e-3f));
            RaycastHit expected;
            bool any = false;
            for (Collider* c : all) {
                // The conditions a world cast applies are written out here for the single casts:
                // active, enabled and on a layer of the mask.
                if (!c->IsActiveAndEnabled() || !mask.Contains(c->gameObject().Layer())) continue;
                RaycastHit h;
                if (c->Raycast(ray, h) && (!any || h.distance < expected.distance)) {
                    expected = h;
                    any = true;
                }
            }
            RaycastHit got;
            const bool found = Physics::Raycast(ray, got, Physics::kInfinity, mask);
            ++compared;
            ASSERT_EQ(found, any) << "round " << round << " ray " << r;
            if (!any) continue;
            ++hits;
            // Compared exactly, with no tolerance. That can hold because the tree has to decide
            // just which colliders are tried, while the distance comes from the same shape test on
            // both sides.
            ASSERT_EQ(got.distance, expected.distance) << "round " << round << " ray " << r;
            ASSERT_EQ(got.collider, expected.collider);
        }
    }
    // Two misses also count as agreement, so more than a quarter of the 3000 rays must hit
    // something for the comparison to mean much.
    EXPECT_GT(hits, compared / 4);
    const PhysicsWorld& physics = tw.world().Service<PhysicsWorld>();
    // Shows that the run used both ways of bringing the tree up to date; without this, a change
    // that always rebuilt would go unnoticed.
    EXPECT_GT(physics.TreeRebuilds(), 1u);
    EXPECT_GT(physics.TreeRefits(), 1u);
}

// Colliders joining and leaving one at a time, with a cast in between, so that the tree grows and
// shrinks by insertion and removal rather than by rebuilds: after every change its answers must
// equal testing every live collider one by one, whatever the layout (spread out, on a shell like
// bubbles on a body, or all crowded at one spot, which splits the same leaf again and again).
TEST(PhysicsRaycast, TreeGrownAndShrunkOneAtATimeAnswersAsBruteForce) {
    struct Case {
        const char* name;
        int layout;  // 0 spread, 1 shell, 2 one spot
    };
    const Case cases[] = {{"spread", 0}, {"shell", 1}, {"one spot", 2}};
    for (const Case& c : cases) {
        testing::TestWorld tw;
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        const auto place = [&] {
            switch (c.layout) {
                case 0:
                    return Vector3(u(rng), u(rng), u(rng)) * 8.0f;
                case 1: {
                    // The small offset on z gives a draw of zero a length, since a zero vector
                    // cannot be normalised. The unit vector is then stretched into an ellipsoid's
                    // surface.
                    Vector3 v(u(rng), u(rng), u(rng) + 1e-3f);
                    return glm::normalize(v) * Vector3(1.2f, 0.6f, 0.4f);
                }
                default:
                    // Centres at most 1e-4 off on each axis, with sphere radii from 0.03 to 0.13:
                    // the bounds overlap almost completely, so position hardly helps to tell them
                    // apart.
                    return Vector3(1, 2, 3) + Vector3(u(rng), u(rng), u(rng)) * 1e-4f;
            }
        };
        std::vector<Collider*> all;
        const auto add = [&] {
            // A box goes in when 4, 13, 22 and so on colliders are held. It depends on the current
            // size, so after removals the same size can add another box.
            if (all.size() % 9 == 4) {
                GameObject* go = GameObject::Create("box");
                go->transform().SetPosition(place());
                go->transform().SetEulerAngles(Vector3(u(rng), u(rng), u(rng)) * 90.0f);
                all.push_back(go->AddComponent<BoxCollider>());
                static_cast<BoxCollider*>(all.back())->SetSize(Vector3(0.2f, 0.1f, 0.15f));
            } else {
                all.push_back(Sphere("s", place(), 0.03f + 0.05f * (u(rng) + 1)));
            }
        };
        for (int i = 0; i < 20; ++i) add();
        PhysicsWorld& physics = tw.world().Service<PhysicsWorld>();
        Physics::Raycast(kForward);  // builds the tree over the first ones
        // Read after the first cast, so that insertions made while the first twenty went in are
        // not counted at the end.
        const std::uint64_t insertionsBefore = physics.TreeInsertions();

        int hits = 0;
        for (int step = 0; step < 400; ++step) {
            // Six steps in ten add and four remove, so twenty colliders grow to about a hundred
            // over 400 steps. An empty list must add, because the remainder by its size below
            // would divide by zero.
            if (all.empty() || rng() % 10 < 6) {
                add();
            } else {
                const std::size_t k = rng() % all.size();
                // Destroying and deactivating must both take the collider out of the tree. It is
                // dropped from the list either way: a destroyed one may not be touched again, and
                // a deactivated one is never switched back on. The list thus holds live colliders
                // alone, and the loop below needs no check for that.
                if (rng() % 2) {
                    DestroyImmediate(&all[k]->gameObject());
                } else {
                    all[k]->gameObject().SetActive(false);
                }
                all.erase(all.begin() + static_cast<std::ptrdiff_t>(k));
            }
            for (int r = 0; r < 6; ++r) {
                const Vector3 origin = Vector3(u(rng), u(rng), u(rng)) * 12.0f;
                const Vector3 aim =
                    all.empty() ? Vector3(0) : all[rng() % all.size()]->transform().Position();
                // Two rays in three aim at a collider, since random ones would mostly miss shapes
                // this small.
                const Ray ray(origin, r % 3 ? aim - origin : Vector3(u(rng), u(rng), u(rng) + 1e-3f));
                RaycastHit expected;
                bool any = false;
                for (Collider* col : all) {
                    RaycastHit h;
                    if (col->Raycast(ray, h) && (!any || h.distance < expected.distance)) {
                        expected = h;
                        any = true;
                    }
                }
                RaycastHit got;
                const bool found = Physics::Raycast(ray, got);
                ASSERT_EQ(found, any) << c.name << ", step " << step << ", ray " << r;
                if (!any) continue;
                ++hits;
                ASSERT_EQ(got.distance, expected.distance) << c.name << ", step " << step << ", ray " << r;
                // In the crowded layout two spheres can be hit at the very same distance, and then
                // either is a right answer, so just the distance is compared there.
                if (c.layout != 2) {
                    ASSERT_EQ(got.collider, expected.collider) << c.name << ", step " << step;
                }
            }
        }
        // Out of 2400 rays for each layout, so more than one in six has to hit.
        EXPECT_GT(hits, 400) << c.name;
        // The changes went through insertion, not only through fresh builds.
        EXPECT_GT(physics.TreeInsertions() - insertionsBefore, 150u) << c.name;
    }
}

}  // namespace
}  // namespace engine
