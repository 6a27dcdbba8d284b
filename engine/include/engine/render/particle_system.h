// engine/render/particle_system.h — an authored particle effect: its parameters and play state.
//
// The fields are what an author sets (emission, bursts, lifetime, speed, size and colour over
// life, gravity, limits); the render device simulates and draws the particles from them. This
// component owns the play state that game code drives: Play, Stop, IsPlaying. A looping system
// plays until stopped; a non-looping one reads as playing until `duration + startLifetime`
// seconds of game time after Play (the last particle born at the end has died by then). The
// state is worked out from the world's clock when asked, so nothing runs per frame here.
// With `playOnAwake` the system starts whenever its object becomes active in hierarchy; when the
// object stops being active the system stops. Play and Stop reach the particle systems on child
// objects too unless told otherwise, so an effect built from several systems acts as one.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <class T>
class TypeInfo;

/// A number of particles emitted at once, `time` seconds after the start of each cycle.
struct ParticleBurst {
    float time = 0.0f;
    int count = 30;
    int cycles = 1;          // repetitions; 0 repeats for as long as the system plays
    float interval = 0.01f;  // seconds between repetitions

    /// Content fields: the members above (render/content_types.cpp).
    static void Describe(TypeInfo<ParticleBurst>& t);
};

/// A piecewise-linear curve over normalised life 0..1; with no keys it reads 1 everywhere.
struct ParticleCurve {
    struct Key {
        float time = 0.0f;
        float value = 1.0f;
        static void Describe(TypeInfo<Key>& t);
    };
    std::vector<Key> keys;  // by ascending time
    /// The value at `t` (clamped to the first and last keys).
    float Evaluate(float t) const;
    /// Content: {"keys": [{"time": 0, "value": 1}, ...]} (render/content_types.cpp).
    static void Describe(TypeInfo<ParticleCurve>& t);
};

/// A piecewise-linear colour ramp over normalised life 0..1; with no keys it reads white.
struct ParticleGradient {
    struct Key {
        float time = 0.0f;
        Color color = Color::White();
        static void Describe(TypeInfo<Key>& t);
    };
    std::vector<Key> keys;  // by ascending time
    /// The colour at `t` (clamped to the first and last keys).
    Color Evaluate(float t) const;
    /// Content: {"keys": [{"time": 0, "color": "#ffffff"}, ...]} (render/content_types.cpp).
    static void Describe(TypeInfo<ParticleGradient>& t);
};

class RenderRegistry;

class ParticleSystem : public Component {
public:
    ParticleSystem() = default;
    ~ParticleSystem() override;

    // --- authored parameters (seconds, world units, degrees) ---
    bool playOnAwake = true;
    bool looping = true;
    float duration = 5.0f;       // length of one emission cycle
    float startLifetime = 5.0f;  // seconds each particle lives
    float startSpeed = 5.0f;     // units per second along the emission direction
    float startSize = 1.0f;      // world units
    Color startColor = Color::White();
    float emissionRate = 10.0f;  // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    float gravityModifier = 0.0f;  // multiple of the world gravity (9.81 units/s² downward)
    int maxParticles = 1000;
    float shapeAngle = 25.0f;  // cone half-angle around the object's +Z
    float shapeRadius = 1.0f;  // radius of the cone's base disc
    bool worldSpace = false;   // particles stay where born instead of moving with the object
    ParticleCurve sizeOverLifetime;
    ParticleGradient colorOverLifetime;

    // --- play state ---
    /// Starts playing from the beginning, unless already playing. Ignored while the object is not
    /// active in hierarchy.
    void Play(bool withChildren = true);
    /// Stops emitting; IsPlaying reads false from now on.
    void Stop(bool withChildren = true);
    /// Between Play and Stop; for a non-looping system, also not past duration + startLifetime.
    bool IsPlaying() const;
    /// Seconds of game time since Play, while playing; 0 otherwise.
    float PlayTime() const;

    /// Content fields: every authored parameter above, by its member name
    /// (render/content_types.cpp).
    static void Describe(TypeInfo<ParticleSystem>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderRegistry;
    double Now() const;
    void PlaySelf();

    bool playing_ = false;
    double startTime_ = 0.0;
    RenderRegistry* registry_ = nullptr;  // the registry listing this system, if any
};

}  // namespace engine
