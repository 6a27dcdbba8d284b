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
// with "_MaskOpacity" 0.3 as authored. The finish camera has a tracked path (CameraRig/FinishPath). With `stage` the level carries a HorseCleaner and is played
// through the real screens and managers; without it the tests build and drive the model.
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
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/dirt/foam_bubbles.h"
#include "game/dirt/horse.h"
#include "game/framework/level_manager.h"
#include "game/framework/main_data.h"
#include "game/framework/ui_manager.h"
#include "game/game_types.h"
#include "game/stages/horse_cleaner.h"
#include "game/stages/horse_cleaner_data.h"
#include "game/tools/free_drag_controller.h"
#include "game/tools/sponge.h"
#include "game/tools/tube.h"
#include "game/ui/panel_play.h"
#include "game/ui/panel_start.h"
#include "support/test_world.h"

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

inline std::string Num(float v) { return std::to_string(v); }

/// Drives one tool from the pointer in every physics step, as a stage does.
class ToolDriver : public engine::Behaviour {
public:
    IDraggable* tool = nullptr;
    FreeDragController controller;

protected:
    void FixedUpdate() override { controller.DetectDraggable(tool); }
};

class HorseWorld {
public:
    explicit HorseWorld(const Options& o = {}) : options(o) {
        audio = &tw.world().Service<engine::AudioSystem>().SetDevice(std::make_unique<engine::RecordingAudioDevice>());
        root_ = std::filesystem::path(tw.dataDir()) / "content";
        Write("data/main.json", R"({"type": "MainData", "_readinessOfDirt": )" + Num(o.readinessOfDirt) +
                                    R"(, "_readinessOfFoam": )" + Num(o.readinessOfFoam) +
                                    R"(, "_slideRatioX": 0, "_slideRatioY": 0, "_brushSize": 8, "_spongeHaptic": 4, "_tubeHaptic": 6})");
        Write("data/horse.json", HorseData());
        Write("levels/horse.json", Level());
        Write("scenes/horse.json", Scene());

        auto& db = tw.world().Service<engine::AssetDatabase>();
        db.SetContentRoot(root_.string());
        engine::RegisterEngineContentTypes(db);
        RegisterGameTypes(db);
        auto built = db.LoadScene("scenes/horse");
        EXPECT_TRUE(built.Ok()) << built.ErrorText();

        body = Component<engine::MeshRenderer>("Horse", true);
        sponge = Component<Sponge>("Tools/Sponge", true);
        tube = Component<Tube>("Tools/Tube", true);
        animator = Component<engine::Animation>("Horse", true);
        for (int i = 0; i < o.stinky; ++i)
            stinky.emplace_back(Component<engine::ParticleSystem>("Horse/Stink" + std::to_string(i), true));
        play = PanelPlay::Default();
        start = Component<PanelStart>("Canvas/PanelStart");
        stage = dynamic_cast<HorseCleaner*>(Singleton<Cleaner>::Default());
        next = Component<engine::Button>("Canvas/PanelPlay/NextButton", true);
        fill = Component<engine::Image>("Canvas/PanelPlay/ProgressBar/Fill", true);
        praise = Component<engine::Text>("Canvas/PanelPlay/ProgressText", true);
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

    /// The first object, depth first, inactive ones included, whose own name and nearest
    /// ancestors' names end `path` ("Tools/Sponge").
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
    void Release() {
        Input().PointerUp(Input().Position());
        StepWithPhysics();
    }
    void StepWithPhysics() {
        const double before = tw.world().time().fixedElapsed;
        do {
            tw.Step();
        } while (tw.world().time().fixedElapsed == before);
    }
    static engine::Vector2 ScreenOf(const engine::Vector3& world) {
        const engine::Vector3 s = engine::Camera::Main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }

    bool NextShown() const { return next && next->gameObject().ActiveSelf(); }
    int PlacedBubbles() const { return static_cast<int>(sponge->FoamBubbles()->size()); }

    Options options;
    engine::testing::TestWorld tw;
    engine::RecordingAudioDevice* audio = nullptr;
    engine::MeshRenderer* body = nullptr;
    Sponge* sponge = nullptr;
    Tube* tube = nullptr;
    engine::Animation* animator = nullptr;
    StinkyList stinky;  // for a model built by the test; the stage has its own list
    PanelPlay* play = nullptr;
    PanelStart* start = nullptr;
    HorseCleaner* stage = nullptr;
    engine::Button* next = nullptr;
    engine::Image* fill = nullptr;
    engine::Text* praise = nullptr;
    ToolDriver* driver = nullptr;  // without the stage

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
            clouds += std::string(i ? ", " : "") + R"({"name": ")" + name + R"(", "components": [{"type": "ParticleSystem"}]})";
            stinkyRefs += std::string(i ? ", " : "") + R"("Horse/)" + name + R"(")";
        }
        std::string idle, finals;
        const char* idleNames[] = {R"("clips/idle_a")", R"("clips/idle_b")"};
        const char* finalNames[] = {R"("clips/rear")", R"("clips/shake")"};
        for (int i = 0; i < options.idleClips; ++i) idle += std::string(i ? ", " : "") + idleNames[i];
        for (int i = 0; i < options.finalClips; ++i) finals += std::string(i ? ", " : "") + finalNames[i];
        std::string stageComponent;
        if (options.stage)
            stageComponent = R"("components": [{"type": "HorseCleaner", "_data": "data/horse", "_sponge": "Tools/Sponge",
      "_tube": "Tools/Tube", "_horseRenderer": {"$ref": "Horse", "component": "MeshRenderer"},
      "_stinky": [)" + stinkyRefs + R"(], "_onPlayAnimation": [)" + idle + R"(], "_finalAnimation": [)" + finals +
                             R"(], "_delay": )" + Num(options.delay) + R"(,
      "_toolPosition": "ToolPosition", "_layerMask": 256}],)";
        return R"({"type": "Template", "name": "HorseLevel", )" + stageComponent + R"(
  "children": [
    {"name": "Horse", "layer": 8, "transform": {"position": [0, 3, 0]},
     "components": [{"type": "MeshRenderer", "mesh": "meshes/body", "material": "materials/foam"},
                    {"type": "MeshCollider", "mesh": "meshes/body"},
                    {"type": "Animation", "clips": ["clips/idle_a", "clips/idle_b", "clips/rear", "clips/shake"]}],
     "children": [)" + clouds + R"(]},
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

    std::string Scene() {
        auto clip = [](float length) {
            return R"({"type": "AnimationClip", "length": )" + Num(length) +
                   R"(, "curves": [{"property": "localScale.z", "keys": [{"time": 0, "value": 1}, {"time": )" + Num(length) +
                   R"(, "value": 1}]}]})";
        };
        Write("clips/idle_a.json", clip(1.0f));
        Write("clips/idle_b.json", clip(0.5f));
        Write("clips/rear.json", clip(1.0f));
        Write("clips/shake.json", clip(1.0f));
        Write("meshes/body.json", R"({"type": "Mesh", "generator": "quad", "size": [4, 4]})");
        Write("materials/clear.json", R"({"type": "Material", "shader": "DirtMask", "floats": {"_MaskOpacity": 0.3}})");
        Write("materials/foam.json", R"({"type": "Material", "shader": "DirtMask", "floats": {"_MaskOpacity": 0.3}})");
        Write("props/bubble.json", R"({"type": "Template", "name": "Bubble", "layer": 9,
            "components": [{"type": "SphereCollider", "radius": 0.01}, {"type": "FoamBubbles"}]})");
        return R"({"type": "Scene", "roots": [
  {"name": "Initializer", "components": [{"type": "ScriptableInitializer", "_data": ["data/main"]}]},
  {"name": "Main Camera", "transform": {"position": [0, 3, -10]},
   "components": [{"type": "Camera", "isMain": true, "fieldOfView": 40}]},
  {"name": "Touch", "components": [{"type": "TouchManager"}]},
  {"name": "CameraRig", "components": [{"type": "CameraController", "_startCamera": "CameraRig/StartCam",
                                        "_playCamera": "CameraRig/PlayCam", "_finishCamera": "CameraRig/FinishCam"}],
   "children": [{"name": "StartCam", "components": [{"type": "VirtualCamera"}]},
                {"name": "PlayCam", "components": [{"type": "VirtualCamera"}]},
                {"name": "FinishCam", "components": [{"type": "VirtualCamera", "body": "trackedPath", "path": "CameraRig/FinishPath"}]},
                {"name": "FinishPath", "components": [{"type": "CameraPath", "waypoints": [[0, 3, -10], [2, 3, -10]]}]}]},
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
  {"name": "LevelManager", "components": [{"type": "LevelManager", "Levels": [{"LevelPrefab": "levels/horse"}]}]}
]})";
    }
    std::filesystem::path root_;
};

}  // namespace horse_test
