// tests/game/dirt/hoof_fixture.h — a hoof level built from content, for the hoof model, its tools
// and the hoof stage.
//
// The camera looks along +Z from (0, 0, -10) with no camera brain, so the geometry stays put:
//   Hoof          the root of the hoof, drawn as a 4 x 1.6 quad over the lumps (no collider);
//                 its mud lumps (spheres of radius 0.2 on layer 8, a row at
//                 y = 0 from x = -1.5 in steps of 0.5, then the next row 0.5 higher) sit at z = 0;
//     Surface     the dust surface behind them, a 4 x 4 quad at z = 0.5 on layer 8 (its mesh
//                 collider gives texture coordinates), inactive until grinding begins;
//   Tools/SpatulaHolder/Spatula at (0, 0.25, -0.5): the holder is pitched 30 degrees so that
//                 the spatula's working pose (-30, 0, 0) looks along +Z; Tools/Grinder at
//                 (0, -1, -0.5), below the lumps, looking along +Z, with its body, disk and ray
//                 origin (0.5 ahead of it) as children. Each tool has a particle effect.
// Released lumps fall under gravity.
// The dust mask is 64 x 64 of full dirt and the brush an 8 x 8 square of 0, so every stamp clears
// 64 pixels (1.5625 percent). The tuning (readiness, forces, threshold) comes from Options. With
// `stage` the level carries a HoofCleaner and is played through the real screens and managers;
// without it the test drives the model and the tools itself, through ToolDriver.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/physics/mesh_collider.h"
#include "game/dirt/mud.h"
#include "game/framework/level_manager.h"
#include "game/framework/main_data.h"
#include "game/framework/ui_manager.h"
#include "game/stages/hoof_cleaner.h"
#include "game/tools/grinder.h"
#include "game/tools/spatula.h"
#include "support/stage_fixture.h"

namespace hoof_test {

using stage_test::ToolDriver;

struct Options {
    bool stage = true;
    int lumps = 4;
    float readinessOfMud = 50;   // percent
    float readinessOfDust = 50;  // percent
    float maxCleaningForce = 100;
    float minCleaningForce = -1;  // a negative chance never passes
    float grinderForce = 100;
    float dustThreshold = 80;
    int finalClips = 2;
    float slideRatio = 0;  // MainData's slide ratios, both axes
};

/// A level whose tools clean it in seconds: 14 lumps, a dust threshold of 8 percent, the
/// spatula's force between 10 and 60 and the grinder's 80.
inline Options Playable() {
    Options o;
    o.lumps = 14;
    o.dustThreshold = 8;
    o.maxCleaningForce = 60;
    o.minCleaningForce = 10;
    o.grinderForce = 80;
    return o;
}

inline std::string Num(float v) {
    std::string s = std::to_string(v);
    return s;
}

class HoofWorld : public stage_test::StageWorld {
public:
    explicit HoofWorld(const Options& o = {}) : options(o) {
        Write("data/main.json", R"({"type": "MainData", "_readinessOfMud": )" + Num(o.readinessOfMud) +
                                    R"(, "_readinessOfDust": )" + Num(o.readinessOfDust) +
                                    R"(, "_slideRatioX": )" + Num(o.slideRatio) + R"(, "_slideRatioY": )" +
                                    Num(o.slideRatio) + R"(, "_brushSize": 8, "_grinderHaptic": 5})");
        Write("data/hoof.json", HoofData());
        Write("levels/hoof.json", Level());
        WriteAssets();
        stage_test::MainSceneOptions scene;
        scene.level = "levels/hoof";
        Write("scenes/hoof.json", stage_test::MainScene(scene));
        Load("scenes/hoof");

        hoof = TransformOf("Hoof");
        surface = Component<engine::MeshCollider>("Hoof/Surface", true);
        spatula = Component<Spatula>("Tools/SpatulaHolder/Spatula", true);
        grinder = Component<Grinder>("Tools/Grinder", true);
        for (int i = 0; i < o.lumps; ++i)
            lumps.emplace_back(Component<Mud>("Hoof/Mud" + std::to_string(i), true));
        stage = dynamic_cast<HoofCleaner*>(Singleton<Cleaner>::Default());
        horse = Component<engine::Animation>("Horse", true);
        if (!o.stage) {
            // The tools as the stage would hand them over, driven by a driver of their own.
            spatula->SetSettings(Data()->SpatulaSettings());
            grinder->SetSettings(Data()->GrinderSettings());
            driver = tw.scene().CreateGameObject("Driver")->AddComponent<ToolDriver>();
        }
    }

    std::shared_ptr<HoofCleanerData> Data() {
        auto data = tw.world().Service<engine::AssetDatabase>().Load<HoofCleanerData>("data/hoof");
        return data.Ok() ? data.Value() : nullptr;
    }

    /// Releases lumps 0 .. count-1 through `cleaner`, the way a ray of the spatula would.
    void KnockOffWith(ModelCleaner<Mud>& cleaner, int count) {
        for (int i = 0; i < count && i < static_cast<int>(lumps.size()); ++i) {
            const engine::Vector3 at = lumps[static_cast<std::size_t>(i)]->transform().Position();
            cleaner.Clean(engine::Ray(at - engine::Vector3(0, 0, 1), engine::Vector3(0, 0, 1)),
                          engine::LayerMask(256));
        }
    }
    /// The same through the stage's own hoof.
    void KnockOff(int count) { KnockOffWith(*stage->GetHoof()->GetModelCleaner(), count); }

    Options options;
    engine::Transform* hoof = nullptr;
    engine::MeshCollider* surface = nullptr;
    Spatula* spatula = nullptr;
    Grinder* grinder = nullptr;
    std::vector<engine::Ref<Mud>> lumps;  // a released lump destroys itself 3.5 s later
    HoofCleaner* stage = nullptr;
    engine::Animation* horse = nullptr;
    ToolDriver* driver = nullptr;

private:
    std::string HoofData() const {
        return R"({"type": "HoofCleanerData",
  "_spatulaSettings": {"type": "SpatulaSettings", "_maxCleaningForce": )" +
               Num(options.maxCleaningForce) + R"(, "_minCleaningForce": )" + Num(options.minCleaningForce) +
               R"(,
     "_layerMask": [8],
     "_sounds": {"type": "ToolSounds", "_minVolume": 0, "_maxVolume": 1,
                 "_moving": [{"type": "Sound", "name": "scrape", "length": 5, "sampleRate": 1000}],
                 "_stop": [{"type": "Sound", "name": "scrape_stop", "length": 0.1, "sampleRate": 1000}]}},
  "_grinderSettings": {"type": "GrinderSettings", "_cleaningForce": )" +
               Num(options.grinderForce) + R"(,
     "_sounds": {"type": "ToolSounds", "_minVolume": 0, "_maxVolume": 1,
                 "_moving": [{"type": "Sound", "name": "grinder_run", "length": 5, "sampleRate": 1000}],
                 "_stop": [{"type": "Sound", "name": "grinder_stop", "length": 0.1, "sampleRate": 1000}]}},
  "_textureCleanerData": {"type": "TextureCleanerData", "_layerMask": 256,
     "_mask": {"type": "Texture", "generator": "solid", "color": [0, 1, 0, 1], "width": 64, "height": 64},
     "_brushesList": [{"_brushes": [{"type": "Texture", "generator": "solid", "color": [0, 0, 0, 1], "width": 8, "height": 8}]}],
     "_materials": [{"type": "Material", "shader": "DirtMask", "floats": {"Smoothness": 0.5, "_MaskOpacity": 0.3}}]},
  "_dustThreshold": )" +
               Num(options.dustThreshold) + "}";
    }

    std::string Level() const {
        std::string lumpObjects;
        for (int i = 0; i < options.lumps; ++i) {
            const float x = -1.5f + 0.5f * static_cast<float>(i % 7), y = 0.5f * static_cast<float>(i / 7);
            lumpObjects += R"(, {"name": "Mud)" + std::to_string(i) +
                           R"(", "layer": 8, "transform": {"position": [)" + Num(x) + ", " + Num(y) +
                           R"(, 0]}, "components": [{"type": "SphereCollider", "radius": 0.2},
               {"type": "Rigidbody"}, {"type": "Mud"}]})";
        }
        std::string clips = R"("clips/lift", "clips/shake")";
        if (options.finalClips >= 2) clips += R"(, "clips/nod")";
        const std::string finals =
            options.finalClips >= 2 ? R"(["clips/shake", "clips/nod"])" : R"(["clips/shake"])";
        std::string stageComponent;
        if (options.stage)
            stageComponent =
                R"("components": [{"type": "HoofCleaner", "_data": "data/hoof", "_spatula": "Tools/SpatulaHolder/Spatula",
      "_grinder": "Tools/Grinder", "_hoofTransform": "Hoof",
      "_hoofCollider": {"$ref": "Hoof/Surface", "component": "MeshCollider"},
      "_startAnimation": "clips/lift", "_finalAnimation": )" +
                finals + R"(, "_delay": 0.5,
      "_toolPosition": "ToolPosition", "_layerMask": 256}],)";
        return R"({"type": "Template", "name": "HoofLevel", )" + stageComponent + R"(
  "children": [
    {"name": "Horse", "components": [{"type": "Animation", "clips": [)" +
               clips + R"(]}]},
    {"name": "Hoof", "components": [{"type": "MeshRenderer", "mesh": "meshes/hoof_model"}], "children": [
      {"name": "Surface", "layer": 8, "active": false, "transform": {"position": [0, 0, 0.5]},
       "components": [{"type": "MeshCollider", "mesh": {"type": "Mesh", "generator": "quad", "size": [4, 4]}}]})" +
               lumpObjects + R"(]},
    {"name": "ToolPosition", "transform": {"position": [0, 0.25, -0.5]}},
    {"name": "Tools", "children": [
      {"name": "SpatulaHolder", "transform": {"position": [0, 0.25, -0.5], "rotation": [30, 0, 0]}, "children": [
        {"name": "Spatula", "components": [{"type": "Spatula"}],
         "children": [{"name": "Crumbs", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]}]},
      {"name": "Grinder", "transform": {"position": [0, -1, -0.5]},
       "components": [{"type": "Grinder", "_disk": "Tools/Grinder/Body/Disk", "_grinder": "Tools/Grinder/Body",
                       "_ray": "Tools/Grinder/RayOrigin"}],
       "children": [{"name": "Body", "transform": {"position": [0, 0.1, 0]}, "children": [{"name": "Disk"}]},
                    {"name": "RayOrigin", "transform": {"position": [0, 0, 0.5]}},
                    {"name": "Sparks", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]}]}]})";
    }

    void WriteAssets() {
        const std::string clip = R"({"type": "AnimationClip", "length": 1,
            "curves": [{"property": "localScale.x", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 1.1}]}]})";
        Write("clips/lift.json", clip);
        Write("clips/shake.json", clip);
        Write("clips/nod.json", clip);
        Write("meshes/hoof_model.json",
              R"({"type": "Mesh", "positions": [[-2, -0.55, 0.4], [-2, 1.05, 0.4], [2, 1.05, 0.4],
            [2, -0.55, 0.4]], "uvs": [[0, 0], [0, 1], [1, 1], [1, 0]], "indices": [0, 1, 2, 0, 2, 3]})");
    }
};

}  // namespace hoof_test
