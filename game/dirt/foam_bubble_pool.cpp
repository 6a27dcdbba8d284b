#include "game/dirt/foam_bubble_pool.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

int FoamBubblePool::Fill(const std::shared_ptr<engine::Template>& bubble, engine::Transform& parent,
                         int count) {
    store_.clear();
    next_ = 0;
    if (!bubble) {
        engine::Log::Info(parent.gameObject().Name() +
                          ": there is no foam bubble template; no bubbles are placed");
        return 0;
    }
    store_.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        engine::GameObject* go = engine::Instantiate(bubble, &parent);
        if (!go) break;
        FoamBubbles* foam = go->GetComponent<FoamBubbles>();
        if (!foam) {
            engine::Log::Info(parent.gameObject().Name() + ": the foam bubble template " + bubble->Id() +
                              " has no FoamBubbles component; no bubbles are placed");
            engine::DestroyImmediate(go);
            break;
        }
        store_.emplace_back(foam);
    }
    // Room for every bubble, so that placing never grows the list in play.
    placed_->reserve(placed_->size() + store_.size());
    return static_cast<int>(store_.size());
}

FoamBubbles* FoamBubblePool::Take() {
    while (next_ < store_.size()) {
        FoamBubbles* foam = store_[next_++].Get();
        if (foam) return foam;
    }
    return nullptr;
}

FoamBubbles* FoamBubblePool::Place(const engine::Vector3& point, engine::Transform* surface) {
    FoamBubbles* foam = Take();
    if (!foam) return nullptr;
    foam->Initialize(point, surface);
    placed_->emplace_back(foam);
    return foam;
}
