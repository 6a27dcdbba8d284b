#include "engine/render/mesh_batcher.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

bool Mirrors(const Matrix4x4& model) {
    return glm::determinant(glm::mat3(model)) < 0.0f;
}

}  // namespace

// Merge reads a normal for every position and copies indices unchecked, so both conditions must
// hold before a mesh gets there.
bool MeshBatcher::Batchable(const Mesh& mesh) {
    return !mesh.indices.empty() && mesh.normals.size() == mesh.positions.size() && mesh.Validate().empty();
}

void MeshBatcher::Append(Batch& batch, Slot& slot, const Mesh& m) {
    MeshBatch& g = batch.geometry;
    const auto base = static_cast<std::uint32_t>(g.positions.size());
    const auto number = static_cast<float>(&slot - batch.slots.data());
    slot.firstVertex = g.positions.size();
    slot.vertexCount = m.positions.size();
    slot.firstIndex = g.indices.size();
    slot.indexCount = m.indices.size() / 3 * 3;
    g.positions.insert(g.positions.end(), m.positions.begin(), m.positions.end());
    g.normals.insert(g.normals.end(), m.normals.begin(), m.normals.end());
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        g.uvs.push_back(i < m.uvs.size() ? m.uvs[i] : Vector2(0.0f));
        g.colors.push_back(i < m.colors.size() ? m.colors[i] : Color::White());
    }
    g.slots.insert(g.slots.end(), m.positions.size(), number);
    // A mirroring matrix turns the triangles' winding round; swapping two corners turns it back.
    for (std::size_t t = 0; t < slot.indexCount; t += 3) {
        g.indices.push_back(base + m.indices[t]);
        g.indices.push_back(base + m.indices[t + (slot.mirrored ? 2 : 1)]);
        g.indices.push_back(base + m.indices[t + (slot.mirrored ? 1 : 2)]);
    }
}

void MeshBatcher::SetMatrix(Batch& batch, std::size_t slot, const Matrix4x4* model) {
    MeshBatch& g = batch.geometry;
    float* row = g.matrices.data() + slot * MeshBatch::kMatrixFloats;
    float values[MeshBatch::kMatrixFloats] = {};
    if (model)
        for (int r = 0; r < 3; ++r)
            for (int column = 0; column < 4; ++column) values[r * 4 + column] = (*model)[column][r];
    if (std::equal(values, values + MeshBatch::kMatrixFloats, row)) return;
    std::copy(values, values + MeshBatch::kMatrixFloats, row);
    if (g.matrixFrom == g.matrixTo) {
        g.matrixFrom = slot;
        g.matrixTo = slot + 1;
    } else {
        g.matrixFrom = std::min(g.matrixFrom, slot);
        g.matrixTo = std::max(g.matrixTo, slot + 1);
    }
}

void MeshBatcher::Join(Batch& batch, const BatchCandidate& c, bool mirrored) {
    // An empty slot that held the same mesh takes the newcomer as it is: nothing to upload.
    std::size_t chosen = batch.slots.size();
    for (std::size_t s = 0; s < batch.slots.size(); ++s) {
        const Slot& slot = batch.slots[s];
        if (slot.id == 0 && slot.meshAddress == c.mesh.get() && slot.version == c.mesh->Version() &&
            slot.mirrored == mirrored && slot.mesh.lock() == c.mesh) {
            chosen = s;
            break;
        }
    }
    if (chosen == batch.slots.size()) {
        batch.slots.emplace_back();
        batch.geometry.matrices.resize(batch.slots.size() * MeshBatch::kMatrixFloats, 0.0f);
        Slot& slot = batch.slots.back();
        slot.mesh = c.mesh;
        slot.meshAddress = c.mesh.get();
        slot.version = c.mesh->Version();
        slot.mirrored = mirrored;
        Append(batch, slot, *c.mesh);
        batch.joined += slot.vertexCount * vertexBytes_ + slot.indexCount * indexBytes_;
    }
    Slot& slot = batch.slots[chosen];
    slot.id = c.id;
    slot.candidate = &c;
    batch.slotOf[c.id] = chosen;
    SetMatrix(batch, chosen, &c.model);
}

void MeshBatcher::Compact(Batch& batch) {
    // The members, in their order, without the empty slots between them.
    std::vector<Slot> kept;
    for (Slot& s : batch.slots)
        if (s.id != 0) kept.push_back(std::move(s));
    MeshBatch& g = batch.geometry;
    g.positions.clear();
    g.normals.clear();
    g.uvs.clear();
    g.colors.clear();
    g.slots.clear();
    g.indices.clear();
    batch.slots.clear();
    batch.slotOf.clear();
    g.matrices.assign(kept.size() * MeshBatch::kMatrixFloats, 0.0f);
    for (Slot& k : kept) {
        const std::shared_ptr<Mesh> mesh = k.mesh.lock();
        batch.slots.push_back(std::move(k));
        Slot& slot = batch.slots.back();
        if (mesh) Append(batch, slot, *mesh);
        const std::size_t number = batch.slots.size() - 1;
        batch.slotOf[slot.id] = number;
        if (slot.candidate) SetMatrix(batch, number, &slot.candidate->model);
    }
    Relayout(batch);
}

void MeshBatcher::Relayout(Batch& batch) {
    MeshBatch& g = batch.geometry;
    // Room to grow, so that newcomers seldom call for a new GPU copy.
    g.vertexCapacity = g.positions.size() * 2 + 1024;
    g.indexCapacity = g.indices.size() * 2 + 3072;
    g.slotCapacity = batch.slots.size() * 2 + 8;
    g.generation = ++serials_;
    g.uploadVertexFrom = g.uploadedVertices = 0;
    g.uploadIndexFrom = g.uploadedIndices = 0;
    g.matrixFrom = 0;
    g.matrixTo = batch.slots.size();
    ++built_;
}

void MeshBatcher::Upload(Batch& batch, std::size_t& budget) {
    MeshBatch& g = batch.geometry;
    if (g.positions.size() > g.vertexCapacity || g.indices.size() > g.indexCapacity ||
        batch.slots.size() > g.slotCapacity)
        Relayout(batch);
    // Newcomers seen for the first time go at once: drawn on their own, they would send their
    // own meshes instead. What they send counts against the budget of the rest.
    if (batch.freshVertices > g.uploadedVertices || batch.freshIndices > g.uploadedIndices) {
        const std::size_t vertices =
            batch.freshVertices > g.uploadedVertices ? batch.freshVertices - g.uploadedVertices : 0;
        const std::size_t indices =
            batch.freshIndices > g.uploadedIndices ? batch.freshIndices - g.uploadedIndices : 0;
        const std::size_t cost = vertices * vertexBytes_ + indices * indexBytes_;
        g.uploadedVertices = std::max(g.uploadedVertices, batch.freshVertices);
        g.uploadedIndices = std::max(g.uploadedIndices, batch.freshIndices);
        budget = cost < budget ? budget - cost : 0;
    }

    // The rest in slot order, as far as the budget goes.
    for (const Slot& s : batch.slots) {
        if (budget == 0) break;
        const std::size_t vertexEnd = s.firstVertex + s.vertexCount, indexEnd = s.firstIndex + s.indexCount;
        const std::size_t vertices = vertexEnd > g.uploadedVertices ? vertexEnd - g.uploadedVertices : 0;
        const std::size_t indices = indexEnd > g.uploadedIndices ? indexEnd - g.uploadedIndices : 0;
        const std::size_t cost = vertices * vertexBytes_ + indices * indexBytes_;
        if (cost <= budget) {
            g.uploadedVertices = std::max(g.uploadedVertices, vertexEnd);
            g.uploadedIndices = std::max(g.uploadedIndices, indexEnd);
            budget -= cost;
            continue;
        }
        // A part of a big member now, the rest in the next frames.
        const std::size_t takeVertices = std::min(vertices, budget / vertexBytes_);
        g.uploadedVertices += takeVertices;
        budget -= takeVertices * vertexBytes_;
        g.uploadedIndices += std::min(indices, budget / indexBytes_) / 3 * 3;
        budget = 0;
    }
}

void MeshBatcher::JoinOrStay(const BatchCandidate& c, std::size_t index, int pass) {
    const bool known = tracks_[c.id].born != plan_;
    auto found = batches_.find(c.material);
    if (found == batches_.end()) {
        if (std::count(placed_.begin(), placed_.end(), c.material) < 2) {
            batched_[index] = 0;
            return;
        }
        found = batches_.emplace(c.material, Batch{}).first;
        found->second.geometry.serial = ++serials_;
    }
    Batch& b = found->second;
    b.seen = plan_;
    const bool mirrored = Mirrors(c.model);
    const auto member = b.slotOf.find(c.id);
    const bool staying = member != b.slotOf.end() && b.slots[member->second].candidate == &c;
    if (staying) return;                                         // taken in the first pass
    if (pass == 0 && known && member == b.slotOf.end()) return;  // joins in the second
    if (member != b.slotOf.end()) {
        Slot& s = b.slots[member->second];
        if (s.meshAddress == c.mesh.get() && s.version == c.mesh->Version() && s.mirrored == mirrored &&
            s.candidate == nullptr && s.mesh.lock() == c.mesh) {
            s.candidate = &c;
            SetMatrix(b, member->second, &c.model);
            return;
        }
        // Another mesh, or a mirror now: it gives up its slot and joins again.
        if (s.candidate == nullptr) {
            s.id = 0;
            SetMatrix(b, member->second, nullptr);
        }
        b.slotOf.erase(member);
        if (pass == 0 && known) return;
    }
    Join(b, c, mirrored);
}

void MeshBatcher::Plan(const std::vector<BatchCandidate>& candidates, std::vector<BatchDraw>& out) {
    out.clear();
    ++plan_;
    for (auto& [material, b] : batches_) {
        MeshBatch& g = b.geometry;
        g.uploadVertexFrom = g.uploadedVertices;
        g.uploadIndexFrom = g.uploadedIndices;
        g.matrixFrom = g.matrixTo = 0;
        b.freshVertices = g.positions.size();  // the size before this frame's newcomers
        for (Slot& s : b.slots) s.candidate = nullptr;
    }

    // Which candidates can be batched, and how many of each material: a lone renderer of a
    // material with no batch is drawn on its own.
    batched_.assign(candidates.size(), 0);
    placed_.clear();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const BatchCandidate& c = candidates[i];
        const auto [track, born] = tracks_.try_emplace(c.id);
        Track& t = track->second;
        t.seen = plan_;
        if (born) t.born = plan_;
        if (t.mesh != c.mesh.get() || t.version != c.mesh->Version()) {
            t.mesh = c.mesh.get();
            t.version = c.mesh->Version();
            t.batchable = Batchable(*c.mesh);
        }
        if (!t.batchable) continue;
        batched_[i] = 1;
        placed_.push_back(c.material);
    }
    // Members first, and newcomers seen for the first time (sent at once, as their own meshes
    // would be); then renderers that were drawn before and join now (sent within the budget, drawn
    // on their own meanwhile).
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            for (auto& [material, b] : batches_) {
                // Only when the first pass added something (else nothing is sent at once).
                const bool added = b.geometry.positions.size() > b.freshVertices;
                b.freshVertices = added ? b.geometry.positions.size() : 0;
                b.freshIndices = added ? b.geometry.indices.size() : 0;
            }
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (!batched_[i]) continue;
            JoinOrStay(candidates[i], i, pass);
        }
    }

    std::size_t budget = kUploadBudget;
    for (auto it = batches_.begin(); it != batches_.end();) {
        Batch& b = it->second;
        if (b.seen != plan_) {
            it = batches_.erase(it);  // its material is gone from the frame
            continue;
        }
        // Members not offered this frame give up their slots.
        std::size_t live = 0, empty = 0, liveBytes = 0;
        for (std::size_t s = 0; s < b.slots.size(); ++s) {
            Slot& slot = b.slots[s];
            if (slot.id != 0 && slot.candidate == nullptr) {
                b.slotOf.erase(slot.id);
                slot.id = 0;
                SetMatrix(b, s, nullptr);
            }
            if (slot.id != 0) {
                live += slot.indexCount;
                liveBytes += slot.vertexCount * vertexBytes_ + slot.indexCount * indexBytes_;
            } else {
                empty += slot.indexCount;
            }
        }
        // More than a few frames' budget arriving at once is a level appearing.
        if (b.joined > 2 * kUploadBudget) b.arrival = plan_;
        b.joined = 0;
        const bool arriving = b.arrival != 0 && plan_ - b.arrival <= kArrivalFrames;
        // Laid out again without the empty slots: at once while a level arrives (the one before
        // has gone), else once they outweigh the members and the rest fits this frame's budget;
        // otherwise the empty slots wait (they cost no pixels).
        if (arriving && empty / 3 >= kCompactTriangles) {
            Compact(b);
            b.freshVertices = b.geometry.positions.size();
            b.freshIndices = b.geometry.indices.size();
        } else if (empty > live && empty / 3 >= kCompactTriangles && liveBytes <= budget) {
            Compact(b);
            b.freshVertices = b.geometry.positions.size();
            b.freshIndices = b.geometry.indices.size();
            budget -= liveBytes;
        }
        Upload(b, budget);
        ++it;
    }

    // What each batch draws: the members whose geometry is on the GPU (a prefix of the slots).
    for (auto& [material, b] : batches_) {
        MeshBatch& g = b.geometry;
        g.drawnIndices = 0;
        bool any = false;
        for (const Slot& s : b.slots) {
            if (s.firstVertex + s.vertexCount > g.uploadedVertices ||
                s.firstIndex + s.indexCount > g.uploadedIndices)
                break;
            if (s.id == 0) continue;
            g.drawnIndices = s.firstIndex + s.indexCount;
            if (!any)
                g.bounds = s.candidate->worldBounds;
            else
                g.bounds.Encapsulate(s.candidate->worldBounds);
            any = true;
        }
    }

    drawOf_.clear();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const BatchCandidate& c = candidates[i];
        const Batch* b = nullptr;
        if (batched_[i]) {
            const auto found = batches_.find(c.material);
            const Slot& s = found->second.slots[found->second.slotOf.at(c.id)];
            if (s.firstIndex + s.indexCount <= found->second.geometry.drawnIndices) b = &found->second;
        }
        if (!b) {
            out.push_back({c.mesh, nullptr, c.material, c.model, c.worldBounds, c.group, 1});
            continue;
        }
        const auto placed = std::find_if(
            drawOf_.begin(), drawOf_.end(),
            [&](const std::pair<const Material*, std::size_t>& d) { return d.first == c.material; });
        if (placed != drawOf_.end()) {
            ++out[placed->second].members;
            continue;
        }
        drawOf_.emplace_back(c.material, out.size());
        out.push_back({nullptr, &b->geometry, c.material, Matrix4x4(1.0f), b->geometry.bounds, c.group, 1});
    }

    // Forget renderers that were not part of this frame.
    for (auto it = tracks_.begin(); it != tracks_.end();)
        it = it->second.seen == plan_ ? std::next(it) : tracks_.erase(it);
}

}  // namespace engine
