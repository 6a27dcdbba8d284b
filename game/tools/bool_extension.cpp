/*
 * Draws one integer, 0 to 100 because Range excludes its upper bound, and lets Passes judge it.
 */
#include "game/tools/bool_extension.h"

#include "engine/core/random.h"

bool BoolExtension::Probability(float chance) {
    return Passes(engine::Random::Range(0, 101), chance);
}
