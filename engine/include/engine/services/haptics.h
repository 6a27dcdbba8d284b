// engine/services/haptics.h — vibration presets played through a replaceable device.
//
// The game plays a preset (one per tool, from its tuning data, stored there as the preset's
// integer) and stops all vibration. A HapticDevice does the work: the default NullHapticDevice
// does nothing (the desktop, web and headless hosts cannot vibrate; a phone host installs its own),
// and RecordingHapticDevice keeps the list of calls for tests. HapticsService holds the world's
// device and the player's vibration switch (off: nothing reaches the device, whichever it is);
// Haptics is the static facade. Calls happen on the main thread, whenever game code makes
// them (fixed steps and updates).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/world.h"

namespace engine {

/// Vibration presets, with the integer values the tuning data stores.
enum class HapticPreset {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
    None = 9,  // no vibration: devices play nothing
};

/// The preset stored as `value`; false (and `out` unchanged) if `value` is not a preset.
bool HapticPresetFromInt(int value, HapticPreset& out);
/// The preset's name as written in the enumeration ("LightImpact"); "?" for an invalid value.
const char* HapticPresetName(HapticPreset preset);

class HapticDevice {
public:
    virtual ~HapticDevice() = default;
    /// Starts `preset` (a no-op for HapticPreset::None).
    virtual void Play(HapticPreset preset) = 0;
    /// Stops any vibration in progress.
    virtual void StopAll() = 0;
};

class NullHapticDevice final : public HapticDevice {
public:
    void Play(HapticPreset) override {}
    void StopAll() override {}
};

/// Records every call in order, None included.
class RecordingHapticDevice final : public HapticDevice {
public:
    struct Call {
        enum class Kind { Play, StopAll } kind;
        HapticPreset preset;  // HapticPreset::None for StopAll
        bool operator==(const Call&) const = default;
    };
    void Play(HapticPreset preset) override { calls_.push_back({Call::Kind::Play, preset}); }
    void StopAll() override { calls_.push_back({Call::Kind::StopAll, HapticPreset::None}); }

    const std::vector<Call>& Calls() const { return calls_; }
    /// How many times `preset` was played.
    int PlayCount(HapticPreset preset) const;
    int StopAllCount() const;
    void Clear() { calls_.clear(); }

private:
    std::vector<Call> calls_;
};

/// The world's haptic device (a NullHapticDevice until one is installed).
class HapticsService : public WorldService {
public:
    explicit HapticsService(World&) : device_(std::make_unique<NullHapticDevice>()) {}
    HapticDevice& Device() { return *device_; }
    /// Plays `preset` on the device unless vibration is switched off.
    void Play(HapticPreset preset) {
        if (enabled_) device_->Play(preset);
    }
    /// Stops vibration on the device.
    void StopAll() { device_->StopAll(); }
    /// The player's vibration switch (on by default); switching off stops what is playing.
    void SetEnabled(bool enabled) {
        if (enabled_ && !enabled) device_->StopAll();
        enabled_ = enabled;
    }
    bool Enabled() const { return enabled_; }
    /// Installs `device` (owned from now on) and returns it, typed as given.
    template <class T>
    T& SetDevice(std::unique_ptr<T> device) {
        T& ref = *device;
        device_ = std::move(device);
        return ref;
    }

private:
    std::unique_ptr<HapticDevice> device_;
    bool enabled_ = true;
};

/// Static facade over the current world's HapticsService; does nothing with no world.
class Haptics {
public:
    static void Play(HapticPreset preset);
    static void StopAll();
};

}  // namespace engine
