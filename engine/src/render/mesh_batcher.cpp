#include "engine/render/mesh_batcher.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

bool MeshBatcher::Batchable(const Mesh& mesh) {
    return !mesh.indices.empty() && mesh.normals.size() == mesh.positions.size() && mesh.Validate().empty();
}

std::shared_ptr<Mesh> MeshBatcher::Merge(const std::vector<const BatchCandidate*>& members) {
    auto merged = std::make_shared<Mesh>();
    merged->name = "batch";
    std::size_t vertices = 0, indices = 0;
    bool uvs = false, colors = false;
    for (const BatchCandidate* c : members) {
        vertices += c->mesh->positions.size();
        indices += c->mesh->indices.size();
        uvs = uvs || !c->mesh->uvs.empty();
        colors = colors || !c->mesh->colors.empty();
    }
    merged->positions.reserve(vertices);
    merged->normals.reserve(vertices);
    if (uvs) merged->uvs.reserve(vertices);
    if (colors) merged->colors.reserve(vertices);
    merged->indices.reserve(indices);
    for (const BatchCandidate* c : members) {
        const Mesh& m = *c->mesh;
        const auto base = static_cast<std::uint32_t>(merged->positions.size());
        const glm::mat3 linear(c->model);
        const float det = glm::determinant(linear);
        // The same normal matrix the device uses for a renderer drawn on its own.
        const glm::mat3 normalMatrix = std::abs(det) > 1e-12f ? glm::transpose(glm::inverse(linear)) : linear;
        for (std::size_t i = 0; i < m.positions.size(); ++i) {
            merged->positions.push_back(Vector3(c->model * Vector4(m.positions[i], 1.0f)));
            merged->normals.push_back(normalMatrix * m.normals[i]);
            if (uvs) merged->uvs.push_back(i < m.uvs.size() ? m.uvs[i] : Vector2(0.0f));
            if (colors) merged->colors.push_back(i < m.colors.size() ? m.colors[i] : Color::White());
        }
        // A mirroring matrix turns the triangles' winding round; swapping two corners turns it back.
        const bool mirrored = det < 0.0f;
        for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            merged->indices.push_back(base + m.indices[t]);
            merged->indices.push_back(base + m.indices[t + (mirrored ? 2 : 1)]);
            merged->indices.push_back(base + m.indices[t + (mirrored ? 1 : 2)]);
        }
    }
    merged->RecalculateBounds();
    return merged;
}

void MeshBatcher::Plan(const std::vector<BatchCandidate>& candidates, bool advance,
                       std::vector<BatchDraw>& out) {
    out.clear();
    if (advance) ++plan_;

    // Which candidates are settled, from each renderer's history.
    std::vector<char>& settled = settled_;
    settled.assign(candidates.size(), 0);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const BatchCandidate& c = candidates[i];
        auto found = tracks_.find(c.id);
        if (advance) {
            if (found == tracks_.end()) {
                // Taken as still at first sight: a level appears all at once and mostly stays
                // put, so its first frame is batched too; a renderer that moves leaves at once.
                found = tracks_.emplace(c.id, Track{}).first;
                found->second.model = c.model;
                found->second.still = kSettleFrames;
            } else if (found->second.model == c.model) {
                found->second.still = std::min(found->second.still + 1, kSettleFrames);
            } else {
                // A renderer that starts moving again and again (an animated part) would take
                // its batch's rebuild with it each time: after kRestlessMoves it stays out.
                if (found->second.still >= kSettleFrames) ++found->second.moves;
                found->second.model = c.model;
                found->second.still = 0;
            }
            found->second.seen = plan_;
        }
        if (found == tracks_.end()) continue;
        Track& t = found->second;
        if (t.mesh != c.mesh.get() || t.version != c.mesh->Version()) {
            t.mesh = c.mesh.get();
            t.version = c.mesh->Version();
            t.batchable = Batchable(*c.mesh);
        }
        settled[i] =
            t.still >= kSettleFrames && t.moves < kRestlessMoves && t.batchable && t.model == c.model;
    }

    // The settled renderers of each material, in candidate order. The lists are kept between
    // frames (a material's list is found by a short search: a frame has few materials).
    std::size_t runCount = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!settled[i]) continue;
        const Material* material = candidates[i].material;
        std::size_t r = 0;
        while (r < runCount && runs_[r].material != material) ++r;
        if (r == runCount) {
            if (runCount == runs_.size()) runs_.emplace_back();
            runs_[runCount].material = material;
            runs_[runCount].members.clear();
            runs_[runCount].batch = nullptr;
            ++runCount;
        }
        runs_[r].members.push_back(&candidates[i]);
    }

    // A batch per material with two settled renderers or more, kept while its members stay.
    for (std::size_t r = 0; r < runCount; ++r) {
        Run& run = runs_[r];
        const std::vector<const BatchCandidate*>& members = run.members;
        if (members.size() < 2) continue;
        Batch& batch = batches_[run.material];
        bool same = batch.mesh && batch.members.size() == members.size();
        for (std::size_t k = 0; same && k < members.size(); ++k) {
            const MemberKey& key = batch.members[k];
            same = key.id == members[k]->id && key.mesh.lock() == members[k]->mesh &&
                   key.version == members[k]->mesh->Version();
        }
        if (!same) {
            batch.members.clear();
            for (const BatchCandidate* c : members)
                batch.members.push_back({c->id, c->mesh, c->mesh->Version()});
            batch.mesh = Merge(members);
            ++built_;
        }
        batch.seen = plan_;
        run.batch = &batch;
    }

    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const BatchCandidate& c = candidates[i];
        Run* run = nullptr;
        if (settled[i])
            for (std::size_t r = 0; r < runCount && !run; ++r)
                if (runs_[r].material == c.material) run = &runs_[r];
        if (!run || !run->batch) {
            if (!run || !run->placed) out.push_back({c.mesh, c.material, c.model, c.worldBounds, c.group, 1});
            continue;
        }
        const Batch& b = *run->batch;
        out.push_back({b.mesh, c.material, Matrix4x4(1.0f), b.mesh->GetBounds(), c.group, b.members.size()});
        run->batch = nullptr;  // placed at its first member
        run->placed = true;
    }
    for (std::size_t r = 0; r < runCount; ++r) runs_[r].placed = false;

    // Forget renderers and batches that were not part of this frame.
    if (advance) {
        for (auto it = tracks_.begin(); it != tracks_.end();)
            it = it->second.seen == plan_ ? std::next(it) : tracks_.erase(it);
        for (auto it = batches_.begin(); it != batches_.end();)
            it = it->second.seen == plan_ ? std::next(it) : batches_.erase(it);
    }
}

}  // namespace engine
