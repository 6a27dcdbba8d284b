// game/dirt/rope_segment.h — a drawn piece of hose stretched between two rope points.
//
// The rope (rope.h) only moves its points; a segment makes the hose look continuous however far
// the points drift apart. Each LateUpdate (after the rope's step, before drawing) the segment's
// own transform goes to the midpoint of `_from` and `_to`, turns its up axis from `_from` towards
// `_to`, and scales its local y to the distance between them and its local x and z to
// `_thickness`. Its mesh is therefore authored as a unit piece along y, centred on the origin
// (a cylinder of radius 0.5 and height 1); the scale is divided by the parent's world scale, so
// the segment may sit under any uniformly scaled object (the rope's own, for instance).
//
// Ends closer than 0.00001 leave the segment's rotation as it was and its length at 0. A missing
// end leaves the segment where it is and says so once.
#pragma once

#include "engine/assets/fields.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

class RopeSegment : public engine::Behaviour {
public:
    /// Places, turns and stretches the segment between its two ends now.
    void Fit();

    engine::Transform* From() const { return _from.Get(); }
    engine::Transform* To() const { return _to.Get(); }
    void SetEnds(engine::Transform* from, engine::Transform* to) {
        _from.Reset(from);
        _to.Reset(to);
    }
    void SetThickness(float thickness) { _thickness = thickness; }

    /// Content fields "_from", "_to" (objects in the same template, usually two rope points) and
    /// "_thickness" (world units, default 0.1).
    static void Describe(engine::TypeInfo<RopeSegment>& t);

protected:
    void LateUpdate() override;

private:
    engine::Ref<engine::Transform> _from;
    engine::Ref<engine::Transform> _to;
    float _thickness = 0.1f;
    bool warnedNoEnds_ = false;
};
