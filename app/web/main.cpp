// app/web/main.cpp — the web entry point: one World, stepped from the browser's frame callback.
//
// The page (or Node, for checks) passes arguments through Module.arguments / the command line:
//   --frames N   stop after N frames and report what ran (0 or absent: run until the page closes)
// The window, WebGL and input arrive with the platform module; for now this proves that the
// engine runs its frame loop under Emscripten.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace {

// Counts the per-frame calls the world makes, so that a run can show the loop is alive.
class Heartbeat final : public engine::Behaviour {
public:
    int starts = 0;
    int updates = 0;
    int fixedUpdates = 0;

protected:
    void Start() override { ++starts; }
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixedUpdates; }
};

struct WebApp {
    std::unique_ptr<engine::World> world;
    Heartbeat* heartbeat = nullptr;
    double lastMilliseconds = 0;
    int frameLimit = 0;
};

WebApp* app = nullptr;

void Frame() {
    const double now = emscripten_get_now();
    app->world->Step((now - app->lastMilliseconds) / 1000.0);
    app->lastMilliseconds = now;

    const engine::TimeState& time = app->world->time();
    if (app->frameLimit > 0 && time.frameCount >= app->frameLimit) {
        emscripten_cancel_main_loop();
        const Heartbeat& beat = *app->heartbeat;
        std::printf("web: frames=%d starts=%d updates=%d fixed=%d elapsed=%.3f\n", time.frameCount, beat.starts,
                    beat.updates, beat.fixedUpdates, time.elapsed);
        const bool alive = beat.starts == 1 && beat.updates == time.frameCount;
        if (!alive) std::fprintf(stderr, "web: the frame loop did not run every behaviour call\n");
        emscripten_force_exit(alive ? 0 : 1);
    }
}

bool ParseArguments(int argc, char** argv, WebApp& into) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long frames = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || frames < 0 || frames > 1000000000L) {
                std::fprintf(stderr, "web: --frames needs a whole number, got '%s'\n", argv[i]);
                return false;
            }
            into.frameLimit = static_cast<int>(frames);
        } else {
            std::fprintf(stderr, "web: unknown argument '%s' (known: --frames N)\n", argv[i]);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Lives for the whole page: the main loop below never returns to a caller that could own it.
    app = new WebApp();
    if (!ParseArguments(argc, argv, *app)) return 2;

    app->world = std::make_unique<engine::World>();
    app->heartbeat = engine::GameObject::Create("Heartbeat")->AddComponent<Heartbeat>();
    app->lastMilliseconds = emscripten_get_now();

    // 0 frames per second: follow the browser's animation frames; 1: main() does not return.
    emscripten_set_main_loop(Frame, 0, 1);
    return 0;
}
