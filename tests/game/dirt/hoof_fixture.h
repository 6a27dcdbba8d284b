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

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/assets/asset_database.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/content/engine_types.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/mesh_collider.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/dirt/mud.h"
#include "game/framework/level_manager.h"
#include "game/framework/main_data.h"
#include "game/framework/ui_manager.h"
#include "game/game_types.h"
#include "game/stages/hoof_cleaner.h"
#include "game/tools/free_drag_controller.h"
#include "game/tools/grinder.h"
#include "game/tools/spatula.h"
#include "game/ui/panel_play.h"
#include "game/ui/panel_start.h"
#include "support/test_world.h"

namespace hoof_test {

/// Drives one tool from the pointer in every physics step, as a stage does.
class ToolDriver : public engine::Behaviour {
public:
    IDraggable* tool = nullptr;
    FreeDragController controller;

protected:
    void FixedUpdate() override { controller.DetectDraggable(tool); }
};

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

inline std::string Num(float v) {
    std::string s = std::to_string(v);
    return s;
}

class HoofWorld {
public:
    explicit HoofWorld(const Options& o = {}) : options(o) {
        audio = &tw.world().Service<engine::AudioSystem>().SetDevice(std::make_unique<engine::RecordingAudioDevice>());
        root_ = std::filesystem::path(tw.dataDir()) / "content";
        Write("data/main.json", R"({"type": "MainData", "_readinessOfMud": )" + Num(o.readinessOfMud) +
                                    R"(, "_readinessOfDust": )" + Num(o.readinessOfDust) +
                                    R"(, "_slideRatioX": )" + Num(o.slideRatio) + R"(, "_slideRatioY": )" + Num(o.slideRatio) +
                                    R"(, "_brushSize": 8, "_grinderHaptic": 5})");
        Write("data/hoof.json", HoofData());
        Write("levels/hoof.json", Level());
        Write("scenes/hoof.json", Scene());

        auto& db = tw.world().Service<engine::AssetDatabase>();
        db.SetContentRoot(root_.string());
        engine::RegisterEngineContentTypes(db);
        RegisterGameTypes(db);
        auto built = db.LoadScene("scenes/hoof");
        EXPECT_TRUE(built.Ok()) << built.ErrorText();

        hoof = Find("Hoof") ? &Find("Hoof")->transform() : nullptr;
        surface = Component<engine::MeshCollider>("Hoof/Surface", true);
        spatula = Component<Spatula>("Tools/SpatulaHolder/Spatula", true);
        grinder = Component<Grinder>("Tools/Grinder", true);
        for (int i = 0; i < o.lumps; ++i) lumps.emplace_back(Component<Mud>("Hoof/Mud" + std::to_string(i), true));
        play = PanelPlay::Default();
        start = Component<PanelStart>("Canvas/PanelStart");
        stage = dynamic_cast<HoofCleaner*>(Singleton<Cleaner>::Default());
        next = Component<engine::Button>("Canvas/PanelPlay/NextButton", true);
        fill = Component<engine::Image>("Canvas/PanelPlay/ProgressBar/Fill", true);
        praise = Component<engine::Text>("Canvas/PanelPlay/ProgressText", true);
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

    /// The first object, depth first, inactive ones included, whose own name and nearest
    /// ancestors' names end `path` ("Tools/Spatula").
    engine::GameObject* Find(const std::string& path) {
        for (engine::GameObject* go : tw.scene().Roots())
            if (engine::GameObject* hit = FindBelow(*go, path)) return hit;
        return nullptr;
    }
    template <class T>
    T* Component(const std::string& path, bool includeInactive = false) {
        engine::GameObject* go = Find(path);
        if (!go || (!includeInactive && !go->ActiveInHierarchy())) return nullptr;
        return go->GetComponent<T>();
    }

    // --- pointer (screen pixels; the screen is 720 x 1280) ---
    engine::InputService& Input() { return tw.world().Service<engine::InputService>(); }
    /// Feeds a press and runs frames until a physics step has seen it.
    void Press(float x = 360, float y = 640) {
        Input().PointerDown({x, y});
        StepWithPhysics();
    }
    void MoveTo(float x, float y) {
        Input().PointerMove({x, y});
        tw.Step();
    }
    /// Feeds a release and runs frames until a physics step has seen it.
    void Release() {
        Input().PointerUp(Input().Position());
        StepWithPhysics();
    }
    /// Runs frames until one of them ran a physics step.
    void StepWithPhysics() {
        const double before = tw.world().time().fixedElapsed;
        do {
            tw.Step();
        } while (tw.world().time().fixedElapsed == before);
    }
    /// The screen point of a world point.
    static engine::Vector2 ScreenOf(const engine::Vector3& world) {
        const engine::Vector3 s = engine::Camera::Main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }

    /// Releases lumps 0 .. count-1 through `cleaner`, the way a ray of the spatula would.
    void KnockOffWith(ModelCleaner<Mud>& cleaner, int count) {
        for (int i = 0; i < count && i < static_cast<int>(lumps.size()); ++i) {
            const engine::Vector3 at = lumps[static_cast<std::size_t>(i)]->transform().Position();
            cleaner.Clean(engine::Ray(at - engine::Vector3(0, 0, 1), engine::Vector3(0, 0, 1)), engine::LayerMask(256));
        }
    }
    /// The same through the stage's own hoof.
    void KnockOff(int count) { KnockOffWith(*stage->GetHoof()->GetModelCleaner(), count); }

    bool NextShown() const { return next && next->gameObject().ActiveSelf(); }
    /// The clips started by the tools' sound sets (their sources are "Audio Source"), in order.
    std::vector<std::string> Sounds() const {
        std::vector<std::string> names;
        for (const engine::AudioEvent& e : audio->Starts())
            if (e.sourceName == "Audio Source") names.push_back(e.clipName);
        return names;
    }

    Options options;
    engine::testing::TestWorld tw;
    engine::RecordingAudioDevice* audio = nullptr;
    engine::Transform* hoof = nullptr;
    engine::MeshCollider* surface = nullptr;
    Spatula* spatula = nullptr;
    Grinder* grinder = nullptr;
    std::vector<engine::Ref<Mud>> lumps;  // a released lump destroys itself 3.5 s later
    PanelPlay* play = nullptr;
    PanelStart* start = nullptr;
    HoofCleaner* stage = nullptr;
    engine::Button* next = nullptr;
    engine::Image* fill = nullptr;
    engine::Text* praise = nullptr;
    engine::Animation* horse = nullptr;
    ToolDriver* driver = nullptr;

private:
    static bool Ends(const engine::GameObject& go, const std::string& path) {
        std::string rest = path;
        for (const engine::Transform* t = &go.transform(); t; t = t->Parent()) {
            const std::string& name = t->gameObject().Name();
            const std::size_t slash = rest.rfind('/');
            const std::string last = slash == std::string::npos ? rest : rest.substr(slash + 1);
            if (last != name) return false;
            if (slash == std::string::npos) return true;
            rest = rest.substr(0, slash);
        }
        return false;
    }
    static engine::GameObject* FindBelow(engine::GameObject& go, const std::string& path) {
        if (Ends(go, path)) return &go;
        for (engine::Transform* child : go.transform().Children())
            if (engine::GameObject* hit = FindBelow(child->gameObject(), path)) return hit;
        return nullptr;
    }

    void Write(const std::string& id, const std::string& text) {
        const auto path = root_ / id;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    std::string HoofData() const {
        return R"({"type": "HoofCleanerData",
  "_spatulaSettings": {"type": "SpatulaSettings", "_maxCleaningForce": )" +
               Num(options.maxCleaningForce) + R"(, "_minCleaningForce": )" + Num(options.minCleaningForce) + R"(,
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
            lumpObjects += R"(, {"name": "Mud)" + std::to_string(i) + R"(", "layer": 8, "transform": {"position": [)" + Num(x) +
                     ", " + Num(y) + R"(, 0]}, "components": [{"type": "SphereCollider", "radius": 0.2},
               {"type": "Rigidbody"}, {"type": "Mud"}]})";
        }
        std::string clips = R"("clips/lift", "clips/shake")";
        if (options.finalClips >= 2) clips += R"(, "clips/nod")";
        const std::string finals = options.finalClips >= 2 ? R"(["clips/shake", "clips/nod"])" : R"(["clips/shake"])";
        std::string stageComponent;
        if (options.stage)
            stageComponent = R"("components": [{"type": "HoofCleaner", "_data": "data/hoof", "_spatula": "Tools/SpatulaHolder/Spatula",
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

    std::string Scene() {
        const std::string clip = R"({"type": "AnimationClip", "length": 1,
            "curves": [{"property": "localScale.x", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 1.1}]}]})";
        Write("clips/lift.json", clip);
        Write("clips/shake.json", clip);
        Write("clips/nod.json", clip);
        Write("meshes/hoof_model.json", R"({"type": "Mesh", "positions": [[-2, -0.55, 0.4], [-2, 1.05, 0.4], [2, 1.05, 0.4],
            [2, -0.55, 0.4]], "uvs": [[0, 0], [0, 1], [1, 1], [1, 0]], "indices": [0, 1, 2, 0, 2, 3]})");
        return R"({"type": "Scene", "roots": [
  {"name": "Initializer", "components": [{"type": "ScriptableInitializer", "_data": ["data/main"]}]},
  {"name": "Main Camera", "transform": {"position": [0, 0, -10]},
   "components": [{"type": "Camera", "isMain": true, "fieldOfView": 40}]},
  {"name": "Touch", "components": [{"type": "TouchManager"}]},
  {"name": "CameraRig", "components": [{"type": "CameraController", "_startCamera": "CameraRig/StartCam",
                                        "_playCamera": "CameraRig/PlayCam", "_finishCamera": "CameraRig/FinishCam"}],
   "children": [{"name": "StartCam", "components": [{"type": "VirtualCamera"}]},
                {"name": "PlayCam", "components": [{"type": "VirtualCamera"}]},
                {"name": "FinishCam", "components": [{"type": "VirtualCamera"}]}]},
  {"name": "Sounds", "components": [{"type": "AudioSource"},
     {"type": "RandomSounds", "_clips": [{"type": "Sound", "name": "neigh", "length": 0.5, "sampleRate": 1000}],
      "_minDelay": 100, "_maxDelay": 100}]},
  {"name": "UIManager", "components": [{"type": "UIManager", "PanelStart": "Canvas/PanelStart",
      "PanelPlay": "Canvas/PanelPlay", "PanelLose": "Canvas/PanelLose", "PanelWin": "Canvas/PanelWin"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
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
]})";
    }
    std::filesystem::path root_;
};

}  // namespace hoof_test
