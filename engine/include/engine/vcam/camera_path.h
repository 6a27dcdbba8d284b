// engine/vcam/camera_path.h — a path of waypoints that a virtual camera can travel along.
//
// Waypoints are positions in the local space of the path's object, so moving the object moves the
// path. Positions along the path are given in path units: 0 is the first waypoint, 1 the second,
// and so on; a fraction lies between two waypoints. An open path spans [0, count - 1] and clamps
// positions outside it; a looped one joins the last waypoint back to the first, spans [0, count)
// and wraps positions around it.
//
// Between waypoints the path is a uniform Catmull-Rom spline by default (it passes through every
// waypoint with a continuous tangent); the ends of an open path extend the first and last segments
// straight, as if mirrored waypoints lay beyond them. Linear interpolation is available for paths
// that should run straight from waypoint to waypoint. Nothing here runs per frame.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <class T>
class TypeInfo;

class CameraPath : public Component {
public:
    enum class Interpolation {
        CatmullRom,  // smooth through every waypoint (default)
        Linear,      // straight segments
    };

    CameraPath() = default;

    /// Waypoint positions in this object's local space.
    const std::vector<Vector3>& Waypoints() const { return waypoints_; }
    void SetWaypoints(std::vector<Vector3> waypoints) { waypoints_ = std::move(waypoints); }
    void AddWaypoint(const Vector3& localPosition) { waypoints_.push_back(localPosition); }

    bool Looped() const { return looped_; }
    void SetLooped(bool looped) { looped_ = looped; }
    Interpolation GetInterpolation() const { return interpolation_; }
    void SetInterpolation(Interpolation interpolation) { interpolation_ = interpolation; }

    /// Largest path position: count - 1 when open, count when looped (0 for an empty path).
    float MaxUnit() const;
    /// `units` clamped into an open path's range or wrapped into a looped path's [0, count).
    float NormalizeUnit(float units) const;
    /// The point at `units` in this object's local space (the origin for an empty path).
    Vector3 EvaluateLocalPosition(float units) const;
    /// The point at `units` in world space.
    Vector3 EvaluatePosition(float units) const;

    /// Content fields "waypoints", "looped", "interpolation" (catmullRom, linear).
    static void Describe(TypeInfo<CameraPath>& t);

private:
    std::vector<Vector3> waypoints_;
    bool looped_ = false;
    Interpolation interpolation_ = Interpolation::CatmullRom;
};

}  // namespace engine
