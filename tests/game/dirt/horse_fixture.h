// tests/game/dirt/horse_fixture.h — a horse washing level built from content, for the horse
// model, the foam bubbles on it and the horse washing stage.
//
// The camera looks along +Z from (0, 3, -10) with no camera brain, so the geometry stays put:
//   Horse        the horse's body: a 4 x 4 quad centred on (0, 3, 0), facing the camera, with a
//                mesh collider on layer 8 (texture coordinates for the coat masks), a renderer
//                wearing the foam material, the horse's animation player (idle clips "idle_a",
//                "idle_b" of 1 s and 0.5 s; finish clips "rear", "shake" of 1 s), and
//                `stinky` stink clouds as children (Stink0, Stink1...);
//   Tools/Sponge at (0, 3, -1), with its foam particles; it lathers against layer 8 and fills
//                its pool from props/bubble (a sphere of radius 0.01 on layer 9, scaled with the
//                bubble: 0.0875 to 0.175 on the unscaled horse);
//   Tools/Tube   at (0, 3, -2), looking along +Z, with its nozzle 0.3 ahead, its jet, spray and
//                hose; its aim pivot and point sit on the horse's centre; it rinses layer 9.
// The coat mask is `maskSize` square of full dirt (green 1) and both brush sets one 8 x 8 square
// of 0, so a stamp clears 64 pixels. Materials: entry 0 "clear", entry 1 "foam", both DirtMask
// with "_MaskOpacity" 0.3 as authored. The finish camera has a tracked path (CameraRig/FinishPath). With
// `stage` the level carries a HorseCleaner and is played through the real screens and managers; without it
// the tests build and drive the model.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/assets/asset_database.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/dirt/foam_bubbles.h"
#include "game/dirt/horse.h"
#include "game/framework/level_manager.h"
#include "game/framework/main_data.h"
#include "game/framework/ui_manager.h"
#include "game/stages/horse_cleaner.h"
#include "game/stages/horse_cleaner_data.h"
#include "game/tools/sponge.h"
#include "game/tools/tube.h"
#include "support/stage_fixture.h"

namespace horse_test {

constexpr int kHorseLayer = 8;
constexpr int kBubbleLayer = 9;

struct Options {
    bool stage = true;
    int maskSize = 64;
    bool bubbleTemplate = true;
    int stinky = 3;
    float readinessOfDirt = 50;  // percent
    float readinessOfFoam = 50;  // percent
    int idleClips = 2;
    int finalClips = 2;
    float delay = 0.5f;  // after each finish clip
};

inline std::string Num(float v) {
    return std::to_string(v);
}

using stage_test::ToolDriver;

class HorseWorld : public stage_test::StageWorld {
public:
    explicit HorseWorld(const Options& o = {}) : options(o) {
        Write(
            "data/main.json",
            R"({"type": "MainData", "_readinessOfDirt": )" + Num(o.readinessOfDirt) +
                R"(, "_readinessOfFoam": )" + Num(o.readinessOfFoam) +
                R"(, "_slideRatioX": 0, "_slideRatioY": 0, "_brushSize": 8, "_spongeHaptic": 4, "_tubeHaptic": 6})");
        Write("data/horse.json", HorseData());
        Write("levels/horse.json", Level());
        WriteAssets();
        stage_test::MainSceneOptions scene;
        scene.level = "levels/horse";
        scene.camera = "[0, 3, -10]";
        scene.finishCamera =
            R"({"type": "VirtualCamera", "body": "trackedPath", "path": "CameraRig/FinishPath"})";
        scene.rigChildren = R"(,
                {"name": "FinishPath", "components": [{"type": "CameraPath", "waypoints": [[0, 3, -10], [2, 3, -10]]}]})";
        Write("scenes/horse.json", stage_test::MainScene(scene));
        Load("scenes/horse");

        body = Component<engine::MeshRenderer>("Horse", true);
        sponge = Component<Sponge>("Tools/Sponge", true);
        tube = Component<Tube>("Tools/Tube", true);
        animator = Component<engine::Animation>("Horse", true);
        for (int i = 0; i < o.stinky; ++i)
            stinky.emplace_back(Component<engine::ParticleSystem>("Horse/Stink" + std::to_string(i), true));
        stage = dynamic_cast<HorseCleaner*>(Singleton<Cleaner>::Default());
        if (!o.stage) {
            // The tools as the stage would hand them over.
            sponge->SetSettings(Data()->SpongeSettings());
            tube->SetSettings(Data()->TubeSettings());
            driver = tw.scene().CreateGameObject("Driver")->AddComponent<ToolDriver>();
        }
    }

    std::shared_ptr<HorseCleanerData> Data() {
        auto data = tw.world().Service<engine::AssetDatabase>().Load<HorseCleanerData>("data/horse");
        return data.Ok() ? data.Value() : nullptr;
    }
    std::shared_ptr<engine::Material> Clear() { return Data()->TextureCleanerData()->Materials()[0]; }
    std::shared_ptr<engine::Material> Foam() { return Data()->TextureCleanerData()->Materials()[1]; }

    /// A horse model built as the stage builds it (for tests without the stage).
    std::unique_ptr<Horse> MakeHorse() {
        const TextureCleanerData& coat = *Data()->TextureCleanerData();
        auto horse = std::make_unique<Horse>(body, Clear(), stinky);
        horse->InitializeFoam(coat.Mask(), coat.BrushesList()[0].Brushes(), Foam(), coat.LayerMask());
        horse->InitializeWater(coat.Mask(), coat.BrushesList()[1].Brushes(), Clear(), coat.LayerMask());
        return horse;
    }

    /// Sets the scrubbed share of `horse`'s coat to `percent` (the counters, not the pixels).
    static void SetMudCleaned(Horse& horse, float percent) {
        TextureCleaner& foam = *horse.GetFoamTextureCleaner();
        foam.DirtCleaned = foam.TotalDirt * percent / 100.0f;
        foam.DirtAmount = foam.TotalDirt - foam.DirtCleaned;
    }

    /// A bubble made by hand at the world point `at` on the horse's body, grown in, and appended
    /// to the sponge's list of placed bubbles.
    FoamBubbles* AddBubble(const engine::Vector3& at) {
        auto bubble = tw.world().Service<engine::AssetDatabase>().LoadTemplate("props/bubble");
        engine::GameObject* go = engine::Instantiate(bubble.Value(), nullptr);
        FoamBubbles* foam = go->GetComponent<FoamBubbles>();
        foam->Initialize(at, &body->transform());
        sponge->FoamBubbles()->emplace_back(foam);
        return foam;
    }
    /// `count` bubbles on a grid of rows of 10, 0.3 apart, in front of the horse from
    /// (-1.35, 1.65, -0.2), starting at grid place `first`.
    std::vector<FoamBubbles*> AddBubbles(int count, int first = 0) {
        std::vector<FoamBubbles*> made;
        for (int i = first; i < first + count; ++i)
            made.push_back(AddBubble(engine::Vector3(-1.35f + 0.3f * static_cast<float>(i % 10),
                                                     1.65f + 0.3f * static_cast<float>(i / 10), -0.2f)));
        return made;
    }
    /// A ray along +Z through the world point `at`.
    static engine::Ray RayAt(const engine::Vector3& at) {
        return engine::Ray(engine::Vector3(at.x, at.y, -5.0f), engine::Vector3(0, 0, 1));
    }

    int PlacedBubbles() const { return static_cast<int>(sponge->FoamBubbles()->size()); }

    Options options;
    engine::MeshRenderer* body = nullptr;
    Sponge* sponge = nullptr;
    Tube* tube = nullptr;
    engine::Animation* animator = nullptr;
    StinkyList stinky;  // for a model built by the test; the stage has its own list
    HorseCleaner* stage = nullptr;
    ToolDriver* driver = nullptr;  // without the stage

private:
    std::string HorseData() const {
        const std::string bubble = options.bubbleTemplate ? R"("props/bubble")" : "null";
        const std::string size = std::to_string(options.maskSize);
        return R"({"type": "HorseCleanerData",
  "_spongeSettings": {"type": "SpongeSettings", "_foamBubble": )" +
               bubble + R"(, "_layerMask": [8],
     "_sounds": {"type": "ToolSounds", "_minVolume": 0, "_maxVolume": 1,
                 "_moving": [{"type": "Sound", "name": "scrub", "length": 5, "sampleRate": 1000}],
                 "_stop": [{"type": "Sound", "name": "scrub_stop", "length": 0.1, "sampleRate": 1000}]}},
  "_tubeSettings": {"type": "TubeSettings", "_layerMask": [9],
     "_sounds": {"type": "ToolSounds", "_minVolume": 0, "_maxVolume": 1,
                 "_moving": [{"type": "Sound", "name": "water_run", "length": 5, "sampleRate": 1000}],
                 "_stop": [{"type": "Sound", "name": "water_stop", "length": 0.1, "sampleRate": 1000}]}},
  "_textureCleanerData": {"type": "TextureCleanerData", "_layerMask": 256,
     "_mask": {"type": "Texture", "generator": "solid", "color": [0, 1, 0, 1], "width": )" +
               size + R"(, "height": )" + size + R"(},
     "_brushesList": [{"_brushes": [{"type": "Texture", "generator": "solid", "color": [0, 0, 0, 1], "width": 8, "height": 8}]},
                      {"_brushes": [{"type": "Texture", "generator": "solid", "color": [0, 0, 0, 1], "width": 8, "height": 8}]}],
     "_materials": ["materials/clear", "materials/foam"]}})";
    }

    std::string Level() const {
        std::string clouds, stinkyRefs;
        for (int i = 0; i < options.stinky; ++i) {
            const std::string name = "Stink" + std::to_string(i);
            clouds += std::string(i ? ", " : "") + R"({"name": ")" + name +
                      R"(", "components": [{"type": "ParticleSystem"}]})";
            stinkyRefs += std::string(i ? ", " : "") + R"("Horse/)" + name + R"(")";
        }
        std::string idle, finals;
        const char* idleNames[] = {R"("clips/idle_a")", R"("clips/idle_b")"};
        const char* finalNames[] = {R"("clips/rear")", R"("clips/shake")"};
        for (int i = 0; i < options.idleClips; ++i) idle += std::string(i ? ", " : "") + idleNames[i];
        for (int i = 0; i < options.finalClips; ++i) finals += std::string(i ? ", " : "") + finalNames[i];
        std::string stageComponent;
        if (options.stage)
            stageComponent =
                R"("components": [{"type": "HorseCleaner", "_data": "data/horse", "_sponge": "Tools/Sponge",
      "_tube": "Tools/Tube", "_horseRenderer": {"$ref": "Horse", "component": "MeshRenderer"},
      "_stinky": [)" +
                stinkyRefs + R"(], "_onPlayAnimation": [)" + idle + R"(], "_finalAnimation": [)" + finals +
                R"(], "_delay": )" + Num(options.delay) + R"(,
      "_toolPosition": "ToolPosition", "_layerMask": 256}],)";
        return R"({"type": "Template", "name": "HorseLevel", )" + stageComponent + R"(
  "children": [
    {"name": "Horse", "layer": 8, "transform": {"position": [0, 3, 0]},
     "components": [{"type": "MeshRenderer", "mesh": "meshes/body", "material": "materials/foam"},
                    {"type": "MeshCollider", "mesh": "meshes/body"},
                    {"type": "Animation", "clips": ["clips/idle_a", "clips/idle_b", "clips/rear", "clips/shake"]}],
     "children": [)" +
               clouds + R"(]},
    {"name": "ToolPosition", "transform": {"position": [0, 3, -1]}},
    {"name": "TubePivot", "transform": {"position": [0, 3, 0]}},
    {"name": "TubePoint", "transform": {"position": [0, 3, 0]}},
    {"name": "Tools", "children": [
      {"name": "Sponge", "transform": {"position": [0, 3, -1]}, "components": [{"type": "Sponge"}],
       "children": [{"name": "Foam", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]},
      {"name": "Tube", "transform": {"position": [0, 3, -2]},
       "components": [{"type": "Tube", "_waterPlane": "Tools/Tube/Spray", "_pivot": "TubePivot", "_ray": "Tools/Tube/Nozzle",
                       "_point": "TubePoint", "_rope": "Tools/Tube/Hose"}],
       "children": [{"name": "Jet", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
                    {"name": "Spray", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
                    {"name": "Nozzle", "transform": {"position": [0, 0, 0.3]}},
                    {"name": "Hose"}]}]}]})";
    }

    void WriteAssets() {
        auto clip = [](float length) {
            return R"({"type": "AnimationClip", "length": )" + Num(length) +
                   R"(, "curves": [{"property": "localScale.z", "keys": [{"time": 0, "value": 1}, {"time": )" +
                   Num(length) + R"(, "value": 1}]}]})";
        };
        Write("clips/idle_a.json", clip(1.0f));
        Write("clips/idle_b.json", clip(0.5f));
        Write("clips/rear.json", clip(1.0f));
        Write("clips/shake.json", clip(1.0f));
        Write("meshes/body.json", R"({"type": "Mesh", "generator": "quad", "size": [4, 4]})");
        Write("materials/clear.json",
              R"({"type": "Material", "shader": "DirtMask", "floats": {"_MaskOpacity": 0.3}})");
        Write("materials/foam.json",
              R"({"type": "Material", "shader": "DirtMask", "floats": {"_MaskOpacity": 0.3}})");
        Write("props/bubble.json", R"({"type": "Template", "name": "Bubble", "layer": 9,
            "components": [{"type": "SphereCollider", "radius": 0.01}, {"type": "FoamBubbles"}]})");
    }
};

}  // namespace horse_test
