/*
 * Draws random integers, floats and points from one generator shared by all callers, so a draw
 * moves the sequence for everyone and reseeding restarts it for everyone. Each kind of value is
 * built from Next, which yields 32 bits at a time.
 */
#include "engine/core/random.h"

namespace engine {
namespace {
// xoshiro128** seeded through splitmix64: small, fast, and the same on every platform.
struct Generator {
    std::uint32_t s[4];

    void Seed(std::uint64_t seed) {
        for (int i = 0; i < 2; ++i) {
            seed += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            z ^= z >> 31;
            // One 64-bit output fills two state words. The mix is one-to-one and its input differs
            // between the rounds, so the four words cannot all be zero, a state Next would never
            // leave.
            s[2 * i] = static_cast<std::uint32_t>(z);
            s[2 * i + 1] = static_cast<std::uint32_t>(z >> 32);
        }
    }
    static std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
    std::uint32_t Next() {
        const std::uint32_t result = Rotl(s[1] * 5, 7) * 9;
        const std::uint32_t t = s[1] << 9;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 11);
        return result;
    }
};

Generator& Gen() {
    static Generator g = [] {
        Generator x{};
        // A fixed seed: a program that never calls Seed gets the same sequence on each run.
        x.Seed(0x5EED);
        return x;
    }();
    return g;
}
}  // namespace

void Random::Seed(std::uint64_t seed) {
    Gen().Seed(seed);
}

std::uint32_t Random::NextUInt() {
    return Gen().Next();
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Lemire's multiply-shift with rejection: unbiased.
    std::uint64_t m = static_cast<std::uint64_t>(Gen().Next()) * span;
    // The high half of m is the offset, the low half decides rejection. For Range(0, 10) a draw of
    // 0xC0000000 gives 7.5 * 2^32: offset 7, low half 0x80000000, kept.
    std::uint32_t low = static_cast<std::uint32_t>(m);
    if (low < span) {
        // 2^32 mod span, the count of low values to reject; for a span of 6 it is 4.
        const std::uint32_t threshold = static_cast<std::uint32_t>((0x100000000ull - span) % span);
        while (low < threshold) {
            m = static_cast<std::uint64_t>(Gen().Next()) * span;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(m >> 32));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable.
    return static_cast<float>(Gen().Next() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

Vector3 Random::InsideUnitSphere() {
    for (;;) {
        Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (math::SqrMagnitude(p) <= 1.0f) return p;
    }
}

}  // namespace engine
