// The chance rule and the vector and rotation helpers of the tools.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "game/tools/bool_extension.h"
#include "game/tools/quaternion3_extension.h"
#include "game/tools/vector3_extension.h"
#include "support/test_world.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

// --- the chance rule ------------------------------------------------------------------------

struct ChanceCase {
    int draw;
    float chance;
    bool passes;
};
void PrintTo(const ChanceCase& c, std::ostream* os) {
    *os << "draw " << c.draw << ", chance " << c.chance;
}

// The chance is compared unrounded: at 10.5 a draw of 10 passes and 11 fails, whereas rounding up
// to 11 would let both pass. A chance of 0 still passes on a draw of 0, -1 fails even there, and
// 150 passes at the highest draw.
const ChanceCase kChances[] = {
    {0, 0, true},    {1, 0, false},    {0, -1, false},    {25, 25, true},
    {26, 25, false}, {100, 100, true}, {100, 99, false},  {100, 150, true},
    {10, 10, true},  {11, 10, false},  {10, 10.5f, true}, {11, 10.5f, false},
};

class ChanceRule : public ::testing::TestWithParam<ChanceCase> {};

// Takes the draw as an argument, so the boundaries are tested without the random generator.
TEST_P(ChanceRule, PassesWhenTheDrawIsAtMostTheChance) {
    const ChanceCase& c = GetParam();
    EXPECT_EQ(BoolExtension::Passes(c.draw, c.chance), c.passes);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, ChanceRule, ::testing::ValuesIn(kChances));

TEST(BoolExtension, ProbabilityIsOneDrawFromZeroToAHundredInclusive) {
    engine::testing::TestWorld tw;
    bool sawZero = false, sawHundred = false;
    // Tries seeds until both ends of the range have turned up. Each end is one value in 101, so
    // the limit of 20000 seeds is far more than is normally needed.
    for (std::uint64_t seed = 1; seed <= 20000 && !(sawZero && sawHundred); ++seed) {
        engine::Random::Seed(seed);
        // The upper bound is exclusive, so 101 is what makes 100 a possible draw.
        const int draw = engine::Random::Range(0, 101);
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, 100);
        for (float chance : {-1.0f, 0.0f, 10.0f, 25.0f, 99.0f, 100.0f}) {
            // Seeding again replays the same draw inside Probability, so its answer can be
            // compared with the number already known.
            engine::Random::Seed(seed);
            ASSERT_EQ(BoolExtension::Probability(chance), static_cast<float>(draw) <= chance)
                << "seed " << seed << ", chance " << chance;
            // Exactly one draw was taken.
            const std::uint32_t next = engine::Random::NextUInt();
            // Replays the seed with exactly one Range call and compares the number that follows.
            // Had Probability drawn twice or not at all, the two sequences would be out of step
            // here.
            engine::Random::Seed(seed);
            engine::Random::Range(0, 101);
            ASSERT_EQ(engine::Random::NextUInt(), next);
        }
        if (draw == 0) {
            sawZero = true;  // the one draw on which 0 passes
            engine::Random::Seed(seed);
            EXPECT_TRUE(BoolExtension::Probability(0));
        }
        if (draw == 100) {
            sawHundred = true;  // the only draw that fails 99; 100 still passes
            engine::Random::Seed(seed);
            EXPECT_FALSE(BoolExtension::Probability(99));
            engine::Random::Seed(seed);
            EXPECT_TRUE(BoolExtension::Probability(100));
        }
    }
    // Together with the next line, shows that the loop ended because both ends were met and not
    // because the seeds ran out; otherwise the checks at 0 and 100 might never have run.
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawHundred);
}

// --- vectors --------------------------------------------------------------------------------

TEST(Vector3Extension, DirectionIsTheUnitVectorFromOnePointToTheOther) {
    struct Case {
        Vector3 from, to, expected;
    };
    // (3, 4, 0) has length 5 and gives (0.6, 0.8, 0). The second case has a distance of 5 along
    // -z, which must shrink to 1. Two equal points must give the zero vector instead of a division
    // by zero.
    for (const Case& c : {Case{{0, 0, 0}, {3, 4, 0}, {0.6f, 0.8f, 0}},
                          Case{{1, 1, 1}, {1, 1, -4}, {0, 0, -1}}, Case{{2, 2, 2}, {2, 2, 2}, {0, 0, 0}}}) {
        const Vector3 d = Vector3Extension::Direction(c.from, c.to);
        EXPECT_NEAR(d.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(d.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(d.z, c.expected.z, 1e-6f);
    }
}

TEST(Vector3Extension, MouseAsWorldPointUsesTheGivenDepth) {
    engine::testing::TestWorld tw;
    // Fixes the screen size so that (360, 640) is its exact centre, where the camera looks
    // straight ahead.
    tw.world().SetScreenSize(720, 1280);
    auto* camera = tw.scene().CreateGameObject("cam")->AddComponent<engine::Camera>();
    camera->transform().SetPosition(Vector3(1, 2, 3));
    // The centre point lies on the camera's axis, so a depth of 5 from z = 3 gives z = 8 with x
    // and y unchanged. The 99 in the mouse position must be ignored in favour of the given depth.
    const Vector3 p = Vector3Extension::GetMouseAsWorldPoint(Vector3(360, 640, 99), *camera, 5);
    EXPECT_NEAR(p.x, 1.0f, 1e-4f);
    EXPECT_NEAR(p.y, 2.0f, 1e-4f);
    EXPECT_NEAR(p.z, 8.0f, 1e-4f);
    // A corner of the screen, where x and y do depend on the depth; the camera's own conversion at
    // depth 5 serves as the reference.
    const Vector3 q = Vector3Extension::GetMouseAsWorldPoint(Vector3(0, 0, 0), *camera, 5);
    const Vector3 expected = camera->ScreenToWorldPoint(Vector3(0, 0, 5));
    EXPECT_NEAR(q.x, expected.x, 1e-5f);
    EXPECT_NEAR(q.y, expected.y, 1e-5f);
}

// --- rotations ------------------------------------------------------------------------------

float AngleBetween(const Quaternion& a, const Quaternion& b) {
    return engine::math::Angle(a, b);
}

struct LookCase {
    const char* name;
    Vector3 to, axis;
    // The fraction is the frame time times the speed, capped at 1: 0.05 * 10 = 0.5, 0.05 * 20 = 1,
    // and 0.05 * 400 = 20 counts as 1.
    float speed;      // with a 0.05 s frame
    Vector3 forward;  // of the look rotation
    float fraction;   // of the way from the current rotation
};
void PrintTo(const LookCase& c, std::ostream* os) {
    *os << c.name;
}

// The object stands at the origin, so the point itself is the direction. (10, 5, 0) has length
// 11.18 and gives (0.894, 0.447, 0); the axis (1, 0, 1) multiplies its height by 0 and leaves (1,
// 0, 0).
const LookCase kLooks[] = {
    {"all the way", {10, 5, 0}, {1, 1, 1}, 20, {0.894427f, 0.447214f, 0}, 1},
    {"beyond all the way is all the way", {10, 5, 0}, {1, 1, 1}, 400, {0.894427f, 0.447214f, 0}, 1},
    {"the axis masks the height out", {10, 5, 0}, {1, 0, 1}, 20, {1, 0, 0}, 1},
    {"half way", {0, 0, -10}, {1, 1, 1}, 10, {0, 0, -1}, 0.5f},
    {"no speed, no turn", {10, 0, 0}, {1, 1, 1}, 0, {1, 0, 0}, 0},
    {"a point on the transform: the identity", {0, 0, 0}, {1, 1, 1}, 20, {0, 0, 1}, 1},
};

class LookRotation : public ::testing::TestWithParam<LookCase> {};

// Checks the world and the local version on the same object. The two differ in the rotation they
// start from, not in the rotation they turn towards.
TEST_P(LookRotation, TurnsTheTransformsRotationTowardsThePointByDeltaTimeTimesSpeed) {
    const LookCase& c = GetParam();
    engine::testing::TestWorld tw;
    // One frame of 0.05 s sets the delta time that both helpers read.
    tw.Step(1, 0.05);
    engine::GameObject* parent = tw.scene().CreateGameObject("parent");
    // The turned parent makes the world and local rotations differ, so a helper that started from
    // the wrong one would fail.
    parent->transform().SetEulerAngles(Vector3(0, 30, 0));
    engine::GameObject* go = tw.scene().CreateGameObject("turned", &parent->transform());
    go->transform().SetLocalEulerAngles(Vector3(0, 10, 0));  // world yaw 40, local yaw 10
    const Quaternion look = engine::math::LookRotation(c.forward);

    const Quaternion world = Quaternion3Extension::LookRotation(go->transform(), c.to, c.axis, c.speed);
    const Quaternion from = go->transform().Rotation();
    const float total = AngleBetween(from, look);
    // The angle left and the angle covered add up to the total, so the result lies on the direct
    // way. Half way to -z, which is yaw 180, the start at yaw 40 gives a total of 140: 70 left and
    // 70 covered.
    EXPECT_NEAR(AngleBetween(world, look), total * (1.0f - c.fraction), 0.05f);
    EXPECT_NEAR(AngleBetween(world, from), total * c.fraction, 0.05f);
    EXPECT_EQ(go->transform().Rotation(), from);  // returned, not applied

    const Quaternion local = Quaternion3Extension::LocalLookRotation(go->transform(), c.to, c.axis, c.speed);
    const Quaternion localFrom = go->transform().LocalRotation();
    // Starts from the local yaw of 10, so the same half-way case has a total of 170 and leaves 85.
    const float localTotal = AngleBetween(localFrom, look);
    EXPECT_NEAR(AngleBetween(local, look), localTotal * (1.0f - c.fraction), 0.05f);
    // A blend of two quaternions is shorter than 1 unless it is normalized, and it would then no
    // longer be a pure rotation.
    EXPECT_NEAR(glm::length(local), 1.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, LookRotation, ::testing::ValuesIn(kLooks));

TEST(Quaternion3Extension, NlerpTakesTheShorterWay) {
    const Quaternion a = engine::math::Euler(0, 10, 0);
    // Negated, it has a negative dot product with a, so the blend has to flip one sign first.
    // Without the flip the halfway result would be yaw 210 instead of 30.
    const Quaternion b = -engine::math::Euler(0, 50, 0);  // the same rotation, other sign
    const Quaternion m = Quaternion3Extension::Nlerp(a, b, 0.5f);
    EXPECT_NEAR(engine::math::Angle(m, engine::math::Euler(0, 30, 0)), 0.0f, 0.05f);
}

}  // namespace
