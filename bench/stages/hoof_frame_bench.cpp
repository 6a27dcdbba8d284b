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
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/platform/input.h"
#include "game/framework/level_manager.h"
#include "game/stages/hoof_cleaner.h"
#include "game/ui/panel_start.h"
#include "support/stage_bench.h"

namespace {

void WriteContent(bench::BenchWorld& bench) {
    bench.Write("data/main.json", R"({"type": "MainData", "_readinessOfMud": 90, "_readinessOfDust": 90,
        "_slideRatioX": 1, "_slideRatioY": 1, "_brushSize": 8, "_grinderHaptic": 0})");
    bench.Write("data/hoof.json", R"({"type": "HoofCleanerData",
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
        lumps +=
            R"(, {"name": "Mud)" + std::to_string(i) + R"(", "layer": 8, "transform": {"position": [)" +
            std::to_string(0.8f * std::cos(a * 6.0f)) + ", " + std::to_string(0.8f * std::sin(a * 6.0f)) +
            R"(, -1.0]}, "components": [{"type": "SphereCollider", "radius": 0.15}, {"type": "Rigidbody"}, {"type": "Mud"}]})";
    }
    bench.Write("levels/hoof.json", R"({"type": "Template", "name": "HoofLevel",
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
    bench.Write("meshes/hoof.json", R"({"type": "Mesh", "generator": "uvSphere", "radius": 1.2,
        "longitudeSegments": 64, "latitudeSegments": 48})");
    bench.Write("data/hoof_material.json", R"({"type": "Material", "shader": "DirtMask"})");
    bench.Write("clips/clip.json", R"({"type": "AnimationClip", "length": 1,
        "curves": [{"property": "localScale.x", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 1.05}]}]})");
    stage_test::MainSceneOptions scene;
    scene.level = "levels/hoof";
    scene.camera = "[0, 0, -8]";
    scene.touchOnCanvas = true;
    bench.Write("scenes/hoof.json", stage_test::MainScene(scene));
}

}  // namespace

int main() {
    using bench::Measure;
    using bench::Print;
    bench::BenchWorld bench;
    WriteContent(bench);
    if (!bench.Load("scenes/hoof")) return 2;
    engine::World& world = bench.world();
    int status = 0;
    bench.Step();
    auto* stage = dynamic_cast<HoofCleaner*>(Singleton<Cleaner>::Default());
    PanelStart* start = world.scene().Find("Canvas/PanelStart")->GetComponent<PanelStart>();
    start->HandleOnStartClick();
    bench.Step();
    stage->GetHoof()->GetModelCleaner()->CleanAll();  // the mud is off: the grinder takes over
    for (int i = 0; i < 4 * 60; ++i) bench.Step();    // hand-over done, lumps gone

    bench::Figures idle = Measure(world, 600, 3, [](int) {});

    auto& input = world.Service<engine::InputService>();
    const engine::Vector2 centre = bench::ScreenOf(stage->GetGrinder()->transform().Position());
    input.PointerDown(centre);
    bench.Step();
    // The pointer circles 120 px around where it pressed, once every 2 s.
    auto circle = [&](int i) {
        const double a = static_cast<double>(i) / 120.0 * 6.283185307179586;
        input.PointerMove({centre.x + static_cast<float>(120.0 * std::cos(a)) - 120.0f,
                           centre.y + static_cast<float>(120.0 * std::sin(a)) + 200.0f});
    };
    for (int i = 0; i < 30; ++i) {
        circle(i);
        bench.Step();
    }
    const float dustBefore = stage->GetHoof()->DustCleaned();
    const long long linesBefore = bench.sink().lines;
    bench::Figures grinding = Measure(world, 600, 3, circle);
    const float dustAfter = stage->GetHoof()->DustCleaned();

    if (!stage->GetGrinder()->Dragged() || dustAfter <= dustBefore || !LevelManager::Default()->Played()) {
        std::fprintf(stderr, "the grinder did not grind (dragged %d, dust %.2f -> %.2f percent)\n",
                     stage->GetGrinder()->Dragged(), static_cast<double>(dustBefore),
                     static_cast<double>(dustAfter));
        status = 1;
    }
    std::printf(
        "hoof stage, 720x1280, 1/60 s frames, physics every 0.02 s; best of 3 passes of 600 frames\n");
    Print("idle played frame (pointer up)", idle);
    Print("grinding frame (pointer moving)", grinding);
    std::printf("ratio grinding / idle (mean): %.2f\n", grinding.mean / idle.mean);
    std::printf("dust ground during the measured passes: %.2f -> %.2f percent; %lld log lines\n",
                static_cast<double>(dustBefore), static_cast<double>(dustAfter),
                bench.sink().lines - linesBefore);
    return status;
}
