// PNG decoding through stb_image, whose implementation is compiled here and nowhere else in the
// engine. Its functions are made static (STB_IMAGE_STATIC) so that another library or test that
// compiles its own copy cannot clash with this one at link time; only PNG is compiled in.
#include "engine/render/png.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/file.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

namespace engine {
namespace {

constexpr int kMaxSize = 8192;

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

std::uint32_t Get32Be(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// What the chunk walk finds wrong before the decoder sees the bytes, or "". An IDAT chunk of no
// bytes before any image data is refused (the decoder would copy zero bytes out of its still
// absent buffer), and so is a chunk longer than what is left of the file. The rest (CRCs, the
// order of chunks, the image data itself) is the decoder's.
std::string ChunkProblem(const std::uint8_t* data, std::size_t size) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < sizeof kSignature || !std::equal(kSignature, kSignature + 8, data))
        return "";  // the decoder says why
    bool imageData = false;
    std::size_t at = sizeof kSignature;
    // A chunk: length (4 bytes), type (4), data, CRC (4). The decoder acts on a chunk as soon as
    // its first 8 bytes are there, so a header without the rest is walked too.
    while (size - at >= 8) {
        const std::uint32_t length = Get32Be(data + at);
        const bool idat =
            std::equal(data + at + 4, data + at + 8, reinterpret_cast<const std::uint8_t*>("IDAT"));
        if (std::equal(data + at + 4, data + at + 8, reinterpret_cast<const std::uint8_t*>("IEND")))
            break;  // the decoder stops here; what follows is not read
        if (idat && length == 0 && !imageData) return "an empty IDAT chunk before any image data";
        if (idat && length > 0) imageData = true;
        // A length beyond the end of the file: the decoder would first make room for it (up to
        // 2 GB for a file of a few bytes) and only then find the bytes missing.
        if (static_cast<std::uint64_t>(length) + 12 > size - at)
            return "a chunk of " + std::to_string(length) + " bytes runs past the end of the file";
        at += 12 + static_cast<std::size_t>(length);
    }
    return "";
}

}  // namespace

std::shared_ptr<Texture2D> DecodePng(const std::uint8_t* data, std::size_t size, std::string name,
                                     std::string* error) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        if (error) *error = "file too large";
        return nullptr;
    }
    if (std::string problem = ChunkProblem(data, size); !problem.empty()) {
        if (error) *error = "not a PNG image this reader understands (" + problem + ")";
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    // Asked before decoding, so that a huge image in a content folder fails instead of taking
    // gigabytes (generated textures have the same limit).
    if (stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels) &&
        (w > kMaxSize || h > kMaxSize)) {
        if (error)
            *error = std::to_string(w) + " x " + std::to_string(h) + " pixels is larger than " +
                     std::to_string(kMaxSize) + " on a side";
        return nullptr;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
    if (!pixels) {
        if (error)
            *error = std::string("not a PNG image this reader understands (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    // stb_image gives the top row first; textures keep the bottom row first.
    const std::size_t row = static_cast<std::size_t>(w) * 4u;
    std::vector<std::uint8_t> rgba(row * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const stbi_uc* src = pixels + static_cast<std::size_t>(h - 1 - y) * row;
        std::copy(src, src + row,
                  rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row));
    }
    stbi_image_free(pixels);
    auto tex = std::make_shared<Texture2D>(w, h, rgba);
    tex->name = std::move(name);
    return tex;
}

std::shared_ptr<Texture2D> LoadPng(const std::string& path, std::string* error) {
    std::string bytes, why;
    if (ReadFile(path, bytes, why) != ReadFileResult::Read) {
        if (error) *error = why;
        return nullptr;
    }
    return DecodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), BaseName(path),
                     error);
}

}  // namespace engine
