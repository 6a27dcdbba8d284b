/*
 * Derives bounds and normals from a mesh's arrays, checks that the arrays agree with each other,
 * and counts changes. Validate returns an empty string for a sound mesh, or else a message about
 * the first fault found. It tries a quick check over whole arrays and walks the elements only when
 * that fails; both routes end in the bone checks. Bounds and normals are not refreshed by
 * themselves after an edit.
 */
#include "engine/render/mesh.h"

#include <cmath>
#include <cstring>

namespace engine {

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from a real position rather than zero keeps the origin out of the box when the mesh
    // lies away from it.
    Vector3 lo = positions.front(), hi = positions.front();
    for (const Vector3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), Vector3(0.0f));
    const std::size_t n = positions.size();
    // Written as t + 2 < size so that an empty list can't wrap below zero and a leftover tail is
    // ignored: 8 indices give two triangles.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= n || b >= n || c >= n) continue;
        // The cross product's length is twice the triangle's area: summing it weights by area.
        const Vector3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vector3& v : normals) v = math::Normalized(v);
}

namespace {

// True when every float of `values` is finite: the exponent bits of none are all set. Written to
// run as wide integer operations, so that checking a big mesh costs little.
template <class V>
bool AllFinite(const std::vector<V>& vectors) {
    static_assert(sizeof(V) % sizeof(float) == 0, "vectors of floats only");
    const auto* values = reinterpret_cast<const float*>(vectors.data());
    const std::size_t count = vectors.size() * (sizeof(V) / sizeof(float));
    std::uint32_t bad = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t bits;
        // Copying the bits avoids reading a float through an integer pointer, which the aliasing
        // rules forbid.
        std::memcpy(&bits, &values[i], sizeof bits);
        // Infinity (0x7f800000) and NaN (such as 0x7fc00000) both match the mask, while 1.0
        // (0x3f800000) does not. Results are gathered without an early exit to keep the loop free
        // of branches.
        bad |= static_cast<std::uint32_t>((bits & 0x7f800000u) == 0x7f800000u);
    }
    return bad == 0;
}

// Returns 0 for an empty list as well, so the caller tests for emptiness first; otherwise a mesh
// with no positions and no indices would fail 0 < 0.
std::uint32_t LargestIndex(const std::vector<std::uint32_t>& indices) {
    std::uint32_t largest = 0;
    for (const std::uint32_t i : indices) largest = i > largest ? i : largest;
    return largest;
}

}  // namespace

std::string Mesh::Validate() const {
    // The common case, a sound mesh, is settled by wide checks over the arrays; only a mesh that
    // fails one of them goes through the element-by-element walk below, which names the fault.
    // (A mesh is checked whenever it is first drawn or batched: a level's meshes in its first
    // frame.)
    const std::size_t n = positions.size();
    if (indices.size() % 3 == 0 && (indices.empty() || LargestIndex(indices) < n) &&
        (normals.empty() || normals.size() == n) && (uvs.empty() || uvs.size() == n) &&
        (colors.empty() || colors.size() == n) && AllFinite(positions) && AllFinite(normals) &&
        AllFinite(uvs))
        return ValidateBones();
    return ValidateEach();
}

// Must cover each condition of the quick check in Validate: one tested only there would send the
// mesh here and still be reported as sound.
std::string Mesh::ValidateEach() const {
    const std::size_t n = positions.size();
    if (indices.size() % 3 != 0)
        return "index count " + std::to_string(indices.size()) + " is not a multiple of 3";
    for (std::size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= n)
            return "index " + std::to_string(i) + " is " + std::to_string(indices[i]) + ", beyond " +
                   std::to_string(n) + " positions";
    if (!normals.empty() && normals.size() != n)
        return std::to_string(normals.size()) + " normals for " + std::to_string(n) + " positions";
    if (!uvs.empty() && uvs.size() != n)
        return std::to_string(uvs.size()) + " uvs for " + std::to_string(n) + " positions";
    if (!colors.empty() && colors.size() != n)
        return std::to_string(colors.size()) + " colors for " + std::to_string(n) + " positions";
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3& p = positions[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return "position " + std::to_string(i) + " is not finite";
    }
    for (std::size_t i = 0; i < normals.size(); ++i) {
        const Vector3& v = normals[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return "normal " + std::to_string(i) + " is not finite";
    }
    for (std::size_t i = 0; i < uvs.size(); ++i)
        if (!std::isfinite(uvs[i].x) || !std::isfinite(uvs[i].y))
            return "uv " + std::to_string(i) + " is not finite";
    return ValidateBones();
}

std::string Mesh::ValidateBones() const {
    const std::size_t n = positions.size();
    const std::size_t bones = boneNames.size();
    if (bindPoses.size() != bones)
        return std::to_string(bindPoses.size()) + " bind poses for " + std::to_string(bones) + " bones";
    if (bones > kMaxBones) return std::to_string(bones) + " bones, more than " + std::to_string(kMaxBones);
    // Bones without weights are accepted; the remaining checks concern weighted vertices.
    if (boneWeights.empty()) return "";
    if (boneWeights.size() != n)
        return std::to_string(boneWeights.size()) + " bone weights for " + std::to_string(n) + " positions";
    if (bones == 0) return "bone weights without bones";
    for (std::size_t b = 0; b < bones; ++b)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                if (!std::isfinite(bindPoses[b][c][r]))
                    return "bind pose " + std::to_string(b) + " is not finite";
    for (std::size_t i = 0; i < n; ++i) {
        const BoneWeights& w = boneWeights[i];
        float sum = 0.0f;
        for (std::size_t k = 0; k < 4; ++k) {
            if (!std::isfinite(w.weights[k]) || w.weights[k] < 0.0f)
                return "vertex " + std::to_string(i) + ": weight " + std::to_string(k) +
                       " is not a finite weight";
            // Applies to all four entries, so an unused one with weight 0 still needs a valid bone
            // number.
            if (w.bones[k] >= bones)
                return "vertex " + std::to_string(i) + ": bone " + std::to_string(w.bones[k]) + " beyond " +
                       std::to_string(bones) + " bones";
            sum += w.weights[k];
        }
        // Allows for rounding: three weights of 0.3333 sum to 0.9999 and pass, three of 0.33 sum
        // to 0.99 and fail.
        if (std::fabs(sum - 1.0f) > 1e-3f)
            return "vertex " + std::to_string(i) + ": weights sum to " + std::to_string(sum) + ", not 1";
    }
    return "";
}

// Call after editing the arrays. The mesh batcher compares versions to decide whether its earlier
// check and its copied geometry still hold, so an edit without this call goes unnoticed there.
void Mesh::MarkChanged() {
    ++version_;
}

}  // namespace engine
