// game/tools/speedometer.h — how fast a transform moved between two measurements.
//
// A plain object owned by a dragged object. The drag step calls Calculate after moving the object:
// Speed becomes the distance since the previous measurement divided by the step's time. Moves made
// between measurements (tweens) are not seen until the next one, which then reports the whole
// distance. A step of no time (time scale 0) measures nothing.
//
// A frame may run several drag steps (a long frame), while the finger, and so the drag's target,
// moves only once per frame: the first step may reach the target and the others then stand still.
// So the steps of one frame are measured together: Speed is the distance covered by this frame's
// steps so far divided by their time, the same speed however the frame is cut into steps (with
// one step per frame it is that step's distance over its time, as ever).
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

class Speedometer {
public:
    /// Measures `transform` (held weakly); the first measurement counts from its position now.
    explicit Speedometer(engine::Transform& transform);

    /// Speed ← distance covered by this frame's steps ÷ their time (one step: |position − last
    /// position| ÷ Time::DeltaTime()); then remembers the position.
    void Calculate();

    /// World units per second at the last measurement; 0 at construction.
    float Speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }
    /// The measured transform (nullptr once destroyed).
    engine::Transform* Transform() const { return transform_.Get(); }

private:
    engine::Ref<engine::Transform> transform_;
    float speed_ = 0.0f;
    engine::Vector3 _lastPosition{0.0f};
    // This frame's steps so far: the frame they belong to, their distance and their time.
    int frame_ = -1;
    float frameDistance_ = 0.0f;
    float frameTime_ = 0.0f;
};
