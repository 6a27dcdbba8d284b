// engine/core/time.h — the clock of the current world, as game code reads it.
//
// Frame time is the host's real frame time, capped at MaximumDeltaTime (1/3 s) and multiplied by
// the time scale. Inside FixedUpdate (and the physics step), DeltaTime() reads the fixed step and
// Elapsed() the fixed-step clock. All values are seconds.
#pragma once

namespace engine {

struct TimeState {
    double elapsed = 0;          // scaled seconds since the world began
    double unscaledElapsed = 0;  // real seconds since the world began
    double fixedElapsed = 0;     // scaled seconds at the current fixed step
    double fixedAccumulator = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int frameCount = 0;
    bool inFixedStep = false;
};

class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float MaximumDeltaTime();
    static float TimeScale();
    /// Scaled time stops at 0; negative values are treated as 0.
    static void SetTimeScale(float scale);
    /// Scaled seconds since the world began (the fixed-step clock inside a fixed step).
    static double Elapsed();
    static double UnscaledElapsed();
    /// Frames begun so far; the first frame is frame 1.
    static int FrameCount();
};

}  // namespace engine
