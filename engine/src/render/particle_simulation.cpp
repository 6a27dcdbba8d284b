/*
 * Advances the particles of every system in the RenderRegistry and turns them into instances to
 * draw. Step keeps one State per instance id; StepSystem ages, moves and removes the living
 * particles, then finds the births that fell since the last step, and Emit adds those already
 * advanced to the step's end. Collect reads what the latest Step left, including the order it gave
 * the systems.
 */
#include "engine/render/particle_simulation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_registry.h"

namespace engine {

namespace {

constexpr float kGravity = 9.81f;

// splitmix64: small, fast and good enough for where particles are born.
std::uint64_t NextRandom(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
float Random01(std::uint64_t& state) {
    // The top 24 bits fit a float exactly, and 16777216 is 2^24, so the result lies in [0, 1) and
    // never rounds up to 1.
    return static_cast<float>(NextRandom(state) >> 40) / 16777216.0f;
}

// Birth times of a burst's repetitions within (from, to], in play time.
template <class F>
void ForEachBurstTime(const ParticleSystem& ps, const ParticleBurst& burst, double from, double to, F&& fn) {
    // The lower bound keeps the divisions below from dividing by zero.
    const double duration = std::max(1e-4, static_cast<double>(ps.duration));
    const double interval = static_cast<double>(burst.interval);
    const bool unbounded = burst.cycles <= 0;
    const double cycleSpan =
        unbounded ? duration : static_cast<double>(burst.cycles - 1) * std::max(0.0, interval);
    long firstCycle = 0, lastCycle = 0;
    if (ps.looping) {
        // Repetitions may run past the end of their own cycle, so the search starts early by their
        // whole span. With duration 2, time 0.5, five repetitions 1 apart and from = 5, this gives
        // floor(0.5 / 2) = 0; cycle 1, with births from 2.5 to 6.5, is the first to yield one
        // after 5.
        firstCycle = std::max(
            0L,
            static_cast<long>(std::floor((from - static_cast<double>(burst.time) - cycleSpan) / duration)));
        lastCycle = static_cast<long>(std::floor(to / duration));
    }
    for (long cycle = firstCycle; cycle <= lastCycle; ++cycle) {
        const double base = static_cast<double>(cycle) * duration + static_cast<double>(burst.time);
        // Without a cycle limit the burst repeats until the duration ends: duration 2, time 0.5
        // and interval 0.5 give ceil(3) = 3 births, at 0.5, 1 and 1.5. An interval of zero or less
        // gives a single birth.
        const long count =
            unbounded
                ? (interval > 0.0
                       ? static_cast<long>(std::ceil((duration - static_cast<double>(burst.time)) / interval))
                       : 1)
                : (interval > 0.0 ? burst.cycles : 1);
        for (long i = 0; i < count; ++i) {
            const double t = base + static_cast<double>(i) * interval;
            if (t > to) break;
            // The start is exclusive and the end inclusive, so a birth exactly on a step boundary
            // is emitted by one step and not again by the next.
            if (t > from) fn(t);
        }
    }
}

}  // namespace

void ParticleSimulation::Step(Scene& scene, float deltaTime) {
    const float dt = std::max(0.0f, deltaTime);
    std::uint64_t order = 0;
    std::vector<std::uint64_t>& seen = seen_;
    seen.clear();
    for (ParticleSystem* ps : scene.world().Service<RenderRegistry>().ParticleSystems()) {
        State& state = states_[ps->InstanceId()];
        if (!state.system) {
            state.system = Ref<ParticleSystem>(ps);
            // Seeded from the object's name and the order systems first appeared in, never from
            // ids or addresses, so the same run gives the same particles.
            std::uint64_t seed = 1469598103934665603ull;
            for (char ch : ps->gameObject().Name())
                seed = (seed ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
            // The creation count gives systems with the same name different seeds.
            state.rng = seed ^ (++created_ * 0x2545F4914F6CDD1Dull);
        }
        state.order = order++;
        seen.push_back(ps->InstanceId());
        StepSystem(state, *ps, dt);
    }
    // Systems destroyed or no longer active in hierarchy lose their particles.
    std::sort(seen.begin(), seen.end());
    // The binary search relies on the sort above, and erase returns the next iterator, so the loop
    // advances only when it keeps an entry.
    for (auto it = states_.begin(); it != states_.end();) {
        if (!std::binary_search(seen.begin(), seen.end(), it->first) || !it->second.system)
            it = states_.erase(it);
        else
            ++it;
    }
}

void ParticleSimulation::StepSystem(State& state, ParticleSystem& ps, float dt) {
    // Age and move the living first; the newborn below have moved for their own part of the step.
    const Vector3 gravityWorld(0.0f, -kGravity * ps.gravityModifier, 0.0f);
    // Particles of a system that is not in world space are stored in its local space, so gravity
    // is turned into that space too.
    const Vector3 gravity =
        ps.worldSpace ? gravityWorld : ps.transform().InverseTransformDirection(gravityWorld);
    auto& particles = state.particles;
    for (Particle& p : particles) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    particles.erase(std::remove_if(particles.begin(), particles.end(),
                                   [](const Particle& p) { return p.age >= p.lifetime; }),
                    particles.end());

    const bool playing = ps.IsPlaying();
    if (!playing) {
        // Living particles keep moving after play stops; only emission ends. Clearing the flag
        // makes the next play count as new.
        state.wasPlaying = false;
        return;
    }
    const double now = ps.gameObject().scene().world().time().elapsed;
    const double playTime = static_cast<double>(ps.PlayTime());
    const double start = now - playTime;
    double from = state.lastPlayTime;
    // The start moment stays constant during one play, so a shift means the system was restarted
    // between two steps, even if no step saw it stopped.
    if (!state.wasPlaying || std::abs(start - state.startTime) > 1e-6) {
        state.startTime = start;
        from = -1.0;  // a new play: births at time 0 belong to this step
    }
    state.wasPlaying = true;
    state.lastPlayTime = playTime;
    if (playTime <= from) return;

    // Continuous emission: the n-th particle is born at n / rate.
    const double rate = static_cast<double>(ps.emissionRate);
    if (rate > 0.0) {
        const double end = ps.looping ? playTime : std::min(playTime, static_cast<double>(ps.duration));
        const double begin = std::max(0.0, from);
        if (end > begin) {
            // Counting by index avoids gaps and repeats between steps: at rate 10, the span from
            // 0.25 to 0.5 covers indices 3 to 5, born at 0.3, 0.4 and 0.5, and the next step
            // begins at 6.
            const long firstIndex = static_cast<long>(std::floor(begin * rate)) + 1;
            const long lastIndex = static_cast<long>(std::floor(end * rate));
            for (long n = firstIndex; n <= lastIndex; ++n) {
                const double birth = static_cast<double>(n) / rate;
                Emit(state, ps, 1, birth, playTime);
            }
        }
    }
    for (const ParticleBurst& burst : ps.bursts) {
        if (!ps.looping && static_cast<double>(burst.time) > static_cast<double>(ps.duration)) continue;
        ForEachBurstTime(ps, burst, from, playTime,
                         [&](double birth) { Emit(state, ps, burst.count, birth, playTime); });
    }
}

void ParticleSimulation::Emit(State& state, ParticleSystem& ps, int count, double birth, double playTime) {
    const std::size_t limit = static_cast<std::size_t>(std::max(0, ps.maxParticles));
    const float age = static_cast<float>(std::max(0.0, playTime - birth));
    const float lifetime = std::max(1e-4f, ps.startLifetime);
    // In a long step a particle can be born and expire before the step ends, so it is not added.
    if (age >= lifetime) return;
    const Vector3 gravityWorld(0.0f, -kGravity * ps.gravityModifier, 0.0f);
    const Transform& tf = ps.transform();
    const Vector3 gravity = ps.worldSpace ? gravityWorld : tf.InverseTransformDirection(gravityWorld);
    const float radius = std::max(0.0f, ps.shapeRadius);
    const float angle = math::Clamp(ps.shapeAngle, 0.0f, 90.0f) * math::kDeg2Rad;
    // Once the limit is reached the rest of the count is dropped, not postponed.
    for (int i = 0; i < count && state.particles.size() < limit; ++i) {
        const float u = Random01(state.rng);
        const float turn = Random01(state.rng) * 2.0f * math::kPi;
        const float along = std::sqrt(u);  // uniform over the disc / the cone's solid angle, near enough
        const float tilt = angle * along;
        const Vector3 outward(std::cos(turn), std::sin(turn), 0.0f);
        Vector3 position = outward * (radius * along);
        Vector3 direction = outward * std::sin(tilt) + Vector3(0.0f, 0.0f, std::cos(tilt));
        if (ps.worldSpace) {
            position = tf.TransformPoint(position);
            direction = tf.TransformDirection(direction);
        }
        Particle p;
        p.lifetime = lifetime;
        p.age = age;
        // The newborn is placed by the constant-acceleration formulas for its age. At speed 4, age
        // 0.5 and no gravity it starts 2 units along its direction.
        p.velocity = direction * ps.startSpeed + gravity * age;
        p.position = position + direction * (ps.startSpeed * age) + gravity * (0.5f * age * age);
        state.particles.push_back(p);
    }
}

void ParticleSimulation::Collect(std::vector<ParticleInstance>& out) const {
    // The list is a shared scratch buffer that even this const method rewrites, so two calls must
    // not overlap.
    std::vector<const State*>& ordered = ordered_;
    ordered.clear();
    for (const auto& [id, state] : states_)
        if (state.system && !state.particles.empty()) ordered.push_back(&state);
    std::sort(ordered.begin(), ordered.end(),
              [](const State* a, const State* b) { return a->order < b->order; });
    for (const State* state : ordered) {
        const ParticleSystem& ps = *state->system.Get();
        const Matrix4x4& toWorld = ps.transform().LocalToWorldMatrix();
        for (const Particle& p : state->particles) {
            // Lifetimes are at least 1e-4 and expired particles are already gone, so t stays below
            // 1.
            const float t = p.age / p.lifetime;
            ParticleInstance inst;
            inst.position = ps.worldSpace ? p.position : math::MultiplyPoint(toWorld, p.position);
            inst.size = ps.startSize * ps.sizeOverLifetime.Evaluate(t);
            inst.color = ps.startColor * ps.colorOverLifetime.Evaluate(t);
            out.push_back(inst);
        }
    }
}

std::size_t ParticleSimulation::ParticleCount() const {
    std::size_t n = 0;
    for (const auto& [id, state] : states_) n += state.particles.size();
    return n;
}

const std::vector<Particle>& ParticleSimulation::ParticlesOf(const ParticleSystem& system) const {
    // Gives the returned reference something lasting to point to when the system has no state.
    static const std::vector<Particle> kNone;
    auto it = states_.find(system.InstanceId());
    return it == states_.end() ? kNone : it->second.particles;
}

}  // namespace engine
