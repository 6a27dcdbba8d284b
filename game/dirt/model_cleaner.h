// game/dirt/model_cleaner.h — dirt that comes in pieces, measured by counting them.
//
// A plain object owned by its model (the hoof over its mud lumps, the horse over the sponge's
// bubbles). It holds the very list it was given (shared, not copied): whoever else holds the list
// sees the cleaner's removals and clearing, and pieces added to it later count as remaining dirt
// although TotalDirt, the count at construction, does not grow. Clean(ray, layers) tells the
// piece a ray hits to leave (IInteractive::OnHighlighted) and takes it off the list; the piece
// decides how it leaves. The percentages are clamped to 0..100, so more pieces added than removed
// reads 0 cleaned and 100 left.
//
// A cleaner built over no pieces (TotalDirt 0) has nothing to measure: it reports 100 cleaned and
// 0 left while its list is empty, so a stage built so can still end; pieces added to its list
// later read 0 cleaned and 100 left until they are all gone again.
//
// The list holds weak references: a piece destroyed while still listed is skipped by CleanAll and
// still counted (it was never cleaned). Main thread only.
#pragma once

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "game/tools/i_interactive.h"

/// The shared list of pieces a ModelCleaner counts.
template <class T>
using DirtList = std::vector<engine::Ref<T>>;

template <class T>
class ModelCleaner {
    static_assert(std::is_base_of_v<IInteractive, T>, "ModelCleaner<T>: T must implement IInteractive");
    static_assert(std::is_base_of_v<engine::Component, T>, "ModelCleaner<T>: T must be a component");

public:
    /// Counts the pieces of `models` (the list itself is kept and shared; null reads as empty).
    explicit ModelCleaner(std::shared_ptr<DirtList<T>> models)
        : _dirts(models ? std::move(models) : std::make_shared<DirtList<T>>()) {
        totalDirt_ = static_cast<int>(_dirts->size());
    }

    /// Raised after every ray that hit a piece, removed now or before. Nothing subscribes.
    engine::Event<> OnCleaning;

    /// Number of pieces at construction.
    int TotalDirt() const { return totalDirt_; }
    /// The list of pieces still counted as dirt (shared with whoever built the cleaner).
    const std::shared_ptr<DirtList<T>>& Dirts() const { return _dirts; }

    /// Casts `ray` (world space, unlimited) against `layerMask`; a T on the hit collider's object
    /// is told to leave and taken off the list. A miss, or a hit without a T, changes nothing.
    void Clean(const engine::Ray& ray, engine::LayerMask layerMask) {
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(ray, hit, engine::Physics::kInfinity, layerMask)) return;
        if (!hit.collider) return;
        T* piece = hit.collider->gameObject().template GetComponent<T>();
        if (!piece) return;
        const engine::Ref<T> ref(piece);
        piece->OnHighlighted();
        // A piece that destroyed itself at once reads empty now, and so does its entry.
        T* const match = ref.Get();
        const auto it = std::find_if(_dirts->begin(), _dirts->end(),
                                     [match](const engine::Ref<T>& d) { return d.Get() == match; });
        if (it != _dirts->end()) _dirts->erase(it);
        OnCleaning.Invoke();
    }

    /// Tells every remaining piece to leave, in list order, and clears the list (no OnCleaning).
    void CleanAll() {
        if (_dirts->empty()) return;
        // A piece's OnHighlighted may touch the list (a shared holder): walk a copy.
        const DirtList<T> pieces = *_dirts;
        for (const engine::Ref<T>& piece : pieces)
            if (T* p = piece.Get()) p->OnHighlighted();
        _dirts->clear();
    }

    /// Percentage of pieces left, count / TotalDirt × 100, clamped to 0..100.
    float GetDirtAmount() const {
        const float count = static_cast<float>(_dirts->size());
        if (totalDirt_ == 0) return count == 0.0f ? 0.0f : 100.0f;
        return ClampPercent(count / static_cast<float>(totalDirt_) * 100.0f);
    }
    /// Percentage removed, (TotalDirt − count) / TotalDirt × 100, clamped to 0..100.
    float GetDirtCleaned() const {
        const float count = static_cast<float>(_dirts->size());
        if (totalDirt_ == 0) return count == 0.0f ? 100.0f : 0.0f;
        return ClampPercent((static_cast<float>(totalDirt_) - count) / static_cast<float>(totalDirt_) *
                            100.0f);
    }

private:
    static float ClampPercent(float v) { return v < 0.0f ? 0.0f : std::min(v, 100.0f); }

    int totalDirt_ = 0;
    std::shared_ptr<DirtList<T>> _dirts;
};
