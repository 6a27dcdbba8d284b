// engine/render/screenshot.h — a drawn frame read back to the CPU, and writing it as PNG.
//
// A RenderImage holds RGBA8 pixels with row 0 at the bottom, so that pixel (x, y) is screen point
// (x, y) as the engine counts screen points (from the bottom-left corner). Tests compare images
// in memory; EncodePng / WritePng turn one into a PNG file (top row first, as PNG stores it),
// which costs a noticeable fraction of a second for a phone-sized frame, so write files only when
// asked. The images come from RenderSystem::Capture (render_device.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/texture.h"

namespace engine {

struct RenderImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, bottom row first

    bool Empty() const { return width <= 0 || height <= 0; }
    /// The pixel at screen point (x, y); (0, 0, 0, 0) outside the image.
    Color32 Pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                       static_cast<std::size_t>(x)) *
                                      4u];
        return {p[0], p[1], p[2], p[3]};
    }
};

/// The PNG file bytes of `image` (8-bit RGBA); empty when the image is empty.
std::vector<std::uint8_t> EncodePng(const RenderImage& image);
/// Writes `image` to `path` as PNG; false (and `error` set, if given) when it cannot.
bool WritePng(const std::string& path, const RenderImage& image, std::string* error = nullptr);

}  // namespace engine
