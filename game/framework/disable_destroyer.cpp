#include "game/framework/disable_destroyer.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

void DisableDestroyer::Awake() {
    // Deferred destruction leaves the child list as it is during the walk.
    for (engine::Transform* child : transform().Children())
        if (!child->gameObject().ActiveSelf()) engine::Destroy(&child->gameObject());
}
