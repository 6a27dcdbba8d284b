// PNG writing through stb_image_write, whose implementation is compiled here and nowhere else.
// Its functions are static (STB_IMAGE_WRITE_STATIC) so that another copy elsewhere cannot clash.
#include "engine/render/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace engine {
namespace {

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const RenderImage& image) {
    std::vector<std::uint8_t> png;
    const std::size_t row = static_cast<std::size_t>(image.width) * 4u;
    if (image.Empty() || image.rgba.size() < row * static_cast<std::size_t>(image.height)) return png;
    // The image keeps its bottom row first; PNG stores the top row first. A negative stride walks
    // the rows upward from the last one.
    const std::uint8_t* top = image.rgba.data() + row * static_cast<std::size_t>(image.height - 1);
    const int stride = -static_cast<int>(row);
    if (!stbi_write_png_to_func(AppendBytes, &png, image.width, image.height, 4, top, stride)) png.clear();
    return png;
}

bool WritePng(const std::string& path, const RenderImage& image, std::string* error) {
    const std::vector<std::uint8_t> png = EncodePng(image);
    if (png.empty()) {
        if (error) *error = "no image to write";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = "cannot open " + path + " for writing: " + std::strerror(errno);
        return false;
    }
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace engine
