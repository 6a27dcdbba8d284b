#include "content/generators/washable_horse_mesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/generators/mesh_builder.h"
#include "content/generators/noise.h"
#include "engine/render/mesh_primitives.h"

namespace contentgen {

namespace m = engine::math;

namespace {

// A bell curve that is 1 at centre and about 0.37 one width away. It fades without an edge, so
// bulges added with it leave no crease. width must not be zero.
float Bump(float t, float centre, float width) {
    const float d = (t - centre) / width;
    return std::exp(-d * d);
}

void Body(MeshBuilder& b, const WashableHorseParams& p, float length) {
    const int rings = p.rings;
    const int segments = p.segments;
    // Rings crowd toward the ends (cosine spacing), where the barrel rounds off to its tips.
    auto along = [&](int i) {
        return 0.5f - 0.5f * std::cos(m::kPi * static_cast<float>(i) / static_cast<float>(rings));
    };
    auto radius = [&](float t) {
        // Round quarters behind, a deep chest in front, rounded ends closing on the tips.
        const float end = std::pow(std::max(0.0f, std::sin(m::kPi * t)), 0.28f);
        const float rx = 1.5f * p.width * end * (1.0f + 0.1f * Bump(t, 0.18f, 0.15f));
        const float ry = 1.65f * p.height * end * (1.0f + 0.1f * Bump(t, 0.8f, 0.14f));
        return Vector2(rx, ry);
    };
    const Color white = Color::White();
    const std::uint32_t rump = b.Vertex(Vector3(0.0f, 0.0f, -0.5f * length), Vector2(0.0f, 0.5f), white);
    std::vector<std::uint32_t> previous;
    Vector3 previousCentre(0.0f, 0.0f, -0.5f * length);
    for (int i = 1; i < rings; ++i) {
        const float t = along(i);
        const Vector2 r = radius(t);
        const Vector3 centre(0.0f, 0.0f, (t - 0.5f) * length);
        std::vector<std::uint32_t> ring;
        ring.reserve(static_cast<std::size_t>(segments));
        for (int s = 0; s < segments; ++s) {
            const float a = 2.0f * m::kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float x = r.x * std::cos(a);
            const float y = r.y * std::sin(a);
            const float elevation = std::atan2(y, std::fabs(x)) * m::kRad2Deg;
            ring.push_back(b.Vertex(centre + Vector3(x, y, 0.0f), Vector2(t, FlankV(p, elevation)), white));
        }
        for (int s = 0; s < segments; ++s) {
            const std::size_t k = static_cast<std::size_t>(s);
            const std::size_t n = static_cast<std::size_t>((s + 1) % segments);
            const Vector3 out = b.Position(ring[k]) - centre;
            if (previous.empty())
                b.Triangle(rump, ring[k], ring[n], out);
            else
                b.Quad(previous[k], previous[n], ring[n], ring[k],
                       b.Position(ring[k]) - (centre + previousCentre) * 0.5f);
        }
        previous = std::move(ring);
        previousCentre = centre;
    }
    const std::uint32_t chest = b.Vertex(Vector3(0.0f, 0.0f, 0.5f * length), Vector2(1.0f, 0.5f), white);
    for (int s = 0; s < segments; ++s) {
        const std::size_t k = static_cast<std::size_t>(s);
        const std::size_t n = static_cast<std::size_t>((s + 1) % segments);
        b.Triangle(previous[k], previous[n], chest, b.Position(previous[k]) - previousCentre);
    }
}

void Head(MeshBuilder& b, const WashableHorseParams& p, float length) {
    const Vector3 muzzle(0.0f, -length * 0.6f, length * 0.78f);
    const std::vector<Vector3> spine =
        Bezier(Vector3(0, 0.05f, -0.25f), Vector3(0, -length * 0.12f, length * 0.35f), muzzle, 18);
    auto radius = [&](float t) {
        const float jowl = 0.18f * Bump(t, 0.2f, 0.15f);
        const float nose = 0.1f * Bump(t, 0.95f, 0.08f);
        return Vector2(p.width * (0.5f + jowl * 0.5f - 0.17f * t + nose),
                       p.height * (0.62f + jowl - 0.2f * t + nose));
    };
    const std::vector<LoftRing> rings = RingsAlongSpine(spine, Vector3(1, 0, 0), radius);
    Loft(
        b, rings, p.segments,
        [&](int, float t, float angle) {
            Color c = p.coatColor;
            // The face's front is the rings' "up" side (angle pi/2): the blaze runs there.
            if (p.blaze && t > 0.12f && t < 0.92f && std::fabs(angle - 0.5f * m::kPi) < 0.38f)
                c = Color(0.95f, 0.94f, 0.9f, 1.0f);
            if (t > 0.88f) c = Color::Lerp(c, Color(0.12f, 0.1f, 0.1f, 1.0f), SmoothStep(0.88f, 1.0f, t));
            return c.WithAlpha(1.0f);
        },
        true, true, 0.55f);
    for (float side : {-1.0f, 1.0f}) {
        const LoftRing& ring = rings[5];
        const Vector3 eye =
            ring.center + ring.side * (side * ring.radiusSide * 0.9f) + ring.up * (ring.radiusUp * 0.25f);
        std::shared_ptr<engine::Mesh> ball = engine::primitives::UVSphere(0.12f, 10, 6);
        b.Append(*ball, m::TRS(eye, engine::Quaternion(1, 0, 0, 0), Vector3(1.0f)),
                 Color(0.05f, 0.04f, 0.04f, 1.0f));
    }
    // A forelock over the brow, between where the ears stand.
    const std::vector<Vector3> lock =
        Bezier(Vector3(0, p.height * 0.55f, -0.1f), Vector3(0, p.height * 0.7f, 0.25f),
               Vector3(0, p.height * 0.45f, 0.55f), 6);
    Loft(b,
         RingsAlongSpine(lock, Vector3(1, 0, 0),
                         [&](float t) { return Vector2(0.18f * (1.0f - 0.5f * t), 0.1f); }),
         8, [&](int ring, float, float) { return Shade(p.maneColor, 0.85f + 0.3f * Hash01(5, ring)); });
}

void Ear(MeshBuilder& b, const WashableHorseParams& p, float length) {
    const std::vector<Vector3> spine =
        Bezier(Vector3(0, 0, 0), Vector3(0, length * 0.5f, 0.03f), Vector3(0, length, -0.1f * length), 7);
    Loft(
        b,
        RingsAlongSpine(spine, Vector3(1, 0, 0),
                        [&](float t) {
                            return Vector2(p.width * (0.16f * (1.0f - t) + 0.02f),
                                           p.height * (0.09f * (1.0f - t) + 0.015f));
                        }),
        p.segments,
        [&](int, float, float angle) {
            // The inside of the ear (its front, the rings' "up" side) is darker.
            return Shade(p.coatColor, std::sin(angle) > 0.5f ? 0.6f : 0.92f);
        },
        true, true, 0.4f);
}

}  // namespace

bool IsWashableHorsePart(const std::string& part) {
    return part == "body" || part == "head" || part == "ear";
}

float DefaultWashableHorseLength(const std::string& part) {
    if (part == "body") return 8.4f;
    if (part == "head") return 3.0f;
    if (part == "ear") return 0.6f;
    return 1.0f;
}

float FlankV(const WashableHorseParams& p, float degrees) {
    const float span = p.flankTop - p.flankBottom;
    if (span <= 0.0f) return 0.5f;
    return std::clamp((degrees - p.flankBottom) / span, 0.0f, 1.0f);
}

std::shared_ptr<engine::Mesh> GenerateWashableHorsePart(const WashableHorseParams& p) {
    MeshBuilder b;
    const float length = p.length > 0.0f ? p.length : DefaultWashableHorseLength(p.part);
    if (p.part == "body")
        Body(b, p, length);
    else if (p.part == "head")
        Head(b, p, length);
    else
        Ear(b, p, length);
    return b.Build("Washable horse " + p.part);
}

}  // namespace contentgen
