#include "host/frame_clock.h"

namespace app {

FrameClock FrameClock::Fixed(double seconds) {
    FrameClock c;
    c.fixed_ = seconds;
    return c;
}

FrameClock FrameClock::Jittered(std::uint64_t seed) {
    FrameClock c;
    c.fixed_ = 0;
    c.random_.seed(seed ^ 0x6a09e667f3bcc909ULL);  // its own sequence, apart from the game's seed
    return c;
}

double FrameClock::Next() {
    if (override_ >= 0) {
        const double once = override_;
        override_ = -1;
        return once;
    }
    if (fixed_ > 0) return fixed_;
    // Drawn with the generator's raw output, so the sequence is the same on every standard library.
    const auto uniform = [this] { return static_cast<double>(random_() >> 11) * (1.0 / 9007199254740992.0); };
    const double kind = uniform();
    if (kind < kFastShare) return 1.0 / 120.0;
    if (kind < kFastShare + kLongShare) return 0.1 + 0.15 * uniform();
    return 1.0 / 60.0 + (1.0 / 25.0 - 1.0 / 60.0) * uniform();
}

}  // namespace app
