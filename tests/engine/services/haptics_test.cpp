/*
 * Checks the haptic presets and the path from the static Haptics calls to a device. Those calls go
 * to the current world's HapticsService, which passes them to its installed device unless it is
 * switched off. The tests install a RecordingHapticDevice and compare its list of calls, so order
 * and number both count.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/services/haptics.h"
#include "support/test_world.h"

using namespace engine;
using namespace engine::testing;
using Call = RecordingHapticDevice::Call;

namespace {

TEST(HapticPreset, StoredIntegersMapToPresets) {
    const struct {
        int value;
        HapticPreset preset;
        const char* name;
    } cases[] = {
        {0, HapticPreset::Selection, "Selection"},     {1, HapticPreset::Success, "Success"},
        {2, HapticPreset::Warning, "Warning"},         {3, HapticPreset::Failure, "Failure"},
        {4, HapticPreset::LightImpact, "LightImpact"}, {5, HapticPreset::MediumImpact, "MediumImpact"},
        {6, HapticPreset::HeavyImpact, "HeavyImpact"}, {7, HapticPreset::RigidImpact, "RigidImpact"},
        {8, HapticPreset::SoftImpact, "SoftImpact"},   {9, HapticPreset::None, "None"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HapticPreset p = HapticPreset::None;
        ASSERT_TRUE(HapticPresetFromInt(c.value, p));
        EXPECT_EQ(p, c.preset);
        EXPECT_STREQ(HapticPresetName(p), c.name);
    }
    // The values just outside the range, -1 and 10, must be refused. The output starts as Warning
    // to show that a refusal leaves it untouched.
    for (int bad : {-1, 10, 1000}) {
        HapticPreset p = HapticPreset::Warning;
        EXPECT_FALSE(HapticPresetFromInt(bad, p)) << bad;
        EXPECT_EQ(p, HapticPreset::Warning) << bad;
    }
}

TEST(Haptics, FacadeReachesTheInstalledDeviceInOrder) {
    World world;  // the defaults, not the test fixture's recorders
    HapticsService& service = world.Service<HapticsService>();
    EXPECT_NE(dynamic_cast<NullHapticDevice*>(&service.Device()), nullptr);  // nothing vibrates by default
    Haptics::Play(HapticPreset::Selection);                                  // goes nowhere, harmlessly

    // The service owns the recorder from here on. The reference stays usable only while this
    // device is installed.
    auto& rec = service.SetDevice(std::make_unique<RecordingHapticDevice>());
    Haptics::Play(HapticPreset::HeavyImpact);
    Haptics::Play(HapticPreset::Selection);
    Haptics::StopAll();
    Haptics::Play(HapticPreset::HeavyImpact);
    // None is passed on like any other preset, so it appears as a Play call in the list. The None
    // in a StopAll entry is only a filler.
    Haptics::Play(HapticPreset::None);
    EXPECT_EQ(rec.Calls(), (std::vector<Call>{{Call::Kind::Play, HapticPreset::HeavyImpact},
                                              {Call::Kind::Play, HapticPreset::Selection},
                                              {Call::Kind::StopAll, HapticPreset::None},
                                              {Call::Kind::Play, HapticPreset::HeavyImpact},
                                              {Call::Kind::Play, HapticPreset::None}}));
    EXPECT_EQ(rec.PlayCount(HapticPreset::HeavyImpact), 2);
    EXPECT_EQ(rec.PlayCount(HapticPreset::Failure), 0);
    EXPECT_EQ(rec.StopAllCount(), 1);
}

TEST(Haptics, SwitchedOffNothingReachesTheDeviceAndWhatPlaysStops) {
    World world;
    HapticsService& service = world.Service<HapticsService>();
    auto& rec = service.SetDevice(std::make_unique<RecordingHapticDevice>());
    // Switching off sends a single StopAll to end whatever is playing. The HeavyImpact that
    // follows is dropped and not queued, so it does not turn up after switching on again, which
    // itself sends nothing.
    service.SetEnabled(false);
    Haptics::Play(HapticPreset::HeavyImpact);
    service.SetEnabled(false);  // already off: no second stop
    service.SetEnabled(true);
    Haptics::Play(HapticPreset::Selection);
    EXPECT_EQ(rec.Calls(), (std::vector<Call>{{Call::Kind::StopAll, HapticPreset::None},
                                              {Call::Kind::Play, HapticPreset::Selection}}));
}

TEST(Haptics, EachWorldHasItsOwnDevice) {
    TestWorld a;
    auto& recA = a.world().Service<HapticsService>().SetDevice(std::make_unique<RecordingHapticDevice>());
    {
        TestWorld b;
        auto& recB = b.world().Service<HapticsService>().SetDevice(std::make_unique<RecordingHapticDevice>());
        Haptics::Play(HapticPreset::Success);
        // This is checked inside the block because the recorder goes away with its world.
        EXPECT_EQ(recB.Calls().size(), 1u);
    }
    EXPECT_TRUE(recA.Calls().empty());
    // With the inner world gone, the static calls reach the outer one again. Its recorder must
    // have seen nothing up to this point.
    Haptics::StopAll();
    EXPECT_EQ(recA.StopAllCount(), 1);
}

}  // namespace
