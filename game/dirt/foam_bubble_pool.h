// game/dirt/foam_bubble_pool.h — the sponge's store of hidden foam bubbles, and the list of those
// it has placed.
//
// A plain object owned by the sponge. Start asks for the bubbles (750 by default), to be made from
// the bubble template as children of the owner, in creation order; each hides itself at creation.
// Making 750 at once costs a frame several milliseconds on a phone, so they are made a few at a
// time by Grow, once per frame, and whenever a bubble is asked for before its turn has come, it is
// made at once: Place never misses a bubble the pool still owes. Fill makes them all at once.
// Place takes the next bubble not yet placed, puts it on the coat (FoamBubbles::Initialize) and
// appends it to Placed(), the list the horse model counts with its ModelCleaner (shared, not a
// copy: bubbles placed after the count was fixed still join it). Once every bubble is placed,
// Place places nothing. Placing allocates nothing beyond making a bubble still owed: the store
// and the placed list reserve room for all of them at Start.
//
// Mended: a missing template, or one without a FoamBubbles component, leaves the pool empty with
// one log line (Start makes the first bubble at once to find out; that instance is destroyed); a
// bubble destroyed while waiting is skipped; once the owner is gone, no more bubbles are made.
// Main thread only.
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

    /// Replaces the store by `count` bubbles to be made from `bubble` as children of `parent`, in
    /// creation order; the first is made at once, the others by Grow or when asked for. Returns
    /// how many the pool holds now, made or owed (0 for a null template, or one without a
    /// FoamBubbles component). The placed list is left as it is.
    int Start(const std::shared_ptr<engine::Template>& bubble, engine::Transform& parent,
              int count = kCapacity);
    /// Makes up to `n` of the bubbles still owed; returns how many it made.
    int Grow(int n);
    /// Start, then every bubble made at once; returns how many were made.
    int Fill(const std::shared_ptr<engine::Template>& bubble, engine::Transform& parent,
             int count = kCapacity);

    /// The next bubble not yet placed, taken out of the store (made now if it is still owed);
    /// nullptr once the store is empty.
    FoamBubbles* Take();
    /// Takes the next bubble, places it at the world point `point` on `surface` (may be null) and
    /// appends it to Placed(). Returns it; nullptr (nothing placed) once the store is empty.
    FoamBubbles* Place(const engine::Vector3& point, engine::Transform* surface);

    /// Bubbles still waiting in the store, made or owed (destroyed ones included until they are
    /// reached).
    int Count() const { return static_cast<int>(store_.size() - next_) + owed_; }
    bool Empty() const { return Count() == 0; }
    /// Bubbles asked for by Start and not made yet.
    int Owed() const { return owed_; }
    /// The bubbles placed so far, in placing order: the list the horse model counts.
    const std::shared_ptr<DirtList<FoamBubbles>>& Placed() const { return placed_; }

private:
    /// Makes the next owed bubble into the store; false (and nothing more owed) when it cannot.
    bool MakeOne();

    std::vector<engine::Ref<FoamBubbles>> store_;
    std::size_t next_ = 0;
    int owed_ = 0;
    std::shared_ptr<engine::Template> template_;
    engine::Ref<engine::Transform> parent_;
    std::shared_ptr<DirtList<FoamBubbles>> placed_;
};
