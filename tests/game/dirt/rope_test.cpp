// The hose's rope: segment lengths, one constraint pass next to a locked point, zero-length
// segments, damping and gravity in the integration, the start-up relaxation and its timing, the
// drawn segments, and ropes with missing points.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "game/dirt/rope.h"
#include "game/dirt/rope_point.h"
#include "game/dirt/rope_segment.h"
#include "support/test_world.h"

namespace {

using engine::Vector3;

constexpr float kDt = 1.0f / 60.0f;

/// A rope object with one Point child per given position (locked where asked), not yet started:
/// the rope's object is created inactive so that the test sets the fields first.
struct RopeWorld {
    engine::testing::TestWorld tw;
    engine::GameObject* object = nullptr;
    Rope* rope = nullptr;
    std::vector<Point*> points;

    explicit RopeWorld(const std::vector<Vector3>& at, const std::vector<bool>& locked = {}) {
        object = tw.scene().CreateGameObject("Hose");
        object->SetActive(false);
        rope = object->AddComponent<Rope>();
        for (std::size_t i = 0; i < at.size(); ++i) {
            engine::GameObject* go =
                tw.scene().CreateGameObject("P" + std::to_string(i), &object->transform());
            Point* p = go->AddComponent<Point>();
            p->locked = i < locked.size() && locked[i];
            go->transform().SetPosition(at[i]);
            points.push_back(p);
            rope->points.emplace_back(p);
        }
        rope->GravityScale = Vector3(0.0f);
    }
    /// Activates the rope and runs its first frame (start-up, then one Update step).
    void Begin() {
        object->SetActive(true);
        tw.Step();
    }
    Vector3 At(std::size_t i) const { return points[i]->position(); }
    /// Puts point i at `p` at rest (no carried-over motion).
    void Place(std::size_t i, const Vector3& p) {
        points[i]->SetPosition(p);
        points[i]->prevPosition = p;
    }
};

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// --- segment length -----------------------------------------------------------------------------

struct LengthCase {
    const char* name;
    int count;
    float spacing;  // between neighbours along x
    bool fixed;
    float ropeLength;
    float ratio;
    float expected;
};
void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.name;
}

class RopeLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(RopeLength, DividesByTheNumberOfPointsNotOfSegments) {
    const LengthCase& c = GetParam();
    std::vector<Vector3> at;
    for (int i = 0; i < c.count; ++i) at.emplace_back(c.spacing * static_cast<float>(i), 0.0f, 0.0f);
    RopeWorld w(at);
    w.rope->FixedLenght = c.fixed;
    w.rope->RopeLenght = c.ropeLength;
    w.rope->LenghtRatio = c.ratio;
    EXPECT_FLOAT_EQ(w.rope->Lenght(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RopeLength,
    ::testing::Values(LengthCase{"fixed: 5 points, length 2", 5, 1.0f, true, 2.0f, 7.0f, 0.4f},
                      LengthCase{"ends 4 apart, 5 points, ratio 1", 5, 1.0f, false, 2.0f, 1.0f, 0.8f},
                      LengthCase{"ends 4 apart, 5 points, ratio 1.5", 5, 1.0f, false, 0.0f, 1.5f, 1.2f},
                      LengthCase{"no points", 0, 1.0f, true, 2.0f, 1.0f, 0.0f}));

TEST(RopeLengthChain, AFixedChainOfFiveRestsAtFourFifthsOfItsLength) {
    RopeWorld w({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, {true});
    w.rope->FixedLenght = true;
    w.rope->RopeLenght = 2.0f;
    w.rope->NumIteraion = 20;
    w.Begin();
    float total = 0.0f;
    for (std::size_t i = 0; i + 1 < w.points.size(); ++i) {
        const float segment = engine::math::Distance(w.At(i), w.At(i + 1));
        EXPECT_NEAR(segment, 0.4f, 1e-4f) << "segment " << i;
        total += segment;
    }
    EXPECT_NEAR(total, 1.6f, 1e-3f);
    EXPECT_EQ(w.At(0), Vector3(0, 0, 0)) << "the locked point never moves";
}

// --- one constraint pass ------------------------------------------------------------------------

TEST(RopeConstraint, AFreePointNextToALockedOneHalvesItsErrorPerPass) {
    // Two points, the first locked; segment length 0.8 / 2 = 0.4. No gravity, no damping left.
    RopeWorld w({{0, 0, 0}, {0.4f, 0, 0}}, {true});
    w.rope->FixedLenght = true;
    w.rope->RopeLenght = 0.8f;
    w.rope->Smooth = 1.0f;
    w.rope->NumIteraion = 1;
    w.Begin();
    w.Place(1, Vector3(0, -1, 0));  // pulled to distance 1 straight below
    const float expected[] = {0.7f, 0.55f, 0.475f, 0.4375f};
    for (float distance : expected) {
        w.tw.Step();  // one Update: integration (nothing to carry), one pass
        EXPECT_NEAR(w.At(1).y, -distance, 1e-5f);
        EXPECT_NEAR(w.At(1).x, 0.0f, 1e-6f);
    }
    EXPECT_EQ(w.At(0), Vector3(0, 0, 0));
    EXPECT_LT(engine::math::Distance(w.points[1]->direction(), Vector3(0, -1, 0)), 1e-5f)
        << "the free point's up axis points from the locked one towards it";
}

TEST(RopeConstraint, LaterSegmentsSeeThePointsMovedEarlierInThePass) {
    // Three free points in a row, spacing 1, segment length 0.5 (1.5 / 3): the first segment
    // pulls its ends to the midpoint ±0.25, then the second works from the moved middle point.
    RopeWorld w({{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}});
    w.rope->FixedLenght = true;
    w.rope->RopeLenght = 1.5f;
    w.rope->Smooth = 1.0f;
    w.rope->NumIteraion = 1;
    w.Begin();
    w.Place(0, {-1, 0, 0});
    w.Place(1, {0, 0, 0});
    w.Place(2, {1, 0, 0});
    w.tw.Step();
    // Segment 0: midpoint -0.5 -> points at -0.75 and -0.25. Segment 1 from -0.25 and 1:
    // midpoint 0.375 -> points at 0.125 and 0.625.
    EXPECT_NEAR(w.At(0).x, -0.75f, 1e-5f);
    EXPECT_NEAR(w.At(1).x, 0.125f, 1e-5f);
    EXPECT_NEAR(w.At(2).x, 0.625f, 1e-5f);
}

TEST(RopeConstraint, TwoPointsAtOnePlaceStayThereAndKeepTheirFacing) {
    RopeWorld w({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}});
    w.rope->FixedLenght = true;
    w.rope->RopeLenght = 3.0f;
    w.rope->Smooth = 1.0f;
    w.rope->NumIteraion = 0;
    w.Begin();
    // Points 1 and 2 together at (2, 0, 0); the last one turned to a known facing.
    w.Place(0, {0, 0, 0});
    w.Place(1, {2, 0, 0});
    w.Place(2, {2, 0, 0});
    w.points[0]->locked = true;
    w.points[1]->locked = true;
    const engine::Quaternion facing = engine::math::Euler(10, 20, 30);
    w.points[2]->transform().SetRotation(facing);
    w.rope->NumIteraion = 1;
    // Segment 1 has no direction: the free end goes to the midpoint (where it is) and keeps its
    // facing; the last point then faces along First -> Last.
    w.tw.Step();
    EXPECT_TRUE(Finite(w.At(2)));
    EXPECT_LT(engine::math::Distance(w.At(2), Vector3(2, 0, 0)), 1e-6f);
    EXPECT_LT(engine::math::Distance(w.points[2]->direction(), Vector3(1, 0, 0)), 1e-5f);

    // First and last together too: no direction anywhere, so nothing turns.
    w.points[0]->locked = false;
    w.Place(0, {2, 0, 0});
    w.points[2]->transform().SetRotation(facing);
    w.tw.Step();
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(Finite(w.At(i)));
        EXPECT_LT(engine::math::Distance(w.At(i), Vector3(2, 0, 0)), 1e-6f) << "point " << i;
    }
    EXPECT_LT(engine::math::Angle(w.points[2]->transform().Rotation(), facing), 0.01f);
}

// --- integration --------------------------------------------------------------------------------

struct SmoothCase {
    float smooth;
    float kept;  // share of the carried-over motion that remains
};
void PrintTo(const SmoothCase& c, std::ostream* os) {
    *os << "Smooth " << c.smooth;
}

class RopeSmooth : public ::testing::TestWithParam<SmoothCase> {};

TEST_P(RopeSmooth, DampsTheCarriedOverMotionClampedToZeroToOne) {
    // A free point hanging from a locked one, no constraint passes: it only swings and falls.
    RopeWorld w({{0, 0, 0}, {0, -1, 0}}, {true});
    w.rope->Smooth = GetParam().smooth;
    w.rope->GravityScale = Vector3(0, -6, 0);
    w.Begin();
    const Vector3 p(0.5f, -1, 0), motion(0.03f, 0, 0.01f);
    w.points[1]->SetPosition(p);
    w.points[1]->prevPosition = p - motion;
    w.tw.Step();
    const Vector3 expected = p + motion * GetParam().kept + Vector3(0, -6, 0) * kDt * kDt;
    EXPECT_LT(engine::math::Distance(w.At(1), expected), 1e-6f);
    EXPECT_LT(engine::math::Distance(w.points[1]->prevPosition, p), 1e-7f);
}

INSTANTIATE_TEST_SUITE_P(Table, RopeSmooth,
                         ::testing::Values(SmoothCase{-1.0f, 1.0f}, SmoothCase{0.0f, 1.0f},
                                           SmoothCase{0.25f, 0.75f}, SmoothCase{1.0f, 0.0f},
                                           SmoothCase{3.0f, 0.0f}));

TEST(RopeGravity, TheEnginesGravityIsDroppedAtStartUpForGravityScale) {
    RopeWorld w({{0, 0, 0}, {0, -1, 0}}, {true});
    w.rope->UseUniyGravity = true;
    w.rope->GravityScale = Vector3(0, -2, 0);
    w.rope->Smooth = 1.0f;
    EXPECT_EQ(w.rope->Gravity(), engine::Physics::Gravity()) << "before start-up";
    w.Begin();
    EXPECT_FALSE(w.rope->UseUniyGravity);
    w.Place(1, {0, -1, 0});
    w.tw.Step();
    EXPECT_NEAR(w.At(1).y, -1.0f - 2.0f * kDt * kDt, 1e-6f);
}

// --- start-up and the frames ---------------------------------------------------------------------

TEST(RopeStartUp, NothingMovesUntilTheFirstActiveFrameThenTheChainIsRelaxed) {
    RopeWorld w({{0, 0, 0}, {0, -3, 0}, {0, -3.5f, 0}}, {true});
    w.rope->FixedLenght = true;
    w.rope->RopeLenght = 3.0f;  // segments of 1
    w.rope->NumIteraion = 0;    // only the start-up relaxation holds it together
    w.rope->Smooth = 1.0f;
    w.tw.Step(3);  // hidden: no start-up
    w.rope->Simulate();
    EXPECT_FALSE(w.rope->CanSimulate());
    EXPECT_EQ(w.At(1), Vector3(0, -3, 0));

    w.Begin();
    EXPECT_TRUE(w.rope->CanSimulate());
    EXPECT_NEAR(engine::math::Distance(w.At(0), w.At(1)), 1.0f, 1e-3f);
    EXPECT_NEAR(engine::math::Distance(w.At(1), w.At(2)), 1.0f, 1e-3f);
    for (std::size_t i = 1; i < 3; ++i)
        EXPECT_LT(engine::math::Distance(w.points[i]->prevPosition, w.At(i)), 1e-6f)
            << "no motion is carried over from the relaxation";
}

TEST(RopeStartUp, HidingTheRopePausesItAndShowingItGoesOn) {
    RopeWorld w({{0, 0, 0}, {0, -1, 0}}, {true});
    w.rope->GravityScale = Vector3(0, -10, 0);
    w.Begin();
    w.tw.Step(5);
    const Vector3 before = w.At(1);
    const Vector3 velocity = before - w.points[1]->prevPosition;
    w.object->SetActive(false);
    w.tw.Step(10);
    EXPECT_EQ(w.At(1), before);
    w.object->SetActive(true);
    w.tw.Step();
    EXPECT_LT(engine::math::Distance(w.At(1), before + velocity + Vector3(0, -10, 0) * kDt * kDt), 1e-5f)
        << "continues from the stored previous position";
}

// --- missing points -----------------------------------------------------------------------------

TEST(RopeMended, FewerThanTwoPointsOrADestroyedOneNeitherCrashNorStaySilent) {
    {
        RopeWorld w({});
        w.Begin();
        w.tw.Step(3);
        EXPECT_EQ(w.rope->First(), nullptr);
        EXPECT_EQ(w.tw.log().Count("fewer than two points"), 1);
    }
    {
        RopeWorld w({{0, 5, 0}});
        w.rope->GravityScale = Vector3(0, -1, 0);
        w.Begin();
        EXPECT_LT(w.At(0).y, 5.0f) << "a lone free point still falls";
        EXPECT_TRUE(Finite(w.At(0)));
        EXPECT_EQ(w.tw.log().Count("fewer than two points"), 1);
    }
    {
        RopeWorld w({{0, 0, 0}, {0, -1, 0}, {0, -2, 0}, {0, -3, 0}}, {true});
        w.rope->FixedLenght = true;
        w.rope->RopeLenght = 4.0f;
        w.rope->NumIteraion = 5;
        w.rope->GravityScale = Vector3(0, -10, 0);
        w.Begin();
        engine::DestroyImmediate(&w.points[1]->gameObject());
        w.tw.Step(30);
        EXPECT_TRUE(Finite(w.At(2)));
        EXPECT_TRUE(Finite(w.At(3)));
        EXPECT_NEAR(engine::math::Distance(w.At(2), w.At(3)), 1.0f, 0.05f) << "the segments left still hold";
        EXPECT_EQ(w.tw.log().Count("fewer than two points"), 0);
    }
}

// --- drawn segments -----------------------------------------------------------------------------

TEST(RopeSegmentFit, StretchesBetweenItsEndsUnderAScaledParent) {
    engine::testing::TestWorld tw;
    engine::GameObject* a = tw.scene().CreateGameObject("A");
    engine::GameObject* b = tw.scene().CreateGameObject("B");
    engine::GameObject* holder = tw.scene().CreateGameObject("Holder");
    holder->transform().SetLocalScale(Vector3(2.0f));
    RopeSegment* segment =
        tw.scene().CreateGameObject("Segment", &holder->transform())->AddComponent<RopeSegment>();
    segment->SetEnds(&a->transform(), &b->transform());
    segment->SetThickness(0.2f);
    a->transform().SetPosition({1, 2, 3});
    b->transform().SetPosition({1, 2, 6});
    tw.Step();  // LateUpdate fits it
    const engine::Transform& t = segment->transform();
    EXPECT_LT(engine::math::Distance(t.Position(), Vector3(1, 2, 4.5f)), 1e-5f);
    EXPECT_LT(engine::math::Distance(t.Up(), Vector3(0, 0, 1)), 1e-5f);
    EXPECT_LT(engine::math::Distance(t.LossyScale(), Vector3(0.2f, 3.0f, 0.2f)), 1e-5f);

    // Ends at one place: no length, and the facing stays.
    const engine::Quaternion facing = t.Rotation();
    b->transform().SetPosition({1, 2, 3});
    tw.Step();
    EXPECT_NEAR(t.LossyScale().y, 0.0f, 1e-6f);
    EXPECT_LT(engine::math::Angle(t.Rotation(), facing), 0.01f);

    // A missing end: it stays, and says so once.
    engine::DestroyImmediate(a);
    tw.Step(3);
    EXPECT_EQ(tw.log().Count("misses an end"), 1);
}

}  // namespace
