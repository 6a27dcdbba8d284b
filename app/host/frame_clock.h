// app/host/frame_clock.h — the frame times of a headless run.
//
// Headless, the program makes up its own clock: every frame 1/60 s by default, 1/N s with
// --fps N, or with --jitter times like a busy phone's: mostly between 1/60 and 1/25 s, some fast
// frames of 1/120 s, and now and then a long one of 0.1 to 0.25 s. The jitter comes from a
// generator of its own, seeded from --seed, so it never changes the game's own random draws and
// a run with the same seed has the same frame times.
#pragma once

#include <cstdint>
#include <random>

namespace app {

class FrameClock {
public:
    /// Every frame `seconds` long.
    static FrameClock Fixed(double seconds);
    /// Jittered frame times from `seed`.
    static FrameClock Jittered(std::uint64_t seed);

    /// The next frame's time in seconds.
    double Next();
    /// Makes the next frame `seconds` long, once (a replayed frame); the sequence then goes on.
    void SetNext(double seconds) { override_ = seconds; }
    /// The time of a typical frame (the fixed time, or 1/60 s when jittered).
    double Nominal() const { return fixed_ > 0 ? fixed_ : 1.0 / 60.0; }
    bool IsJittered() const { return fixed_ <= 0; }

    /// Share of frames that are fast (1/120 s) and long (0.1 to 0.25 s) when jittered.
    static constexpr double kFastShare = 0.1;
    static constexpr double kLongShare = 0.03;

private:
    double fixed_ = 1.0 / 60.0;  // 0: jittered
    double override_ = -1;       // the next frame's time when set (>= 0)
    std::mt19937_64 random_;
};

}  // namespace app
