// PNG decoding through stb_image, whose implementation is compiled here and nowhere else in the
// engine. Its functions are made static (STB_IMAGE_STATIC) so that another library or test that
// compiles its own copy cannot clash with this one at link time; only PNG is compiled in.
#include "engine/render/png.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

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

}  // namespace

std::shared_ptr<Texture2D> DecodePng(const std::uint8_t* data, std::size_t size, std::string name,
                                     std::string* error) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        if (error) *error = "file too large";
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
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open the file";
        return nullptr;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return DecodePng(bytes.data(), bytes.size(), BaseName(path), error);
}

}  // namespace engine
