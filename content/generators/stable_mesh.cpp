/*
 * Builds one part of a stable per call, out of boxes gathered in a single MeshBuilder. The part's
 * name picks the function that fills the builder; sizes are divided into whole planks, boards,
 * posts or flakes, so a run fills its span without a remainder. Shades and cuts come from hashes
 * of the seed and an index, so equal parameters give the same mesh. The parts share one space, hay
 * aside, which is built around its own origin.
 */
#include "content/generators/stable_mesh.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "content/generators/mesh_builder.h"
#include "content/generators/noise.h"

namespace contentgen {

namespace m = engine::math;

namespace {

// A hash of 0.5 gives a factor of 0.97. Callers shift the seed per kind of part, so equal indices
// in walls and beams do not repeat one pattern.
Color Grain(const Color& c, std::uint64_t seed, int index) {
    return Shade(c, 0.82f + 0.3f * Hash01(seed, index));
}

void Floor(MeshBuilder& b, const StableMeshParams& p) {
    const float w = p.size.x, d = p.size.z;
    b.Box(Vector3(0.0f, -0.2f, 0.0f), Vector3(w, 0.1f, d), Shade(p.floorColor, 0.35f));
    const int planks = std::max(1, static_cast<int>(std::floor(w / p.plankWidth)));
    // Widens the planks to use up the remainder: a width of 10 with planks of 1.2 gives 8 planks
    // of 1.25.
    const float pw = w / static_cast<float>(planks);
    for (int i = 0; i < planks; ++i) {
        // Planks come in lengths: each run is cut once at a seeded place.
        const float x = -w * 0.5f + pw * (static_cast<float>(i) + 0.5f);
        const float cut = -d * 0.5f + d * (0.2f + 0.6f * Hash01(p.seed, i, 1));
        // The two lengths meet at cut, each centred on its own half and shortened by 0.04, which
        // leaves a 0.04 gap over the dark underlay. Their undersides rest on its top at y = -0.15.
        b.Box(Vector3(x, -0.075f, (-d * 0.5f + cut) * 0.5f),
              Vector3(pw - 0.05f, 0.15f, cut + d * 0.5f - 0.04f), Grain(p.floorColor, p.seed, i * 2));
        b.Box(Vector3(x, -0.075f, (cut + d * 0.5f) * 0.5f),
              Vector3(pw - 0.05f, 0.15f, d * 0.5f - cut - 0.04f), Grain(p.floorColor, p.seed, i * 2 + 1));
    }
}

// The centre is the middle of the wall's foot, not of the wall: boards stack upward from its y.
// The salt keeps the walls' shade indices apart, so board 3 of wall 2 uses 2003.
void WallBoards(MeshBuilder& b, const StableMeshParams& p, const Vector3& centre, float span, bool alongX,
                int salt) {
    const int boards = std::max(1, static_cast<int>(std::floor(p.size.y / p.boardHeight)));
    const float bh = p.size.y / static_cast<float>(boards);
    for (int i = 0; i < boards; ++i) {
        const float y = bh * (static_cast<float>(i) + 0.5f);
        const Vector3 size = alongX ? Vector3(span, bh - 0.05f, 0.25f) : Vector3(0.25f, bh - 0.05f, span);
        b.Box(centre + Vector3(0.0f, y, 0.0f), size, Grain(p.wallColor, p.seed + 31u, salt * 1000 + i));
    }
}

void Walls(MeshBuilder& b, const StableMeshParams& p) {
    const float w = p.size.x, d = p.size.z;
    if (p.backWall) WallBoards(b, p, Vector3(0.0f, 0.0f, d * 0.5f), w, true, 1);
    if (p.leftWall) WallBoards(b, p, Vector3(-w * 0.5f, 0.0f, 0.0f), d, false, 2);
    if (p.rightWall) WallBoards(b, p, Vector3(w * 0.5f, 0.0f, 0.0f), d, false, 3);
}

void Beams(MeshBuilder& b, const StableMeshParams& p) {
    const float w = p.size.x, h = p.size.y, d = p.size.z;
    const float post = 0.6f;
    // Shared by posts and ceiling beams, so switching a wall on or off also shifts the shades of
    // what is built after it.
    int index = 0;
    auto postAt = [&](float x, float z) {
        b.Box(Vector3(x, h * 0.5f, z), Vector3(post, h, post), Grain(p.beamColor, p.seed + 57u, index++));
    };
    // Calls at for both ends and evenly between them, with the spacing rounded to fit: 30 at a
    // spacing of 6 gives 5 steps and 6 calls.
    auto along = [&](float from, float to, const std::function<void(float)>& at) {
        const int n = std::max(1, static_cast<int>(std::round((to - from) / p.postSpacing)));
        for (int i = 0; i <= n; ++i) at(from + (to - from) * static_cast<float>(i) / static_cast<float>(n));
    };
    // Leaves the outer face of a post 0.15 from the wall's centre plane, just clear of the boards,
    // which reach 0.125.
    const float inset = 0.45f;
    if (p.backWall) along(-w * 0.5f, w * 0.5f, [&](float x) { postAt(x, d * 0.5f - inset); });
    // Stops half a spacing before the back, at z = 12 with the defaults, so the last side post
    // stands away from the back row at 14.55.
    if (p.leftWall)
        along(-d * 0.5f, d * 0.5f - p.postSpacing * 0.5f, [&](float z) { postAt(-w * 0.5f + inset, z); });
    if (p.rightWall)
        along(-d * 0.5f, d * 0.5f - p.postSpacing * 0.5f, [&](float z) { postAt(w * 0.5f - inset, z); });
    // Top plates along the walls and ceiling beams across, every post spacing.
    if (p.backWall) b.Box(Vector3(0.0f, h, d * 0.5f - inset), Vector3(w, 0.6f, 0.7f), p.beamColor);
    if (p.leftWall) b.Box(Vector3(-w * 0.5f + inset, h, 0.0f), Vector3(0.7f, 0.6f, d), p.beamColor);
    if (p.rightWall) b.Box(Vector3(w * 0.5f - inset, h, 0.0f), Vector3(0.7f, 0.6f, d), p.beamColor);
    along(-d * 0.5f + p.postSpacing * 0.5f, d * 0.5f - inset, [&](float z) {
        b.Box(Vector3(0.0f, h + 0.1f, z), Vector3(w, 0.5f, 0.5f), Grain(p.beamColor, p.seed + 91u, index++));
    });
    // Braces from the back wall's posts up to its top plate.
    if (p.backWall)
        along(-w * 0.5f, w * 0.5f, [&](float x) {
            for (float side : {-1.0f, 1.0f}) {
                // Drops the brace that would pass the wall's end: at x = 15 of a 30 wide wall the
                // outer one would reach 16.2.
                if (std::fabs(x + side * 1.2f) > w * 0.5f) continue;
                b.Box(Vector3(x + side * 0.9f, h - 0.9f, d * 0.5f - inset - 0.1f), Vector3(0.3f, 2.4f, 0.3f),
                      p.beamColor, m::Euler(0.0f, 0.0f, side * 45.0f));
            }
        });
}

void Hay(MeshBuilder& b, const StableMeshParams& p) {
    const Vector3 s = p.baleSize;
    // Straw in layers: slabs of slightly different shade and width, like compressed flakes.
    const int flakes = std::max(1, static_cast<int>(std::round(s.x / 0.3f)));
    const float fw = s.x / static_cast<float>(flakes);
    for (int i = 0; i < flakes; ++i) {
        const float jitter = 0.04f * (Hash01(p.seed, i, 3) - 0.5f);
        b.Box(Vector3(-s.x * 0.5f + fw * (static_cast<float>(i) + 0.5f), s.y * 0.5f, 0.0f),
              Vector3(fw - 0.01f, s.y + jitter, s.z + jitter), Grain(p.hayColor, p.seed + 3u, i));
    }
    // The top band lies from s.y to s.y + 0.04, above flakes whose jitter lifts them by about 0.01
    // at most. No band runs underneath.
    for (float x : {-s.x * 0.25f, s.x * 0.25f}) {
        const Color twine(0.35f, 0.22f, 0.12f, 1.0f);
        b.Box(Vector3(x, s.y + 0.02f, 0.0f), Vector3(0.06f, 0.04f, s.z + 0.06f), twine);
        b.Box(Vector3(x, s.y * 0.5f, s.z * 0.5f + 0.03f), Vector3(0.06f, s.y, 0.04f), twine);
        b.Box(Vector3(x, s.y * 0.5f, -s.z * 0.5f - 0.03f), Vector3(0.06f, s.y, 0.04f), twine);
    }
}

}  // namespace

// Keep this in step with GenerateStableMesh: a name accepted here without a branch there comes out
// as hay.
bool IsStablePart(const std::string& part) {
    return part == "floor" || part == "walls" || part == "beams" || part == "hay";
}

std::shared_ptr<engine::Mesh> GenerateStableMesh(const StableMeshParams& p) {
    MeshBuilder b;
    if (p.part == "floor")
        Floor(b, p);
    else if (p.part == "walls")
        Walls(b, p);
    else if (p.part == "beams")
        Beams(b, p);
    else
        Hay(b, p);
    return b.Build("Stable " + p.part);
}

}  // namespace contentgen
