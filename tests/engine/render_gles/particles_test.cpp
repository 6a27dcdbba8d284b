// Particle simulation on the CPU (no GPU needed), and particles drawn by the device.
#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/render/particle_simulation.h"
#include "engine/render/particle_system.h"
#include "gles_fixture.h"

namespace gles_test {
namespace {

// A world with one particle system and a simulation stepped after each frame, as the device does.
class Simulated : public ::testing::Test {
protected:
    // The world member is built before this body runs, so the object is created while a test world
    // exists. With rate, speed and radius at zero, births come only from what a test sets, and
    // particles stay at the emitter unless gravity or a test moves them. The 100 second lifetime
    // outlasts the runs here, so tests about dying set a shorter one.
    Simulated() {
        go = GameObject::Create("Effect");
        ps = go->AddComponent<ParticleSystem>();  // plays on awake
        ps->emissionRate = 0.0f;
        ps->startLifetime = 100.0f;
        ps->startSpeed = 0.0f;
        ps->shapeRadius = 0.0f;
    }
    // The world steps first and the simulation second, both by the same frame time, so the
    // simulation reads the scene as that frame left it. Sixty frames make one second.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            tw.Step();
            sim.Step(tw.scene(), static_cast<float>(engine::testing::TestWorld::kFrame));
        }
    }
    std::size_t Count() const { return sim.ParticlesOf(*ps).size(); }

    engine::testing::TestWorld tw;
    ParticleSimulation sim;
    GameObject* go = nullptr;
    ParticleSystem* ps = nullptr;
};

TEST(ParticleEmission, RateAndBurstsBirthTheirCounts) {
    struct Case {
        const char* name;
        float rate;
        std::vector<ParticleBurst> bursts;
        int maxParticles;
        bool looping;
        float duration;
        int frames;
        std::size_t expected;
    };
    // A burst lists its time, its particle count, its number of repeats and the gap between them.
    // Three repeats of 30, 0.1 seconds apart, have all fired within 30 frames, giving 90. With a
    // one-second duration and looping on, the burst at 0.1 fires again at 1.1 and 2.1, so 150
    // frames give 3 × 5 = 15. Without looping, 10 per second for half a second gives 5, however
    // long the run goes on.
    const Case cases[] = {
        {"rate over one second", 10, {}, 1000, true, 5, 60, 10},
        {"rate over two and a half seconds", 10, {}, 1000, true, 5, 150, 25},
        {"burst at the start", 0, {{0.0f, 30, 1, 0.01f}}, 1000, true, 5, 1, 30},
        {"repeated burst", 0, {{0.0f, 30, 3, 0.1f}}, 1000, true, 5, 30, 90},
        {"burst again each cycle", 0, {{0.1f, 5, 1, 0.01f}}, 1000, true, 1, 150, 15},
        {"cap", 0, {{0.0f, 30, 1, 0.01f}}, 12, true, 5, 1, 12},
        {"non-looping stops emitting after its duration", 10, {}, 1000, false, 0.5f, 120, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::testing::TestWorld world;
        ParticleSimulation sim;
        auto* system = GameObject::Create("Effect")->AddComponent<ParticleSystem>();
        system->emissionRate = c.rate;
        system->bursts = c.bursts;
        system->maxParticles = c.maxParticles;
        system->looping = c.looping;
        system->duration = c.duration;
        // Longer than the longest case, 2.5 seconds, so nothing dies and the live count equals the
        // number of births.
        system->startLifetime = 100.0f;
        for (int i = 0; i < c.frames; ++i) {
            world.Step();
            sim.Step(world.scene(), static_cast<float>(engine::testing::TestWorld::kFrame));
        }
        EXPECT_EQ(sim.ParticlesOf(*system).size(), c.expected);
    }
}

TEST_F(Simulated, ParticlesFallAgeAndDie) {
    ps->bursts = {{0.0f, 4, 1, 0.01f}};
    ps->gravityModifier = 1.0f;
    ps->startLifetime = 1.0f;
    Run(30);  // born on the first frame, at play time 0: half a second old now
    ASSERT_EQ(Count(), 4u);
    for (const Particle& p : sim.ParticlesOf(*ps)) {
        EXPECT_NEAR(p.age, 0.5f, 1e-4f);
        // Integrating frame by frame misses the exact fall by up to about g × t × dt / 2 = 9.81 ×
        // 0.5 / 120 ≈ 0.04, which the 0.06 tolerance covers. Velocity gathers no such error, so
        // its tolerance is far tighter.
        EXPECT_NEAR(p.position.y, -0.5f * 9.81f * 0.25f, 0.06f) << "half a second of free fall";
        EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-3f);
    }
    // This makes 61 frames in all, one more than the 60 of a full life, so rounding in the summed
    // age cannot keep a particle alive.
    Run(31);
    EXPECT_EQ(Count(), 0u) << "a second is their whole life";
}

TEST_F(Simulated, StoppingEndsEmissionButLetsLiveParticlesPlayOut) {
    ps->emissionRate = 20.0f;
    ps->startLifetime = 1.0f;
    Run(30);
    const std::size_t live = Count();
    // 20 per second for half a second is about 10 births; 9 leaves room for rounding at the last
    // one.
    EXPECT_GE(live, 9u);
    ps->Stop();
    // At frame 70, about 1.17 seconds in, the particles born in the first 0.17 seconds have died
    // and the later ones still live. The next 25 frames pass 1.5 seconds, when the last one born
    // before the stop runs out.
    Run(40);
    EXPECT_GT(Count(), 0u);
    EXPECT_LT(Count(), live);
    Run(25);
    EXPECT_EQ(Count(), 0u);
    ps->Play();
    Run(30);
    EXPECT_GE(Count(), 9u) << "playing again starts a fresh emission";
}

TEST(ParticleEmission, SpaceOfTheParticlesFollowsTheSetting) {
    for (bool worldSpace : {false, true}) {
        SCOPED_TRACE(worldSpace ? "world space" : "local space");
        engine::testing::TestWorld world;
        ParticleSimulation simulation;
        GameObject* effect = GameObject::Create("Effect");
        auto* system = effect->AddComponent<ParticleSystem>();
        system->emissionRate = 0.0f;
        system->startSpeed = 0.0f;
        system->shapeRadius = 0.0f;
        system->bursts = {{0.0f, 1, 1, 0.01f}};
        system->worldSpace = worldSpace;
        world.Step();
        // The step comes before the move, so the single particle is born while the emitter is
        // still at the origin.
        simulation.Step(world.scene(), 1.0f / 60.0f);
        effect->transform().SetPosition({5.0f, 0.0f, 0.0f});
        std::vector<ParticleInstance> drawn;
        simulation.Collect(drawn);
        ASSERT_EQ(drawn.size(), 1u);
        // No step runs after the move, so a local particle reaches x = 5 only if Collect applies
        // the emitter's current transform. A world-space particle keeps its birthplace.
        EXPECT_FLOAT_EQ(drawn[0].position.x, worldSpace ? 0.0f : 5.0f);
    }
}

TEST_F(Simulated, SizeAndColourFollowTheirCurvesOverLife) {
    ps->bursts = {{0.0f, 1, 1, 0.01f}};
    ps->startLifetime = 2.0f;
    ps->startSize = 2.0f;
    ps->startColor = Color(1.0f, 0.5f, 0.0f, 1.0f);
    ps->sizeOverLifetime.keys = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    ps->colorOverLifetime.keys = {{0.0f, Color(1, 1, 1, 1)}, {1.0f, Color(1, 1, 1, 0)}};
    // The particle is then about 1.017 seconds into a 2 second life, or 0.508 of it. Its size is 2
    // × 0.492 ≈ 0.98 and its alpha about 0.49, both within tolerance of the halfway values.
    Run(61);
    std::vector<ParticleInstance> drawn;
    sim.Collect(drawn);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NEAR(drawn[0].size, 1.0f, 0.02f);
    EXPECT_NEAR(drawn[0].color.a, 0.5f, 0.01f);
    // The curve's green stays at 1, so multiplying it into the start colour must leave 0.5
    // unchanged.
    EXPECT_FLOAT_EQ(drawn[0].color.g, 0.5f);
}

TEST_F(Simulated, DeactivatingTheObjectClearsItsParticlesAndTheGameGeneratorIsUntouched) {
    ps->bursts = {{0.0f, 50, 1, 0.01f}};
    // A non-zero speed and radius give each birth something random to choose, without which the
    // generator check below would prove little.
    ps->startSpeed = 3.0f;
    ps->shapeRadius = 1.0f;
    Random::Seed(7);
    const std::uint32_t expected = [] {
        Random::Seed(7);
        return Random::NextUInt();
    }();
    // Seeding again rewinds the generator after the lambda took its first number. If the 50 births
    // drew from it, the next number would no longer match.
    Random::Seed(7);
    Run(2);
    EXPECT_EQ(Count(), 50u);
    EXPECT_EQ(Random::NextUInt(), expected) << "particles draw from a generator of their own";
    go->SetActive(false);
    Run(1);
    EXPECT_EQ(sim.ParticleCount(), 0u);
}

TEST(ParticleEmission, TheSameRunBirthsTheSameParticles) {
    // Each call builds its own world and simulation, so a second run can match the first only if
    // the particle generator starts from the same state. 20 frames at 30 per second give about 10
    // births, and their order counts in the comparison too.
    const auto run = [] {
        engine::testing::TestWorld world;
        ParticleSimulation simulation;
        auto* system = GameObject::Create("Effect")->AddComponent<ParticleSystem>();
        system->emissionRate = 30.0f;
        system->startSpeed = 2.0f;
        for (int i = 0; i < 20; ++i) {
            world.Step();
            simulation.Step(world.scene(), 1.0f / 60.0f);
        }
        std::vector<ParticleInstance> drawn;
        simulation.Collect(drawn);
        std::vector<float> xs;
        for (const auto& p : drawn) xs.push_back(p.position.x);
        return xs;
    };
    const std::vector<float> first = run();
    // Two empty lists would also compare equal, so the run must have produced something.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, run());
}

using DrawnParticles = GlesFixture;

TEST_F(DrawnParticles, ParticlesDrawAsOneBatchOfSoftDiscsFacingTheCamera) {
    Camera* camera = MakeCamera({0.0f, 0.0f, -4.0f}, Vector3(0.0f));
    auto* ps = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
    ps->emissionRate = 0.0f;
    ps->startSpeed = 0.0f;
    ps->shapeRadius = 0.0f;
    ps->startSize = 1.0f;
    ps->startColor = Color(1.0f, 0.0f, 0.0f, 1.0f);
    ps->bursts = {{0.0f, 20, 1, 0.01f}};
    const RenderImage image = Frame(2);
    const Color32 centre = PixelAt(image, *camera, Vector3(0.0f));
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.b, 60);
    // A disc of size 1 has radius 0.5, so 0.45 lies just inside its rim, where the falloff must
    // show even with 20 discs stacked on the same spot.
    const Color32 rim = PixelAt(image, *camera, {0.45f, 0.0f, 0.0f});
    EXPECT_LT(rim.r, centre.r) << "soft towards the edge";
    EXPECT_EQ(device().LastFrameStats().drawCalls, 2) << "sky + one particle batch";
    // The sky is one triangle and each of the 20 particles is a quad of two, which makes 41.
    EXPECT_EQ(device().LastFrameStats().triangles, 1 + 40);
}

TEST_F(DrawnParticles, FramesThatAreNotDrawnStillAdvanceWhatTheNextCaptureShows) {
    Camera* camera = MakeCamera({0.0f, 0.0f, -4.0f}, Vector3(0.0f));
    auto texture = std::make_shared<Texture2D>(4, 4, Color::White());
    auto material = MakeMaterial("Unlit", Color::White());
    material->SetTexture("_MainTex", texture);
    MakeRenderer("Board", primitives::Quad(Vector2(4.0f, 4.0f)), material, {0.0f, 0.0f, 1.0f});
    auto* ps = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
    ps->emissionRate = 0.0f;
    ps->startSpeed = 0.0f;
    ps->shapeRadius = 0.0f;
    ps->startColor = Color(1.0f, 0.0f, 0.0f, 1.0f);
    ps->bursts = {{0.5f, 10, 1, 0.01f}};  // half a second in
    renderSystem().SetDrawEveryFrame(false);
    // 20 frames reach 0.33 seconds, before the burst at 0.5; the second 20 reach 0.67, after it.
    // Both the burst and the texture change therefore happen with drawing off.
    tw().Step(20);
    texture->Fill(Color(0.0f, 0.0f, 1.0f));
    texture->Apply();
    tw().Step(20);
    // A count of zero shows that the capture below has to draw for itself, from state that
    // advanced without it.
    EXPECT_EQ(renderSystem().FramesRendered(), 0);
    EXPECT_EQ(renderSystem().LastFrameStats(), RenderStats{});
    RenderImage image;
    ASSERT_TRUE(renderSystem().Capture(image));
    EXPECT_GT(PixelAt(image, *camera, Vector3(0.0f)).r, 200) << "the burst happened while nothing was drawn";
    // This point is on the board, away from the burst at the centre. The white material multiplies
    // the texture, so the new blue arrives exactly.
    EXPECT_EQ(PixelAt(image, *camera, {1.5f, 1.5f, 1.0f}), (Color32{0, 0, 255, 255}))
        << "and the texture is current";
}

}  // namespace
}  // namespace gles_test
