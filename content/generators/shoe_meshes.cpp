#include "content/generators/shoe_meshes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/generators/mesh_builder.h"

namespace contentgen {

namespace m = engine::math;

namespace {

/// `p` moved `d` toward the outline's centre (the outline is star-shaped about it).
Vector2 Inward(const Vector2& p, float d) {
    const float len = std::sqrt(p.x * p.x + p.y * p.y);
    if (len <= 1e-6f) return p;
    return p * std::max(0.0f, 1.0f - d / len);
}

Vector3 OnPlane(const Vector2& p, float y) {
    return Vector3(p.x, y, p.y);
}

/// Parameter angle of step k of n along the U, from the +X heel round the toe to the -X heel.
float UAngle(const HorseshoeMeshParams& p, int k, int n) {
    const float start = -0.5f * m::kPi + p.heelOpening;
    const float end = 1.5f * m::kPi - p.heelOpening;
    return start + (end - start) * static_cast<float>(k) / static_cast<float>(n);
}

/// Hole j of a branch: side +1 is the +X branch, -1 the -X one (the toe is at pi/2).
float HoleAngle(const HorseshoeMeshParams& p, int side, int j) {
    const float fromToe = p.holeStart + p.holeSpacing * static_cast<float>(j);
    return 0.5f * m::kPi - static_cast<float>(side) * fromToe;
}

/// The U's edges at one angle: outer and inner point on the plane, and the tangent along the U.
struct Section {
    Vector2 outer, inner, tangent;
};

/// The outline's point at `theta`, taken in [0, 2 pi) so both heels see the same notch.
Vector2 RimPoint(const HoofOutline& outline, float theta) {
    const float turn = 2.0f * m::kPi;
    theta = std::fmod(theta, turn);
    if (theta < 0.0f) theta += turn;
    return outline.Point(theta);
}

Section SectionAt(const HoofOutline& outline, const HorseshoeMeshParams& p, float theta) {
    const Vector2 rim = RimPoint(outline, theta);
    Section s;
    s.outer = Inward(rim, p.inset);
    s.inner = Inward(rim, p.inset + p.web);
    const Vector2 ahead = RimPoint(outline, theta + 1e-3f);
    const Vector2 behind = RimPoint(outline, theta - 1e-3f);
    Vector2 t = ahead - behind;
    const float len = std::sqrt(t.x * t.x + t.y * t.y);
    s.tangent = len > 1e-9f ? t / len : Vector2(1.0f, 0.0f);
    return s;
}

/// A small square facing -Y at height y, turned along `tangent`.
void HoleMark(MeshBuilder& b, const Vector2& centre, const Vector2& tangent, float size, float y,
              const Color& c) {
    const Vector2 across(-tangent.y, tangent.x);
    const float h = 0.5f * size;
    const std::uint32_t i0 = b.Vertex(OnPlane(centre - tangent * h - across * h, y), Vector2(0.5f), c);
    const std::uint32_t i1 = b.Vertex(OnPlane(centre + tangent * h - across * h, y), Vector2(0.5f), c);
    const std::uint32_t i2 = b.Vertex(OnPlane(centre + tangent * h + across * h, y), Vector2(0.5f), c);
    const std::uint32_t i3 = b.Vertex(OnPlane(centre - tangent * h + across * h, y), Vector2(0.5f), c);
    b.Quad(i0, i1, i2, i3, Vector3(0, -1, 0));
}

Vector2 HoleCentre(const HoofOutline& outline, const HorseshoeMeshParams& p, float theta, Vector2* tangent) {
    const Section s = SectionAt(outline, p, theta);
    if (tangent) *tangent = s.tangent;
    return s.outer + (s.inner - s.outer) * p.holeAcross;
}

void Shoe(MeshBuilder& b, const HorseshoeMeshParams& p, const HoofOutline& outline) {
    const int n = p.segments;
    const float bottom = -p.thickness;
    std::vector<Section> sections;
    for (int k = 0; k <= n; ++k) sections.push_back(SectionAt(outline, p, UAngle(p, k, n)));
    // The ground face catches the light; the walls and the top are a shade darker so the U reads.
    const Color ground = p.color;
    const Color wall = Shade(p.color, 0.78f);
    const Color top = Shade(p.color, 0.6f);
    for (int k = 0; k < n; ++k) {
        const Section& s0 = sections[static_cast<std::size_t>(k)];
        const Section& s1 = sections[static_cast<std::size_t>(k + 1)];
        // Ground face, with a faint groove tone along the line of the holes.
        b.Quad(b.Vertex(OnPlane(s0.outer, bottom), {}, ground),
               b.Vertex(OnPlane(s1.outer, bottom), {}, ground),
               b.Vertex(OnPlane(s1.inner, bottom), {}, ground),
               b.Vertex(OnPlane(s0.inner, bottom), {}, ground), Vector3(0, -1, 0));
        b.Quad(b.Vertex(OnPlane(s0.outer, 0.0f), {}, top), b.Vertex(OnPlane(s1.outer, 0.0f), {}, top),
               b.Vertex(OnPlane(s1.inner, 0.0f), {}, top), b.Vertex(OnPlane(s0.inner, 0.0f), {}, top),
               Vector3(0, 1, 0));
        const Vector2 outDir = s0.outer + s1.outer;
        b.Quad(b.Vertex(OnPlane(s0.outer, bottom), {}, wall), b.Vertex(OnPlane(s1.outer, bottom), {}, wall),
               b.Vertex(OnPlane(s1.outer, 0.0f), {}, wall), b.Vertex(OnPlane(s0.outer, 0.0f), {}, wall),
               OnPlane(outDir, 0.0f));
        b.Quad(b.Vertex(OnPlane(s0.inner, bottom), {}, wall), b.Vertex(OnPlane(s1.inner, bottom), {}, wall),
               b.Vertex(OnPlane(s1.inner, 0.0f), {}, wall), b.Vertex(OnPlane(s0.inner, 0.0f), {}, wall),
               OnPlane(-outDir, 0.0f));
    }
    // The two heel ends face away from the U.
    for (int end = 0; end < 2; ++end) {
        const Section& s = sections[end == 0 ? 0 : static_cast<std::size_t>(n)];
        const Vector2 away = end == 0 ? -s.tangent : s.tangent;
        b.Quad(b.Vertex(OnPlane(s.outer, bottom), {}, wall), b.Vertex(OnPlane(s.inner, bottom), {}, wall),
               b.Vertex(OnPlane(s.inner, 0.0f), {}, wall), b.Vertex(OnPlane(s.outer, 0.0f), {}, wall),
               OnPlane(away, 0.0f));
    }
}

void Ghost(MeshBuilder& b, const HorseshoeMeshParams& p, const HoofOutline& outline) {
    // Just below the rim, so it shows over the sole without fighting it for depth.
    const float y = -0.004f;
    const int n = p.segments;
    for (int k = 0; k < n; ++k) {
        const Section s0 = SectionAt(outline, p, UAngle(p, k, n));
        const Section s1 = SectionAt(outline, p, UAngle(p, k + 1, n));
        b.Quad(b.Vertex(OnPlane(s0.outer, y), {}, p.color), b.Vertex(OnPlane(s1.outer, y), {}, p.color),
               b.Vertex(OnPlane(s1.inner, y), {}, p.color), b.Vertex(OnPlane(s0.inner, y), {}, p.color),
               Vector3(0, -1, 0));
    }
}

/// A square frustum along +Y from (y0, size s0) to (y1, size s1), closed at both ends.
void SquareFrustum(MeshBuilder& b, float y0, float s0, float y1, float s1, const Color& c) {
    const float h0 = 0.5f * s0, h1 = 0.5f * s1;
    const Vector3 corners[4] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        const Vector3& a = corners[i];
        const Vector3& d = corners[(i + 1) % 4];
        const Vector3 out = a + d;
        const Color side = Shade(c, 0.8f + 0.08f * static_cast<float>(i));
        b.Quad(b.Vertex(Vector3(a.x * h0, y0, a.z * h0), {}, side),
               b.Vertex(Vector3(d.x * h0, y0, d.z * h0), {}, side),
               b.Vertex(Vector3(d.x * h1, y1, d.z * h1), {}, side),
               b.Vertex(Vector3(a.x * h1, y1, a.z * h1), {}, side), out);
    }
    if (h0 > 0.0f)
        b.Quad(b.Vertex(Vector3(-h0, y0, -h0), {}, c), b.Vertex(Vector3(h0, y0, -h0), {}, c),
               b.Vertex(Vector3(h0, y0, h0), {}, c), b.Vertex(Vector3(-h0, y0, h0), {}, c),
               Vector3(0, y0 < y1 ? -1.0f : 1.0f, 0));
    if (h1 > 0.0f)
        b.Quad(b.Vertex(Vector3(-h1, y1, -h1), {}, c), b.Vertex(Vector3(h1, y1, -h1), {}, c),
               b.Vertex(Vector3(h1, y1, h1), {}, c), b.Vertex(Vector3(-h1, y1, h1), {}, c),
               Vector3(0, y0 < y1 ? 1.0f : -1.0f, 0));
}

}  // namespace

bool IsHorseshoePart(const std::string& part) {
    return part == "shoe" || part == "ghost";
}

std::vector<Vector3> HorseshoeNailHoles(const HorseshoeMeshParams& p) {
    const HoofOutline outline(p.outline);
    std::vector<Vector3> holes;
    for (int side : {1, -1})
        for (int j = 0; j < p.holesPerBranch; ++j)
            holes.push_back(OnPlane(HoleCentre(outline, p, HoleAngle(p, side, j), nullptr), -p.thickness));
    return holes;
}

std::shared_ptr<engine::Mesh> GenerateHorseshoeMesh(const HorseshoeMeshParams& p) {
    const HoofOutline outline(p.outline);
    MeshBuilder b;
    const bool ghost = p.part == "ghost";
    if (ghost)
        Ghost(b, p, outline);
    else
        Shoe(b, p, outline);
    // The holes are marked on the ground face, proud of it by a hair (of the ghost's band too).
    const float y = (ghost ? -0.004f : -p.thickness) - 0.002f;
    for (int side : {1, -1})
        for (int j = 0; j < p.holesPerBranch; ++j) {
            Vector2 tangent;
            const Vector2 c = HoleCentre(outline, p, HoleAngle(p, side, j), &tangent);
            HoleMark(b, c, tangent, p.holeSize, y, p.holeColor);
        }
    return b.Build(ghost ? "HorseshoeGhost" : "Horseshoe");
}

std::shared_ptr<engine::Mesh> GenerateNailMesh(const NailMeshParams& p) {
    MeshBuilder b;
    // Head: wide at the struck face, narrowing into the shank.
    SquareFrustum(b, 0.0f, p.headSize, p.headHeight, p.shankSize * 1.2f, Shade(p.color, 1.1f));
    // Shank: tapering to a point.
    const float tipStart = p.headHeight + p.length * 0.85f;
    SquareFrustum(b, p.headHeight, p.shankSize, tipStart, p.shankSize * 0.6f, p.color);
    SquareFrustum(b, tipStart, p.shankSize * 0.6f, p.headHeight + p.length, 0.0f, Shade(p.color, 0.9f));
    return b.Build("Nail");
}

std::shared_ptr<engine::Mesh> GenerateHammerMesh(const HammerMeshParams& p) {
    MeshBuilder b;
    const int seg = p.segments;
    const float half = 0.5f * p.headLength;
    // Head: a round steel bar along X, a flared striking face at +X, a narrower peen at -X.
    {
        std::vector<LoftRing> rings;
        const float xs[] = {-half, -half * 0.75f, -half * 0.2f, half * 0.55f, half * 0.8f, half};
        const float rs[] = {0.55f, 0.8f, 1.0f, 1.0f, 1.18f, 1.2f};
        for (int i = 0; i < 6; ++i) {
            LoftRing ring;
            ring.center = Vector3(xs[i], 0.0f, 0.0f);
            ring.side = Vector3(0, 1, 0);
            ring.up = Vector3(0, 0, 1);
            ring.radiusSide = ring.radiusUp = p.headRadius * rs[i];
            rings.push_back(ring);
        }
        Loft(
            b, rings, seg, [&](int ring, float, float) { return ring >= 4 ? p.faceColor : p.headColor; },
            true, true, 0.08f);
    }
    // Handle: down from the head, swelling a little toward the grip at its end.
    {
        std::vector<Vector3> spine;
        constexpr int kRings = 12;
        const float top = p.headRadius * 0.6f;
        for (int i = 0; i <= kRings; ++i)
            spine.push_back(Vector3(
                0.0f, top - (p.handleLength + top) * static_cast<float>(i) / static_cast<float>(kRings),
                0.0f));
        Loft(
            b,
            RingsAlongSpine(spine, Vector3(1, 0, 0),
                            [&](float t) {
                                const float r = p.handleRadius * (0.85f + 0.3f * t);
                                return engine::Vector2(r * 1.15f, r);
                            }),
            seg,
            [&](int, float along, float) {
                return along > 0.62f ? p.gripColor
                                     : Shade(p.handleColor, 0.95f + 0.1f * std::sin(along * 30.0f));
            },
            false, true, 0.4f);
    }
    return b.Build("Hammer");
}

}  // namespace contentgen
