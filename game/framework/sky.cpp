/*
 * Finds the sky service of whichever world is current.
 */
#include "game/framework/sky.h"

#include "engine/render/material.h"

Sky* Sky::Current() {
    engine::World* world = engine::World::Current();
    return world ? &world->Service<Sky>() : nullptr;
}
