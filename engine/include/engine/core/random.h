// engine/core/random.h — the one global random generator.
//
// Seedable and identical on every platform (its own generator and its own range mapping, no
// standard-library distributions), so that a seeded run replays exactly. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

class Random {
public:
    /// Restarts the sequence from `seed`.
    static void Seed(std::uint64_t seed);
    /// Integer in [min, max); `min` when max <= min.
    static int Range(int min, int max);
    /// Float in [min, max], both ends included.
    static float Range(float min, float max);
    /// Float in [0, 1], both ends included.
    static float Value();
    /// A point inside (or on) the unit sphere.
    static Vector3 InsideUnitSphere();
    /// The raw next 32 bits.
    static std::uint32_t NextUInt();
};

}  // namespace engine
