// game/tools/bool_extension.h — the game's chance rule.
//
// Every percentage chance in the game draws an integer uniformly from 0 to 100 inclusive (one
// draw of the global random generator) and passes when the draw is at most the chance: a chance
// of 25 passes 26 times in 101, 0 still passes once in 101, 100 (or more) always; only a negative
// chance never passes.
#pragma once

class BoolExtension {
public:
    /// One draw of 0..100; true when the draw is at most `chance`.
    static bool Probability(float chance);
    /// The draw-and-compare rule itself: true when `draw` is at most `chance`.
    static bool Passes(int draw, float chance) { return static_cast<float>(draw) <= chance; }
};
