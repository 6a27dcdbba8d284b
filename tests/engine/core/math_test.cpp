/*
 * Pins down the conventions of the math helpers: rotation order, which way a positive angle turns,
 * the range angles are read back in and how close two vectors count as equal. Euler angles run
 * through a table of cases, while the other tests use a few vectors, bounds or numbers. Angles are
 * in degrees and forward is +Z throughout.
 */
#include <gtest/gtest.h>

#include "engine/core/math.h"

using namespace engine;

namespace {

struct EulerCase {
    Vector3 in;
    Vector3 expectedRead;
};

class EulerRoundTrip : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTrip, ReadsBackInZeroTo360AndRebuildsTheSameRotation) {
    const auto& c = GetParam();
    Quaternion q = math::Euler(c.in);
    Vector3 read = math::EulerAngles(q);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(read[i], 0.0f);
        EXPECT_LT(read[i], 360.0f);
        EXPECT_NEAR(read[i], c.expectedRead[i], 1e-2f) << "axis " << i;
    }
    // Several angle triples can describe one rotation, so the angles read are also turned back
    // into a rotation and compared.
    EXPECT_LT(math::Angle(q, math::Euler(read)), 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(
    Math, EulerRoundTrip,
    ::testing::Values(EulerCase{{0, 0, 0}, {0, 0, 0}}, EulerCase{{-30, 0, 0}, {330, 0, 0}},
                      EulerCase{{10, 20, 30}, {10, 20, 30}}, EulerCase{{0, 720, 0}, {0, 0, 0}},
                      EulerCase{{0, -90, 0}, {0, 270, 0}}, EulerCase{{45, 350, 10}, {45, 350, 10}},
                      EulerCase{{90, 0, 0}, {90, 0, 0}}));

TEST(Math, EulerAppliesZThenXThenY) {
    // Z first turns right into up, X then pitches, Y then yaws.
    Quaternion q = math::Euler(0, 90, 90);
    // Z turns right into up, which the yaw leaves alone. Yawing first would give (0, 0, -1), which
    // Z leaves alone, and y would be 0.
    Vector3 right = q * Vector3(1, 0, 0);
    EXPECT_NEAR(right.y, 1.0f, 1e-5f);
    Vector3 fwd = math::Euler(0, 90, 0) * Vector3(0, 0, 1);
    EXPECT_NEAR(fwd.x, 1.0f, 1e-5f);
    Vector3 down = math::Euler(90, 0, 0) * Vector3(0, 0, 1);
    EXPECT_NEAR(down.y, -1.0f, 1e-5f);
}

TEST(Math, VectorEqualityThreshold) {
    EXPECT_TRUE(math::ApproxEqual(Vector3(1, 2, 3), Vector3(1, 2, 3.000005f)));
    EXPECT_FALSE(math::ApproxEqual(Vector3(1, 2, 3), Vector3(1, 2, 3.0001f)));
}

TEST(Math, LookAndFromToRotations) {
    Quaternion q = math::LookRotation({1, 0, 0});
    Vector3 f = q * Vector3(0, 0, 1);
    EXPECT_NEAR(f.x, 1.0f, 1e-5f);
    Vector3 up = q * Vector3(0, 1, 0);
    EXPECT_NEAR(up.y, 1.0f, 1e-5f);
    // The second target points exactly opposite to +Z, where many axes fit the half turn, so just
    // the landing point is compared.
    for (Vector3 to : {Vector3(0, 1, 0), Vector3(0, 0, -1), Vector3(1, 1, 0)}) {
        Vector3 r = math::FromToRotation({0, 0, 1}, to) * Vector3(0, 0, 1);
        EXPECT_LT(math::Distance(r, math::Normalized(to)), 1e-4f);
    }
}

TEST(Math, BoundsTransformedContainsTransformedCorners) {
    Bounds b(Vector3(1, 0, 0), Vector3(2, 2, 2));
    Matrix4x4 m = math::TRS({0, 5, 0}, math::Euler(0, 45, 0), {1, 2, 1});
    Bounds t = b.Transformed(m);
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose max or min on x, y and z: 5 is max, min, max.
        Vector3 corner(i & 1 ? b.Max().x : b.Min().x, i & 2 ? b.Max().y : b.Min().y,
                       i & 4 ? b.Max().z : b.Min().z);
        Vector3 p = math::MultiplyPoint(m, corner);
        EXPECT_TRUE(Bounds(t.center, t.Size() + Vector3(1e-4f)).Contains(p));
    }
}

TEST(Math, ScalarHelpers) {
    EXPECT_FLOAT_EQ(math::DeltaAngle(350, 10), 20);
    // The sign gives the shorter way round: -20, not 340.
    EXPECT_FLOAT_EQ(math::DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(math::Repeat(-30, 360), 330);
    // An empty range answers 0 instead of dividing by zero.
    EXPECT_FLOAT_EQ(math::InverseLerp(2, 2, 5), 0);
    EXPECT_FLOAT_EQ(math::MoveTowards(0, 10, 3), 3);
}

}  // namespace
