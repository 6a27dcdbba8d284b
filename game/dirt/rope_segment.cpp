/*
 * Stretches an object between two end transforms by setting its position, rotation and scale anew
 * on every LateUpdate. Fit works from the ends' current world positions and keeps nothing between
 * calls but the flag that limits the log line to one.
 */
#include "game/dirt/rope_segment.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math.h"

void RopeSegment::Describe(engine::TypeInfo<RopeSegment>& t) {
    t.Field("_from", &RopeSegment::_from);
    t.Field("_to", &RopeSegment::_to);
    t.Field("_thickness", &RopeSegment::_thickness);
}

void RopeSegment::LateUpdate() {
    Fit();
}

void RopeSegment::Fit() {
    const engine::Transform* from = _from.Get();
    const engine::Transform* to = _to.Get();
    if (!from || !to) {
        if (!warnedNoEnds_) {
            warnedNoEnds_ = true;
            engine::Log::Info(gameObject().Name() + ": the rope segment misses an end; it stays where it is");
        }
        return;
    }
    engine::Transform& self = transform();
    // Both ends are copied before this transform is written, so moving it cannot alter the
    // measurement.
    const engine::Vector3 a = from->Position();
    const engine::Vector3 b = to->Position();
    const engine::Vector3 along = b - a;
    const float length = engine::math::Magnitude(along);
    self.SetPosition((a + b) * 0.5f);
    if (length > 0.00001f)
        self.SetRotation(engine::math::FromToRotation(engine::Vector3(0.0f, 1.0f, 0.0f), along));
    engine::Vector3 scale(_thickness, length > 0.00001f ? length : 0.0f, _thickness);
    if (const engine::Transform* parent = self.Parent()) {
        // Under a parent scaled by 2, a distance of 3 gives a local y of 1.5. A zero on one axis
        // skips the division for all three.
        const engine::Vector3 p = parent->LossyScale();
        // A parent scaled to nothing cannot be made up for; leave the local scale as wanted.
        if (p.x != 0.0f && p.y != 0.0f && p.z != 0.0f) scale /= p;
    }
    self.SetLocalScale(scale);
}
