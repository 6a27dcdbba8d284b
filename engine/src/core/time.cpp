/*
 * Static time queries that read the TimeState of the current World, and switch delta and elapsed
 * time to the fixed-step values while a fixed step is running.
 */
#include "engine/core/time.h"

#include "engine/core/world.h"

namespace engine {
namespace {
TimeState& T() {
    static TimeState fallback;  // read when no world exists, so the facade never fails
    World* w = World::Current();
    return w ? w->time() : fallback;
}
}  // namespace

float Time::DeltaTime() {
    const TimeState& t = T();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::UnscaledDeltaTime() {
    return T().unscaledDeltaTime;
}
float Time::MaximumDeltaTime() {
    return T().maximumDeltaTime;
}
float Time::TimeScale() {
    return T().timeScale;
}
void Time::SetTimeScale(float scale) {
    // Negative scales become 0, and so does NaN, since it fails the comparison.
    T().timeScale = scale > 0.0f ? scale : 0.0f;
}
double Time::Elapsed() {
    const TimeState& t = T();
    return t.inFixedStep ? t.fixedElapsed : t.elapsed;
}
double Time::UnscaledElapsed() {
    return T().unscaledElapsed;
}
int Time::FrameCount() {
    return T().frameCount;
}

}  // namespace engine
