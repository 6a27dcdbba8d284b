/*
 * Checks LayerMask as a set of 32 layers kept in one unsigned value, where bit n stands for layer
 * n. The first test goes through a table of membership questions, and the second compares raw bits
 * and operators.
 */
#include <gtest/gtest.h>

#include "engine/physics/layer_mask.h"

namespace engine {
namespace {

TEST(LayerMask, MembershipOfLayers) {
    struct Case {
        const char* name;
        LayerMask mask;
        int layer;
        bool contains;
    };
    // Several rows cover layers outside 0..31. Shifting a 32-bit value by such a count is
    // undefined in C++, so the mask has to check the range first: -1 and 32 are dropped while 5
    // from the same list is kept.
    const Case cases[] = {
        {"default has layer 0", LayerMask::DefaultRaycastLayers(), 0, true},
        {"default leaves out Ignore Raycast", LayerMask::DefaultRaycastLayers(), kIgnoreRaycastLayer, false},
        {"default has layer 3", LayerMask::DefaultRaycastLayers(), 3, true},
        {"default has layer 31", LayerMask::DefaultRaycastLayers(), 31, true},
        {"everything has layer 2", LayerMask::Everything(), 2, true},
        {"nothing has no layer 0", LayerMask::Nothing(), 0, false},
        {"single layer", LayerMask::FromLayer(8), 8, true},
        {"single layer, neighbour", LayerMask::FromLayer(8), 9, false},
        {"list", LayerMask::FromLayers({1, 4, 31}), 31, true},
        {"list, not listed", LayerMask::FromLayers({1, 4, 31}), 2, false},
        {"out-of-range layers are dropped", LayerMask::FromLayers({-1, 32, 5}), 5, true},
        {"no layer outside 0..31", LayerMask::Everything(), 32, false},
        {"no negative layer", LayerMask::Everything(), -1, false},
        {"with", LayerMask::Nothing().With(2), 2, true},
        {"without", LayerMask::Everything().Without(7), 7, false},
        {"without keeps the rest", LayerMask::Everything().Without(7), 6, true},
    };
    // The row's name is added to the message because all rows fail on this same line.
    for (const Case& c : cases) EXPECT_EQ(c.mask.Contains(c.layer), c.contains) << c.name;
}

TEST(LayerMask, BitsAndOperators) {
    // Only bit 2 is clear, so the default mask holds every layer but that one.
    EXPECT_EQ(LayerMask::DefaultRaycastLayers().Value(), 0xFFFFFFFBu);
    // Layers 0 and 3 give 1 + 8 = 9.
    EXPECT_EQ(LayerMask::FromLayers({0, 3}).Value(), 9u);
    EXPECT_EQ(LayerMask::FromLayers({-1, 32}).Value(), 0u);
    // Layers 1 and 2 are the bits 2 and 4, which join to 6. Intersecting 6 with 3 leaves just the
    // shared bit, 2.
    EXPECT_EQ(LayerMask::FromLayer(1) | LayerMask::FromLayer(2), LayerMask(6u));
    EXPECT_EQ(LayerMask(6u) & LayerMask(3u), LayerMask(2u));
    EXPECT_EQ(~LayerMask::FromLayer(kIgnoreRaycastLayer), LayerMask::DefaultRaycastLayers());
    // A default-constructed mask contains no layers.
    EXPECT_TRUE(LayerMask().IsEmpty());
}

}  // namespace
}  // namespace engine
