/*
 * Draws small icons from signed distance functions, negative inside the shape and positive
 * outside, over a unit square with y pointing up. GenerateIcon picks one function by name, samples
 * it at each pixel's centre and turns the distance into antialiased coverage and an
 * outline-to-fill blend. Because everything is measured in fractions of the icon, the same shape
 * works at any size.
 */
#include "content/generators/icon_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/assets/fields.h"

namespace contentgen {
namespace {

using engine::Vector2;

// The clamp holds the nearest point between the two ends, which gives the round caps. `a` and `b`
// must differ, or the division is zero by zero.
float Capsule(Vector2 p, Vector2 a, Vector2 b, float r) {
    const Vector2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}

// `half` includes the rounding, so the palm's right edge is at 0.56 + 0.2 = 0.76 whatever `r` is.
// Keep `r` no larger than either half extent.
float RoundBox(Vector2 p, Vector2 centre, Vector2 half, float r) {
    const Vector2 q = glm::abs(p - centre) - half + Vector2(r, r);
    return glm::length(glm::max(q, Vector2(0.0f, 0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// A hand seen from its back, index finger up, the other fingers curled over the palm.
float Hand(Vector2 p) {
    float d = RoundBox(p, {0.56f, 0.33f}, {0.2f, 0.19f}, 0.09f);          // palm
    // Taking the minimum joins the parts into one silhouette. Where two overlap the deeper one
    // wins, so no outline is drawn across a join unless both are shallow there.
    d = std::min(d, Capsule(p, {0.42f, 0.42f}, {0.42f, 0.86f}, 0.072f));  // index finger
    d = std::min(d, Capsule(p, {0.56f, 0.42f}, {0.56f, 0.55f}, 0.064f));  // curled fingers
    d = std::min(d, Capsule(p, {0.68f, 0.40f}, {0.68f, 0.52f}, 0.062f));
    d = std::min(d, Capsule(p, {0.79f, 0.37f}, {0.79f, 0.47f}, 0.058f));
    d = std::min(d, Capsule(p, {0.37f, 0.26f}, {0.24f, 0.44f}, 0.062f));  // thumb
    d = std::min(d, RoundBox(p, {0.58f, 0.08f}, {0.16f, 0.08f}, 0.03f));  // wrist
    return d;
}

float Gear(Vector2 p) {
    const Vector2 c = p - Vector2(0.5f, 0.5f);
    const float angle = std::atan2(c.y, c.x);
    // Eight flat-topped teeth: the cosine clamped hard gives a tooth and a gap of equal width.
    const float tooth = std::clamp(std::cos(angle * 8.0f) * 3.0f, -1.0f, 1.0f) * 0.5f + 0.5f;
    // The rim's radius swings between 0.34 in a gap and 0.44 on a tooth. The maximum below then
    // cuts the axle hole out of it.
    const float outer = glm::length(c) - (0.34f + 0.1f * tooth);
    const float hole = 0.13f - glm::length(c);
    return std::max(outer, hole);
}

float Ring(Vector2 p) {
    return std::fabs(glm::length(p - Vector2(0.5f, 0.5f)) - 0.4f) - 0.07f;
}

}  // namespace

void IconParams::Describe(engine::TypeInfo<IconParams>& t) {
    t.Field("shape", &IconParams::shape);
    t.Field("size", &IconParams::size);
    t.Field("fill", &IconParams::fill);
    t.Field("outline", &IconParams::outline);
    t.Field("outlineWidth", &IconParams::outlineWidth);
}

// This is the top of the index finger in Hand, 0.86 + 0.072 rounded to 0.93, and must move with
// that capsule.
Vector2 HandFingertip() {
    return {0.42f, 0.93f};
}

std::shared_ptr<engine::Texture2D> GenerateIcon(const IconParams& p) {
    float (*shape)(Vector2) = nullptr;
    if (p.shape == "hand") shape = &Hand;
    if (p.shape == "gear") shape = &Gear;
    if (p.shape == "ring") shape = &Ring;
    // An unknown shape name or a size below 1 yields null, which callers must handle.
    if (!shape || p.size < 1) return nullptr;
    const float pixel = 1.0f / static_cast<float>(p.size);
    // Widening before multiplying keeps a large size from overflowing int. Pixels the loop skips
    // stay transparent black.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(p.size) * static_cast<std::size_t>(p.size) * 4u,
                                   0);
    for (int y = 0; y < p.size; ++y) {
        for (int x = 0; x < p.size; ++x) {
            const Vector2 at{(static_cast<float>(x) + 0.5f) * pixel, (static_cast<float>(y) + 0.5f) * pixel};
            const float d = shape(at);
            // A pixel centred on the edge gets 0.5, and the ramp is one pixel wide: a quarter
            // pixel outside gives 0.25.
            const float coverage = std::clamp(0.5f - d / pixel, 0.0f, 1.0f);
            if (coverage <= 0.0f) continue;
            // 1 deep inside, 0 on the rim: the rim is `outlineWidth` wide, smoothed over a pixel.
            const float inner = std::clamp(0.5f + (-d - p.outlineWidth) / pixel, 0.0f, 1.0f);
            const engine::Color c = p.outline + (p.fill - p.outline) * inner;
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.size) +
                                   static_cast<std::size_t>(x)) *
                                  4u;
            rgba[i] = engine::Texture2D::ToByte(c.r);
            rgba[i + 1] = engine::Texture2D::ToByte(c.g);
            rgba[i + 2] = engine::Texture2D::ToByte(c.b);
            // Coverage scales only alpha, so the colour channels are not premultiplied.
            rgba[i + 3] = engine::Texture2D::ToByte(c.a * coverage);
        }
    }
    auto tex = std::make_shared<engine::Texture2D>(p.size, p.size, rgba);
    tex->name = "Icon";
    return tex;
}

}  // namespace contentgen
