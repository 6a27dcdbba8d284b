// The busiest frame of the horse washing stage: rinsing with all 750 foam bubbles placed and the
// pointer moving.
//
// A horse level built from content in a temporary folder, played through the real screens and
// managers on the virtual clock (1/60 s a frame, physics every 0.02 s). The sponge lathers the
// horse's body until its whole pool of 750 bubbles is placed (the coat's scrubbed share is held
// below 40 percent meanwhile, and the sponge is asked for a bubble at every step besides the
// horse model's own chance), then scrubbing is ended and the tube takes over. In every measured
// frame the tube glides after the circling pointer, aims its nozzle, drives its 16-point hose and
// its sprays; the horse model casts the tube's nine rays against the 750 bubble colliders, bursts
// what they hit (each burst starts its shrink tween), stamps the water mask along the first ray
// against a 6,144-triangle body, refreshes the bar and the next button, and rolls the stink
// clouds' chance.
//
// Printed: the cost of the frame that fills the sponge's pool; time per frame (mean, median, 99th percentile, best pass of three) and heap
// allocations per frame, for the rinsing frame and for an idle played frame of the same level
// (pointer up, every bubble still on the horse), and the ratio of the two times; then the rinsing
// frame once more with the hose hidden (its rope then rests), for the hose's share; the bubbles
// burst while measuring and the collider count.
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
#include "engine/physics/physics_world.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/services/data_directory.h"
#include "game/dirt/horse.h"
#include "game/framework/level_manager.h"
#include "game/game_types.h"
#include "game/stages/horse_cleaner.h"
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
constexpr double kFrame = 1.0 / 60.0;

// Keeps nothing: log lines are built and handed over, and that is all.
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

std::string Vec(float x, float y, float z) {
    return "[" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) + "]";
}

// The tube's hose: 16 points from the tube's grip down to a reel at the lower left, with a drawn
// segment between each two.
std::string Hose() {
    std::string points = R"("Tools/Tube/HoseStart")", children;
    for (int i = 1; i < 16; ++i) {
        const float f = static_cast<float>(i) / 15.0f;
        const std::string name = "P" + std::to_string(i);
        points += R"(, "Tools/Hose/)" + name + R"(")";
        children += R"({"name": ")" + name + R"(", "transform": {"position": )" +
                    Vec(2.0f - 6.0f * f, 2.5f - 3.0f * std::sin(f * 2.5f), -3.0f + f) +
                    R"(}, "components": [{"type": "Point", "locked": )" + (i == 15 ? "true" : "false") + "}]}, ";
    }
    for (int i = 0; i < 15; ++i) {
        const std::string from = i == 0 ? "Tools/Tube/HoseStart" : "Tools/Hose/P" + std::to_string(i);
        children += R"({"name": "Seg)" + std::to_string(i) + R"(", "components": [{"type": "MeshRenderer", "mesh": "meshes/segment"},
            {"type": "RopeSegment", "_from": ")" + from + R"(", "_to": "Tools/Hose/P)" + std::to_string(i + 1) +
                    R"(", "_thickness": 0.08}]})" + (i < 14 ? ", " : "");
    }
    return R"({"name": "Hose", "components": [{"type": "Rope", "points": [)" + points +
           R"(], "NumIteraion": 24, "FixedLenght": true, "RopeLenght": 9, "Smooth": 0.08, "GravityScale": [0, -9.81, 0]}],
       "children": [)" + children + "]}";
}

void WriteContent(const std::filesystem::path& root) {
    Write(root, "data/main.json", R"({"type": "MainData", "_readinessOfDirt": 90, "_readinessOfFoam": 90,
        "_slideRatioX": 1, "_slideRatioY": 1, "_brushSize": 8, "_spongeHaptic": 0, "_tubeHaptic": 0})");
    Write(root, "data/horse.json", R"({"type": "HorseCleanerData",
  "_spongeSettings": {"type": "SpongeSettings", "_foamBubble": "props/bubble", "_layerMask": [8],
     "_sounds": {"type": "ToolSounds", "_moving": [{"type": "Sound", "name": "scrub", "length": 0.4}],
                 "_stop": [{"type": "Sound", "name": "scrub_stop", "length": 0.2}]}},
  "_tubeSettings": {"type": "TubeSettings", "_layerMask": [9],
     "_sounds": {"type": "ToolSounds", "_moving": [{"type": "Sound", "name": "water_run", "length": 0.4}],
                 "_stop": [{"type": "Sound", "name": "water_stop", "length": 0.2}]}},
  "_textureCleanerData": {"type": "TextureCleanerData", "_layerMask": 256,
     "_mask": {"type": "Texture", "generator": "noise", "width": 512, "height": 512, "low": [0, 0.6, 0, 1], "high": [0, 1, 0, 1]},
     "_brushesList": [{"_brushes": [{"type": "Texture", "generator": "radial", "width": 64, "height": 64,
                                     "inner": [0, 0, 0, 1], "outer": [1, 1, 1, 1], "hardness": 0.5}]},
                      {"_brushes": [{"type": "Texture", "generator": "radial", "width": 64, "height": 64,
                                     "inner": [0, 0, 0, 1], "outer": [1, 1, 1, 1], "hardness": 0.7}]}],
     "_materials": ["materials/clear", "materials/foam"]}})");
    std::string clouds;
    for (int i = 0; i < 4; ++i)
        clouds += std::string(i ? ", " : "") + R"({"name": "Stink)" + std::to_string(i) +
                  R"(", "components": [{"type": "ParticleSystem", "emissionRate": 6, "startLifetime": 2}]})";
    Write(root, "levels/horse.json", R"({"type": "Template", "name": "HorseLevel",
  "components": [{"type": "HorseCleaner", "_data": "data/horse", "_sponge": "Tools/Sponge", "_tube": "Tools/Tube",
      "_horseRenderer": {"$ref": "Horse", "component": "MeshRenderer"},
      "_stinky": ["Horse/Stink0", "Horse/Stink1", "Horse/Stink2", "Horse/Stink3"],
      "_onPlayAnimation": ["clips/idle", "clips/idle"], "_finalAnimation": ["clips/idle", "clips/idle"], "_delay": 1,
      "_toolPosition": "ToolPosition", "_layerMask": 256}],
  "children": [
    {"name": "Horse", "layer": 8, "transform": {"position": [0, 3, 0]},
     "components": [{"type": "MeshRenderer", "mesh": "meshes/body", "material": "materials/foam"},
                    {"type": "MeshCollider", "mesh": "meshes/body"},
                    {"type": "Animation", "clips": ["clips/idle"]}],
     "children": [{"name": "Head", "transform": {"position": [0, 1.2, 1.4]}}, )" + clouds + R"(]},
    {"name": "ToolPosition", "transform": {"position": [0, 3, -3]}},
    {"name": "Pivot", "transform": {"position": [0, 3, 0]}},
    {"name": "AimPoint", "transform": {"position": [0, 3, 0]}},
    {"name": "Tools", "children": [
      {"name": "Sponge", "transform": {"position": [0, 3, -1.8]}, "components": [{"type": "Sponge"}],
       "children": [{"name": "Foam", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]},
      {"name": "Tube", "transform": {"position": [3, 3, -3]},
       "components": [{"type": "Tube", "_waterPlane": "Tools/Tube/Spray", "_pivot": "Pivot", "_ray": "Tools/Tube/RayOrigin",
                       "_point": "AimPoint", "_rope": "Tools/Hose"}],
       "children": [{"name": "Jet", "components": [{"type": "ParticleSystem", "playOnAwake": false, "emissionRate": 140}]},
                    {"name": "Spray", "components": [{"type": "ParticleSystem", "playOnAwake": false, "emissionRate": 60}]},
                    {"name": "RayOrigin", "transform": {"position": [0, 0, 0.3]}},
                    {"name": "HoseStart", "transform": {"position": [0, -0.3, -0.2]}, "components": [{"type": "Point", "locked": true}]}]},
      )" + Hose() + R"(]}]})");
    Write(root, "props/bubble.json", R"({"type": "Template", "name": "Bubble", "layer": 9,
        "components": [{"type": "SphereCollider", "radius": 0.005}, {"type": "MeshRenderer", "mesh": "meshes/bubble"},
                       {"type": "FoamBubbles"}]})");
    Write(root, "meshes/body.json", R"({"type": "Mesh", "generator": "uvSphere", "radius": 1.6,
        "longitudeSegments": 64, "latitudeSegments": 48})");
    Write(root, "meshes/bubble.json", R"({"type": "Mesh", "generator": "uvSphere", "radius": 0.005,
        "longitudeSegments": 8, "latitudeSegments": 6})");
    Write(root, "meshes/segment.json", R"({"type": "Mesh", "generator": "uvSphere", "radius": 0.5,
        "longitudeSegments": 8, "latitudeSegments": 6})");
    Write(root, "materials/clear.json", R"({"type": "Material", "shader": "DirtMask"})");
    Write(root, "materials/foam.json", R"({"type": "Material", "shader": "DirtMask"})");
    Write(root, "clips/idle.json", R"({"type": "AnimationClip", "length": 1,
        "curves": [{"path": "Head", "property": "localEulerAngles.y", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 12}]}]})");
    Write(root, "scenes/horse.json", R"({"type": "Scene", "roots": [
  {"name": "Initializer", "components": [{"type": "ScriptableInitializer", "_data": ["data/main"]}]},
  {"name": "Main Camera", "transform": {"position": [0, 3, -8]}, "components": [{"type": "Camera", "isMain": true, "fieldOfView": 40}]},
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
  {"name": "LevelManager", "components": [{"type": "LevelManager", "Levels": [{"LevelPrefab": "levels/horse"}]}]}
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
            world.Step(kFrame);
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

void SetScrubbed(Horse& horse, float percent) {
    TextureCleaner& foam = *horse.GetFoamTextureCleaner();
    foam.DirtCleaned = foam.TotalDirt * percent / 100.0f;
    foam.DirtAmount = foam.TotalDirt - foam.DirtCleaned;
}

engine::Vector2 ScreenOf(const engine::Vector3& world) {
    const engine::Vector3 s = engine::Camera::Main()->WorldToScreenPoint(world);
    return {s.x, s.y};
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
        auto built = db.LoadScene("scenes/horse");
        if (!built.Ok()) {
            std::fprintf(stderr, "%s\n", built.ErrorText().c_str());
            return 2;
        }
        world.Step(kFrame);
        auto* stage = dynamic_cast<HorseCleaner*>(Singleton<Cleaner>::Default());
        PanelStart* start = world.scene().Find("Canvas/PanelStart")->GetComponent<PanelStart>();
        start->HandleOnStartClick();
        Sponge* sponge = stage->GetSponge();
        // The sponge's entrance (4 s); its pool is filled in the frame it first shows itself.
        double fillMicros = 0;
        long long fillAllocations = 0;
        for (int i = 0; i < 250; ++i) {
            const bool empty = sponge->PoolCount() == 0;
            const long long a0 = g_allocations.load();
            const auto t0 = Clock::now();
            world.Step(kFrame);
            const auto t1 = Clock::now();
            if (empty && sponge->PoolCount() > 0) {
                fillMicros = std::chrono::duration<double, std::micro>(t1 - t0).count();
                fillAllocations = g_allocations.load() - a0;
            }
        }
        Tube* tube = stage->GetTube();
        Horse& horse = *stage->GetHorse();
        auto& input = world.Service<engine::InputService>();

        // Lather until the pool is used up: a spiral over the body's middle.
        const engine::Vector2 body = ScreenOf(engine::Vector3(0, 3, -1.8f));
        input.PointerDown(body);
        world.Step(kFrame);
        int latherFrames = 0;
        for (; latherFrames < 20000 && sponge->FoamBubbles()->size() < FoamBubblePool::kCapacity; ++latherFrames) {
            const double a = latherFrames * 0.13;
            const double r = 40.0 + 260.0 * std::fabs(std::sin(latherFrames * 0.0041));
            input.PointerMove({body.x + static_cast<float>(r * std::cos(a)), body.y + static_cast<float>(r * std::sin(a))});
            SetScrubbed(horse, 10.0f);
            sponge->Lather(100.0f);
            world.Step(kFrame);
        }
        const std::size_t placed = sponge->FoamBubbles()->size();
        SetScrubbed(horse, 41.0f);  // scrubbing is over: the count is fixed and the tube comes in
        world.Step(kFrame);
        input.PointerUp(input.Position());
        for (int i = 0; i < 120; ++i) world.Step(kFrame);  // the hand-over and the last bubbles' growth
        const int counted = horse.GetModelCleaner() ? horse.GetModelCleaner()->TotalDirt() : 0;

        Figures idle = Measure(world, 600, 3, [](int) {});

        const engine::Vector2 nozzle = ScreenOf(tube->transform().Position());
        input.PointerDown(nozzle);
        world.Step(kFrame);
        // The pointer circles 140 px around a point left of where it pressed, once every 2 s, so
        // the jet sweeps the body's middle.
        auto circle = [&](int i) {
            const double a = static_cast<double>(i) / 120.0 * 6.283185307179586;
            input.PointerMove({nozzle.x - 300.0f + static_cast<float>(140.0 * std::cos(a)),
                               nozzle.y + static_cast<float>(140.0 * std::sin(a))});
        };
        for (int i = 0; i < 30; ++i) {
            circle(i);
            world.Step(kFrame);
        }
        const std::size_t before = horse.GetModelCleaner()->Dirts()->size();
        Figures rinsing = Measure(world, 600, 3, circle);
        const std::size_t after = horse.GetModelCleaner()->Dirts()->size();
        const bool played = LevelManager::Default()->Played();
        // The same frame with the hose hidden (its rope does not run), for the hose's share.
        tube->DisableRope();
        Figures noHose = Measure(world, 600, 3, circle);
        const std::size_t last = horse.GetModelCleaner()->Dirts()->size();

        if (placed != FoamBubblePool::kCapacity || counted != static_cast<int>(placed) || !tube->Dragged() ||
            after >= before || !played) {
            std::fprintf(stderr,
                         "the rinse did not run as set up (placed %zu, counted %d, tube dragged %d, bubbles %zu -> %zu, "
                         "played %d)\n",
                         placed, counted, tube->Dragged(), before, after, played);
            status = 1;
        }
        std::printf("horse washing stage, 720x1280, 1/60 s frames, physics every 0.02 s; best of 3 passes of 600 frames\n");
        std::printf("%zu bubbles placed in %d lathering frames, %d counted; %zu colliders in the physics world\n", placed,
                    latherFrames, counted, world.Service<engine::PhysicsWorld>().ColliderCount());
        std::printf("the frame that fills the sponge's pool of %d bubbles: %.0f us, %lld allocations\n",
                    FoamBubblePool::kCapacity, fillMicros, fillAllocations);
        Print("idle played frame (pointer up)", idle);
        Print("rinsing frame (pointer moving)", rinsing);
        Print("rinsing frame, hose hidden", noHose);
        std::printf("ratio rinsing / idle (mean): %.2f\n", rinsing.mean / idle.mean);
        std::printf("bubbles on the horse during the measured passes: %zu -> %zu, then %zu with the hose hidden "
                    "(foam cleaned %.1f percent)\n",
                    before, after, last, static_cast<double>(horse.FoamCleaned()));
        world.scene().Clear();
        engine::Log::RemoveSink(sink);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return status;
}
