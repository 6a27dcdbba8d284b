/*
 * Builds one horse part as a vertex-coloured mesh by sweeping elliptical cross-sections along a
 * curve. GenerateHorsePart picks the length, hands a fresh MeshBuilder to one part function and
 * builds the mesh from what that function appended. Each part function lays out a spine, turns it
 * into rings through a radius profile over t = 0..1, and lofts the rings with a colour callback.
 * The mane, ears and forelock are further lofts in the same builder, overlapping the skin instead
 * of being joined to it.
 */
#include "content/generators/horse_mesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/generators/mesh_builder.h"
#include "content/generators/noise.h"
#include "engine/render/mesh_primitives.h"

namespace contentgen {

namespace m = engine::math;

namespace {

// A bell curve that is 1 at `centre` and has dropped to about 0.37 one `width` away. It never
// quite reaches zero, so a bulge fades into the profile without a crease. `width` must not be 0.
float Bump(float t, float centre, float width) {
    const float d = (t - centre) / width;
    return std::exp(-d * d);
}

// Gives rings + 1 points, both ends included. `rings` must be at least 1, since 0 would divide
// zero by zero.
std::vector<Vector3> Line(const Vector3& from, const Vector3& to, int rings) {
    std::vector<Vector3> out;
    for (int i = 0; i <= rings; ++i)
        out.push_back(from + (to - from) * (static_cast<float>(i) / static_cast<float>(rings)));
    return out;
}

Color Coat(const HorsePartParams& p, float shade) {
    return Shade(p.coatColor, shade);
}

void Body(MeshBuilder& b, const HorsePartParams& p, float length) {
    const std::vector<Vector3> spine = Line(Vector3(0, 0, -length * 0.5f), Vector3(0, 0, length * 0.5f), 28);
    // At both ends the sine is about 0.09 and its 0.3 power about 0.49, so the barrel closes at
    // roughly 64% of its full radius instead of a point. t = 0 is the rump: the bump at 0.18
    // widens the quarters and the one at 0.8 deepens the chest.
    auto radius = [&](float t) {
        // A full barrel: round quarters behind, a deep chest in front, blunt ends.
        const float end = std::pow(std::max(0.0f, std::sin(m::kPi * (0.03f + 0.94f * t))), 0.3f);
        const float rx = 1.5f * p.width * (0.3f + 0.7f * end) * (1.0f + 0.1f * Bump(t, 0.18f, 0.15f));
        const float ry = 1.65f * p.height * (0.3f + 0.7f * end) * (1.0f + 0.1f * Bump(t, 0.8f, 0.14f));
        return engine::Vector2(rx, ry);
    };
    Loft(
        b, RingsAlongSpine(spine, Vector3(1, 0, 0), radius), p.segments,
        [&](int, float, float angle) {
            // Darker along the back, lighter toward the belly.
            return Coat(p, 0.95f + 0.08f * std::sin(angle));
        },
        true, true, 0.6f);
}

void Neck(MeshBuilder& b, const HorsePartParams& p, float length) {
    const Vector3 top(0.0f, length, length * 0.5f);
    const std::vector<Vector3> spine =
        Bezier(Vector3(0, 0, 0), Vector3(0, length * 0.55f, length * 0.12f), top, 16);
    // The neck tapers to about half its thickness, from 0.95 to 0.5 across and from 1.35 to 0.7
    // deep.
    auto radius = [&](float t) {
        return engine::Vector2(p.width * (0.95f - 0.45f * t), p.height * (1.35f - 0.65f * t));
    };
    const std::vector<LoftRing> rings = RingsAlongSpine(spine, Vector3(1, 0, 0), radius);
    Loft(
        b, rings, p.segments, [&](int, float, float) { return Coat(p, 1.0f); }, true, true, 0.3f);
    // The mane: a narrow crest along the back of the neck (the rings' "up" side).
    std::vector<LoftRing> mane;
    // The first and last rings are left out so the mane stops short of both neck ends. Writing the
    // bound as i + 1 avoids unsigned wrap-around if there were no rings.
    for (std::size_t i = 1; i + 1 < rings.size(); ++i) {
        LoftRing r = rings[i];
        const float t = static_cast<float>(i) / static_cast<float>(rings.size() - 1);
        // The crest's centre sits inside the skin, so its root is hidden. Halfway up at height 1,
        // the neck reaches 1.025, the mane's centre is at 0.87 and its radius is 0.24, leaving
        // about 0.09 showing. The sine makes that edge wavy.
        r.center = r.center + r.up * (r.radiusUp * 0.85f);
        r.radiusSide = p.width * 0.16f;
        r.radiusUp = p.height * (0.34f + 0.1f * std::sin(t * 9.0f));
        mane.push_back(r);
    }
    Loft(b, mane, 10,
         [&](int ring, float, float) { return Shade(p.maneColor, 0.85f + 0.3f * Hash01(7, ring)); });
}

void Head(MeshBuilder& b, const HorsePartParams& p, float length) {
    const Vector3 muzzle(0.0f, -length * 0.6f, length * 0.78f);
    const std::vector<Vector3> spine =
        Bezier(Vector3(0, 0.05f, -0.25f), Vector3(0, -length * 0.12f, length * 0.35f), muzzle, 18);
    // The jowl bulge is full strength in height but half in width, so the cheek deepens more than
    // it widens. The second bump swells the profile again just before the muzzle's end.
    auto radius = [&](float t) {
        const float jowl = 0.18f * Bump(t, 0.2f, 0.15f);
        const float muzzleBulge = 0.1f * Bump(t, 0.95f, 0.08f);
        return engine::Vector2(p.width * (0.5f + jowl * 0.5f - 0.17f * t + muzzleBulge),
                               p.height * (0.62f + jowl - 0.2f * t + muzzleBulge));
    };
    const std::vector<LoftRing> rings = RingsAlongSpine(spine, Vector3(1, 0, 0), radius);
    Loft(
        b, rings, p.segments,
        [&](int, float along, float angle) {
            // Order matters: the blaze replaces the coat first, then the muzzle darkens whatever
            // is there. The blaze is therefore already about a quarter faded where it stops at
            // 0.92. Its half-width of 0.38 radians is about 22 degrees either side of the face's
            // midline, tested per vertex, so `segments` limits how crisp its edge is.
            Color c = Coat(p, 1.0f);
            // The face's front is the rings' "up" side (angle pi/2): the blaze runs there.
            if (p.blaze && along > 0.12f && along < 0.92f && std::fabs(angle - 0.5f * m::kPi) < 0.38f)
                c = Color(0.95f, 0.94f, 0.9f, 1.0f);
            if (along > 0.88f)
                c = Color::Lerp(c, Color(0.12f, 0.1f, 0.1f, 1.0f), SmoothStep(0.88f, 1.0f, along));
            return c.WithAlpha(1.0f);
        },
        true, true, 0.55f);
    // Ears on the poll and eyes on the sides.
    for (float side : {-1.0f, 1.0f}) {
        // The ear's base follows the part's width and height, but its size is fixed, so a scaled
        // head keeps ears of the same length.
        const Vector3 base(side * p.width * 0.3f, p.height * 0.45f, -0.05f);
        const std::vector<Vector3> earSpine = Bezier(base, base + Vector3(side * 0.05f, 0.3f, 0.02f),
                                                     base + Vector3(side * 0.08f, 0.6f, -0.06f), 6);
        Loft(
            b,
            RingsAlongSpine(earSpine, Vector3(1, 0, 0),
                            [&](float t) {
                                // The small constants keep the tip from shrinking to zero radius.
                                return engine::Vector2(0.16f * (1.0f - t) + 0.02f,
                                                       0.09f * (1.0f - t) + 0.015f);
                            }),
            8, [&](int, float, float) { return Coat(p, 0.9f); }, true, true, 0.4f);
        // The index is tied to the 18 steps of the head's spine: 5 lies a little beyond the jowl.
        // Changing the step count moves the eyes along the face.
        const LoftRing& eyeRing = rings[5];
        // At 0.9 of the side radius and 0.25 of the up radius the centre falls just inside the
        // skin's ellipse, so the ball is set into the head and bulges out.
        const Vector3 eye = eyeRing.center + eyeRing.side * (side * eyeRing.radiusSide * 0.9f) +
                            eyeRing.up * (eyeRing.radiusUp * 0.25f);
        std::shared_ptr<engine::Mesh> ball = engine::primitives::UVSphere(0.12f, 10, 6);
        b.Append(*ball, m::TRS(eye, engine::Quaternion(1, 0, 0, 0), Vector3(1.0f)),
                 Color(0.05f, 0.04f, 0.04f, 1.0f));
    }
    // A forelock over the brow.
    std::vector<Vector3> lock =
        Bezier(Vector3(0, p.height * 0.55f, -0.1f), Vector3(0, p.height * 0.7f, 0.25f),
               Vector3(0, p.height * 0.45f, 0.55f), 6);
    Loft(b,
         RingsAlongSpine(lock, Vector3(1, 0, 0),
                         [&](float t) { return engine::Vector2(0.18f * (1.0f - 0.5f * t), 0.1f); }),
         8, [&](int, float, float) { return p.maneColor; });
}

void Tail(MeshBuilder& b, const HorsePartParams& p, float length) {
    const std::vector<Vector3> spine = Bezier(Vector3(0, 0, 0), Vector3(0, -length * 0.12f, -length * 0.3f),
                                              Vector3(0, -length, -length * 0.28f), 16);
    auto radius = [&](float t) {
        // Thickness grows from 0.26 at the root to 0.48 by t = 0.7, then narrows to 0.30 at the
        // tip.
        const float r = 0.26f + 0.22f * SmoothStep(0.1f, 0.7f, t) - 0.18f * SmoothStep(0.85f, 1.0f, t);
        return engine::Vector2(p.width * r, p.height * r * 0.8f);
    };
    Loft(
        b, RingsAlongSpine(spine, Vector3(1, 0, 0), radius), p.segments,
        [&](int ring, float along, float) {
            // The first 8% keeps the coat colour so the root matches the rump. Hashing the ring
            // index gives each ring a single shade, banding the hair along its length.
            return Shade(along < 0.08f ? p.coatColor : p.maneColor, 0.85f + 0.25f * Hash01(11, ring));
        },
        true, true, 0.5f);
}

/// A limb segment straight down from the origin, its radius profile given at t = 0..1.
void Limb(MeshBuilder& b, const HorsePartParams& p, float length, float top, float bottom, float knuckle) {
    // The spine starts slightly above the pivot, by 0.12 of the top radius, so the limb overlaps
    // the part above when the joint bends. `length` is still measured from the pivot down.
    const std::vector<Vector3> spine = Line(Vector3(0, 0.12f * top, 0), Vector3(0, -length, 0), 14);
    auto radius = [&](float t) {
        // The power below 1 thins the limb faster near the top, and the knuckle swells its lower
        // end. An upper leg ends at 0.36 + 0.04 = 0.40, wide enough to cover the cannon's top of
        // 0.32.
        const float r = top + (bottom - top) * std::pow(t, 0.7f) + knuckle * Bump(t, 1.0f, 0.15f);
        return engine::Vector2(p.width * r, p.height * r);
    };
    Loft(
        b, RingsAlongSpine(spine, Vector3(1, 0, 0), radius), p.segments,
        [&](int, float along, float) {
            // `marking` is a share of the whole spine, overlap included: 0.3 colours the rings
            // beyond 0.7.
            if (p.marking > 0.0f && along > 1.0f - p.marking) return p.markingColor;
            return Coat(p, 1.0f);
        },
        true, true, 0.5f);
}

}  // namespace

bool IsHorsePart(const std::string& part) {
    return part == "body" || part == "neck" || part == "head" || part == "tail" || part == "upperLeg" ||
           part == "cannon" || part == "pastern";
}

float DefaultHorsePartLength(const std::string& part) {
    if (part == "body") return 8.4f;
    if (part == "neck") return 3.0f;
    if (part == "head") return 3.0f;
    if (part == "tail") return 3.4f;
    if (part == "upperLeg") return 2.4f;
    if (part == "cannon") return 1.9f;
    if (part == "pastern") return 0.6f;
    return 1.0f;
}

// Any length of 0 or less selects the default. A name that IsHorsePart does not list is not
// rejected here: it takes the last branch, the pastern's profile, with a length of 1. A new part
// needs an entry in all three functions.
std::shared_ptr<engine::Mesh> GenerateHorsePart(const HorsePartParams& p) {
    MeshBuilder b;
    const float length = p.length > 0.0f ? p.length : DefaultHorsePartLength(p.part);
    if (p.part == "body")
        Body(b, p, length);
    else if (p.part == "neck")
        Neck(b, p, length);
    else if (p.part == "head")
        Head(b, p, length);
    else if (p.part == "tail")
        Tail(b, p, length);
    else if (p.part == "upperLeg")
        Limb(b, p, length, 0.72f, 0.36f, 0.04f);
    else if (p.part == "cannon")
        Limb(b, p, length, 0.32f, 0.27f, 0.07f);
    else
        Limb(b, p, length, 0.3f, 0.33f, 0.0f);
    return b.Build("Horse " + p.part);
}

}  // namespace contentgen
