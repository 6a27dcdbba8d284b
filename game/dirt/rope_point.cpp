#include "game/dirt/rope_point.h"

#include "engine/core/transform.h"

void Point::Describe(engine::TypeInfo<Point>& t) {
    t.Field("prevPosition", &Point::prevPosition);
    t.Field("locked", &Point::locked);
}

engine::Vector3 Point::position() const {
    return transform().Position();
}

void Point::SetPosition(const engine::Vector3& p) {
    transform().SetPosition(p);
}

engine::Vector3 Point::direction() const {
    return transform().Up();
}

void Point::SetDirection(const engine::Vector3& d) {
    // The rope hands over a zero vector for two points at one place; turning towards it would
    // read garbage, so the point keeps the way it faces.
    if (engine::math::SqrMagnitude(d) <= 1e-10f) return;
    transform().SetRotation(engine::math::FromToRotation(engine::Vector3(0.0f, 1.0f, 0.0f), d));
}
