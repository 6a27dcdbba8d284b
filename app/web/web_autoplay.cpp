// The page's autoplay build: the built-in player runs its frame loop inside main, and each frame
// it has drawn is shown by pausing until the browser's next animation frame (the build is linked
// with the pausing support this needs).
#include <emscripten/emscripten.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/template.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/web_page.h"
#include "engine/render/render_device.h"
#include "engine/render/render_stats.h"
#include "game/framework/level_manager.h"
#include "host/autoplay.h"
#include "web_autoplay.h"

namespace {

// clang-format off
EM_JS(void, WaitForAnimationFrame, (), {
    Asyncify.handleSleep(function(wakeUp) { requestAnimationFrame(function() { wakeUp(); }); });
});
// clang-format on

constexpr double kFrameSeconds = 1.0 / 60.0;

// The level being played, as its template's id ("levels/hoof_1"); "" between levels.
std::string LevelId() {
    const LevelManager* levels = LevelManager::Default();
    if (!levels || !levels->Played()) return {};
    const auto index = static_cast<std::size_t>(levels->CurrentLevelIndex);
    if (index >= levels->Levels.size() || !levels->Levels[index].LevelPrefab) return {};
    return levels->Levels[index].LevelPrefab->Id();
}

// Frame times of the played frames of each level: the frame's own work, and the time from one
// shown frame to the next (what the browser took to draw it as well).
struct LevelFrames {
    engine::FrameStatistics work;
    std::vector<double> intervals;
};

}  // namespace

void RunAutoplayOnPage(engine::World& world, engine::web::WebPage& page, int levels, std::uint64_t seed,
                       int speed, bool stats) {
    auto& render = world.Service<engine::RenderSystem>();
    std::map<std::string, LevelFrames> byLevel;
    long frames = 0;
    double lastShown = -1;
    auto step = [&]() -> bool {
        while (page.IsHidden()) WaitForAnimationFrame();  // game time stops while the page is hidden
        const bool shown = ++frames % speed == 0;
        render.SetDrawEveryFrame(shown);
        page.FollowCanvasSize();
        const std::string level = stats ? LevelId() : std::string();
        const double start = emscripten_get_now();
        world.Step(kFrameSeconds);
        if (!level.empty())
            byLevel[level].work.AddFrame((emscripten_get_now() - start) / 1000.0, render.LastFrameStats());
        if (shown) {
            WaitForAnimationFrame();
            const double now = emscripten_get_now();
            if (!level.empty() && lastShown >= 0)
                byLevel[level].intervals.push_back((now - lastShown) / 1000.0);
            lastShown = now;
        }
        return true;
    };
    app::AutoplaySettings settings;
    settings.levels = levels > 0 ? levels : -1;
    settings.seed = seed;
    app::Autoplayer player(world, step, settings);
    const app::Autoplayer::Outcome outcome = player.Run();
    render.SetDrawEveryFrame(true);
    for (const auto& [level, f] : byLevel) {
        const engine::StatSummary work = f.work.FrameMilliseconds();
        const engine::StatSummary shown = engine::FrameStatistics::Summarize(f.intervals);
        char line[256];
        std::snprintf(
            line, sizeof line,
            "autoplay stats: %s: %d played frames, frame time median %.2f ms, 95th percentile %.2f ms; "
            "shown every median %.2f ms, 95th percentile %.2f ms",
            level.c_str(), f.work.FrameCount(), work.median, work.p95, shown.median * 1000.0,
            shown.p95 * 1000.0);
        engine::Log::Info(line);
    }
    if (outcome == app::Autoplayer::Outcome::Failed) {
        engine::Log::Error(player.Failure());
        return;
    }
    const int done = player.LevelsDone();
    engine::Log::Info("autoplay: " + std::to_string(done) + (done == 1 ? " level" : " levels") + " done");
}
