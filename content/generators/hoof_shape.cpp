/*
 * Represents a closed outline around the origin both as a curve and as a table of its radii by
 * polar angle. The constructor walks the curve once to fill the table, and NormalizedRadius reads
 * it to place a point without solving the curve. ToUv and FromUv skip the table and use only the
 * outline's size and texture margin.
 */
#include "content/generators/hoof_shape.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

namespace m = engine::math;

HoofOutline::HoofOutline(const HoofOutlineParams& params) : params_(params) {
    // The outline is star-shaped around the centre: sample it densely and keep, per polar angle,
    // the radius of the outline in that direction (interpolated between neighbouring samples).
    radiusByAngle_.fill(0.0f);
    constexpr int kSamples = 4096;
    engine::Vector2 previous = Point(0.0f);
    for (int i = 1; i <= kSamples; ++i) {
        const engine::Vector2 p = Point(2.0f * m::kPi * static_cast<float>(i) / static_cast<float>(kSamples));
        for (int k = 0; k <= 8; ++k) {
            const engine::Vector2 q = previous + (p - previous) * (static_cast<float>(k) / 8.0f);
            // The curve parameter is not the polar angle: with the defaults, pi/4 gives (0.354,
            // 0.389), about 47.7 degrees, so bin 95.
            float angle = std::atan2(q.y, q.x);
            if (angle < 0.0f) angle += 2.0f * m::kPi;
            // A tiny negative angle can round to exactly 2 pi, which would index one past the end.
            const int bin = std::min(kBins - 1, static_cast<int>(angle / (2.0f * m::kPi) * kBins));
            radiusByAngle_[static_cast<std::size_t>(bin)] =
                std::max(radiusByAngle_[static_cast<std::size_t>(bin)], glm::length(q));
        }
        previous = p;
    }
}

engine::Vector2 HoofOutline::Point(float theta) const {
    const float a = params_.width * 0.5f, b = params_.length * 0.5f;
    const float s = std::sin(theta), c = std::cos(theta);
    float x = a * c;
    const float z = b * s;
    if (s < 0.0f) x *= 1.0f - params_.heelNarrowing * s * s;
    // Not wrapped, so theta must stay within 0..2 pi for the notch to appear; at d = 0 the default
    // radius shrinks to 0.88.
    float d = theta - 1.5f * m::kPi;
    const float notch =
        params_.notchWidth > 0.0f
            ? 1.0f - params_.notchDepth * std::exp(-(d * d) / (params_.notchWidth * params_.notchWidth))
            : 1.0f;
    return engine::Vector2(x, z) * notch;
}

float HoofOutline::NormalizedRadius(float x, float z) const {
    const float r = std::sqrt(x * x + z * z);
    if (r == 0.0f) return 0.0f;
    float angle = std::atan2(z, x);
    if (angle < 0.0f) angle += 2.0f * m::kPi;
    const float f = angle / (2.0f * m::kPi) * kBins;
    // The modulo joins the last bin to the first.
    const int i0 = static_cast<int>(f) % kBins;
    const int i1 = (i0 + 1) % kBins;
    const float t = f - std::floor(f);
    const float edge = radiusByAngle_[static_cast<std::size_t>(i0)] * (1.0f - t) +
                       radiusByAngle_[static_cast<std::size_t>(i1)] * t;
    // An empty bin pair counts as far outside.
    return edge > 0.0f ? r / edge : 1e9f;
}

engine::Vector2 HoofOutline::ToUv(float x, float z) const {
    const float half = 0.5f - params_.uvMargin;
    return {0.5f + x / (params_.width * 0.5f) * half, 0.5f + z / (params_.length * 0.5f) * half};
}

engine::Vector2 HoofOutline::FromUv(float u, float v) const {
    // Inverse of ToUv; by default u = 0.96 gives x = 0.5, and margin texels land beyond the
    // rectangle.
    const float half = 0.5f - params_.uvMargin;
    return {(u - 0.5f) / half * params_.width * 0.5f, (v - 0.5f) / half * params_.length * 0.5f};
}

}  // namespace contentgen
