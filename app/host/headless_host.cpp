#include "host/headless_host.h"

#include <csignal>
#include <cstdlib>
#include <memory>

#include "engine/assets/asset_database.h"
#include "engine/content/engine_types.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"

namespace app {
namespace {

volatile std::sig_atomic_t g_stopRequested = 0;

void OnStopSignal(int) { g_stopRequested = 1; }

}  // namespace

std::string ResolveContentDir(const Options& options) {
    if (!options.contentDir.empty()) return options.contentDir;
    if (const char* env = std::getenv("STABLEHAND_CONTENT"); env && *env) return env;
    return STABLEHAND_BUILTIN_CONTENT_DIR;
}

int RunHeadless(const Options& options) {
    if (options.seed) engine::Random::Seed(*options.seed);

    engine::World world;
    world.SetScreenSize(options.width, options.height);
    auto& assets = world.Service<engine::AssetDatabase>();
    engine::RegisterEngineContentTypes(assets);
    assets.SetContentRoot(ResolveContentDir(options));

    auto scene = assets.LoadScene(options.scene);
    if (!scene) {
        engine::Log::Error(scene.ErrorText());
        return 2;
    }

    // SIGINT and SIGTERM end the run through the application-quit path, like a closed window.
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    constexpr double kFrameSeconds = 1.0 / 60.0;
    for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        if (g_stopRequested || world.QuitRequested()) break;
        world.Step(kFrameSeconds);
    }
    world.Quit();
    return 0;
}

}  // namespace app
