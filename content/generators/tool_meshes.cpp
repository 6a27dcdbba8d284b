/*
 * Shapes two hand tools, mostly by lofting: a spine of points is turned into rings by a radius
 * function, and the rings are skinned with a colour function. The spatula is chained from tip to
 * handle, each piece starting from the end point of the one before, and is tilted as a whole only
 * once the mesh is built. The grinder comes as two separate meshes chosen by part name, and its
 * disk and guard are written vertex by vertex to control their edges.
 */
#include "content/generators/tool_meshes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/generators/mesh_builder.h"
#include "content/generators/noise.h"

namespace contentgen {

namespace m = engine::math;

namespace {

// Holds the colour by copy, since callers also pass temporaries such as the result of Shade, which
// are gone by the time the loft asks for a colour.
LoftColor Flat(const Color& c) {
    return [c](int, float, float) { return c; };
}

}  // namespace

// The pieces are laid out with the blade along -Z and the tip at the origin. Keep that layout
// until the final tilt, because the shank, ferrule and handle positions are all derived from it.
std::shared_ptr<engine::Mesh> GenerateSpatulaMesh(const SpatulaMeshParams& p) {
    MeshBuilder b;
    const int seg = p.segments;
    // Blade: a thin lens-shaped slab from the tip (z = 0) back to the neck, corners rounded.
    {
        std::vector<Vector3> spine;
        constexpr int kRings = 14;
        for (int i = 0; i <= kRings; ++i)
            spine.push_back(
                Vector3(0.0f, 0.0f, -p.bladeLength * static_cast<float>(i) / static_cast<float>(kRings)));
        const float corner = 0.22f;  // share of the blade's length rounded at the tip
        auto radius = [&](float t) {
            // The power below 1 narrows the blade early: halfway along, the default width is about
            // 0.19 where a straight taper would give 0.21.
            const float width = p.bladeWidth + (p.neckWidth - p.bladeWidth) * std::pow(t, 0.8f);
            float round = 1.0f;
            if (t < corner) {
                // Here k falls from 1 at the tip to 0 where the rounding ends, so the factor rises
                // along an arc from 0.65 to 1. The default tip is therefore 0.34 * 0.65 = 0.221
                // wide. The max keeps a rounding error from reaching the square root as a negative
                // number.
                const float k = (corner - t) / corner;
                round = 1.0f - 0.35f * (1.0f - std::sqrt(std::max(0.0f, 1.0f - k * k)));
            }
            // These are half extents, so the full width and thickness are halved. The slab has 0.6
            // of its thickness at the tip and all of it at the neck.
            return engine::Vector2(0.5f * width * round, 0.5f * p.bladeThickness * (0.6f + 0.4f * t));
        };
        std::vector<LoftRing> rings = RingsAlongSpine(spine, Vector3(1, 0, 0), radius);
        Loft(
            b, rings, seg,
            [&](int, float along, float) {
                // A polished edge at the tip, duller toward the shank.
                return Color::Lerp(Shade(p.bladeColor, 1.15f), p.bladeColor, SmoothStep(0.0f, 0.3f, along))
                    .WithAlpha(1.0f);
            },
            true, false, 0.2f);
    }
    // Shank, ferrule and handle, bent up from the blade's line.
    const float a = p.handleAngle * m::kDeg2Rad;
    // A unit vector: angle 0 runs straight on along -Z, and the default 22 degrees gives about (0,
    // 0.375, -0.927). The lengths multiplied by it below are thus true lengths.
    const Vector3 dir(0.0f, std::sin(a), -std::cos(a));
    const Vector3 neck(0.0f, 0.0f, -p.bladeLength);
    const Vector3 shankEnd = neck + dir * p.shankLength;
    {
        // Starts 0.02 inside the blade to hide the joint. The middle control point lies on the
        // blade's own line, so the shank leaves the blade without a kink and bends toward
        // shankEnd.
        const std::vector<Vector3> spine =
            Bezier(neck + Vector3(0, 0, 0.02f), neck + Vector3(0, 0, -p.shankLength * 0.5f), shankEnd, 8);
        Loft(b,
             RingsAlongSpine(spine, Vector3(1, 0, 0),
                             [&](float t) {
                                 const float r =
                                     p.neckWidth * 0.3f + (p.handleRadius * 0.45f - p.neckWidth * 0.3f) * t;
                                 return engine::Vector2(r, r * 0.8f);
                             }),
             seg, Flat(p.bladeColor), false, false);
    }
    // The ferrule takes 12% of handleLength and the grip the remaining 88%: 0.084 and 0.616 of the
    // default 0.7. Change both shares together or the handle's length no longer matches its
    // parameter.
    const Vector3 ferruleEnd = shankEnd + dir * (p.handleLength * 0.12f);
    {
        std::vector<Vector3> spine = {shankEnd - dir * 0.01f, shankEnd + dir * 0.02f, ferruleEnd};
        Loft(b,
             RingsAlongSpine(spine, Vector3(1, 0, 0),
                             [&](float t) {
                                 const float r = p.handleRadius * (0.7f + 0.3f * t);
                                 return engine::Vector2(r, r);
                             }),
             seg, Flat(p.ferruleColor), true, false, 0.2f);
    }
    {
        std::vector<Vector3> spine;
        constexpr int kRings = 12;
        for (int i = 0; i <= kRings; ++i)
            spine.push_back(ferruleEnd + dir * (p.handleLength * 0.88f * static_cast<float>(i) /
                                                static_cast<float>(kRings)));
        Loft(
            b,
            RingsAlongSpine(spine, Vector3(1, 0, 0),
                            [&](float t) {
                                // Swells toward the palm, narrows at the end.
                                const float r = p.handleRadius * (0.95f + 0.2f * std::sin(m::kPi * t * 0.8f));
                                // The sine peaks at t = 0.625, where the radius is 1.15 times
                                // handleRadius; it ends at about 1.07 times.
                                return engine::Vector2(r, r);
                            }),
            seg,
            [&](int, float along, float) {
                return Shade(p.handleColor, 0.92f + 0.12f * std::sin(along * 40.0f));
            },
            false, true, 0.6f);
    }
    std::shared_ptr<engine::Mesh> mesh = b.Build("SpatulaMesh");
    // Tilt the tool about its tip: the rays keep running along +Z.
    const engine::Quaternion tilt = m::Euler(p.bladeAngle, 0.0f, 0.0f);
    // The tip is the origin, so it stays in place while the rest turns. Normals and bounds were
    // made for the untilted shape and have to be computed again afterwards. Unlike handleAngle,
    // bladeAngle goes in as degrees.
    for (Vector3& v : mesh->positions) v = tilt * v;
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

bool IsGrinderPart(const std::string& part) {
    return part == "body" || part == "disk";
}

namespace {

void GrinderDisk(MeshBuilder& b, const GrinderMeshParams& p) {
    // Each flap has its own vertices, so the sectors stay crisp and the spin reads.
    const float h = p.diskThickness * 0.5f;
    // With at least two flaps of two steps each, a step spans 90 degrees at most. A single flap
    // would give steps of 180 degrees, whose r0 and r1 cancel out and leave no outward direction
    // for the rim.
    const int flaps = p.flaps < 2 ? 2 : p.flaps;
    // The integer division often gives too little: 24 segments over 14 flaps is 1, so each flap
    // gets 2 steps and the disk 28.
    const int perFlap = p.segments / flaps > 1 ? p.segments / flaps : 2;
    for (int f = 0; f < flaps; ++f) {
        // Colours alternate by index, so an even count keeps neighbours different; with 13 flaps
        // the last and the first match.
        const Color c = (f % 2 == 0) ? p.diskColor : p.flapColor;
        for (int s = 0; s < perFlap; ++s) {
            const float a0 = 2.0f * m::kPi *
                             (static_cast<float>(f) + static_cast<float>(s) / static_cast<float>(perFlap)) /
                             static_cast<float>(flaps);
            const float a1 =
                2.0f * m::kPi *
                (static_cast<float>(f) + static_cast<float>(s + 1) / static_cast<float>(perFlap)) /
                static_cast<float>(flaps);
            const Vector3 r0(0.0f, std::cos(a0) * p.diskRadius, std::sin(a0) * p.diskRadius);
            const Vector3 r1(0.0f, std::cos(a1) * p.diskRadius, std::sin(a1) * p.diskRadius);
            for (float side : {-1.0f, 1.0f}) {
                // Both faces pass their corners in the same order, and only this normal tells
                // which way each one looks.
                const Vector3 n(side, 0.0f, 0.0f);
                const std::uint32_t centre = b.Vertex(n * h, engine::Vector2(0.5f), Shade(c, 0.8f));
                const std::uint32_t i0 = b.Vertex(n * h + r0, engine::Vector2(0.5f), c);
                const std::uint32_t i1 = b.Vertex(n * h + r1, engine::Vector2(0.5f), c);
                b.Triangle(centre, i0, i1, n);
            }
            const Vector3 out = m::Normalized(r0 + r1);
            // The rim repeats the corner positions with vertices of its own, which gives it a
            // darker shade than the faces.
            const std::uint32_t q0 = b.Vertex(r0 + Vector3(-h, 0, 0), engine::Vector2(0.5f), Shade(c, 0.7f));
            const std::uint32_t q1 = b.Vertex(r1 + Vector3(-h, 0, 0), engine::Vector2(0.5f), Shade(c, 0.7f));
            const std::uint32_t q2 = b.Vertex(r1 + Vector3(h, 0, 0), engine::Vector2(0.5f), Shade(c, 0.7f));
            const std::uint32_t q3 = b.Vertex(r0 + Vector3(h, 0, 0), engine::Vector2(0.5f), Shade(c, 0.7f));
            b.Quad(q0, q1, q2, q3, out);
        }
    }
    // The nut on the front face.
    const float nut = p.diskRadius * 0.22f;
    // The spine begins inside the disk, so no gap shows under the nut. Six segments around make it
    // a hexagon.
    std::vector<Vector3> spine = {Vector3(h * 0.5f, 0, 0), Vector3(h + nut * 0.2f, 0, 0),
                                  Vector3(h + nut * 0.45f, 0, 0)};
    Loft(b, RingsAlongSpine(spine, Vector3(0, 1, 0), [&](float) { return engine::Vector2(nut, nut); }), 6,
         Flat(p.headColor), false, true, 0.05f);
}

void GrinderBody(MeshBuilder& b, const GrinderMeshParams& p) {
    // Gear head behind the disk, with the spindle collar.
    b.Box(Vector3(0.0f, 0.0f, -0.11f), Vector3(0.17f, 0.15f, 0.13f), p.headColor);
    {
        // Starts 0.005 inside the gear head, whose front is at -0.045, and ends at -0.012, just
        // past the back of a disk of default thickness at -0.015.
        std::vector<Vector3> spine = {Vector3(0, 0, -0.05f), Vector3(0, 0, -0.025f), Vector3(0, 0, -0.012f)};
        Loft(b,
             RingsAlongSpine(spine, Vector3(1, 0, 0), [&](float) { return engine::Vector2(0.04f, 0.04f); }),
             p.segments / 2, Flat(Shade(p.headColor, 0.8f)), false, true, 0.1f);
    }
    // Guard: half a ring behind the disk's upper half.
    {
        const float r0 = p.diskRadius * 1.04f, r1 = p.diskRadius * 1.12f, z = -p.diskThickness * 0.5f - 0.02f;
        const int n = p.segments / 2;
        for (int i = 0; i < n; ++i) {
            // The sweep from 0 to pi keeps y at or above zero, which is the upper half.
            const float a0 = m::kPi * static_cast<float>(i) / static_cast<float>(n);
            const float a1 = m::kPi * static_cast<float>(i + 1) / static_cast<float>(n);
            const Vector3 d0(std::cos(a0), std::sin(a0), 0.0f), d1(std::cos(a1), std::sin(a1), 0.0f);
            const Color c = Shade(p.headColor, 0.85f);
            const std::uint32_t a = b.Vertex(d0 * r0 + Vector3(0, 0, z), {}, c);
            const std::uint32_t bb = b.Vertex(d1 * r0 + Vector3(0, 0, z), {}, c);
            const std::uint32_t cc = b.Vertex(d1 * r1 + Vector3(0, 0, z), {}, c);
            const std::uint32_t d = b.Vertex(d0 * r1 + Vector3(0, 0, z), {}, c);
            b.Quad(a, bb, cc, d, Vector3(0, 0, -1));
            // The outer wall starts on the flat band's outer edge but takes new vertices, as the
            // two faces meet at a right angle. It runs 0.05 forward, from -0.035 to 0.015 with the
            // default disk.
            const std::uint32_t e = b.Vertex(d0 * r1 + Vector3(0, 0, z), {}, c);
            const std::uint32_t f = b.Vertex(d1 * r1 + Vector3(0, 0, z), {}, c);
            const std::uint32_t g = b.Vertex(d1 * r1 + Vector3(0, 0, z + 0.05f), {}, c);
            const std::uint32_t hh = b.Vertex(d0 * r1 + Vector3(0, 0, z + 0.05f), {}, c);
            b.Quad(e, f, g, hh, (d0 + d1) * 0.5f);
        }
    }
    // Motor housing out along +X, a grip band toward its end, vents near the cap.
    {
        // The housing begins at x = 0.07, inside the head, which reaches 0.085.
        std::vector<Vector3> spine;
        constexpr int kRings = 14;
        for (int i = 0; i <= kRings; ++i)
            spine.push_back(Vector3(0.07f + p.bodyLength * static_cast<float>(i) / static_cast<float>(kRings),
                                    0.0f, -0.11f));
        Loft(
            b,
            RingsAlongSpine(spine, Vector3(0, 0, 1),
                            [&](float t) {
                                const float r = p.bodyRadius * (0.9f + 0.12f * std::sin(m::kPi * t));
                                return engine::Vector2(r, r);
                            }),
            p.segments,
            [&](int, float along, float angle) {
                if (along > 0.55f && along < 0.85f) return p.gripColor;
                // The pattern repeats every 45 degrees, with the first 18 of them dark.
                if (along > 0.88f && std::fmod(angle * 4.0f / m::kPi, 1.0f) < 0.4f) return p.gripColor;
                return p.bodyColor;
            },
            true, true, 0.45f);
    }
    // Side handle toward -X.
    {
        const std::vector<Vector3> spine = Bezier(
            Vector3(-0.07f, 0.0f, -0.11f), Vector3(-0.2f, 0.05f, -0.11f), Vector3(-0.32f, 0.14f, -0.12f), 8);
        Loft(b,
             RingsAlongSpine(spine, Vector3(0, 0, 1),
                             [&](float t) {
                                 const float r = 0.028f + 0.006f * t;
                                 return engine::Vector2(r, r);
                             }),
             p.segments / 2, Flat(p.gripColor), false, true, 0.6f);
    }
}

}  // namespace

// Any name other than "disk" builds the body, and the mesh name follows the same test.
std::shared_ptr<engine::Mesh> GenerateGrinderMesh(const GrinderMeshParams& p) {
    MeshBuilder b;
    if (p.part == "disk")
        GrinderDisk(b, p);
    else
        GrinderBody(b, p);
    return b.Build(p.part == "disk" ? "GrinderDisk" : "GrinderBody");
}

}  // namespace contentgen
