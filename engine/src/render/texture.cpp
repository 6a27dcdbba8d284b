/*
 * Keeps a texture's pixels in memory at four bytes each, and tracks which part of them still has
 * to be uploaded. Writes are noted in written_, Apply moves that region into pendingUpload_ and
 * raises the version, and TakeUploadRects hands the pending region out and empties it. A write is
 * therefore not offered for upload until Apply has run. Regions may cross the edges of the
 * texture, since it repeats, and are split into plain rectangles only when taken.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Gives the smallest box around both, gap included: {0, 0, 2, 2} and {5, 1, 1, 1} give {0, 0, 6,
// 2}. An empty rectangle is left out, as its position would stretch the box.
PixelRect PixelRect::Union(const PixelRect& o) const {
    if (o.Empty()) return *this;
    if (Empty()) return o;
    const int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    const int x1 = std::max(XMax(), o.XMax()), y1 = std::max(YMax(), o.YMax());
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {
// Keeps zero and negative sizes from reaching ByteCount, where a negative one would turn into a
// huge unsigned number.
int AtLeastOne(int v) {
    return v < 1 ? 1 : v;
}
std::size_t ByteCount(int w, int h) {
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u;
}
}  // namespace

// The byte count reads width_ and height_, so the class must declare both before pixels_: members
// are initialised in order of declaration.
Texture2D::Texture2D(int width, int height, Color fill)
    : width_(AtLeastOne(width)), height_(AtLeastOne(height)), pixels_(ByteCount(width_, height_)) {
    const Color32 c = ToColor32(fill);
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = c.r;
        pixels_[i + 1] = c.g;
        pixels_[i + 2] = c.b;
        pixels_[i + 3] = c.a;
    }
}

Texture2D::Texture2D(int width, int height, const std::vector<std::uint8_t>& rgba)
    : width_(AtLeastOne(width)), height_(AtLeastOne(height)) {
    // A copy of a whole texture's pixels (a level's masks) is taken as it is, without first
    // clearing the room it goes into; a shorter one is padded with zeros, a longer one cut.
    const std::size_t bytes = ByteCount(width_, height_);
    if (rgba.size() >= bytes) {
        pixels_.assign(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(bytes));
    } else {
        pixels_.assign(bytes, 0);
        std::copy(rgba.begin(), rgba.end(), pixels_.begin());
    }
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    // NaN and infinity have no integer value, so they are read as coordinate 0.
    if (!std::isfinite(u)) u = 0.0f;
    if (!std::isfinite(v)) v = 0.0f;
    // Texel centres sit at half-integers, so shift by half a texel before splitting.
    const float fx = u * static_cast<float>(width_) - 0.5f;
    const float fy = v * static_cast<float>(height_) - 0.5f;
    // On a width of 4, u = 0.5 gives fx = 1.5, an even blend of texels 1 and 2. At u = 0, fx is
    // -0.5, an even blend of texels -1 and 0.
    const float flx = std::floor(fx), fly = std::floor(fy);
    const float tx = fx - flx, ty = fy - fly;
    // Reduce before converting so that huge coordinates cannot overflow an int.
    const int x0 = static_cast<int>(std::fmod(flx, static_cast<float>(width_)));
    // fmod keeps the sign, so x0 and y0 may be negative and their neighbours may equal the size;
    // GetPixel has to take such coordinates.
    const int y0 = static_cast<int>(std::fmod(fly, static_cast<float>(height_)));
    const Color c00 = GetPixel(x0, y0), c10 = GetPixel(x0 + 1, y0);
    const Color c01 = GetPixel(x0, y0 + 1), c11 = GetPixel(x0 + 1, y0 + 1);
    const Color bottom = Color::LerpUnclamped(c00, c10, tx);
    const Color top = Color::LerpUnclamped(c01, c11, tx);
    return Color::LerpUnclamped(bottom, top, ty);
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
    // Extra colours are ignored, and too few leave the remaining texels as they were.
    const std::size_t n = std::min(colors.size(), pixels_.size() / 4);
    for (std::size_t i = 0; i < n; ++i) {
        const Color32 c = ToColor32(colors[i]);
        pixels_[i * 4] = c.r;
        pixels_[i * 4 + 1] = c.g;
        pixels_[i * 4 + 2] = c.b;
        pixels_[i * 4 + 3] = c.a;
    }
    if (n > 0) MarkAllWritten();
}

void Texture2D::Fill(const Color& c) {
    const Color32 c32 = ToColor32(c);
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = c32.r;
        pixels_[i + 1] = c32.g;
        pixels_[i + 2] = c32.b;
        pixels_[i + 3] = c32.a;
    }
    MarkAllWritten();
}

std::uint8_t* Texture2D::MutableRawData() {
    // Marked in advance, because writes through the returned pointer go unseen. After an Apply,
    // call this again before writing more.
    MarkAllWritten();
    return pixels_.data();
}

void Texture2D::Apply() {
    // Without new writes the version stays, so a repeated Apply causes no new upload.
    if (written_.Empty()) return;
    // Regions from several Apply calls add up here, axis by axis, until TakeUploadRects empties
    // them.
    Cover(pendingUpload_.x, pendingUpload_.width, written_.x, written_.width, width_);
    Cover(pendingUpload_.y, pendingUpload_.height, written_.y, written_.height, height_);
    written_ = {};
    ++version_;
}

// Two pieces on each axis make at most four rectangles.
UploadRects Texture2D::Split(const PixelRect& r, int width, int height) {
    UploadRects out;
    if (r.Empty()) return out;
    // Each axis in at most two pieces: what lies before 0 or past the size wraps round.
    struct Piece {
        int start, size;
    };
    const auto cut = [](int start, int size, int period, Piece(&pieces)[2]) {
        // A span longer than the texture is cut to one period, so its two pieces cannot overlap.
        size = std::min(size, period);
        start %= period;
        // The remainder of a negative number is negative in C++. With period 8, start -2 and size
        // 5 become start 6, which splits into 2 texels at 6 and 3 at 0.
        if (start < 0) start += period;
        if (start + size <= period) {
            pieces[0] = {start, size};
            return 1;
        }
        pieces[0] = {start, period - start};
        pieces[1] = {0, start + size - period};
        return 2;
    };
    Piece xs[2], ys[2];
    const int nx = cut(r.x, r.width, width, xs), ny = cut(r.y, r.height, height, ys);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            out.rects[out.count++] = {xs[i].start, ys[j].start, xs[i].size, ys[j].size};
    return out;
}

UploadRects Texture2D::TakeUploadRects() {
    const UploadRects r = Split(pendingUpload_, width_, height_);
    // Each region is handed out once, so a caller that drops the result loses that upload.
    pendingUpload_ = {};
    return r;
}

std::shared_ptr<Texture2D> Texture2D::Clone() const {
    // Carries over the size, pixels and name; the copy has a version and upload state of its own.
    auto copy = std::make_shared<Texture2D>(width_, height_, pixels_);
    copy->name = name;
    return copy;
}

std::shared_ptr<Texture2D> Texture2D::Rescaled(int width, int height) const {
    auto out = std::make_shared<Texture2D>(width, height);
    out->name = name;
    const int w = out->Width(), h = out->Height();
    // Source texels per target pixel. Going from width 4 to 2 gives sx = 2, so target pixel 0
    // samples at 0.5 * 2 - 0.5 = 0.5, the mean of texels 0 and 1.
    const float sx = static_cast<float>(width_) / static_cast<float>(w);
    const float sy = static_cast<float>(height_) / static_cast<float>(h);
    const float maxX = static_cast<float>(width_ - 1), maxY = static_cast<float>(height_ - 1);
    // Moves on one byte at a time, so the loops must run in storage order: rows, then columns,
    // then channels.
    std::uint8_t* dst = out->pixels_.data();
    for (int j = 0; j < h; ++j) {
        // Source position of the target pixel centre, in texel units (texel centres at integers).
        const float fy = std::clamp((static_cast<float>(j) + 0.5f) * sy - 0.5f, 0.0f, maxY);
        // The clamp has made fy non-negative, so the cast rounds down.
        const int y0 = static_cast<int>(fy);
        // On the last row both neighbours are the same, which repeats the edge instead of wrapping
        // round.
        const int y1 = std::min(y0 + 1, height_ - 1);
        const float ty = fy - static_cast<float>(y0);
        for (int i = 0; i < w; ++i) {
            const float fx = std::clamp((static_cast<float>(i) + 0.5f) * sx - 0.5f, 0.0f, maxX);
            const int x0 = static_cast<int>(fx);
            const int x1 = std::min(x0 + 1, width_ - 1);
            const float tx = fx - static_cast<float>(x0);
            const std::uint8_t* p00 = &pixels_[Index(x0, y0)];
            const std::uint8_t* p10 = &pixels_[Index(x1, y0)];
            const std::uint8_t* p01 = &pixels_[Index(x0, y1)];
            const std::uint8_t* p11 = &pixels_[Index(x1, y1)];
            for (int k = 0; k < 4; ++k) {
                const float bottom = static_cast<float>(p00[k]) +
                                     (static_cast<float>(p10[k]) - static_cast<float>(p00[k])) * tx;
                const float top = static_cast<float>(p01[k]) +
                                  (static_cast<float>(p11[k]) - static_cast<float>(p01[k])) * tx;
                // Half is added before the cast so that it rounds to nearest: 127.6 becomes 128,
                // and 255 stays 255.
                const float value = bottom + (top - bottom) * ty;
                *dst++ = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
            }
        }
    }
    return out;
}

}  // namespace engine
