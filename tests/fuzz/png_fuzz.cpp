// PNG bytes: a texture within the size limit, or an error.
#include <cstdint>

#include "engine/render/png.h"
#include "fuzz_support.h"

// Decodes the bytes and aborts on a failure without a reason or on a texture with a side outside 1
// to 8192.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto texture = engine::DecodePng(data, size, "fuzz", &error);
    // Text left in error beside a valid texture is not checked.
    if (!texture && error.empty()) fuzz::Broken("no texture and no error");
    if (texture && (texture->Width() < 1 || texture->Height() < 1 || texture->Width() > 8192 ||
                    texture->Height() > 8192))
        fuzz::Broken("a texture of " + std::to_string(texture->Width()) + " x " +
                     std::to_string(texture->Height()));
    return 0;
}
