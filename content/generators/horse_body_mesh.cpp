#include "content/generators/horse_body_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <utility>

#include "content/generators/mesh_builder.h"
#include "content/generators/noise.h"
#include "engine/render/mesh_primitives.h"

namespace contentgen {

namespace m = engine::math;
using engine::Matrix4x4;

namespace {

// --- the rigs ----------------------------------------------------------------------------------

// What a shape or a vertex hangs on; each rig names the joint that plays the role.
enum Role : int {
    kTorso,
    kNeck,
    kHead,
    kEarL,
    kEarR,
    kTail,
    kLegs,  // four legs (fore left, fore right, hind left, hind right) of three joints each
    kRoleCount = kLegs + 12
};

constexpr int Leg(int leg, int joint) {
    return kLegs + leg * 3 + joint;
}

const char* const kLegNames[4] = {"ForeLegL", "ForeLegR", "HindLegL", "HindLegR"};

struct Rig {
    std::vector<HorseJoint> joints;
    std::array<int, kRoleCount> role{};  // joint index per role
};

int AddJoint(Rig& rig, const std::string& path, int parent, const Vector3& position,
             const Vector3& euler = Vector3(0.0f)) {
    rig.joints.push_back({path, parent, position, euler});
    return static_cast<int>(rig.joints.size()) - 1;
}

void AddLegs(Rig& rig, const std::string& foreRoot, int foreParent, const Vector3& foreOffset) {
    for (int leg = 0; leg < 4; ++leg) {
        const bool fore = leg < 2;
        const float side = leg % 2 == 0 ? -1.0f : 1.0f;
        const std::string name = kLegNames[leg];
        const std::string path = fore ? foreRoot + name : name;
        const Vector3 top =
            fore ? Vector3(0.95f * side, 5.2f, 2.9f) - foreOffset : Vector3(1.0f * side, 5.35f, -2.9f);
        const int upper = AddJoint(rig, path, fore ? foreParent : -1, top);
        const int cannon = AddJoint(rig, path + "/Cannon", upper, Vector3(0.0f, fore ? -2.75f : -2.9f, 0.0f));
        const int pastern = AddJoint(rig, path + "/Cannon/Pastern", cannon, Vector3(0.0f, -1.6f, 0.0f));
        rig.role[static_cast<std::size_t>(Leg(leg, 0))] = upper;
        rig.role[static_cast<std::size_t>(Leg(leg, 1))] = cannon;
        rig.role[static_cast<std::size_t>(Leg(leg, 2))] = pastern;
    }
}

Rig MakeStandRig() {
    Rig rig;
    const int torso = AddJoint(rig, "Torso", -1, Vector3(0.0f, 6.0f, 0.0f));
    const int neck = AddJoint(rig, "Torso/Neck", torso, Vector3(0.0f, 0.9f, 3.3f));
    const int head = AddJoint(rig, "Torso/Neck/Head", neck, Vector3(0.0f, 3.0f, 1.5f));
    const int tail = AddJoint(rig, "Torso/Tail", torso, Vector3(0.0f, 1.0f, -3.95f));
    AddLegs(rig, "", -1, Vector3(0.0f));
    rig.role[kTorso] = torso;
    rig.role[kNeck] = neck;
    rig.role[kHead] = head;
    rig.role[kEarL] = head;  // no ear joints here: the ears ride on the head
    rig.role[kEarR] = head;
    rig.role[kTail] = tail;
    return rig;
}

Rig MakeWashRig() {
    Rig rig;
    const int hips = AddJoint(rig, "Hips", -1, Vector3(0.0f, 6.0f, -2.9f));
    const int body = AddJoint(rig, "Hips/Horse", hips, Vector3(0.0f, 0.0f, 2.9f));
    const int neck = AddJoint(rig, "Hips/Horse/Neck", body, Vector3(0.0f, 0.9f, 3.3f));
    const int head = AddJoint(rig, "Hips/Horse/Neck/Head", neck, Vector3(0.0f, 3.0f, 1.5f));
    const int earL =
        AddJoint(rig, "Hips/Horse/Neck/Head/EarL", head, Vector3(-0.3f, 0.45f, -0.05f), Vector3(0, 0, 12));
    const int earR =
        AddJoint(rig, "Hips/Horse/Neck/Head/EarR", head, Vector3(0.3f, 0.45f, -0.05f), Vector3(0, 0, -12));
    const int tail = AddJoint(rig, "Hips/Horse/Tail", body, Vector3(0.0f, 1.0f, -3.95f));
    AddLegs(rig, "Hips/Horse/", body, Vector3(0.0f, 6.0f, 0.0f));
    rig.role[kTorso] = body;
    rig.role[kNeck] = neck;
    rig.role[kHead] = head;
    rig.role[kEarL] = earL;
    rig.role[kEarR] = earR;
    rig.role[kTail] = tail;
    return rig;
}

const Rig& GetRig(const std::string& name) {
    static const Rig stand = MakeStandRig();
    static const Rig wash = MakeWashRig();
    return name == "wash" ? wash : stand;
}

std::vector<Matrix4x4> RestMatrices(const Rig& rig) {
    std::vector<Matrix4x4> world;
    world.reserve(rig.joints.size());
    for (const HorseJoint& j : rig.joints) {
        const Matrix4x4 local = m::TRS(j.position, m::Euler(j.euler), Vector3(1.0f));
        world.push_back(j.parent < 0 ? local : world[static_cast<std::size_t>(j.parent)] * local);
    }
    return world;
}

// Where the ears stand on the head, in the head's space (the washing rig's ear joints).
const Vector3 kEarBase[2] = {Vector3(-0.3f, 0.45f, -0.05f), Vector3(0.3f, 0.45f, -0.05f)};
const float kEarTilt[2] = {12.0f, -12.0f};
const Vector3 kHeadRest(0.0f, 9.9f, 4.8f);

// --- the skin's shapes -------------------------------------------------------------------------

struct Shape {
    bool ellipsoid = false;
    Vector3 a{0.0f}, b{0.0f};  // cone: from a to b; ellipsoid: centre a, radii b
    float ra = 0.0f, rb = 0.0f;
    float squash = 1.0f;  // cones: side-to-side thickness relative to the radius
    float blend = 0.3f;   // smooth-union radius with the shapes before it; carved shapes: the fillet
    int role = kTorso;
    bool carve = false;
    // A sphere around the shape: its distance is at least (|p - boundCentre| - boundRadius) *
    // boundScale, so shapes far from a point need not be evaluated.
    Vector3 boundCentre{0.0f};
    float boundRadius = 0.0f, boundScale = 1.0f;
};

/// A lower bound of the shape's distance from `p`.
float LowerBound(const Shape& s, const Vector3& p) {
    return (glm::length(p - s.boundCentre) - s.boundRadius) * s.boundScale;
}

float SmoothMin(float a, float b, float k) {
    const float h = std::max(k - std::fabs(a - b), 0.0f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}

float Distance(const Shape& s, const Vector3& p) {
    if (s.ellipsoid) {
        const Vector3 q = p - s.a;
        const float k0 = glm::length(q / s.b);
        const float k1 = glm::length(q / (s.b * s.b));
        return k1 > 0.0f ? k0 * (k0 - 1.0f) / k1 : -std::min(s.b.x, std::min(s.b.y, s.b.z));
    }
    Vector3 q = p;
    q.x = s.a.x + (p.x - s.a.x) / s.squash;
    const Vector3 ab = s.b - s.a;
    const float h = std::clamp(glm::dot(q - s.a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return (glm::length(q - s.a - ab * h) - (s.ra + (s.rb - s.ra) * h)) * std::min(1.0f, s.squash);
}

Shape Cone(int role, Vector3 a, float ra, Vector3 b, float rb, float squash, float blend) {
    Shape s;
    s.a = a;
    s.b = b;
    s.ra = ra;
    s.rb = rb;
    s.squash = squash;
    s.blend = blend;
    s.role = role;
    s.boundCentre = (a + b) * 0.5f;
    s.boundRadius = 0.5f * glm::length(b - a) + std::max(ra, rb);
    s.boundScale = std::min(1.0f, squash);
    return s;
}

Shape Blob(int role, Vector3 centre, Vector3 radii, float blend) {
    Shape s;
    s.ellipsoid = true;
    s.a = centre;
    s.b = radii;
    s.blend = blend;
    s.role = role;
    s.boundCentre = centre;
    s.boundRadius = std::max(radii.x, std::max(radii.y, radii.z));
    // The ellipsoid's distance estimate shrinks with its flattening; the bound shrinks as much.
    s.boundScale = std::min(radii.x, std::min(radii.y, radii.z)) / s.boundRadius;
    return s;
}

Shape Carve(int role, Vector3 centre, Vector3 radii, float fillet) {
    Shape s = Blob(role, centre, radii, fillet);
    s.carve = true;
    return s;
}

// The skin in the root's rest space, ground at y = 0, facing +Z.
std::vector<Shape> SkinShapes() {
    std::vector<Shape> s;
    // Body: a deep girth behind the forelegs, round quarters, the back dipping a little between
    // the withers and the croup, a broad chest.
    s.push_back(Blob(kTorso, Vector3(0, 6.05f, 0.1f), Vector3(1.32f, 1.5f, 3.1f), 0.5f));
    s.push_back(Blob(kTorso, Vector3(0, 5.95f, 1.5f), Vector3(1.3f, 1.55f, 1.7f), 0.6f));
    s.push_back(Blob(kTorso, Vector3(0, 6.35f, -2.7f), Vector3(1.4f, 1.4f, 1.55f), 0.7f));
    s.push_back(Blob(kTorso, Vector3(0, 7.2f, -2.4f), Vector3(0.95f, 0.55f, 1.45f), 0.6f));
    s.push_back(Blob(kTorso, Vector3(0, 7.0f, -0.1f), Vector3(0.95f, 0.55f, 2.4f), 0.6f));
    s.push_back(Blob(kTorso, Vector3(0, 7.35f, 2.0f), Vector3(0.55f, 0.55f, 1.1f), 0.5f));
    s.push_back(Blob(kTorso, Vector3(0, 5.8f, 3.2f), Vector3(1.15f, 1.3f, 1.1f), 0.6f));
    for (float side : {-1.0f, 1.0f})
        s.push_back(Blob(kTorso, Vector3(0.72f * side, 6.25f, 2.55f), Vector3(0.6f, 1.35f, 0.85f), 0.5f));
    // Neck: deep at its base, arching up to the poll, narrow from side to side; the crest carries
    // the mane.
    s.push_back(Cone(kNeck, Vector3(0, 6.8f, 3.0f), 1.15f, Vector3(0, 8.3f, 4.05f), 0.78f, 0.7f, 0.7f));
    s.push_back(Cone(kNeck, Vector3(0, 8.3f, 4.05f), 0.78f, Vector3(0, 9.55f, 4.85f), 0.56f, 0.72f, 0.4f));
    s.push_back(Cone(kNeck, Vector3(0, 7.7f, 2.35f), 0.45f, Vector3(0, 9.0f, 3.8f), 0.36f, 0.6f, 0.5f));
    s.push_back(Cone(kHead, Vector3(0, 9.0f, 3.8f), 0.36f, Vector3(0, 9.95f, 4.7f), 0.3f, 0.6f, 0.3f));
    // Head: cranium and round jowls behind, the face narrowing to a soft muzzle with a chin,
    // brows over the eyes, nostrils carved into the muzzle's front.
    s.push_back(Cone(kNeck, Vector3(0, 6.3f, 3.9f), 0.8f, Vector3(0, 8.9f, 5.05f), 0.42f, 0.68f, 0.5f));
    s.push_back(Blob(kHead, Vector3(0, 9.8f, 5.1f), Vector3(0.46f, 0.48f, 0.55f), 0.35f));
    s.push_back(Blob(kHead, Vector3(0, 9.2f, 5.3f), Vector3(0.5f, 0.68f, 0.6f), 0.35f));
    s.push_back(Cone(kHead, Vector3(0, 9.5f, 5.5f), 0.54f, Vector3(0, 8.45f, 6.85f), 0.41f, 0.8f, 0.3f));
    s.push_back(Cone(kHead, Vector3(0, 8.85f, 5.55f), 0.36f, Vector3(0, 8.1f, 6.65f), 0.24f, 0.95f, 0.35f));
    s.push_back(Blob(kHead, Vector3(0, 8.32f, 6.9f), Vector3(0.37f, 0.36f, 0.38f), 0.3f));
    s.push_back(Blob(kHead, Vector3(0, 8.0f, 6.72f), Vector3(0.28f, 0.18f, 0.32f), 0.2f));
    for (float side : {-1.0f, 1.0f})
        s.push_back(Blob(kHead, Vector3(0.36f * side, 9.62f, 5.5f), Vector3(0.18f, 0.14f, 0.22f), 0.15f));
    // Legs: forearm, knee, cannon with its tendon, fetlock and pastern down into the hoof's top; the
    // hind legs with a thigh merging into the quarters, the gaskin slanting back to the hock.
    for (int leg = 0; leg < 4; ++leg) {
        const bool fore = leg < 2;
        const float side = leg % 2 == 0 ? -1.0f : 1.0f;
        const float x = (fore ? 0.95f : 1.0f) * side;
        const float z = fore ? 2.9f : -2.9f;
        const int upper = Leg(leg, 0), cannon = Leg(leg, 1), pastern = Leg(leg, 2);
        if (fore) {
            s.push_back(
                Cone(upper, Vector3(x, 5.2f, z - 0.05f), 0.64f, Vector3(x, 2.7f, z), 0.3f, 0.85f, 0.6f));
            s.push_back(Blob(upper, Vector3(x, 4.85f, z - 0.35f), Vector3(0.4f, 0.5f, 0.42f), 0.4f));
            s.push_back(Blob(upper, Vector3(x, 4.25f, z + 0.15f), Vector3(0.42f, 0.85f, 0.4f), 0.4f));
            s.push_back(Blob(cannon, Vector3(x, 2.5f, z + 0.07f), Vector3(0.32f, 0.36f, 0.32f), 0.25f));
        } else {
            s.push_back(Blob(upper, Vector3(x * 0.9f, 5.3f, z + 0.35f), Vector3(0.62f, 1.05f, 0.95f), 0.6f));
            s.push_back(Cone(upper, Vector3(x, 4.6f, z + 0.15f), 0.52f, Vector3(x, 2.75f, z - 0.2f), 0.3f,
                             0.8f, 0.5f));
            s.push_back(Blob(cannon, Vector3(x, 2.7f, z - 0.42f), Vector3(0.17f, 0.25f, 0.2f), 0.2f));
            s.push_back(Blob(cannon, Vector3(x, 2.5f, z - 0.1f), Vector3(0.3f, 0.36f, 0.34f), 0.25f));
        }
        s.push_back(Cone(cannon, Vector3(x, 2.4f, z - (fore ? 0.0f : 0.08f)), 0.25f,
                         Vector3(x, 1.0f, z - 0.02f), 0.23f, 0.9f, 0.2f));
        s.push_back(Cone(cannon, Vector3(x, 2.25f, z - 0.18f), 0.14f, Vector3(x, 1.05f, z - 0.17f), 0.15f,
                         1.0f, 0.15f));
        s.push_back(Blob(pastern, Vector3(x, 0.82f, z - 0.05f), Vector3(0.29f, 0.3f, 0.33f), 0.2f));
        s.push_back(
            Cone(pastern, Vector3(x, 0.8f, z), 0.24f, Vector3(x, 0.52f, z + 0.06f), 0.33f, 1.0f, 0.15f));
    }
    // Tail: the dock, set into the quarters and hanging back and down.
    s.push_back(Cone(kTail, Vector3(0, 7.05f, -3.7f), 0.32f, Vector3(0, 6.4f, -4.4f), 0.22f, 1.0f, 0.4f));
    // Carved last: the nostrils.
    for (float side : {-1.0f, 1.0f})
        s.push_back(Carve(kHead, Vector3(0.21f * side, 8.42f, 7.2f), Vector3(0.09f, 0.12f, 0.11f), 0.06f));
    return s;
}

float Field(const std::vector<Shape>& shapes, const Vector3& p) {
    float d = 1e9f;
    for (const Shape& s : shapes) {
        // A shape at least its blend radius beyond the surface so far leaves it as it is.
        if (d < 1e8f && LowerBound(s, p) >= (s.carve ? -d : d) + s.blend) continue;
        const float e = Distance(s, p);
        if (s.carve) {
            d = -SmoothMin(-d, e, s.blend);
        } else {
            d = d > 1e8f ? e : SmoothMin(d, e, s.blend);
        }
    }
    return d;
}

Vector3 Gradient(const std::vector<Shape>& shapes, const Vector3& p, float h) {
    const Vector3 dx(h, 0, 0), dy(0, h, 0), dz(0, 0, h);
    return Vector3(Field(shapes, p + dx) - Field(shapes, p - dx),
                   Field(shapes, p + dy) - Field(shapes, p - dy),
                   Field(shapes, p + dz) - Field(shapes, p - dz)) /
           (2.0f * h);
}

// --- bone weights ------------------------------------------------------------------------------

// Each role's share of a point: the roles whose shapes lie nearest, falling off over `spread`
// with the extra distance, at most four, summing to 1.
struct RoleWeights {
    std::array<int, 4> role{};
    std::array<float, 4> weight{};
};

RoleWeights WeighPoint(const std::vector<Shape>& shapes, const Vector3& p, float spread) {
    std::array<float, kRoleCount> nearest;
    nearest.fill(1e9f);
    for (const Shape& s : shapes) {
        float& n = nearest[static_cast<std::size_t>(s.role)];
        if (!s.carve && LowerBound(s, p) < n) n = std::min(n, Distance(s, p));
    }
    const float best = *std::min_element(nearest.begin(), nearest.end());
    RoleWeights out;
    out.role.fill(kTorso);
    out.weight.fill(0.0f);
    for (int r = 0; r < kRoleCount; ++r) {
        const float w = std::exp(-(nearest[static_cast<std::size_t>(r)] - best) / spread);
        if (w < 0.02f) continue;
        // Keep the four largest, in falling order.
        for (int slot = 0; slot < 4; ++slot) {
            if (w <= out.weight[static_cast<std::size_t>(slot)]) continue;
            for (int k = 3; k > slot; --k) {
                out.weight[static_cast<std::size_t>(k)] = out.weight[static_cast<std::size_t>(k - 1)];
                out.role[static_cast<std::size_t>(k)] = out.role[static_cast<std::size_t>(k - 1)];
            }
            out.weight[static_cast<std::size_t>(slot)] = w;
            out.role[static_cast<std::size_t>(slot)] = r;
            break;
        }
    }
    float sum = 0.0f;
    for (float w : out.weight) sum += w;
    for (float& w : out.weight) w /= sum;
    return out;
}

RoleWeights Only(int role) {
    RoleWeights out;
    out.role.fill(role);
    out.weight = {1.0f, 0.0f, 0.0f, 0.0f};
    return out;
}

// --- assembling --------------------------------------------------------------------------------

struct Builder {
    std::vector<Vector3> positions;
    std::vector<Color> colors;
    std::vector<RoleWeights> weights;
    std::vector<std::uint32_t> indices;

    std::uint32_t Vertex(const Vector3& p, const Color& c, const RoleWeights& w) {
        positions.push_back(p);
        colors.push_back(c);
        weights.push_back(w);
        return static_cast<std::uint32_t>(positions.size() - 1);
    }
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vector3& outward) {
        const Vector3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        indices.push_back(a);
        indices.push_back(glm::dot(n, outward) >= 0.0f ? b : c);
        indices.push_back(glm::dot(n, outward) >= 0.0f ? c : b);
    }
    /// Appends a generated mesh, each vertex weighted by `weigh`, coloured by `color`.
    template <class Weigh, class Paint>
    void Append(const engine::Mesh& mesh, const Weigh& weigh, const Paint& paint) {
        const std::uint32_t base = static_cast<std::uint32_t>(positions.size());
        for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
            const Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::White();
            Vertex(mesh.positions[i], paint(mesh.positions[i], c), weigh(mesh.positions[i]));
        }
        for (std::uint32_t index : mesh.indices) indices.push_back(base + index);
    }
};

// The skin: the field's zero surface, one vertex per grid cell the surface crosses, pulled onto
// the surface; one quad per grid edge it crosses.
void Skin(Builder& out, const std::vector<Shape>& shapes, float cell,
          const std::function<Color(const Vector3&, const Vector3&)>& paint, float spread) {
    const Vector3 lo(-1.95f, -0.2f, -4.9f), hi(1.95f, 10.9f, 7.7f);
    const int nx = static_cast<int>(std::ceil((hi.x - lo.x) / cell)) + 1;
    const int ny = static_cast<int>(std::ceil((hi.y - lo.y) / cell)) + 1;
    const int nz = static_cast<int>(std::ceil((hi.z - lo.z) / cell)) + 1;
    auto at = [&](int i, int j, int k) {
        return lo + Vector3(static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)) * cell;
    };
    auto index = [&](int i, int j, int k) {
        return (static_cast<std::size_t>(k) * static_cast<std::size_t>(ny) + static_cast<std::size_t>(j)) *
                   static_cast<std::size_t>(nx) +
               static_cast<std::size_t>(i);
    };
    // Sample only near the surface: blocks whose centre lies further from it than their own size
    // take the centre's value, which has the right sign throughout the block.
    constexpr int kBlock = 4;
    std::vector<float> field(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) *
                             static_cast<std::size_t>(nz));
    const float reach = 1.3f * 0.5f * std::sqrt(3.0f) * static_cast<float>(kBlock) * cell;
    for (int bk = 0; bk < nz; bk += kBlock)
        for (int bj = 0; bj < ny; bj += kBlock)
            for (int bi = 0; bi < nx; bi += kBlock) {
                const float half = 0.5f * static_cast<float>(kBlock);
                const Vector3 centre = at(bi, bj, bk) + Vector3(half * cell);
                const float d = Field(shapes, centre);
                const bool near = std::fabs(d) < reach;
                for (int k = bk; k < std::min(nz, bk + kBlock); ++k)
                    for (int j = bj; j < std::min(ny, bj + kBlock); ++j)
                        for (int i = bi; i < std::min(nx, bi + kBlock); ++i)
                            field[index(i, j, k)] = near ? Field(shapes, at(i, j, k)) : d;
            }
    // A vertex per crossed cell.
    std::vector<std::uint32_t> cellVertex(field.size(), UINT32_MAX);
    const float h = 0.25f * cell;
    for (int k = 0; k + 1 < nz; ++k)
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i) {
                float v[8];
                bool inside = false, outside = false;
                for (int c = 0; c < 8; ++c) {
                    v[c] = field[index(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1))];
                    (v[c] < 0.0f ? inside : outside) = true;
                }
                if (!inside || !outside) continue;
                Vector3 sum(0.0f);
                int count = 0;
                for (int c = 0; c < 8; ++c)
                    for (int axis = 0; axis < 3; ++axis) {
                        const int n = c | (1 << axis);
                        if (n == c || (v[c] < 0.0f) == (v[n] < 0.0f)) continue;
                        const float t = v[c] / (v[c] - v[n]);
                        const Vector3 a(static_cast<float>(c & 1), static_cast<float>((c >> 1) & 1),
                                        static_cast<float>((c >> 2) & 1));
                        Vector3 b = a;
                        b[axis] = 1.0f;
                        sum += a + (b - a) * t;
                        ++count;
                    }
                const Vector3 corner = at(i, j, k);
                Vector3 p = corner + sum / static_cast<float>(count) * cell;
                for (int step = 0; step < 3; ++step) {
                    const Vector3 g = Gradient(shapes, p, h);
                    const float g2 = glm::dot(g, g);
                    if (g2 < 1e-8f) break;
                    p -= g * (Field(shapes, p) / g2);
                }
                // Stay within a cell of the crossing, whatever the field does nearby.
                p = glm::clamp(p, corner - Vector3(cell), corner + Vector3(2.0f * cell));
                const Vector3 normal = m::Normalized(Gradient(shapes, p, h));
                cellVertex[index(i, j, k)] = out.Vertex(p, paint(p, normal), WeighPoint(shapes, p, spread));
            }
    // A quad per crossed grid edge, joining the four cells around it.
    for (int k = 1; k < nz; ++k)
        for (int j = 1; j < ny; ++j)
            for (int i = 1; i < nx; ++i)
                for (int axis = 0; axis < 3; ++axis) {
                    const int di = axis == 0, dj = axis == 1, dk = axis == 2;
                    if (i + di >= nx || j + dj >= ny || k + dk >= nz) continue;
                    const float a = field[index(i, j, k)], b = field[index(i + di, j + dj, k + dk)];
                    if ((a < 0.0f) == (b < 0.0f)) continue;
                    // The four cells sharing the edge, in order around it.
                    std::array<std::size_t, 4> cells;
                    if (axis == 0)
                        cells = {index(i, j - 1, k - 1), index(i, j, k - 1), index(i, j, k),
                                 index(i, j - 1, k)};
                    else if (axis == 1)
                        cells = {index(i - 1, j, k - 1), index(i, j, k - 1), index(i, j, k),
                                 index(i - 1, j, k)};
                    else
                        cells = {index(i - 1, j - 1, k), index(i, j - 1, k), index(i, j, k),
                                 index(i - 1, j, k)};
                    std::array<std::uint32_t, 4> q;
                    bool complete = true;
                    for (int c = 0; c < 4; ++c) {
                        q[static_cast<std::size_t>(c)] = cellVertex[cells[static_cast<std::size_t>(c)]];
                        complete = complete && q[static_cast<std::size_t>(c)] != UINT32_MAX;
                    }
                    if (!complete) continue;
                    // The cells run around the edge's axis counter-clockwise for x and z, clockwise
                    // for y; a triangle's front is its cross product, so the order is chosen from the
                    // grid alone (a fold in the smoothed vertices cannot turn a face inside out).
                    const bool outwardAlongAxis = a < 0.0f;
                    if (outwardAlongAxis == (axis == 1)) std::swap(q[1], q[3]);
                    // Split along the shorter diagonal.
                    const float d02 = m::SqrMagnitude(out.positions[q[0]] - out.positions[q[2]]);
                    const float d13 = m::SqrMagnitude(out.positions[q[1]] - out.positions[q[3]]);
                    const std::array<std::uint32_t, 6> tris =
                        d02 <= d13 ? std::array<std::uint32_t, 6>{q[0], q[1], q[2], q[0], q[2], q[3]}
                                   : std::array<std::uint32_t, 6>{q[0], q[1], q[3], q[1], q[2], q[3]};
                    out.indices.insert(out.indices.end(), tris.begin(), tris.end());
                }
}

/// The point where a ray from `inside` along `direction` leaves the skin.
Vector3 SurfaceFrom(const std::vector<Shape>& shapes, const Vector3& inside, const Vector3& direction) {
    const Vector3 d = m::Normalized(direction);
    float t = 0.0f;
    for (int i = 0; i < 64 && Field(shapes, inside + d * t) < 0.0f; ++i) t += 0.03f;
    return inside + d * t;
}

struct Palette {
    Color coat, mane, marking, muzzle{0.16f, 0.13f, 0.12f, 1.0f}, eye{0.05f, 0.04f, 0.04f, 1.0f};
    Color blaze{0.95f, 0.94f, 0.9f, 1.0f};
    float markingHeight = 0.0f;
    bool hasBlaze = false;
    bool white = false;  // the coat part: colours come from the coat's textures
};

Color SkinColor(const Palette& pal, const Vector3& p, const Vector3& n) {
    if (pal.white) return Color::White();
    // Darker along the back, lighter toward the belly.
    Color c = Shade(pal.coat, 0.96f - 0.07f * n.y);
    // Leg markings, their upper edge a little uneven.
    if (pal.markingHeight > 0.0f && p.y < 4.3f) {
        const float edge = pal.markingHeight + 0.12f * (ValueNoise2(17, p.x * 3.0f + p.z, p.z * 3.0f) - 0.5f);
        c = Color::Lerp(pal.marking, c, SmoothStep(edge - 0.06f, edge + 0.06f, p.y));
    }
    // The face: a blaze down its front, the muzzle dark and soft.
    const engine::Vector2 poll(9.75f, 5.15f), nose(8.35f, 6.95f);
    const engine::Vector2 q(p.y, p.z);
    const engine::Vector2 axis = nose - poll;
    const float t = glm::dot(q - poll, axis) / glm::dot(axis, axis);
    if (t > -0.1f && t < 1.2f && p.z > 4.9f) {
        const engine::Vector2 front = glm::normalize(engine::Vector2(-axis.y, axis.x)) * -1.0f;
        const float ahead = glm::dot(q - (poll + axis * std::clamp(t, 0.0f, 1.0f)), front);
        if (pal.hasBlaze && t > 0.1f && t < 0.9f && ahead > 0.15f && std::fabs(p.x) < 0.17f - 0.06f * t)
            c = pal.blaze;
        c = Color::Lerp(c, pal.muzzle, 0.8f * SmoothStep(0.86f, 1.02f, t));
    }
    return c.WithAlpha(1.0f);
}

// Hair: the mane along the crest, the forelock between the ears, the tail.
void Hair(Builder& out, const std::vector<Shape>& shapes, const Palette& pal, int segments, float spread) {
    const LoftColor paint = [&](int ring, float, float) {
        return pal.white ? Color::White() : Shade(pal.mane, 0.82f + 0.3f * Hash01(7, ring));
    };
    // The mane: tufts standing on the crest from the poll to the withers, its line following the
    // skin.
    {
        std::vector<Vector3> spine;
        const int count = 26;
        for (int i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(count - 1);
            const Vector3 inner = Vector3(0, 9.7f, 4.5f) * (1.0f - t) + Vector3(0, 7.3f, 1.9f) * t;
            const Vector3 up = m::Normalized(Vector3(0.0f, 0.75f, -0.66f));
            spine.push_back(SurfaceFrom(shapes, inner, up) - up * 0.1f);
        }
        std::vector<LoftRing> rings = RingsAlongSpine(spine, Vector3(1, 0, 0), [](float t) {
            return Vector2(0.15f + 0.03f * std::sin(t * 3.0f),
                           0.3f + 0.08f * std::sin(t * 9.0f) + 0.12f * (1.0f - t));
        });
        for (std::size_t i = 0; i < rings.size(); ++i) {
            // Tufts lean a little to the near side and out; the rings' "up" points away from the neck.
            const float t = static_cast<float>(i) / static_cast<float>(rings.size() - 1);
            rings[i].center = rings[i].center +
                              rings[i].up * (0.14f + 0.05f * Hash01(3, static_cast<int>(i))) +
                              Vector3(0.1f, 0.0f, 0.0f);
            rings[i].radiusUp *= 0.85f + 0.3f * Hash01(5, static_cast<int>(i));
            if (t > 0.92f) rings[i].radiusUp *= 1.0f - (t - 0.92f) * 8.0f;
        }
        MeshBuilder b;
        Loft(b, rings, segments, paint, true, true, 0.5f);
        const std::shared_ptr<engine::Mesh> mane = b.Build("mane");
        out.Append(
            *mane, [&](const Vector3& p) { return WeighPoint(shapes, p, spread); },
            [](const Vector3&, const Color& c) { return c; });
    }
    // The forelock over the brow, falling from between the ears.
    {
        const std::vector<Vector3> lock =
            Bezier(Vector3(0, 10.2f, 4.95f), Vector3(0, 10.15f, 5.4f), Vector3(0, 9.45f, 5.75f), 8);
        MeshBuilder b;
        Loft(b,
             RingsAlongSpine(lock, Vector3(1, 0, 0),
                             [](float t) { return Vector2(0.2f * (1.0f - 0.5f * t), 0.1f); }),
             segments, paint, true, true, 0.5f);
        const std::shared_ptr<engine::Mesh> forelock = b.Build("forelock");
        out.Append(
            *forelock, [](const Vector3&) { return Only(kHead); },
            [](const Vector3&, const Color& c) { return c; });
    }
    // The tail: from under the dock it falls in a full, slightly wavy switch nearly to the hocks.
    {
        std::vector<Vector3> spine;
        const std::vector<Vector3> curve =
            Bezier(Vector3(0, 6.9f, -4.15f), Vector3(0, 5.7f, -5.05f), Vector3(0, 2.9f, -4.75f), 24);
        for (std::size_t i = 0; i < curve.size(); ++i)
            spine.push_back(curve[i] + Vector3(0.05f * std::sin(static_cast<float>(i) * 0.7f), 0.0f, 0.0f));
        const std::vector<LoftRing> rings = RingsAlongSpine(spine, Vector3(1, 0, 0), [](float t) {
            const float r = 0.22f + 0.24f * SmoothStep(0.05f, 0.6f, t) - 0.3f * SmoothStep(0.8f, 1.0f, t);
            return Vector2(r * 0.85f, r);
        });
        MeshBuilder b;
        Loft(b, rings, 2 * segments - 2, paint, true, true, 0.6f);
        const std::shared_ptr<engine::Mesh> tail = b.Build("tail");
        out.Append(
            *tail, [](const Vector3&) { return Only(kTail); },
            [](const Vector3&, const Color& c) { return c; });
    }
}

// Eyes and ears, set into the head.
void EyesAndEars(Builder& out, const Palette& pal, int segments) {
    const float eyeRadius = 0.13f;
    for (int e = 0; e < 2; ++e) {
        const float side = e == 0 ? -1.0f : 1.0f;
        std::shared_ptr<engine::Mesh> ball =
            engine::primitives::UVSphere(eyeRadius, segments, segments / 2 + 2);
        const Vector3 centre(0.45f * side, 9.56f, 5.55f);
        MeshBuilder b;
        b.Append(*ball, m::TRS(centre, engine::Quaternion(1, 0, 0, 0), Vector3(1.0f, 1.0f, 1.2f)), pal.eye);
        const std::shared_ptr<engine::Mesh> eye = b.Build("eye");
        out.Append(
            *eye, [](const Vector3&) { return Only(kHead); },
            [](const Vector3&, const Color& c) { return c; });
    }
    for (int e = 0; e < 2; ++e) {
        const float length = 0.72f;
        const std::vector<Vector3> spine = Bezier(Vector3(0, -0.05f, 0), Vector3(0, length * 0.5f, 0.04f),
                                                  Vector3(0, length, -0.1f * length), 8);
        MeshBuilder b;
        Loft(
            b,
            RingsAlongSpine(
                spine, Vector3(1, 0, 0),
                [](float t) { return Vector2(0.2f * (1.0f - t) + 0.025f, 0.13f * (1.0f - t) + 0.025f); }),
            segments,
            [&](int, float, float angle) {
                if (pal.white) return Color::White();
                // The inside of the ear (its front, the rings' "up" side) is darker.
                return Shade(pal.coat, std::sin(angle) > 0.5f ? 0.55f : 0.9f).WithAlpha(1.0f);
            },
            true, true, 0.4f);
        const std::shared_ptr<engine::Mesh> ear = b.Build("ear");
        const Matrix4x4 place =
            m::TRS(kHeadRest + kEarBase[e], m::Euler(0.0f, 0.0f, kEarTilt[e]), Vector3(1.0f));
        MeshBuilder placed;
        placed.Append(*ear, place);
        const std::shared_ptr<engine::Mesh> mesh = placed.Build("ear");
        const int role = e == 0 ? kEarL : kEarR;
        out.Append(
            *mesh, [role](const Vector3&) { return Only(role); },
            [](const Vector3&, const Color& c) { return c; });
    }
}

}  // namespace

bool IsHorseBodyPart(const std::string& part) {
    return part == "body" || part == "coat" || part == "hair";
}

bool IsHorseRig(const std::string& rig) {
    return rig == "stand" || rig == "wash";
}

const std::vector<HorseJoint>& HorseRigJoints(const std::string& rig) {
    return GetRig(rig).joints;
}

engine::Vector2 HorseUv(const Vector3& p) {
    // The side view's frame: from behind the tail to beyond the muzzle, from the ground to above
    // the ears.
    constexpr float kBack = -5.2f, kFront = 7.6f, kTop = 11.2f;
    return {(p.z - kBack) / (kFront - kBack), p.y / kTop};
}

std::shared_ptr<engine::Mesh> GenerateHorseBody(const HorseBodyParams& p) {
    const Rig& rig = GetRig(p.rig);
    const std::vector<Shape> shapes = SkinShapes();
    Palette pal;
    pal.coat = p.coatColor;
    pal.mane = p.maneColor;
    pal.marking = p.markingColor;
    pal.markingHeight = p.marking;
    pal.hasBlaze = p.blaze;
    pal.white = p.part == "coat";
    // Lighter meshes for coarser grids: fewer segments around the lofts.
    const int segments = p.cell > 0.25f ? 6 : 10;
    const float spread = 0.15f;

    Builder out;
    if (p.part != "hair") {
        Skin(
            out, shapes, p.cell, [&](const Vector3& at, const Vector3& n) { return SkinColor(pal, at, n); },
            spread);
        EyesAndEars(out, pal, segments + 2);
    }
    if (p.part != "coat") Hair(out, shapes, pal, segments, spread);

    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "Horse " + p.part;
    mesh->positions = std::move(out.positions);
    mesh->colors = std::move(out.colors);
    mesh->indices = std::move(out.indices);
    mesh->uvs.reserve(mesh->positions.size());
    for (const Vector3& at : mesh->positions) mesh->uvs.push_back(HorseUv(at));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();

    for (const HorseJoint& j : rig.joints) mesh->boneNames.push_back(j.path);
    for (const Matrix4x4& w : RestMatrices(rig)) mesh->bindPoses.push_back(glm::inverse(w));
    mesh->boneWeights.reserve(out.weights.size());
    for (const RoleWeights& w : out.weights) {
        engine::BoneWeights bw;
        for (std::size_t k = 0; k < 4; ++k) {
            bw.bones[k] = static_cast<std::uint8_t>(rig.role[static_cast<std::size_t>(w.role[k])]);
            bw.weights[k] = w.weight[k];
        }
        // Roles sharing a joint (the stand rig's ears on its head) fold into one slot.
        for (std::size_t k = 1; k < 4; ++k)
            for (std::size_t e = 0; e < k; ++e)
                if (bw.weights[k] > 0.0f && bw.bones[e] == bw.bones[k]) {
                    bw.weights[e] += bw.weights[k];
                    bw.weights[k] = 0.0f;
                }
        mesh->boneWeights.push_back(bw);
    }
    return mesh;
}

}  // namespace contentgen
