/*
 * Turns successive positions of a transform into a speed, pooling distance and time over the calls
 * made within one frame.
 */
#include "game/tools/speedometer.h"

#include "engine/core/time.h"

Speedometer::Speedometer(engine::Transform& transform)
    : transform_(&transform), _lastPosition(transform.Position()) {}

void Speedometer::Calculate() {
    const engine::Transform* transform = transform_.Get();
    if (!transform) return;
    const float dt = engine::Time::DeltaTime();
    if (!(dt > 0.0f)) return;  // no time passed: nothing to measure, and no division by zero
    const engine::Vector3 position = transform->Position();
    const int frame = engine::Time::FrameCount();
    if (frame != frame_) {
        frame_ = frame;
        frameDistance_ = 0.0f;
        frameTime_ = 0.0f;
    }
    frameDistance_ += engine::math::Magnitude(position - _lastPosition);
    frameTime_ += dt;
    // Two 0.02 s steps moving 0.1 and then 0 give 5, then 0.1 / 0.04 = 2.5, not 0.
    speed_ = frameDistance_ / frameTime_;
    _lastPosition = position;
}
