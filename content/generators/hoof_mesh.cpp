/*
 * Builds a hoof as one mesh: a sole facing down, a wall leaning back above it and a cap on top.
 * The wall's bottom edge lies at y = 0; the sole is hollowed upward from there and the frog
 * reaches below it. SampleFrog feeds both HoofSoleHeight and the vertex colours, so relief and
 * paint stay aligned. GenerateHoofMesh computes the outline points once and scales them for the
 * sole's rings and for the wall, which lets the two meet.
 */
#include "content/generators/hoof_mesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/generators/mesh_builder.h"
#include "content/generators/noise.h"

namespace contentgen {

namespace m = engine::math;

namespace {

/// How much of the frog covers (x, z), 0..1, and the two groove amounts beside and inside it.
struct FrogSample {
    float frog = 0.0f;
    // The larger of the side and central grooves, not their sum, so the depth stays bounded where
    // they meet.
    float groove = 0.0f;
};

// z runs from the heels (negative) to the toe. With an outline length of 1.2 and frogLength 0.6,
// the heel line lies at -0.552 and the apex at 0.12.
FrogSample SampleFrog(const HoofMeshParams& p, float x, float z) {
    const float a = p.outline.width * 0.5f, b = p.outline.length * 0.5f;
    const float heel = -b * 0.92f;
    const float apex = -b + p.frogLength * p.outline.length;
    FrogSample out;
    // A frogLength of 0.04 or less puts the apex at or behind the heel line. That means no frog,
    // and it keeps the division below from a zero or negative length.
    if (apex <= heel) return out;
    const float fz = (z - heel) / (apex - heel);  // 0 at the heels, 1 at the apex
    if (fz < -0.2f || fz > 1.2f) return out;
    const float along = m::Clamp01(fz);
    // `along` is clamped because pow of a negative base gives NaN. The added 0.01 leaves some
    // width at the apex, so the fade across the frog does not collapse there.
    const float halfWidth = p.frogWidth * a * std::pow(1.0f - along, 0.8f) + 0.01f;
    const float ax = std::fabs(x);
    const float body = (1.0f - SmoothStep(halfWidth * 0.65f, halfWidth, ax)) * SmoothStep(1.05f, 0.85f, fz) *
                       SmoothStep(-0.15f, 0.02f, fz);
    out.frog = body;
    // The grooves beside the frog run its length; the central one splits its heel half.
    const float w = p.grooveWidth > 0.0f ? p.grooveWidth : 0.001f;
    const float side = std::exp(-((ax - halfWidth) * (ax - halfWidth)) / (w * w)) *
                       SmoothStep(1.1f, 0.8f, fz) * SmoothStep(-0.15f, 0.05f, fz);
    // Multiplying by `body` confines this groove to the frog. It is at full strength up to 0.3 of
    // the length and gone by 0.55.
    const float central = std::exp(-(x * x) / (w * w * 0.5f)) * (1.0f - SmoothStep(0.3f, 0.55f, fz)) * body;
    out.groove = std::max(side, central);
    return out;
}

}  // namespace

float HoofSoleHeight(const HoofMeshParams& p, const HoofOutline& outline, float x, float z) {
    const float s = outline.NormalizedRadius(x, z);
    const float soleEdge = 1.0f - p.rimWidth;
    // A rimWidth of 0.12 gives a sole edge of 0.88 and a flat rim from 0.898 on. The first rim
    // ring in GenerateHoofMesh lies at that same radius, so the step falls between two
    // neighbouring rings.
    if (s >= soleEdge + 0.15f * p.rimWidth) return 0.0f;  // the wall's bottom edge
    const float t = m::Clamp01(s / soleEdge);
    float y = p.soleDepth * (0.35f + 0.65f * (1.0f - t * t));
    // Near the rim the sole steps down onto the wall's edge.
    y *= 1.0f - SmoothStep(soleEdge, soleEdge + 0.15f * p.rimWidth, s);
    const FrogSample frog = SampleFrog(p, x, z);
    const float inside = 1.0f - SmoothStep(soleEdge - 0.08f, soleEdge, s);
    // Blends toward -frogHeight instead of adding to y, so the frog ends at one level whatever the
    // hollow above it: y 0.06 with frogHeight 0.02 becomes -0.02 at full weight and 0.02 at half.
    y = y + (-p.frogHeight - y) * (frog.frog * inside);
    y += p.grooveDepth * frog.groove * inside;
    return y;
}

// The mesh has 2 + (rings + 11) * segments vertices: rings + 3 sole rings, 7 wall rings, one cap
// ring and two centres. With 8 rings and 48 segments that is 914.
std::shared_ptr<engine::Mesh> GenerateHoofMesh(const HoofMeshParams& p) {
    const HoofOutline outline(p.outline);
    const float soleEdge = 1.0f - p.rimWidth;
    MeshBuilder builder;
    const Vector3 down(0.0f, -1.0f, 0.0f);

    // --- sole: the centre, rings out to the edge of the sole, then the rim of the wall ---
    std::vector<float> radii;
    for (int i = 1; i <= p.rings; ++i)
        radii.push_back(soleEdge * static_cast<float>(i) / static_cast<float>(p.rings));
    for (float f : {0.15f, 0.5f, 1.0f}) radii.push_back(soleEdge + p.rimWidth * f);

    auto soleColor = [&](float x, float z, float s) {
        const FrogSample frog = SampleFrog(p, x, z);
        const float grain = Fbm2(p.seed, x * 9.0f, z * 9.0f, 3);
        Color c = Shade(Color::Lerp(p.soleColor, p.frogColor, frog.frog), 0.88f + 0.24f * grain);
        c = Shade(c, 1.0f - 0.45f * frog.groove);
        // Past the sole edge the colour is replaced, not blended, which drops the frog and groove
        // tints from the rim.
        if (s > soleEdge) c = Shade(p.hornColor, 0.95f + 0.1f * grain);
        // The white line where the sole meets the wall.
        const float line = std::exp(-((s - soleEdge) * (s - soleEdge)) / 0.0008f);
        c = Color::Lerp(c, Color(0.86f, 0.8f, 0.66f, 1.0f), line * 0.6f);
        c.a = 1.0f;
        return c;
    };
    auto soleVertex = [&](float x, float z) {
        const float s = outline.NormalizedRadius(x, z);
        const float y = HoofSoleHeight(p, outline, x, z);
        return builder.Vertex(Vector3(x, y, z), outline.ToUv(x, z), soleColor(x, z, s));
    };

    const std::uint32_t centre = soleVertex(0.0f, 0.0f);
    std::vector<std::uint32_t> ringStart;
    std::vector<engine::Vector2> rim(static_cast<std::size_t>(p.segments));
    for (int j = 0; j < p.segments; ++j)
        rim[static_cast<std::size_t>(j)] =
            outline.Point(2.0f * m::kPi * static_cast<float>(j) / static_cast<float>(p.segments));
    for (float r : radii) {
        // Taken before the ring's vertices are added, so vertex j of ring r is ringStart[r] + j.
        // The faces below rely on this order, which is why the indices soleVertex returns are not
        // kept.
        ringStart.push_back(static_cast<std::uint32_t>(builder.VertexCount()));
        for (int j = 0; j < p.segments; ++j) {
            const engine::Vector2 q = rim[static_cast<std::size_t>(j)] * r;
            soleVertex(q.x, q.y);
        }
    }
    const auto seg = static_cast<std::uint32_t>(p.segments);
    // The modulo joins the last segment to the first without a doubled seam vertex.
    for (std::uint32_t j = 0; j < seg; ++j)
        builder.Triangle(centre, ringStart[0] + j, ringStart[0] + (j + 1) % seg, down);
    for (std::size_t r = 0; r + 1 < ringStart.size(); ++r)
        for (std::uint32_t j = 0; j < seg; ++j)
            builder.Quad(ringStart[r] + j, ringStart[r] + (j + 1) % seg, ringStart[r + 1] + (j + 1) % seg,
                         ringStart[r + 1] + j, down);

    // --- wall: from the rim up to the coronet, leaning back, a little narrower at the top ---
    const float cornerUv = p.outline.uvMargin * 0.5f;  // outside the sole, left clean by its masks
    constexpr int kWallRings = 6;
    std::vector<std::uint32_t> wallStart;
    Vector3 topCentre(0.0f);
    for (int k = 0; k <= kWallRings; ++k) {
        const float h = static_cast<float>(k) / static_cast<float>(kWallRings);
        wallStart.push_back(static_cast<std::uint32_t>(builder.VertexCount()));
        // At h = 0 the scale is 1, so the wall starts on the sole's outermost ring. The sine adds
        // a 3% bulge halfway up: topScale 0.9 gives 0.95 * 1.03 = 0.9785 there.
        const float scale = (1.0f + (p.topScale - 1.0f) * h) * (1.0f + 0.03f * std::sin(m::kPi * h));
        for (int j = 0; j < p.segments; ++j) {
            const float theta = 2.0f * m::kPi * static_cast<float>(j) / static_cast<float>(p.segments);
            const engine::Vector2 q = rim[static_cast<std::size_t>(j)] * scale;
            // The top edge slopes round the hoof: wallHeight where sin(theta) is 1, heelHeight
            // where it is -1, and their mean at the sides.
            const float height =
                p.heelHeight + (p.wallHeight - p.heelHeight) * (0.5f + 0.5f * std::sin(theta));
            const Vector3 pos(q.x, height * h, q.y - p.toeSlant * h);
            const float stripes = ValueNoise2(p.seed + 17u, theta * 14.0f, h * 2.0f);
            Color c = Shade(p.hornColor, 0.82f + 0.3f * stripes);
            c = Color::Lerp(c, p.coronetColor, SmoothStep(0.8f, 1.0f, h));
            c.a = 1.0f;
            builder.Vertex(
                pos,
                Vector2(cornerUv * (0.5f + 0.5f * theta / (2.0f * m::kPi)), cornerUv * (0.5f + 0.5f * h)), c);
            if (k == kWallRings) topCentre += pos;
        }
    }
    topCentre /= static_cast<float>(p.segments);
    for (int k = 0; k < kWallRings; ++k) {
        const float yMid = 0.5f * (builder.Position(wallStart[static_cast<std::size_t>(k)]).y +
                                   builder.Position(wallStart[static_cast<std::size_t>(k + 1)]).y);
        for (std::uint32_t j = 0; j < seg; ++j) {
            const std::uint32_t a = wallStart[static_cast<std::size_t>(k)] + j;
            const std::uint32_t bb = wallStart[static_cast<std::size_t>(k)] + (j + 1) % seg;
            const std::uint32_t c = wallStart[static_cast<std::size_t>(k + 1)] + (j + 1) % seg;
            const std::uint32_t d = wallStart[static_cast<std::size_t>(k + 1)] + j;
            const Vector3 centroid =
                (builder.Position(a) + builder.Position(bb) + builder.Position(c) + builder.Position(d)) *
                0.25f;
            // The last argument points outward from the hoof's middle, taken at this band's height
            // and moved back by half the slant to follow the lean.
            builder.Quad(a, bb, c, d, centroid - Vector3(0.0f, yMid, -p.toeSlant * 0.5f));
        }
    }
    // --- coronet cap, where the pastern sits ---
    const std::uint32_t top =
        builder.Vertex(topCentre + Vector3(0.0f, 0.04f, 0.0f), Vector2(cornerUv * 0.75f), p.coronetColor);
    const std::uint32_t lastRing = wallStart.back();
    // Taken after `top` is added, so the cap ring starts at the first copied vertex.
    const std::uint32_t capRing = static_cast<std::uint32_t>(builder.VertexCount());
    for (std::uint32_t j = 0; j < seg; ++j) {
        const Vector3 pos = builder.Position(lastRing + j);
        builder.Vertex(pos, Vector2(cornerUv * 0.75f), p.coronetColor);  // own vertices: a hard edge
    }
    for (std::uint32_t j = 0; j < seg; ++j)
        builder.Triangle(top, capRing + j, capRing + (j + 1) % seg, Vector3(0, 1, 0));
    return builder.Build("HoofMesh");
}

}  // namespace contentgen
