/*
 * Checks how a camera path turns a position in path units into a point, where whole units are
 * waypoints and fractions lie on the segment between two of them. Each test sets waypoints on a
 * path component and evaluates it directly; the world is never stepped, because evaluation depends
 * only on the path's settings and its object's transform. Open paths clamp units to their ends,
 * while looped ones wrap and gain a closing segment from the last waypoint to the first.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/vcam/camera_path.h"
#include "support/test_world.h"
#include "vcam_fixture.h"

using namespace engine;
using namespace engine::testing;

namespace {

using Interp = CameraPath::Interpolation;

// An L-shaped path: along +X, then along +Z.
const Vector3 kA(0, 0, 0), kB(4, 0, 0), kC(4, 0, 4);
// The mirrored waypoints an open path extends its ends with.
const Vector3 kBeforeA = 2.0f * kA - kB, kAfterC = 2.0f * kC - kB;

// Midpoint of a uniform Catmull-Rom segment from p1 to p2: (-p0 + 9 p1 + 9 p2 - p3) / 16.
Vector3 Mid(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3) {
    // The weights add up to 16, so four equal points give that point back. For the first open
    // segment the result is (2.25, 0, -0.25): the curve swings slightly outward before the corner
    // at B.
    return (-p0 + 9.0f * p1 + 9.0f * p2 - p3) / 16.0f;
}

struct PathCase {
    const char* name;
    Interp interp;
    bool looped;
    float units;
    Vector3 expected;
};
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

// An open path of three waypoints spans 0 to 2, a looped one 0 to 3. Wrapping shows in pairs of
// equal points: -0.5 + 3 = 2.5, so looped_wraps_below expects the same midpoint as
// looped_closing_segment. A loop takes its outer control points from real waypoints, so 3.5 wraps
// to 0.5 but uses C, not the mirrored point, before A.
const PathCase kPath[] = {
    {"cr_first_waypoint", Interp::CatmullRom, false, 0.0f, kA},
    {"cr_half", Interp::CatmullRom, false, 0.5f, Mid(kBeforeA, kA, kB, kC)},
    {"cr_second_waypoint", Interp::CatmullRom, false, 1.0f, kB},
    {"cr_one_and_a_half", Interp::CatmullRom, false, 1.5f, Mid(kA, kB, kC, kAfterC)},
    {"cr_last_waypoint", Interp::CatmullRom, false, 2.0f, kC},
    {"cr_clamped_below", Interp::CatmullRom, false, -1.0f, kA},
    {"cr_clamped_above", Interp::CatmullRom, false, 7.5f, kC},
    {"linear_half", Interp::Linear, false, 0.5f, {2, 0, 0}},
    {"linear_one_and_a_half", Interp::Linear, false, 1.5f, {4, 0, 2}},
    {"linear_quarter", Interp::Linear, false, 0.25f, {1, 0, 0}},
    {"linear_clamped_above", Interp::Linear, false, 2.5f, kC},
    {"looped_closing_segment", Interp::CatmullRom, true, 2.5f, Mid(kB, kC, kA, kB)},
    {"looped_full_turn_is_the_start", Interp::CatmullRom, true, 3.0f, kA},
    {"looped_wraps_above", Interp::CatmullRom, true, 3.5f, Mid(kC, kA, kB, kC)},
    {"looped_wraps_below", Interp::CatmullRom, true, -0.5f, Mid(kB, kC, kA, kB)},
    {"looped_linear_closing", Interp::Linear, true, 2.5f, {2, 0, 2}},
};

class PathEvaluate : public ::testing::TestWithParam<PathCase> {
protected:
    TestWorld tw;
};

TEST_P(PathEvaluate, PositionInPathUnits) {
    const PathCase& c = GetParam();
    CameraPath* path = tw.scene().CreateGameObject("Path")->AddComponent<CameraPath>();
    path->SetWaypoints({kA, kB, kC});
    path->SetInterpolation(c.interp);
    path->SetLooped(c.looped);
    ExpectNear3(path->EvaluateLocalPosition(c.units), c.expected, 1e-5f, c.name);
    // At the origin with no rotation, local and world agree.
    ExpectNear3(path->EvaluatePosition(c.units), c.expected, 1e-5f, c.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, PathEvaluate, ::testing::ValuesIn(kPath),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(CameraPath, WaypointsAreInThePathObjectsSpace) {
    TestWorld tw;
    GameObject* go = tw.scene().CreateGameObject("Path");
    go->transform().SetPosition({10, 2, 0});
    go->transform().SetEulerAngles({0, 90, 0});  // +X turns to -Z
    go->transform().SetLocalScale(Vector3(2));
    CameraPath* path = go->AddComponent<CameraPath>();
    path->SetWaypoints({kA, kB, kC});
    ExpectNear3(path->EvaluatePosition(0), Vector3(10, 2, 0), 1e-5f, "first waypoint");
    // Scale applies first, then rotation, then position: (4, 0, 0) doubles to (8, 0, 0), turns to
    // (0, 0, -8) and lands at (10, 2, -8).
    ExpectNear3(path->EvaluatePosition(1), Vector3(10, 2, -8), 1e-5f, "second waypoint");
    ExpectNear3(path->EvaluatePosition(2), Vector3(18, 2, -8), 1e-5f, "third waypoint");
}

TEST(CameraPath, RangeAndDegeneratePaths) {
    TestWorld tw;
    GameObject* go = tw.scene().CreateGameObject("Path");
    go->transform().SetPosition({1, 2, 3});
    CameraPath* path = go->AddComponent<CameraPath>();

    EXPECT_FLOAT_EQ(path->MaxUnit(), 0.0f);
    ExpectNear3(path->EvaluatePosition(0.7f), Vector3(1, 2, 3), 1e-6f, "empty path: its object's position");

    path->AddWaypoint({5, 0, 0});
    EXPECT_FLOAT_EQ(path->MaxUnit(), 0.0f);
    // With one waypoint there is no segment to interpolate, so units before, inside and past the
    // range must give that point, looped or not.
    for (float u : {-1.0f, 0.0f, 0.5f, 3.0f})
        ExpectNear3(path->EvaluateLocalPosition(u), Vector3(5, 0, 0), 1e-6f, "single waypoint");
    path->SetLooped(true);
    ExpectNear3(path->EvaluateLocalPosition(0.5f), Vector3(5, 0, 0), 1e-6f, "single looped waypoint");

    path->SetWaypoints({kA, kB, kC});
    // Looping counts the closing segment, so three waypoints give a range of 3 and 4.25 wraps to
    // 4.25 - 3 = 1.25. Once the loop is off, the range is 2 and the same input clamps to 2.
    EXPECT_FLOAT_EQ(path->MaxUnit(), 3.0f);
    EXPECT_FLOAT_EQ(path->NormalizeUnit(4.25f), 1.25f);
    path->SetLooped(false);
    EXPECT_FLOAT_EQ(path->MaxUnit(), 2.0f);
    EXPECT_FLOAT_EQ(path->NormalizeUnit(4.25f), 2.0f);
    EXPECT_FLOAT_EQ(path->NormalizeUnit(-0.5f), 0.0f);
}

TEST(CameraPath, TwoWaypointsRunStraight) {
    // Mirrored ends make a two-point spline a straight line at even speed.
    TestWorld tw;
    CameraPath* path = tw.scene().CreateGameObject("Path")->AddComponent<CameraPath>();
    path->SetWaypoints({{0, 0, 0}, {0, 0, 8}});
    // The mirrored ends are z = -8 and z = 16, which makes all four control points evenly spaced.
    // Uneven fractions such as 0.125, expected at z = 1, would reveal any easing along the
    // segment.
    for (float u : {0.0f, 0.125f, 0.5f, 0.9f, 1.0f})
        ExpectNear3(path->EvaluateLocalPosition(u), Vector3(0, 0, 8 * u), 1e-5f,
                    "units " + std::to_string(u));
}

}  // namespace
