// engine/render/texture.h — a 2D RGBA8 texture whose pixels live on the CPU.
//
// A Texture2D owns width × height pixels of 8 bits per channel, row 0 at the bottom (texture
// coordinate v = 0), x = 0 at the left (u = 0). Every pixel read and write addresses the texture
// with repeat wrapping: x = -1 is the last column, x = width the first, in both directions and for
// any distance, so a brush stamped across an edge lands on the opposite side.
//
// Uploads: writes only become visible to the render device after Apply(). Writes since the last
// Apply are gathered into one rectangle on the texture's repeating plane (the smallest box holding
// a copy of every pixel written: a stamp across the left edge gives a box that starts left of 0,
// never one spanning the texture), at most the texture's size; Apply() merges it into the pending
// upload rectangle the same way and bumps Version(). The render device, once per frame, calls
// TakeUploadRects(), which cuts the pending rectangle at the texture's edges into at most four
// rectangles inside it, and uploads just those. A texture the device has never seen is uploaded
// whole on first use, whatever its pending rectangle.
//
// Textures are shared assets (std::shared_ptr<Texture2D>). Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// An RGBA colour of 8-bit components.
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color32&) const = default;
};

/// An integer rectangle of pixels: (x, y) is the minimum corner; empty when width or height is 0.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;

    bool Empty() const { return width <= 0 || height <= 0; }
    int XMax() const { return x + width; }   // exclusive
    int YMax() const { return y + height; }  // exclusive
    /// The smallest rectangle holding both (an empty side is ignored).
    PixelRect Union(const PixelRect& o) const;
    bool operator==(const PixelRect&) const = default;
};

/// A rectangle of the repeating plane cut at a texture's edges: up to four rectangles inside it.
struct UploadRects {
    PixelRect rects[4];
    int count = 0;
};

class Texture2D {
public:
    /// A width × height texture filled with `fill`; sizes below 1 are raised to 1.
    Texture2D(int width, int height, Color fill = Color::Clear());
    /// A texture from `rgba` (width × height × 4 bytes, bottom row first); missing bytes read 0.
    Texture2D(int width, int height, const std::vector<std::uint8_t>& rgba);

    std::string name;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // --- pixels (repeat addressing) ---
    /// The pixel at (x, y), wrapped into the texture, as 0..1 components.
    Color GetPixel(int x, int y) const { return ToColor(GetPixel32(x, y)); }
    /// Writes (x, y) wrapped into the texture; components are clamped to 0..1 and rounded to 8 bits.
    void SetPixel(int x, int y, const Color& c) { SetPixel32(x, y, ToColor32(c)); }
    Color32 GetPixel32(int x, int y) const {
        const std::uint8_t* p = &pixels_[Offset(x, y)];
        return {p[0], p[1], p[2], p[3]};
    }
    void SetPixel32(int x, int y, Color32 c) {
        const int wx = WrapX(x), wy = WrapY(y);
        std::uint8_t* p = &pixels_[Index(wx, wy)];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
        MarkWrittenPixel(wx, wy);
    }
    /// Bilinear sample at texture coordinate (u, v) with repeat addressing, texel centres at
    /// ((x + 0.5) / width, (y + 0.5) / height), as a GPU samples a linearly filtered texture.
    Color GetPixelBilinear(float u, float v) const;

    /// Replaces every pixel (`colors` holds width × height entries; missing ones are left as they were).
    void SetPixels(const std::vector<Color>& colors);
    /// Sets every pixel to `c`.
    void Fill(const Color& c);

    /// The raw RGBA8 bytes, bottom row first, width × height × 4 of them.
    const std::vector<std::uint8_t>& RawData() const { return pixels_; }
    /// Writable raw bytes for bulk writers; marks the whole texture written.
    std::uint8_t* MutableRawData();

    // --- uploads ---
    /// Hands the pixels written since the last Apply to the render device (see the file comment).
    void Apply();
    /// The rectangle written since the last Apply (not yet applied), on the repeating plane: x and
    /// y may be negative or run past the size when the writes crossed an edge.
    const PixelRect& WrittenRect() const { return written_; }
    /// The applied rectangle the device has not taken yet, on the repeating plane.
    const PixelRect& PendingUploadRect() const { return pendingUpload_; }
    /// Returns the pending upload rectangle cut at the texture's edges, and clears it (the render
    /// device's call).
    UploadRects TakeUploadRects();
    /// `r` (on the repeating plane, at most the texture's size) cut at the edges of a width ×
    /// height texture.
    static UploadRects Split(const PixelRect& r, int width, int height);
    /// Grows with every Apply that had something written; the device can compare it with the one it saw.
    std::uint64_t Version() const { return version_; }

    // --- copies ---
    /// A new texture with the same pixels and name (its first upload is whole).
    std::shared_ptr<Texture2D> Clone() const;
    /// A new width × height texture (sizes below 1 raised to 1): each target pixel is the bilinear
    /// sample of this texture at the target pixel's centre, clamped at the edges, as drawing the
    /// texture stretched over a render target of that size would give (no mip levels).
    std::shared_ptr<Texture2D> Rescaled(int width, int height) const;

    /// 0..1 components from 8 bits; 8 bits from 0..1 components (clamped, rounded to nearest).
    static Color ToColor(Color32 c) { return Color::FromBytes(c.r, c.g, c.b, c.a); }
    static Color32 ToColor32(const Color& c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
    static std::uint8_t ToByte(float v) {
        const float clamped = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;  // NaN reads 0
        return static_cast<std::uint8_t>(clamped * 255.0f + 0.5f);
    }

private:
    int WrapX(int x) const { return Wrap(x, width_); }
    int WrapY(int y) const { return Wrap(y, height_); }
    static int Wrap(int v, int size) {
        if (v >= 0 && v < size) return v;
        const int m = v % size;
        return m < 0 ? m + size : m;
    }
    std::size_t Index(int wx, int wy) const {
        return (static_cast<std::size_t>(wy) * static_cast<std::size_t>(width_) +
                static_cast<std::size_t>(wx)) *
               4u;
    }
    std::size_t Offset(int x, int y) const { return Index(WrapX(x), WrapY(y)); }
    // Widens the span [start, start + size) of a repeating axis of length `period` to hold a copy
    // of [from, from + length), taking the copy that keeps it shortest; a span that would reach
    // the period covers the whole axis instead.
    static void Cover(int& start, int& size, int from, int length, int period) {
        if (length <= 0) return;
        if (size <= 0) {
            start = from;
            size = length;
            return;
        }
        if (size >= period) return;
        int best = start, bestSize = period;
        // The copy in place first: of two equally short spans, the one that does not wrap.
        const int copies[3] = {from, from - period, from + period};
        for (const int copy : copies) {
            const int s = std::max(start + size, copy + length) - std::min(start, copy);
            if (s < bestSize) {
                bestSize = s;
                best = std::min(start, copy);
            }
        }
        if (bestSize >= period) {
            start = 0;
            size = period;
            return;
        }
        start = best;
        size = bestSize;
        // Kept near the texture: the span starts within one period either side of 0.
        if (start >= period) start -= period;
        if (start <= -period) start += period;
    }
    void MarkWrittenPixel(int wx, int wy) {
        if (wx >= written_.x && wx < written_.XMax() && wy >= written_.y && wy < written_.YMax()) return;
        Cover(written_.x, written_.width, wx, 1, width_);
        Cover(written_.y, written_.height, wy, 1, height_);
    }
    void MarkAllWritten() { written_ = {0, 0, width_, height_}; }

    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    PixelRect written_;
    PixelRect pendingUpload_;
    std::uint64_t version_ = 0;
};

}  // namespace engine
