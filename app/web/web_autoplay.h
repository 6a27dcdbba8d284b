// app/web/web_autoplay.h — the built-in player on the page (?autoplay=N).
#pragma once

#include <cstdint>

namespace engine {
class World;
namespace web {
class WebPage;
}
}  // namespace engine

/// Plays `levels` levels (0: until the page closes) with the built-in player, `speed` game frames
/// of 1/60 s per animation frame, and returns when it is done; says how it went in the log
/// ("autoplay: N levels done", or the player's failure as an error). Only the build that can
/// pause inside a frame loop plays; the other one says so in the log and returns at once. With
/// `stats`, the frame times of each level's played frames are logged at the end, one line a level.
void RunAutoplayOnPage(engine::World& world, engine::web::WebPage& page, int levels, std::uint64_t seed,
                       int speed, bool stats);
