// engine/render/particle_simulation.h — the particles of every ParticleSystem, simulated on the CPU.
//
// ParticleSystem (particle_system.h) holds what an author set and the play state game code
// drives; ParticleSimulation turns that into particles. The render device owns one and steps it
// once per drawn frame (FramePhase::Render) with the frame's scaled time, so particles freeze at
// time scale 0 and nothing is simulated headless without a device.
//
// Each step, for every particle system on an object active in hierarchy:
//   - while it plays, it emits `emissionRate` particles per second of play time (a non-looping
//     system only during its first `duration` seconds) and its bursts at their times in each
//     cycle (`cycles` repetitions `interval` apart; 0 repeats through the cycle), never exceeding
//     `maxParticles` alive; a particle born part-way through the step has already moved for the
//     rest of it;
//   - particles are born on the emission cone's base disc (radius `shapeRadius` in the object's
//     XY plane) heading along +Z tilted outward by up to `shapeAngle`, at `startSpeed`;
//   - every particle ages, falls with `gravityModifier` x 9.81 units/s^2 downward, and dies at
//     `startLifetime`; its size is `startSize` x sizeOverLifetime and its colour `startColor` x
//     colorOverLifetime at its normalised age;
//   - stopping a system ends emission; its live particles play out.
// A system whose object is destroyed or deactivated loses its particles. Random numbers come from
// a generator of the simulation's own (seeded per system from its object's name and the order
// systems appeared in), never the game's global one, so that
// drawing does not change what the game draws from its generator.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class ParticleSystem;
class Scene;

/// A live particle, in world space for a world-space system and in the object's space otherwise.
struct Particle {
    Vector3 position{0};
    Vector3 velocity{0};
    float age = 0;       // seconds
    float lifetime = 1;  // seconds
};

/// A particle as drawn: world-space centre, size and colour.
struct ParticleInstance {
    Vector3 position{0};
    float size = 1;
    Color color;
};

class ParticleSimulation {
public:
    /// Advances every particle system of `scene` (its world's RenderRegistry) by `deltaTime`
    /// scaled seconds.
    void Step(Scene& scene, float deltaTime);
    /// Every live particle of the systems stepped last, in world space, in system order.
    void Collect(std::vector<ParticleInstance>& out) const;
    /// Live particles in total.
    std::size_t ParticleCount() const;
    /// The live particles of `system` (empty when it has none).
    const std::vector<Particle>& ParticlesOf(const ParticleSystem& system) const;

private:
    struct State {
        Ref<ParticleSystem> system;
        std::vector<Particle> particles;
        std::uint64_t rng = 0;
        bool wasPlaying = false;
        double startTime = 0;  // game time the current play began
        double lastPlayTime = 0;
        std::uint64_t order = 0;  // scene order of the last step
    };
    void StepSystem(State& state, ParticleSystem& system, float deltaTime);
    void Emit(State& state, ParticleSystem& system, int count, double birth, double playTime);

    std::map<std::uint64_t, State> states_;  // by the system's InstanceId
    std::uint64_t created_ = 0;
    // Kept between frames so that a step allocates nothing once the effects have run a while.
    std::vector<std::uint64_t> seen_;
    mutable std::vector<const State*> ordered_;
};

}  // namespace engine
