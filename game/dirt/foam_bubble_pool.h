// game/dirt/foam_bubble_pool.h — the sponge's store of hidden foam bubbles, and the list of those
// it has placed.
//
// A plain object owned by the sponge. Fill builds the bubbles once (750 by default) from the
// bubble template as children of the sponge, in creation order; each hides itself at creation.
// Place takes the next bubble not yet placed, puts it on the coat (FoamBubbles::Initialize) and
// appends it to Placed(), the list the horse model counts with its ModelCleaner (shared, not a
// copy: bubbles placed after the count was fixed still join it). Once every bubble is placed,
// Place places nothing. Taking and placing allocate nothing: the store is built once and the
// placed list reserves room for all of it.
//
// Mended: a missing template, or one without a FoamBubbles component, leaves the pool empty with
// one log line (the instance made to find out is destroyed at once); a bubble destroyed while
// waiting is skipped. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/assets/template.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "game/dirt/foam_bubbles.h"
#include "game/dirt/model_cleaner.h"

class FoamBubblePool {
public:
    /// Bubbles a sponge makes.
    static constexpr int kCapacity = 750;

    FoamBubblePool() : placed_(std::make_shared<DirtList<FoamBubbles>>()) {}

    /// Replaces the store by `count` new bubbles made from `bubble` as children of `parent`, in
    /// creation order. Returns how many were made (0 for a null template, or one without a
    /// FoamBubbles component). The placed list is left as it is.
    int Fill(const std::shared_ptr<engine::Template>& bubble, engine::Transform& parent,
             int count = kCapacity);

    /// The next bubble not yet placed, taken out of the store; nullptr once the store is empty.
    FoamBubbles* Take();
    /// Takes the next bubble, places it at the world point `point` on `surface` (may be null) and
    /// appends it to Placed(). Returns it; nullptr (nothing placed) once the store is empty.
    FoamBubbles* Place(const engine::Vector3& point, engine::Transform* surface);

    /// Bubbles still waiting in the store (destroyed ones included until they are reached).
    int Count() const { return static_cast<int>(store_.size() - next_); }
    bool Empty() const { return next_ >= store_.size(); }
    /// The bubbles placed so far, in placing order: the list the horse model counts.
    const std::shared_ptr<DirtList<FoamBubbles>>& Placed() const { return placed_; }

private:
    std::vector<engine::Ref<FoamBubbles>> store_;
    std::size_t next_ = 0;
    std::shared_ptr<DirtList<FoamBubbles>> placed_;
};
