/*
 * Hands out foam bubbles that are created bit by bit instead of all in one go. Start resets the
 * store and records a debt in owed_, MakeOne pays it off one bubble at a time, and Take walks the
 * store with next_, making a bubble only when the ones already made have run out. A failure in
 * MakeOne cancels the whole debt, which ends the loops that call it.
 */
#include "game/dirt/foam_bubble_pool.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

int FoamBubblePool::Start(const std::shared_ptr<engine::Template>& bubble, engine::Transform& parent,
                          int count) {
    store_.clear();
    next_ = 0;
    owed_ = 0;
    template_ = bubble;
    parent_.Reset(&parent);
    if (!bubble) {
        engine::Log::Info(parent.gameObject().Name() +
                          ": there is no foam bubble template; no bubbles are placed");
        return 0;
    }
    if (count <= 0) return 0;
    store_.reserve(static_cast<std::size_t>(count));
    // Room for every bubble, so that placing never grows the list in play.
    placed_->reserve(placed_->size() + static_cast<std::size_t>(count));
    owed_ = count;
    MakeOne();  // finds out at once whether the template makes bubbles at all
    return Count();
}

bool FoamBubblePool::MakeOne() {
    engine::Transform* parent = parent_.Get();
    if (owed_ <= 0 || !parent || !template_) {
        // Dropping the debt brings Count() down to the bubbles that really exist.
        owed_ = 0;
        return false;
    }
    engine::GameObject* go = engine::Instantiate(template_, parent);
    if (!go) {
        owed_ = 0;
        return false;
    }
    FoamBubbles* foam = go->GetComponent<FoamBubbles>();
    if (!foam) {
        engine::Log::Info(parent->gameObject().Name() + ": the foam bubble template " + template_->Id() +
                          " has no FoamBubbles component; no bubbles are placed");
        engine::DestroyImmediate(go);
        owed_ = 0;
        return false;
    }
    store_.emplace_back(foam);
    --owed_;
    return true;
}

int FoamBubblePool::Grow(int n) {
    int made = 0;
    while (made < n && MakeOne()) ++made;
    return made;
}

int FoamBubblePool::Fill(const std::shared_ptr<engine::Template>& bubble, engine::Transform& parent,
                         int count) {
    Start(bubble, parent, count);
    // The debt is passed by value, so the limit stays fixed while MakeOne lowers owed_: with a
    // count of 750, Start leaves 749 and Grow makes those.
    Grow(owed_);
    return static_cast<int>(store_.size());
}

FoamBubbles* FoamBubblePool::Take() {
    for (;;) {
        while (next_ < store_.size()) {
            FoamBubbles* foam = store_[next_++].Get();
            if (foam) return foam;
        }
        // A new bubble lands at the end of store_, so the inner loop finds it on the next pass:
        // with 5 made and next_ at 5, it is store_[5].
        if (!MakeOne()) return nullptr;
    }
}

FoamBubbles* FoamBubblePool::Place(const engine::Vector3& point, engine::Transform* surface) {
    FoamBubbles* foam = Take();
    if (!foam) return nullptr;
    foam->Initialize(point, surface);
    placed_->emplace_back(foam);
    return foam;
}
