// WAV bytes: a clip of finite samples in [-1, 1], or an error.
#include <cmath>
#include <cstdint>

#include "engine/audio/wav.h"
#include "fuzz_support.h"

// Decodes the bytes and aborts on a failure without a reason, a clip lacking channels or rate, or
// a bad sample.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto clip = engine::DecodeWav(data, size, "fuzz", &error);
    if (!clip && error.empty()) fuzz::Broken("no clip and no error");
    if (clip) {
        if (clip->Channels() < 1 || clip->SampleRate() < 1) fuzz::Broken("a clip without channels or rate");
        // NaN compares false against both bounds, so isfinite has to catch it.
        for (const float s : clip->Samples())
            if (!std::isfinite(s) || s < -1.0f || s > 1.0f) fuzz::Broken("a sample out of range");
    }
    return 0;
}
