// game/dirt/rope_point.h — one point of a rope chain (rope.h moves it).
//
// A scene component whose transform is the point: the rope reads and writes its world position
// and turns its up axis along the rope, so whatever hangs on the point object (a hose segment)
// follows. `prevPosition` is the position at the rope's previous step (the carried-over motion);
// a `locked` point is never moved by the rope, only by whatever it is attached to.
#pragma once

#include "engine/assets/fields.h"
#include "engine/core/behaviour.h"
#include "engine/core/math.h"

class Point : public engine::Behaviour {
public:
    /// World position at the rope's previous step.
    engine::Vector3 prevPosition{0.0f};
    /// Never moved by the rope (authored).
    bool locked = false;

    /// The world position of the point's transform.
    engine::Vector3 position() const;
    void SetPosition(const engine::Vector3& p);
    /// The point's world up axis.
    engine::Vector3 direction() const;
    /// Turns the point by the shortest rotation from world up so that its up axis points along
    /// `d` (need not be unit length). A (near) zero vector has no direction: the rotation stays.
    void SetDirection(const engine::Vector3& d);

    /// Content fields "prevPosition", "locked".
    static void Describe(engine::TypeInfo<Point>& t);
};
