// Rigid bodies integrated in the fixed step: gravity, impulses, forces, drag, kinematic bodies,
// torque, and the place of the integration in the frame.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "support/test_world.h"

namespace engine {
namespace {

constexpr float kDt = 0.02f;

// Counts the fixed steps the world runs.
struct StepCounter {
    explicit StepCounter(World& w) {
        w.AddHook(
            FramePhase::FixedStep, [this] { ++steps; }, -100);
    }
    int steps = 0;
};

TEST(Rigidbody, IntegratesOverFixedSteps) {
    struct Case {
        const char* name;
        float mass;
        bool kinematic, gravity;
        Vector3 velocity;  // set before the first step
        Vector3 impulse;   // applied before the first step
        Vector3 force;     // applied before the first step (acts during one step only)
        float drag;
    };
    const Case cases[] = {
        {"falls", 1, false, true, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0},
        {"thrown sideways", 1, false, true, {3, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0},
        {"impulse on a heavy body", 2, false, true, {0, 0, 0}, {0, 5, 1}, {0, 0, 0}, 0},
        {"drifts without gravity", 1, false, false, {1, 2, 0}, {0, 0, 0}, {0, 0, 0}, 0},
        {"one step of force", 2, false, false, {0, 0, 0}, {0, 0, 0}, {0, 10, 0}, 0},
        {"drag slows it", 1, false, false, {4, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1.5f},
        {"kinematic stays", 1, true, true, {3, 0, 0}, {0, 5, 0}, {0, 10, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TestWorld tw;
        StepCounter counter(tw.world());
        GameObject* go = GameObject::Create("body");
        const Vector3 start(1, 10, -2);
        go->transform().SetPosition(start);
        auto* body = go->AddComponent<Rigidbody>();
        body->SetMass(c.mass);
        body->SetIsKinematic(c.kinematic);
        body->SetUseGravity(c.gravity);
        body->SetDrag(c.drag);
        body->SetVelocity(c.velocity);
        body->AddForce(c.impulse, ForceMode::Impulse);
        body->AddForce(c.force);

        tw.Step(60);  // one second of 1/60 s frames
        const int n = counter.steps;
        ASSERT_EQ(n, 50);

        // Semi-implicit Euler in closed form: v_k = v_0 + a k dt, x_n = x_0 + dt * sum v_k.
        const Vector3 g = c.gravity ? Vector3(0, -9.81f, 0) : Vector3(0);
        const Vector3 v0 = c.velocity + c.impulse / c.mass;
        const float fn = static_cast<float>(n);
        Vector3 position, velocity;
        if (c.kinematic) {
            position = start;
            velocity = c.velocity;
        } else if (c.drag > 0) {
            const float r = 1.0f / (1.0f + c.drag * kDt);
            velocity = v0 * std::pow(r, fn);
            position = start + v0 * kDt * r * (1.0f - std::pow(r, fn)) / (1.0f - r);
        } else {
            const Vector3 kick = c.force / c.mass * kDt;  // the force acts in the first step only
            velocity = v0 + g * (fn * kDt) + kick;
            position = start + v0 * (fn * kDt) + g * (kDt * kDt * fn * (fn + 1) / 2) + kick * (fn * kDt);
        }
        EXPECT_LT(glm::length(body->Velocity() - velocity), 1e-3f);
        EXPECT_LT(glm::length(go->transform().Position() - position), 1e-3f);
    }
}

TEST(Rigidbody, ImpulseChangesVelocityAtOnce) {
    testing::TestWorld tw;
    auto* body = GameObject::Create("body")->AddComponent<Rigidbody>();
    body->SetMass(4);
    body->AddForce({0, 8, 0}, ForceMode::Impulse);
    EXPECT_EQ(body->Velocity(), Vector3(0, 2, 0));
    body->AddForce({1, 0, 0}, ForceMode::VelocityChange);
    EXPECT_EQ(body->Velocity(), Vector3(1, 2, 0));
    body->AddForce({0, 100, 0});  // a force waits for the step
    EXPECT_EQ(body->Velocity(), Vector3(1, 2, 0));
}

TEST(Rigidbody, ReleasedLumpFallsFromItsPlace) {
    // A lump sits kinematic on a hoof; when released it takes an impulse and falls.
    testing::TestWorld tw;
    GameObject* hoof = GameObject::Create("hoof");
    hoof->transform().SetPosition({0, 2, 0});
    GameObject* lump = GameObject::Create("lump", &hoof->transform());
    lump->transform().SetLocalPosition({0.5f, 0, 0});
    auto* body = lump->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    tw.Step(30);
    EXPECT_EQ(lump->transform().Position(), Vector3(0.5f, 2, 0));

    body->SetIsKinematic(false);
    body->AddForce(Vector3(0.6f, 0.8f, 0) * 0.5f, ForceMode::Impulse);
    tw.Step(30);
    EXPECT_LT(lump->transform().Position().y, 2.0f);
    EXPECT_GT(lump->transform().Position().x, 0.5f);
    EXPECT_LT(body->Velocity().y, 0.0f);
}

TEST(Rigidbody, IntegratedAfterFixedUpdateOnlyWhileActive) {
    struct Probe : Behaviour {
        Rigidbody* body = nullptr;
        std::vector<float> seen;
        void FixedUpdate() override { seen.push_back(body->Position().y); }
    };
    testing::TestWorld tw;
    GameObject* go = GameObject::Create("body");
    auto* body = go->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity({0, 1, 0});
    auto* probe = go->AddComponent<Probe>();
    probe->body = body;
    tw.Step(3);  // 1/20 s: two fixed steps
    ASSERT_EQ(probe->seen.size(), 2u);
    EXPECT_FLOAT_EQ(probe->seen[0], 0.0f);  // FixedUpdate of step 1 runs before its integration
    EXPECT_FLOAT_EQ(probe->seen[1], kDt);
    EXPECT_FLOAT_EQ(body->Position().y, 2 * kDt);

    GameObject* other = GameObject::Create("other");
    auto* idle = other->AddComponent<Rigidbody>();
    other->SetActive(false);
    tw.Step(30);
    EXPECT_EQ(idle->Position(), Vector3(0));
    EXPECT_EQ(tw.world().Service<PhysicsWorld>().BodyCount(), 1u);
    other->SetActive(true);
    tw.Step(3);
    EXPECT_LT(idle->Position().y, 0.0f);
}

TEST(Rigidbody, GravityIsSetPerWorld) {
    testing::TestWorld tw;
    EXPECT_EQ(Physics::Gravity(), Vector3(0, -9.81f, 0));
    Physics::SetGravity({0, 0, 5});
    auto* body = GameObject::Create("body")->AddComponent<Rigidbody>();
    tw.Step(6);  // 0.1 s: 5 steps
    EXPECT_NEAR(body->Velocity().z, 5 * 5 * kDt, 1e-4f);
    EXPECT_EQ(body->Velocity().y, 0.0f);
    testing::TestWorld fresh;
    EXPECT_EQ(Physics::Gravity(), Vector3(0, -9.81f, 0));
}

TEST(Rigidbody, TorqueTurnsTheBody) {
    testing::TestWorld tw;
    GameObject* go = GameObject::Create("spinner");
    auto* body = go->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetAngularDrag(0);
    body->SetInertiaTensor(Vector3(2));
    body->AddTorque({0, 3, 0}, ForceMode::Impulse);  // 3 N·m·s over inertia 2: 1.5 rad/s about +Y
    EXPECT_NEAR(body->AngularVelocity().y, 1.5f, 1e-6f);
    tw.Step(60);  // 50 steps of 0.02 s: 1.5 rad
    const Vector3 expected = math::AngleAxis(1.5f * math::kRad2Deg, {0, 1, 0}) * Vector3(0, 0, 1);
    EXPECT_LT(glm::length(go->transform().Forward() - expected), 1e-4f);
    EXPECT_EQ(go->transform().Position(), Vector3(0));
}

}  // namespace
}  // namespace engine
