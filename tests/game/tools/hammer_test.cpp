// The hammer: the sound index's wrap, usable only while CanDragged, the glide to the striking
// pose, one strike per new press with its timing, sound, nail push and haptic.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/services/haptics.h"
#include "game/stages/shoe_fixture.h"
#include "game/tools/hammer.h"

namespace {

using engine::Vector3;
using shoe_test::ShoeOptions;
using shoe_test::ShoeWorld;

/// A world without a stage whose hammer is driven onto nail 0 every frame; strikes are counted.
struct HammerWorld {
    // The first frame runs before the drive callback is registered, so no glide has happened yet
    // when a test begins. Both lambdas capture this, so a HammerWorld must stay at one address;
    // nail and onEnd are read afresh each frame.
    HammerWorld() : w(ShoeOptions{false}) {
        w.tw.Step();
        nail = w.Nail(0);
        w.Drive([this] { w.hammer->DriveIn(nail, onEnd); });
    }
    int Blows() const { return w.audio->StartCount("blow"); }

    ShoeWorld w;
    engine::Transform* nail = nullptr;
    int ends = 0;
    engine::Action<> onEnd{[this] { ++ends; }};
};

// Only 3 becomes 0. The rows for 4, 6 and -1 rule out a modulo or a clamp: 4 modulo 3 would store
// 1, and 6 would store 0.
struct WrapCase {
    int written, stored;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of WrapCase.
void PrintTo(const WrapCase& c, std::ostream* os) {
    *os << c.written;
}
class HammerCount : public ::testing::TestWithParam<WrapCase> {};

TEST_P(HammerCount, WritingThreeStoresZeroAnythingElseAsIs) {
    Hammer hammer;
    hammer.SetHammeringCount(GetParam().written);
    EXPECT_EQ(hammer.HammeringCount(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Table, HammerCount,
                         ::testing::Values(WrapCase{3, 0}, WrapCase{4, 4}, WrapCase{2, 2}, WrapCase{6, 6},
                                           WrapCase{-1, -1}));

TEST(Hammer, NotUsableDoesNothingNeitherGlideNorCameraNorStrike) {
    HammerWorld h;
    // The other tests strike or glide without enabling the hammer first, as it starts out usable
    // in this world.
    h.w.hammer->SetCanDragged(false);
    const Vector3 at = h.w.hammer->transform().Position();
    h.w.Tap();
    h.w.tw.RunFor(1.0);
    EXPECT_EQ(h.w.hammer->transform().Position(), at);
    EXPECT_EQ(h.w.playCam->Follow(), nullptr);
    EXPECT_EQ(h.ends, 0);
    EXPECT_EQ(h.Blows(), 0);
}

TEST(Hammer, GlidesASixthOfTheGapPerFrameToBelowAndBehindTheNailWhichTheCameraFollows) {
    HammerWorld h;
    const Vector3 pose = h.nail->Position() + Vector3(0, -Hammer::kBelowNail, -Hammer::kBehindNail);
    const float before = engine::math::Distance(h.w.hammer->transform().Position(), pose);
    h.w.tw.Step();
    const float after = engine::math::Distance(h.w.hammer->transform().Position(), pose);
    // At 1/60 s a frame the hammer covers 10/60 of what remains, so 5/6 of the gap is left. The
    // division needs a starting gap above zero.
    EXPECT_NEAR(after / before, 1.0f - 10.0f / 60.0f, 1e-4f);
    EXPECT_EQ(h.w.playCam->Follow(), h.nail);
    EXPECT_EQ(h.w.playCam->LookAt(), h.nail);
    // After 120 frames (5/6)^120 of the gap is left, far below the tolerance.
    h.w.tw.RunFor(2.0);
    EXPECT_LT(engine::math::Distance(h.w.hammer->transform().Position(), pose), 1e-3f);
}

TEST(Hammer, AStrikeWindsUpBlowsPushesTheNailAndReturnsInFiftyFiveHundredthsOfASecond) {
    HammerWorld h;
    h.w.tw.RunFor(2.0);  // at the striking pose
    const float z0 = h.w.hammer->transform().EulerAngles().z;
    const float nailY = h.nail->LocalPosition().y;
    // The pointer is never lifted, so this also shows that one held press gives a single strike.
    h.w.Input().PointerDown({100, 100});  // anywhere on the screen
    h.w.tw.Step();
    ASSERT_TRUE(h.w.hammer->DrivingIn());

    std::vector<float> z;  // the hammer's z angle relative to the press, per frame
    // -1 means not seen yet; an event that never comes fails the frame checks below.
    int soundFrame = -1, hapticFrame = -1, endFrame = -1;
    for (int f = 1; f <= 40 && endFrame < 0; ++f) {
        h.w.tw.Step();
        float d = h.w.hammer->transform().EulerAngles().z - z0;
        // Brings the difference into -180 to 180: from a start of 2, a reading of 354 gives 352,
        // which becomes -8.
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        z.push_back(d);
        if (soundFrame < 0 && h.Blows() > 0) soundFrame = f;
        if (hapticFrame < 0 && h.w.tw.haptics().PlayCount(engine::HapticPreset::LightImpact) > 0)
            hapticFrame = f;
        // Checked after the angle is stored, so the last entry of z belongs to the frame in which
        // onEnd ran.
        if (h.ends > 0) endFrame = f;
    }
    // The press frame counts as 1/60 s of the wind-up; every chained tween starts a frame later.
    EXPECT_NEAR(soundFrame, 11, 1) << "the blow sounds as the 0.2 s wind-up ends";
    // 0.3 s is 18 frames; one is spent on the press frame and one is added by the chained tween.
    EXPECT_NEAR(hapticFrame, 18, 2) << "the haptic at the end of the 0.1 s blow";
    EXPECT_NEAR(endFrame, 33, 2) << "onEnd 0.55 s after the press";
    float top = -1000, bottom = 1000;
    for (float d : z) {
        top = std::max(top, d);
        bottom = std::min(bottom, d);
    }
    EXPECT_NEAR(top, 16.0f, 0.01f);
    EXPECT_NEAR(bottom, -8.0f, 0.01f);
    EXPECT_NEAR(z.back(), 0.0f, 1e-3f) << "back to the angle of the press";
    EXPECT_FALSE(h.w.hammer->DrivingIn());
    EXPECT_EQ(h.ends, 1);
    EXPECT_NEAR(h.nail->LocalPosition().y, nailY + Hammer::kNailPush, 1e-5f);
    EXPECT_EQ(h.w.tw.haptics().PlayCount(engine::HapticPreset::LightImpact), 1);
}

TEST(Hammer, PressesDuringAStrikeAndAHeldPointerStrikeNoMore) {
    HammerWorld h;
    h.w.Tap();
    h.w.tw.RunFor(0.1);
    // This press falls in the wind-up and the next one in the return, and neither is queued: by
    // the end of the wait a second strike would have shown in the counts.
    h.w.Tap();  // 0.13 s after the first press
    h.w.tw.RunFor(0.2);
    h.w.Tap();  // 0.37 s
    h.w.tw.RunFor(0.4);
    EXPECT_EQ(h.ends, 1);
    EXPECT_EQ(h.Blows(), 1);

    h.w.Input().PointerDown({360, 640});  // held for two strikes' time
    // 1.2 s exceeds two strikes of 0.55 s, so a hammer that repeated while held would reach three
    // ends.
    h.w.tw.RunFor(1.2);
    EXPECT_EQ(h.ends, 2);
    h.w.Input().PointerUp({360, 640});
    // Gives the release a frame of its own, so that the next tap counts as a new press.
    h.w.tw.Step();
    h.w.Tap();
    h.w.tw.RunFor(0.6);
    EXPECT_EQ(h.ends, 3) << "each strike needs a new press";
}

TEST(Hammer, APressInTheFrameItBecomesUsableStrikesAtOnce) {
    HammerWorld h;
    h.w.hammer->SetCanDragged(false);
    h.w.tw.Step();
    h.w.Input().PointerDown({360, 640});
    // Set after the press but before the frame runs, so the hammer meets both at once. It strikes
    // without waiting for the glide to finish.
    h.w.hammer->SetCanDragged(true);
    h.w.tw.Step();
    EXPECT_TRUE(h.w.hammer->DrivingIn());
}

TEST(Hammer, AStrikeRunningWhenItBecomesUnusableStillEnds) {
    HammerWorld h;
    h.w.Tap();
    // CanDragged gates the start of a strike, not its progress: the one begun by the tap still
    // reaches onEnd.
    h.w.hammer->SetCanDragged(false);
    h.w.tw.RunFor(0.6);
    EXPECT_EQ(h.ends, 1);
    EXPECT_FALSE(h.w.hammer->DrivingIn());
}

TEST(HammerMended, WithoutSettingsOrANailItIsSilentOrIdleAndSaysSoOnce) {
    ShoeWorld w(ShoeOptions{false});
    w.hammer->SetSettings(nullptr);
    w.tw.Step();
    int ends = 0;
    engine::Transform* nail = nullptr;
    // nail is captured by reference, so assigning it later changes what the next frame drives in.
    w.Drive([&] { w.hammer->DriveIn(nail, [&] { ++ends; }); });
    w.Tap();
    w.tw.RunFor(0.6);
    EXPECT_EQ(ends, 0);
    // The null nail is passed in every frame, yet it is logged once.
    EXPECT_EQ(w.tw.log().Count("the hammer has no nail to drive in"), 1);
    nail = w.Nail(1);
    w.Tap();
    w.tw.RunFor(0.6);
    EXPECT_EQ(ends, 1) << "a silent strike still counts";
    EXPECT_EQ(w.tw.log().Count("the hammer has no settings or sound set"), 1);
}

}  // namespace
