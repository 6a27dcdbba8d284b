#include "content/generators/mud_lump_mesh.h"

#include <algorithm>
#include <cmath>

#include "content/generators/mesh_builder.h"
#include "content/generators/noise.h"
#include "engine/render/mesh_primitives.h"

namespace contentgen {

namespace m = engine::math;

namespace {
/// What is left of the lump's height above the contact cut.
constexpr float kContactSquash = 0.08f;
}  // namespace

std::shared_ptr<engine::Mesh> GenerateMudLumpMesh(const MudLumpMeshParams& p) {
    std::shared_ptr<engine::Mesh> sphere = engine::primitives::Icosphere(1.0f, p.subdivisions);
    engine::Mesh& mesh = *sphere;
    WeldVertices(mesh);  // the sphere's u seam would otherwise tear under the displacement
    // Each seed moves the lump to its own place in the noise field.
    const Vector3 offset(Hash01(p.seed, 1) * 97.0f, Hash01(p.seed, 2) * 97.0f, Hash01(p.seed, 3) * 97.0f);
    mesh.colors.assign(mesh.positions.size(), Color::White());
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vector3 unit = m::Normalized(mesh.positions[i]);
        const float n = Fbm3(p.seed, unit * p.noiseScale + offset, 3, 0.55f);
        const float push = 1.0f + p.lumpiness * (n - 0.5f) * 2.0f;
        Vector3 pos = unit * (p.radius * push);
        pos.y *= p.flatten;
        // Squashed almost flat above the cut, not clamped: a clamp would fold slivers over.
        const float cut = p.contactCut * p.radius * p.flatten;
        if (pos.y > cut) pos.y = cut + (pos.y - cut) * kContactSquash;
        mesh.positions[i] = pos;
        const float tone = Fbm3(p.seed + 101u, unit * (p.noiseScale * 2.5f) + offset, 2);
        Color c = Color::Lerp(p.wetColor, p.dryColor, SmoothStep(0.3f, 0.75f, tone));
        if (Hash01(p.seed + 211u, static_cast<int>(i)) < p.straw) c = p.strawColor;
        c.a = 1.0f;
        mesh.colors[i] = c;
        mesh.uvs[i] = engine::Vector2(0.5f + 0.5f * unit.x, 0.5f + 0.5f * unit.z);
    }
    mesh.RecalculateNormals();
    mesh.RecalculateBounds();
    mesh.name = "MudLumpMesh";
    return sphere;
}

}  // namespace contentgen
