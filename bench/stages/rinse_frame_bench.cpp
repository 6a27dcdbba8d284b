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
// Printed: the cost of the costliest frame making the sponge's pool; time per frame (mean, median,
// 99th percentile, best pass of three) and heap allocations per frame, for the rinsing frame and for
// an idle played frame of the same level (pointer up, every bubble still on the horse), and the ratio
// of the two times; then the rinsing frame once more with the hose hidden (its rope then rests), for
// the hose's share; the bubbles burst while measuring and the collider count.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/input.h"
#include "game/dirt/horse.h"
#include "game/framework/level_manager.h"
#include "game/stages/horse_cleaner.h"
#include "game/ui/panel_start.h"
#include "support/stage_bench.h"

namespace {

using bench::kFrame;
using bench::ScreenOf;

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
                    R"(}, "components": [{"type": "Point", "locked": )" + (i == 15 ? "true" : "false") +
                    "}]}, ";
    }
    for (int i = 0; i < 15; ++i) {
        const std::string from = i == 0 ? "Tools/Tube/HoseStart" : "Tools/Hose/P" + std::to_string(i);
        children += R"({"name": "Seg)" + std::to_string(i) +
                    R"(", "components": [{"type": "MeshRenderer", "mesh": "meshes/segment"},
            {"type": "RopeSegment", "_from": ")" +
                    from + R"(", "_to": "Tools/Hose/P)" + std::to_string(i + 1) +
                    R"(", "_thickness": 0.08}]})" + (i < 14 ? ", " : "");
    }
    return R"({"name": "Hose", "components": [{"type": "Rope", "points": [)" + points +
           R"(], "NumIteraion": 24, "FixedLenght": true, "RopeLenght": 9, "Smooth": 0.08, "GravityScale": [0, -9.81, 0]}],
       "children": [)" +
           children + "]}";
}

void WriteContent(bench::BenchWorld& bench) {
    bench.Write("data/main.json", R"({"type": "MainData", "_readinessOfDirt": 90, "_readinessOfFoam": 90,
        "_slideRatioX": 1, "_slideRatioY": 1, "_brushSize": 8, "_spongeHaptic": 0, "_tubeHaptic": 0})");
    bench.Write("data/horse.json", R"({"type": "HorseCleanerData",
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
    bench.Write("levels/horse.json", R"({"type": "Template", "name": "HorseLevel",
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
     "children": [{"name": "Head", "transform": {"position": [0, 1.2, 1.4]}}, )" +
                                         clouds + R"(]},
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
    bench.Write("props/bubble.json", R"({"type": "Template", "name": "Bubble", "layer": 9,
        "components": [{"type": "SphereCollider", "radius": 0.005}, {"type": "MeshRenderer", "mesh": "meshes/bubble"},
                       {"type": "FoamBubbles"}]})");
    bench.Write("meshes/body.json", R"({"type": "Mesh", "generator": "uvSphere", "radius": 1.6,
        "longitudeSegments": 64, "latitudeSegments": 48})");
    bench.Write("meshes/bubble.json", R"({"type": "Mesh", "generator": "uvSphere", "radius": 0.005,
        "longitudeSegments": 8, "latitudeSegments": 6})");
    bench.Write("meshes/segment.json", R"({"type": "Mesh", "generator": "uvSphere", "radius": 0.5,
        "longitudeSegments": 8, "latitudeSegments": 6})");
    bench.Write("materials/clear.json", R"({"type": "Material", "shader": "DirtMask"})");
    bench.Write("materials/foam.json", R"({"type": "Material", "shader": "DirtMask"})");
    bench.Write("clips/idle.json", R"({"type": "AnimationClip", "length": 1,
        "curves": [{"path": "Head", "property": "localEulerAngles.y", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 12}]}]})");
    stage_test::MainSceneOptions scene;
    scene.level = "levels/horse";
    scene.camera = "[0, 3, -8]";
    scene.touchOnCanvas = true;
    bench.Write("scenes/horse.json", stage_test::MainScene(scene));
}

void SetScrubbed(Horse& horse, float percent) {
    TextureCleaner& foam = *horse.GetFoamTextureCleaner();
    foam.DirtCleaned = foam.TotalDirt * percent / 100.0f;
    foam.DirtAmount = foam.TotalDirt - foam.DirtCleaned;
}

}  // namespace

int main() {
    using bench::Figures;
    using bench::Measure;
    using bench::Print;
    using Clock = std::chrono::steady_clock;
    bench::BenchWorld bench;
    WriteContent(bench);
    if (!bench.Load("scenes/horse")) return 2;
    engine::World& world = bench.world();
    int status = 0;
    world.Step(kFrame);
    auto* stage = dynamic_cast<HorseCleaner*>(Singleton<Cleaner>::Default());
    PanelStart* start = world.scene().Find("Canvas/PanelStart")->GetComponent<PanelStart>();
    start->HandleOnStartClick();
    Sponge* sponge = stage->GetSponge();
    // The sponge's entrance (4 s); its pool is made over the frames after it first shows itself.
    // The figures are those of the costliest of those frames.
    double fillMicros = 0;
    long long fillAllocations = 0;
    for (int i = 0; i < 250; ++i) {
        const int made = sponge->transform().ChildCount();
        const long long a0 = bench::Allocations();
        const auto t0 = Clock::now();
        world.Step(kFrame);
        const auto t1 = Clock::now();
        if (sponge->transform().ChildCount() > made) {
            fillMicros = std::max(fillMicros, std::chrono::duration<double, std::micro>(t1 - t0).count());
            fillAllocations = std::max(fillAllocations, bench::Allocations() - a0);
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
    for (; latherFrames < 20000 && sponge->FoamBubbles()->size() < FoamBubblePool::kCapacity;
         ++latherFrames) {
        const double a = latherFrames * 0.13;
        const double r = 40.0 + 260.0 * std::fabs(std::sin(latherFrames * 0.0041));
        input.PointerMove(
            {body.x + static_cast<float>(r * std::cos(a)), body.y + static_cast<float>(r * std::sin(a))});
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
        std::fprintf(
            stderr,
            "the rinse did not run as set up (placed %zu, counted %d, tube dragged %d, bubbles %zu -> %zu, "
            "played %d)\n",
            placed, counted, tube->Dragged(), before, after, played);
        status = 1;
    }
    std::printf(
        "horse washing stage, 720x1280, 1/60 s frames, physics every 0.02 s; best of 3 passes of 600 "
        "frames\n");
    std::printf("%zu bubbles placed in %d lathering frames, %d counted; %zu colliders in the physics world\n",
                placed, latherFrames, counted, world.Service<engine::PhysicsWorld>().ColliderCount());
    std::printf("the costliest frame making the sponge's pool of %d bubbles: %.0f us, %lld allocations\n",
                FoamBubblePool::kCapacity, fillMicros, fillAllocations);
    Print("idle played frame (pointer up)", idle);
    Print("rinsing frame (pointer moving)", rinsing);
    Print("rinsing frame, hose hidden", noHose);
    std::printf("ratio rinsing / idle (mean): %.2f\n", rinsing.mean / idle.mean);
    std::printf(
        "bubbles on the horse during the measured passes: %zu -> %zu, then %zu with the hose hidden "
        "(foam cleaned %.1f percent)\n",
        before, after, last, static_cast<double>(horse.FoamCleaned()));
    return status;
}
