// The busiest frame of the hoof stage: grinding the dust with the pointer moving.
//
// A hoof level built from content in a temporary folder, played through the real screens and
// managers on the virtual clock (1/60 s a frame, physics every 0.02 s): the mud is knocked off, the
// grinder takes over, and the pointer then circles over the hoof while the grinder is held. In
// every frame of that phase the grinder glides, shakes, spins, sounds and vibrates; the hoof casts
// its ray against a 6,144-triangle mesh collider, stamps its 8 x 8 brush into a 512 x 512 dust
// mask, refreshes the bar and the next button, plays its sparks by chance, and the victory test
// writes its log line (to a sink that keeps nothing, so the figure is the game's, not a disk's).
//
// Printed: time per frame (mean, median, 99th percentile, best pass of three) and heap
// allocations per frame, for the grinding frame and for an idle played frame of the same level
// (pointer up), and the ratio of the two times.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/content/engine_types.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/services/data_directory.h"
#include "game/framework/level_manager.h"
#include "game/game_types.h"
#include "game/stages/hoof_cleaner.h"
#include "game/ui/panel_start.h"

// --- allocation counting ------------------------------------------------------------------------

namespace {
std::atomic<long long> g_allocations{0};
std::atomic<long long> g_allocatedBytes{0};

void* Allocate(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_allocatedBytes.fetch_add(static_cast<long long>(size), std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::align_val_t align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_allocatedBytes.fetch_add(static_cast<long long>(size), std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

// Keeps nothing: the game's log line is built and handed over, and that is all.
class NullSink final : public engine::LogSink {
public:
    long long lines = 0;
    void Write(engine::LogLevel, std::string_view) override { ++lines; }
};

void Write(const std::filesystem::path& root, const std::string& id, const std::string& text) {
    const auto path = root / id;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

void WriteContent(const std::filesystem::path& root) {
    Write(root, "data/main.json", R"({"type": "MainData", "_readinessOfMud": 90, "_readinessOfDust": 90,
        "_slideRatioX": 1, "_slideRatioY": 1, "_brushSize": 8, "_grinderHaptic": 0})");
    Write(root, "data/hoof.json", R"({"type": "HoofCleanerData",
  "_spatulaSettings": {"type": "SpatulaSettings", "_maxCleaningForce": 60, "_minCleaningForce": 20, "_layerMask": [8],
     "_sounds": {"type": "ToolSounds", "_moving": [{"type": "Sound", "name": "scrape", "length": 0.4}],
                 "_stop": [{"type": "Sound", "name": "scrape_stop", "length": 0.2}]}},
  "_grinderSettings": {"type": "GrinderSettings", "_cleaningForce": 100,
     "_sounds": {"type": "ToolSounds", "_moving": [{"type": "Sound", "name": "grinder_run", "length": 0.4}],
                 "_stop": [{"type": "Sound", "name": "grinder_stop", "length": 0.2}]}},
  "_textureCleanerData": {"type": "TextureCleanerData", "_layerMask": 256,
     "_mask": {"type": "Texture", "generator": "noise", "width": 512, "height": 512, "low": [0, 0.6, 0, 1], "high": [0, 1, 0, 1]},
     "_brushesList": [{"_brushes": [{"type": "Texture", "generator": "radial", "width": 64, "height": 64,
                                     "inner": [0, 0, 0, 1], "outer": [1, 1, 1, 1], "hardness": 0.5}]}],
     "_materials": [{"type": "Material", "shader": "DirtMask"}]},
  "_dustThreshold": 100})");
    std::string lumps;
    for (int i = 0; i < 20; ++i) {
        const float a = static_cast<float>(i) * 0.31f;
        lumps += R"(, {"name": "Mud)" + std::to_string(i) + R"(", "layer": 8, "transform": {"position": [)" +
                 std::to_string(0.8f * std::cos(a * 6.0f)) + ", " + std::to_string(0.8f * std::sin(a * 6.0f)) +
                 R"(, -1.0]}, "components": [{"type": "SphereCollider", "radius": 0.15}, {"type": "Rigidbody"}, {"type": "Mud"}]})";
    }
    Write(root, "levels/hoof.json", R"({"type": "Template", "name": "HoofLevel",
  "components": [{"type": "HoofCleaner", "_data": "data/hoof", "_spatula": "Tools/Spatula", "_grinder": "Tools/Grinder",
      "_hoofTransform": "Hoof", "_hoofCollider": {"$ref": "Hoof/Surface", "component": "MeshCollider"},
      "_startAnimation": "clips/clip", "_finalAnimation": ["clips/clip", "clips/clip"],
      "_toolPosition": "ToolPosition", "_layerMask": 256}],
  "children": [
    {"name": "Horse", "components": [{"type": "Animation", "clips": ["clips/clip"]}]},
    {"name": "Hoof", "transform": {"position": [0, 0, 1]}, "children": [
      {"name": "Surface", "layer": 8, "active": false, "components": [
         {"type": "MeshRenderer", "mesh": "meshes/hoof", "material": "data/hoof_material"},
         {"type": "MeshCollider", "mesh": "meshes/hoof"}]})" +
                                              lumps + R"(]},
    {"name": "ToolPosition", "transform": {"position": [0, -0.5, -1]}},
    {"name": "Tools", "children": [
      {"name": "Spatula", "transform": {"position": [0, -0.5, -1]}, "components": [{"type": "Spatula"}],
       "children": [{"name": "Crumbs", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]},
      {"name": "Grinder", "transform": {"position": [0, -3, -1]},
       "components": [{"type": "Grinder", "_disk": "Tools/Grinder/Body/Disk", "_grinder": "Tools/Grinder/Body",
                       "_ray": "Tools/Grinder/RayOrigin"}],
       "children": [{"name": "Body", "children": [{"name": "Disk"}]},
                    {"name": "RayOrigin", "transform": {"position": [0, 0, 0.3]}},
                    {"name": "Sparks", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]}]}]})");
    Write(root, "meshes/hoof.json", R"({"type": "Mesh", "generator": "uvSphere", "radius": 1.2,
        "longitudeSegments": 64, "latitudeSegments": 48})");
    Write(root, "data/hoof_material.json", R"({"type": "Material", "shader": "DirtMask"})");
    Write(root, "clips/clip.json", R"({"type": "AnimationClip", "length": 1,
        "curves": [{"property": "localScale.x", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 1.05}]}]})");
    Write(root, "scenes/hoof.json", R"({"type": "Scene", "roots": [
  {"name": "Initializer", "components": [{"type": "ScriptableInitializer", "_data": ["data/main"]}]},
  {"name": "Main Camera", "transform": {"position": [0, 0, -8]}, "components": [{"type": "Camera", "isMain": true, "fieldOfView": 40}]},
  {"name": "CameraRig", "components": [{"type": "CameraController", "_startCamera": "CameraRig/StartCam",
      "_playCamera": "CameraRig/PlayCam", "_finishCamera": "CameraRig/FinishCam"}],
   "children": [{"name": "StartCam", "components": [{"type": "VirtualCamera"}]},
                {"name": "PlayCam", "components": [{"type": "VirtualCamera"}]},
                {"name": "FinishCam", "components": [{"type": "VirtualCamera"}]}]},
  {"name": "Sounds", "components": [{"type": "AudioSource"},
     {"type": "RandomSounds", "_clips": [{"type": "Sound", "name": "neigh", "length": 0.5}], "_minDelay": 1, "_maxDelay": 2}]},
  {"name": "UIManager", "components": [{"type": "UIManager", "PanelStart": "Canvas/PanelStart",
      "PanelPlay": "Canvas/PanelPlay", "PanelLose": "Canvas/PanelLose", "PanelWin": "Canvas/PanelWin"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Touch", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                     {"type": "Image", "color": [0, 0, 0, 0]}, {"type": "TouchManager"}]},
    {"name": "PanelStart", "components": [{"type": "Panel"},
       {"type": "PanelStart", "_levelText": "Canvas/PanelStart/LevelText", "_startButton": "Canvas/PanelStart/StartButton"}],
     "children": [{"name": "LevelText", "components": [{"type": "Text"}]},
                  {"name": "StartButton", "components": [{"type": "Image"}, {"type": "Button"}]}]},
    {"name": "PanelPlay", "components": [{"type": "Panel"},
       {"type": "PanelPlay", "_panel": "Canvas/PanelPlay", "_next": "Canvas/PanelPlay/NextButton",
        "_bar": "Canvas/PanelPlay/ProgressBar/Fill", "_text": "Canvas/PanelPlay/ProgressText"}],
     "children": [{"name": "ProgressBar", "components": [{"type": "Image"}],
                   "children": [{"name": "Fill", "components": [{"type": "Image"}]}]},
                  {"name": "ProgressText", "components": [{"type": "Text"}]},
                  {"name": "NextButton", "components": [{"type": "Image"}, {"type": "Button"}]}]},
    {"name": "PanelWin", "components": [{"type": "Panel"},
       {"type": "PanelWin", "_levelText": "Canvas/PanelWin/LevelText", "_nextButton": "Canvas/PanelWin/NextButton"}],
     "children": [{"name": "LevelText", "components": [{"type": "Text"}]},
                  {"name": "NextButton", "components": [{"type": "Image"}, {"type": "Button"}]}]},
    {"name": "PanelLose", "components": [{"type": "Panel"},
       {"type": "PanelLose", "_levelText": "Canvas/PanelLose/LevelText", "_restartButton": "Canvas/PanelLose/RestartButton"}],
     "children": [{"name": "LevelText", "components": [{"type": "Text"}]},
                  {"name": "RestartButton", "components": [{"type": "Image"}, {"type": "Button"}]}]}]},
  {"name": "LevelManager", "components": [{"type": "LevelManager", "Levels": [{"LevelPrefab": "levels/hoof"}]}]}
]})");
}

struct Figures {
    double mean = 0, median = 0, p99 = 0;  // microseconds per frame
    double allocations = 0, bytes = 0;     // per frame
};

// Runs `frames` frames, calling `before(i)` ahead of each; the best (lowest mean) of `passes`.
template <class F>
Figures Measure(engine::World& world, int frames, int passes, F before) {
    Figures best;
    best.mean = 1e300;
    std::vector<double> times(static_cast<std::size_t>(frames));
    for (int pass = 0; pass < passes; ++pass) {
        long long allocations = 0, bytes = 0;
        for (int i = 0; i < frames; ++i) {
            before(pass * frames + i);
            const long long a0 = g_allocations.load(), b0 = g_allocatedBytes.load();
            const auto t0 = Clock::now();
            world.Step(1.0 / 60.0);
            const auto t1 = Clock::now();
            allocations += g_allocations.load() - a0;
            bytes += g_allocatedBytes.load() - b0;
            times[static_cast<std::size_t>(i)] = std::chrono::duration<double, std::micro>(t1 - t0).count();
        }
        Figures f;
        for (double t : times) f.mean += t;
        f.mean /= frames;
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        f.median = sorted[sorted.size() / 2];
        f.p99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
        f.allocations = static_cast<double>(allocations) / frames;
        f.bytes = static_cast<double>(bytes) / frames;
        if (f.mean < best.mean) best = f;
    }
    return best;
}

void Print(const char* what, const Figures& f) {
    std::printf("%-34s mean %8.1f us  median %8.1f us  p99 %8.1f us  allocations %7.1f (%8.0f bytes) per frame\n", what,
                f.mean, f.median, f.p99, f.allocations, f.bytes);
}

}  // namespace

int main() {
    std::string pattern = (std::filesystem::temp_directory_path() / "stablehand-bench-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    if (!made) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const std::filesystem::path dir = made;
    int status = 0;
    {
        auto sink = std::make_shared<NullSink>();
        engine::Log::AddSink(sink);
        engine::World world;
        world.Service<engine::DataDirectory>().SetPath((dir / "data").string());
        WriteContent(dir / "content");
        auto& db = world.Service<engine::AssetDatabase>();
        db.SetContentRoot((dir / "content").string());
        engine::RegisterEngineContentTypes(db);
        RegisterGameTypes(db);
        auto built = db.LoadScene("scenes/hoof");
        if (!built.Ok()) {
            std::fprintf(stderr, "%s\n", built.ErrorText().c_str());
            return 2;
        }
        world.Step(1.0 / 60.0);
        auto* stage = dynamic_cast<HoofCleaner*>(Singleton<Cleaner>::Default());
        PanelStart* start = world.scene().Find("Canvas/PanelStart")->GetComponent<PanelStart>();
        start->HandleOnStartClick();
        world.Step(1.0 / 60.0);
        stage->GetHoof()->GetModelCleaner()->CleanAll();  // the mud is off: the grinder takes over
        for (int i = 0; i < 4 * 60; ++i) world.Step(1.0 / 60.0);  // hand-over done, lumps gone

        Figures idle = Measure(world, 600, 3, [](int) {});

        auto& input = world.Service<engine::InputService>();
        const engine::Camera* camera = engine::Camera::Main();
        const engine::Vector3 centre = camera->WorldToScreenPoint(stage->GetGrinder()->transform().Position());
        input.PointerDown({centre.x, centre.y});
        world.Step(1.0 / 60.0);
        // The pointer circles 120 px around where it pressed, once every 2 s.
        auto circle = [&](int i) {
            const double a = static_cast<double>(i) / 120.0 * 6.283185307179586;
            input.PointerMove({centre.x + static_cast<float>(120.0 * std::cos(a)) - 120.0f,
                               centre.y + static_cast<float>(120.0 * std::sin(a)) + 200.0f});
        };
        for (int i = 0; i < 30; ++i) {
            circle(i);
            world.Step(1.0 / 60.0);
        }
        const float dustBefore = stage->GetHoof()->DustCleaned();
        const long long linesBefore = sink->lines;
        Figures grinding = Measure(world, 600, 3, circle);
        const float dustAfter = stage->GetHoof()->DustCleaned();

        if (!stage->GetGrinder()->Dragged() || dustAfter <= dustBefore || !LevelManager::Default()->Played()) {
            std::fprintf(stderr, "the grinder did not grind (dragged %d, dust %.2f -> %.2f percent)\n",
                         stage->GetGrinder()->Dragged(), static_cast<double>(dustBefore), static_cast<double>(dustAfter));
            status = 1;
        }
        std::printf("hoof stage, 720x1280, 1/60 s frames, physics every 0.02 s; best of 3 passes of 600 frames\n");
        Print("idle played frame (pointer up)", idle);
        Print("grinding frame (pointer moving)", grinding);
        std::printf("ratio grinding / idle (mean): %.2f\n", grinding.mean / idle.mean);
        std::printf("dust ground during the measured passes: %.2f -> %.2f percent; %lld log lines\n",
                    static_cast<double>(dustBefore), static_cast<double>(dustAfter), sink->lines - linesBefore);
        world.scene().Clear();
        engine::Log::RemoveSink(sink);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return status;
}
