// Haptic presets and the facade over the world's device.
#include "engine/services/haptics.h"

#include <algorithm>

namespace engine {

// Converts haptic presets from integers and to names, counts the calls held by a recording device,
// and forwards the static Play and StopAll to the HapticsService of the current world.
bool HapticPresetFromInt(int value, HapticPreset& out) {
    // The range test holds only while Selection is the lowest enumerator, None the highest and no
    // value between them is unused. On false, `out` keeps its old value.
    if (value < static_cast<int>(HapticPreset::Selection) || value > static_cast<int>(HapticPreset::None))
        return false;
    out = static_cast<HapticPreset>(value);
    return true;
}

const char* HapticPresetName(HapticPreset preset) {
    switch (preset) {
        case HapticPreset::Selection:
            return "Selection";
        case HapticPreset::Success:
            return "Success";
        case HapticPreset::Warning:
            return "Warning";
        case HapticPreset::Failure:
            return "Failure";
        case HapticPreset::LightImpact:
            return "LightImpact";
        case HapticPreset::MediumImpact:
            return "MediumImpact";
        case HapticPreset::HeavyImpact:
            return "HeavyImpact";
        case HapticPreset::RigidImpact:
            return "RigidImpact";
        case HapticPreset::SoftImpact:
            return "SoftImpact";
        case HapticPreset::None:
            return "None";
    }
    // Reached only by a value outside the listed presets, such as one cast from an unchecked
    // integer.
    return "?";
}

int RecordingHapticDevice::PlayCount(HapticPreset preset) const {
    // Compares kind and preset together, so a recorded StopAll is not counted whatever preset it
    // carries.
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), Call{Call::Kind::Play, preset}));
}

int RecordingHapticDevice::StopAllCount() const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                          [](const Call& c) { return c.kind == Call::Kind::StopAll; }));
}

void Haptics::Play(HapticPreset preset) {
    // Without a current world the request is dropped silently.
    if (World* world = World::Current()) world->Service<HapticsService>().Play(preset);
}

void Haptics::StopAll() {
    if (World* world = World::Current()) world->Service<HapticsService>().StopAll();
}

}  // namespace engine
