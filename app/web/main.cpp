// app/web/main.cpp — the game in a browser page: one world on the page's canvas.
//
// The page (app/web/index.html) loads the content package into /content and the data folder
// (the key-value store and the analytics log, kept in the browser's database, with the store's
// local-storage copy put back on top) into /data before this runs. Then:
// - the main scene plays on the canvas with the OpenGL ES 3 device on WebGL 2, one frame per
//   animation frame with its real time; sound through OpenAL on Web Audio, from the first touch;
//   vibration through navigator.vibrate;
// - the page being hidden runs the quit path (a hidden page may be closed without another word)
//   and stores the data folder; game time stops until it is shown again;
// - a lost WebGL context drops the render device, and its return builds a new one, which makes
//   every GPU object again from the meshes and textures the world holds.
// The page address may ask for:
//   ?autoplay=N   the built-in player plays N levels (0: until the page closes), then play goes
//                 on by hand; every frame is 1/60 s of game time, as headless, so
//   &seed=S       (the random seed) makes a run replay the headless one of the same seed;
//   &speed=K      K game frames per animation frame while the player plays (default 1);
//   &stats=1      the frame times of each level the player played, in the log at the end;
//   ?log=debug    debug lines (the hoof stage's per-frame line) in the console too.
// The player needs the build that can pause inside a frame loop (game-autoplay.js); the page
// loads that one when the address asks for it.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "content/generators/content_generators.h"
#include "engine/assets/asset_database.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/openal_device.h"
#include "engine/content/engine_types.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/platform/web_page.h"
#include "engine/render/gles3.h"
#include "engine/render/render_device.h"
#include "engine/services/data_directory.h"
#include "engine/services/haptics.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/framework/ui_manager.h"
#include "game/game_types.h"
#include "web_autoplay.h"

namespace {

constexpr const char* kContentRoot = "/content";
constexpr const char* kDataFolder = "/data";
constexpr const char* kScene = "scenes/main";
// The data folder goes to the browser's database this often while the page is shown.
constexpr double kSaveDataEvery = 10.0;

struct WebApp {
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::web::WebPage> page;
    bool resumeClock = false;  // the next frame is the first after the page was hidden
    double sinceDataSaved = 0;
};

WebApp* g_app = nullptr;

bool InstallRenderer(WebApp& app) {
    std::string error;
    auto context = app.page->CreateGraphicsContext(&error);
    auto device = context ? engine::CreateGles3Device(std::move(context), &error) : nullptr;
    if (!device) {
        engine::Log::Error("render: cannot draw on the page: " + error);
        return false;
    }
    engine::Log::Info("render: " + device->Description());
    app.world->Service<engine::RenderSystem>().SetDevice(std::move(device));
    return true;
}

void WatchThePage(WebApp& app) {
    engine::web::WebPage& page = *app.page;
    // A hidden page runs no frames, so a looping sound (the hose, the grinder) would go on
    // unattended: sound holds until the page is back, and goes on where it was.
    page.OnHidden = [&app] {
        app.world->Service<engine::AudioSystem>().SetPaused(true);
        app.world->RunQuitPath();
        engine::web::SaveDataFolder();
    };
    page.OnShown = [&app] {
        app.world->Service<engine::AudioSystem>().SetPaused(false);
        app.resumeClock = true;
    };
    page.OnContextLost = [&app] {
        engine::Log::Info("render: the WebGL context was lost; drawing waits for it to come back");
        app.world->Service<engine::RenderSystem>().SetDevice(std::unique_ptr<engine::RenderDevice>());
    };
    page.OnContextRestored = [&app] {
        engine::Log::Info("render: the WebGL context is back; the GPU objects are made again");
        InstallRenderer(app);
    };
}

// One animation frame of play by hand.
void PlayFrame(double seconds) {
    WebApp& app = *g_app;
    if (app.page->IsHidden()) return;
    if (app.resumeClock) {
        // The time the page was hidden is not game time.
        seconds = 1.0 / 60.0;
        app.resumeClock = false;
    }
    app.page->FollowCanvasSize();
    app.world->Step(seconds);
    app.sinceDataSaved += seconds;
    if (app.sinceDataSaved >= kSaveDataEvery) {
        app.sinceDataSaved = 0;
        engine::web::SaveDataFolder();
    }
}

bool ParseCount(const std::string& text, long low, long high, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}

}  // namespace

// --- what the page and its tests may ask (exported to JavaScript) ---

/// The game state (UIManager::State: 0 None, 1 Start, 2 Play, 3 Lose, 4 Win).
extern "C" int stablehand_state() {
    const UIManager* ui = UIManager::Default();
    return ui ? static_cast<int>(ui->CurState()) : 0;
}

/// The text the label at `path` shows ("" when there is none).
extern "C" const char* stablehand_text(const char* path) {
    static std::string text;
    text.clear();
    if (!g_app) return text.c_str();
    if (engine::GameObject* go = g_app->world->scene().Find(path))
        if (const engine::Text* label = go->GetComponent<engine::Text>()) text = label->GetText();
    return text.c_str();
}

/// 1 while the game's sound is held (the page is hidden), else 0.
extern "C" int stablehand_sound_paused() {
    return g_app && g_app->world->Service<engine::AudioSystem>().Paused() ? 1 : 0;
}

/// The centre of the interface element at `path` in CSS pixels from the canvas's top-left corner,
/// as "x y" ("" when it is not shown): where a finger must touch to press it.
extern "C" const char* stablehand_ui_center(const char* path) {
    static std::string out;
    out.clear();
    if (!g_app) return out.c_str();
    engine::GameObject* go = g_app->world->scene().Find(path);
    const auto centre = go ? engine::UiScreenCenter(*go) : std::nullopt;
    if (!centre) return out.c_str();
    const engine::web::WebPage& page = *g_app->page;
    const double scale = page.CssPixelsPerPixel();
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %.1f", static_cast<double>(centre->x) * scale,
                  (page.CanvasHeight() - static_cast<double>(centre->y)) * scale);
    out = text;
    return out.c_str();
}

int main() {
    using engine::web::WebPage;
    engine::Log::AddSink(std::make_shared<engine::web::BrowserConsoleLogSink>());
    if (WebPage::QueryParameter("log") == "debug") engine::Log::SetLevel(engine::LogLevel::Debug);

    long autoplayLevels = -1, seed = -1, speed = 1;
    const std::string autoplay = WebPage::QueryParameter("autoplay");
    if (!autoplay.empty() && !ParseCount(autoplay, 0, 1000000, autoplayLevels))
        engine::Log::Error("page: autoplay=" + autoplay + " is not a number of levels; playing by hand");
    const std::string seedText = WebPage::QueryParameter("seed");
    if (!seedText.empty() && !ParseCount(seedText, 0, 2147483647L, seed))
        engine::Log::Error("page: seed=" + seedText + " is not a whole number from 0; not seeded");
    const std::string speedText = WebPage::QueryParameter("speed");
    if (!speedText.empty() && !ParseCount(speedText, 1, 60, speed))
        engine::Log::Error("page: speed=" + speedText + " is not a number of frames from 1 to 60; using 1");
    if (seed >= 0) engine::Random::Seed(static_cast<std::uint64_t>(seed));

    // Lives as long as the page: the browser keeps calling into it after main returns.
    g_app = new WebApp();
    WebApp& app = *g_app;
    app.world = std::make_unique<engine::World>();
    engine::World& world = *app.world;
    app.page = std::make_unique<WebPage>(world);
    WatchThePage(app);

    world.Service<engine::DataDirectory>().SetPath(kDataFolder);
    engine::web::InstallStoreMirror();
    world.Service<engine::HapticsService>().SetDevice(std::make_unique<engine::web::WebHapticDevice>());
    // Before the scene loads, so that sounds playing on awake are heard (once the page may sound).
    world.Service<engine::AudioSystem>().SetDevice(engine::CreateAudioOutputDevice());
    engine::web::ResumeAudioOnGesture();
    if (!InstallRenderer(app)) return 1;

    auto& assets = world.Service<engine::AssetDatabase>();
    engine::RegisterEngineContentTypes(assets);
    RegisterGameTypes(assets);
    RegisterContentGenerators(assets);
    assets.SetContentRoot(kContentRoot);
    auto scene = assets.LoadScene(kScene);
    if (!scene) {
        engine::Log::Error(scene.ErrorText());
        return 2;
    }

    if (autoplayLevels >= 0) {
        RunAutoplayOnPage(world, *app.page, static_cast<int>(autoplayLevels),
                          static_cast<std::uint64_t>(seed >= 0 ? seed : 1), static_cast<int>(speed),
                          !WebPage::QueryParameter("stats").empty());
        app.resumeClock = true;
    }
    WebPage::RunAnimationFrames(PlayFrame);
    return 0;
}
