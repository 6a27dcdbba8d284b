// The page's plain build: the built-in player lives in the autoplay build only (game-autoplay.js),
// which can pause inside its frame loop; this one stays small.
#include "engine/core/log.h"
#include "web_autoplay.h"

void RunAutoplayOnPage(engine::World&, engine::web::WebPage&, int, std::uint64_t, int, bool) {
    engine::Log::Error(
        "autoplay: this build has no built-in player (the page loads game-autoplay.js for it)");
}
