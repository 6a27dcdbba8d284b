// tests/game/stages/shoe_fixture.h — a shoeing level built from content, for the horseshoe, the
// hammer, the fitting and nailing hoof and the shoeing stage.
//
// The camera looks along +Z from (0, 0, -10) with no camera brain, so the geometry stays put:
//   Horse            an animation player with the clips "lift", "shake" and "nod" (1 s each);
//   Hoof             at (0, 1, 0), with the outline HorseshoeGhost at its origin (a 1 x 1 quad);
//   Horseshoe        at (1.5, -1, 0), the shoe with `nails` nails Nail0.. as children, each at
//                    (0.2 i - 0.3, 0, 0), in hammering order;
//   Hammer           at (3, -3, 0).
// The main scene has the real screens, state manager, level manager (one level) and a camera rig
// whose play camera has a follow-offset body; the slide's TouchManager covers the screen under
// the panels, whose buttons are 100 to 200 pixels wide at the bottom of the screen. With `stage` the level carries a HorseshoeCleaner;
// without it the test drives the pieces itself (the shoe and the hammer are then shown and
// draggable, and the hammer has the data's settings).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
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
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/vcam/virtual_camera.h"
#include "game/dirt/horseshoe.h"
#include "game/framework/level_manager.h"
#include "game/framework/ui_manager.h"
#include "game/game_types.h"
#include "game/stages/horseshoe_cleaner.h"
#include "game/tools/hammer.h"
#include "game/ui/panel_play.h"
#include "game/ui/panel_start.h"
#include "support/test_world.h"

namespace shoe_test {

/// Runs `update` in every frame's Update, as a stage's per-frame work does.
class FrameDriver : public engine::Behaviour {
public:
    std::function<void()> update;

protected:
    void Update() override {
        if (update) update();
    }
};

struct ShoeOptions {
    bool stage = true;
    int nails = 3;
    int finalClips = 2;
    float slideRatio = 0;  // MainData's slide ratios, both axes
};

class ShoeWorld {
public:
    explicit ShoeWorld(const ShoeOptions& o = {}) : options(o) {
        audio = &tw.world().Service<engine::AudioSystem>().SetDevice(std::make_unique<engine::RecordingAudioDevice>());
        root_ = std::filesystem::path(tw.dataDir()) / "content";
        const std::string slide = std::to_string(o.slideRatio);
        Write("data/main.json", R"({"type": "MainData", "_readinessOfMud": 50, "_readinessOfDust": 50,
            "_slideRatioX": )" + slide + R"(, "_slideRatioY": )" + slide + R"(, "_brushSize": 8, "_hammerHaptic": 4})");
        Write("data/shoe.json", R"({"type": "HorseshoeCleanerData", "_hammerSettings": {"type": "HammerSettings",
            "_sounds": {"type": "ToolSounds", "_minVolume": 0, "_maxVolume": 1,
                        "_actionEnd": [{"type": "Sound", "name": "blow", "length": 0.1, "sampleRate": 1000},
                                       {"type": "Sound", "name": "blow2", "length": 0.1, "sampleRate": 1000}]}}})");
        const std::string clip = R"({"type": "AnimationClip", "length": 1,
            "curves": [{"property": "localScale.x", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 1.1}]}]})";
        for (const char* name : {"lift", "shake", "nod"}) Write(std::string("clips/") + name + ".json", clip);
        Write("levels/shoe.json", Level());
        Write("scenes/shoe.json", Scene());

        auto& db = tw.world().Service<engine::AssetDatabase>();
        db.SetContentRoot(root_.string());
        engine::RegisterEngineContentTypes(db);
        RegisterGameTypes(db);
        auto built = db.LoadScene("scenes/shoe");
        EXPECT_TRUE(built.Ok()) << built.ErrorText();

        stage = dynamic_cast<HorseshoeCleaner*>(Singleton<Cleaner>::Default());
        shoe = Component<Horseshoe>("Horseshoe");
        hammer = Component<Hammer>("Hammer");
        ghost = Find("HorseshoeGhost") ? &Find("HorseshoeGhost")->transform() : nullptr;
        hoof = Find("Hoof") ? &Find("Hoof")->transform() : nullptr;
        horse = Component<engine::Animation>("Horse");
        start = Component<PanelStart>("Canvas/PanelStart");
        play = PanelPlay::Default();
        fill = Component<engine::Image>("Canvas/PanelPlay/ProgressBar/Fill");
        praise = Component<engine::Text>("Canvas/PanelPlay/ProgressText");
        playCam = Component<engine::VirtualCamera>("CameraRig/PlayCam");
        finishCam = Component<engine::VirtualCamera>("CameraRig/FinishCam");
        if (!o.stage) hammer->SetSettings(Data()->HammerSettings());
    }

    std::shared_ptr<HorseshoeCleanerData> Data() {
        auto data = tw.world().Service<engine::AssetDatabase>().Load<HorseshoeCleanerData>("data/shoe");
        return data.Ok() ? data.Value() : nullptr;
    }

    /// The first object, depth first, inactive ones included, whose own name and nearest
    /// ancestors' names end `path`.
    engine::GameObject* Find(const std::string& path) {
        for (engine::GameObject* go : tw.scene().Roots())
            if (engine::GameObject* hit = FindBelow(*go, path)) return hit;
        return nullptr;
    }
    template <class T>
    T* Component(const std::string& path) {
        engine::GameObject* go = Find(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    engine::Transform* Nail(int i) { return shoe->Nails()[static_cast<std::size_t>(i)].Get(); }

    // --- pointer (screen pixels; the screen is 720 x 1280) ---
    engine::InputService& Input() { return tw.world().Service<engine::InputService>(); }
    /// A press and a release, one frame each.
    void Tap(float x = 360, float y = 640) {
        Input().PointerDown({x, y});
        tw.Step();
        Input().PointerUp({x, y});
        tw.Step();
    }

    /// Calls `update` in every frame's Update from now on.
    void Drive(std::function<void()> update) {
        if (!driver) driver = tw.scene().CreateGameObject("Driver")->AddComponent<FrameDriver>();
        driver->update = std::move(update);
    }

    /// The first frame, then the start button (the stage's StartCleaning).
    void Begin() {
        tw.Step();
        ASSERT_EQ(UIManager::Default()->CurState(), UIManager::State::Start);
        start->HandleOnStartClick();
        ASSERT_EQ(UIManager::Default()->CurState(), UIManager::State::Play);
    }
    /// Puts the shoe onto the outline's fitting range and runs frames until the shoe is fixed.
    void FitShoe() {
        shoe->transform().SetPosition(ghost->Position() + engine::Vector3(0.1f, 0.0f, 0.0f));
        for (int i = 0; i < 120 && !shoe->Fixed(); ++i) tw.Step();
        ASSERT_TRUE(shoe->Fixed());
    }
    /// Runs frames until the hammer is usable (at most 3 s).
    void WaitForHammer() {
        for (int i = 0; i < 180 && !hammer->CanDragged(); ++i) tw.Step();
        ASSERT_TRUE(hammer->CanDragged());
    }

    ShoeOptions options;
    engine::testing::TestWorld tw;
    engine::RecordingAudioDevice* audio = nullptr;
    HorseshoeCleaner* stage = nullptr;
    Horseshoe* shoe = nullptr;
    Hammer* hammer = nullptr;
    engine::Transform* ghost = nullptr;
    engine::Transform* hoof = nullptr;
    engine::Animation* horse = nullptr;
    PanelStart* start = nullptr;
    PanelPlay* play = nullptr;
    engine::Image* fill = nullptr;
    engine::Text* praise = nullptr;
    engine::VirtualCamera* playCam = nullptr;
    engine::VirtualCamera* finishCam = nullptr;
    FrameDriver* driver = nullptr;

private:
    static bool Ends(const engine::GameObject& go, const std::string& path) {
        std::string rest = path;
        for (const engine::Transform* t = &go.transform(); t; t = t->Parent()) {
            const std::size_t slash = rest.rfind('/');
            const std::string last = slash == std::string::npos ? rest : rest.substr(slash + 1);
            if (last != t->gameObject().Name()) return false;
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

    std::string Level() const {
        std::string nails, nailRefs;
        for (int i = 0; i < options.nails; ++i) {
            const std::string name = "Nail" + std::to_string(i);
            nails += std::string(i ? ", " : "") + R"({"name": ")" + name + R"(", "transform": {"position": [)" +
                     std::to_string(0.2 * i - 0.3) + ", 0, 0]}}";
            nailRefs += std::string(i ? ", " : "") + "\"Horseshoe/" + name + "\"";
        }
        std::string finals = R"(["clips/shake", "clips/nod"])";
        if (options.finalClips < 2) finals = R"(["clips/shake"])";
        std::string stageComponent;
        if (options.stage)
            stageComponent = R"("components": [{"type": "HorseshoeCleaner", "_data": "data/shoe",
      "_horseshoe": "Horseshoe", "_hammer": "Hammer", "_hoofTransform": "Hoof",
      "_horseshoeGhost": "Hoof/HorseshoeGhost", "_startAnimation": "clips/lift", "_finalAnimation": )" +
                             finals + R"(, "_delay": 0.5}],)";
        return R"({"type": "Template", "name": "ShoeLevel", )" + stageComponent + R"(
  "children": [
    {"name": "Horse", "components": [{"type": "Animation", "clips": ["clips/lift", "clips/shake", "clips/nod"]}]},
    {"name": "Hoof", "transform": {"position": [0, 1, 0]}, "children": [
      {"name": "HorseshoeGhost", "components": [{"type": "MeshRenderer",
          "mesh": {"type": "Mesh", "generator": "quad", "size": [1, 1]}}]}]},
    {"name": "Horseshoe", "transform": {"position": [1.5, -1, 0]},
     "components": [{"type": "Horseshoe", "_nails": [)" + nailRefs + R"(]}], "children": [)" + nails + R"(]},
    {"name": "Hammer", "transform": {"position": [3, -3, 0]}, "components": [{"type": "Hammer"}]}]})";
    }

    /// A rect transform of `w` x `h` pixels centred on (x, y) from the bottom-left.
    static std::string Rect(int x, int y, int w, int h) {
        return R"({"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [)" +
               std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [)" + std::to_string(w) + ", " +
               std::to_string(h) + "]}";
    }

    static std::string Scene() {
        return R"({"type": "Scene", "roots": [
  {"name": "Initializer", "components": [{"type": "ScriptableInitializer", "_data": ["data/main"]}]},
  {"name": "Main Camera", "transform": {"position": [0, 0, -10]},
   "components": [{"type": "Camera", "isMain": true, "fieldOfView": 40}]},
  {"name": "CameraRig", "components": [{"type": "CameraController", "_startCamera": "CameraRig/StartCam",
                                        "_playCamera": "CameraRig/PlayCam", "_finishCamera": "CameraRig/FinishCam"}],
   "children": [{"name": "StartCam", "components": [{"type": "VirtualCamera"}]},
                {"name": "PlayCam", "components": [{"type": "VirtualCamera", "body": "followOffset",
                                                    "followOffset": [0, 1, -5]}]},
                {"name": "FinishCam", "components": [{"type": "VirtualCamera"}]}]},
  {"name": "Sounds", "components": [{"type": "AudioSource"},
     {"type": "RandomSounds", "_clips": [{"type": "Sound", "name": "neigh", "length": 0.5, "sampleRate": 1000}],
      "_minDelay": 100, "_maxDelay": 100}]},
  {"name": "UIManager", "components": [{"type": "UIManager", "PanelStart": "Canvas/PanelStart",
      "PanelPlay": "Canvas/PanelPlay", "PanelLose": "Canvas/PanelLose", "PanelWin": "Canvas/PanelWin"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Touch", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                     {"type": "Image", "color": [0, 0, 0, 0]}, {"type": "TouchManager"}]},
    {"name": "PanelStart", "components": [{"type": "Panel"},
       {"type": "PanelStart", "_levelText": "Canvas/PanelStart/LevelText", "_startButton": "Canvas/PanelStart/StartButton"}],
     "children": [{"name": "LevelText", "components": [{"type": "Text", "raycastTarget": false}]},
                  {"name": "StartButton", "components": [)" + Rect(360, 200, 200, 100) + R"(,
                      {"type": "Image"}, {"type": "Button"}]}]},
    {"name": "PanelPlay", "components": [{"type": "Panel"},
       {"type": "PanelPlay", "_panel": "Canvas/PanelPlay", "_next": "Canvas/PanelPlay/NextButton",
        "_bar": "Canvas/PanelPlay/ProgressBar/Fill", "_text": "Canvas/PanelPlay/ProgressText"}],
     "children": [{"name": "ProgressBar", "components": [{"type": "Image", "raycastTarget": false}],
                   "children": [{"name": "Fill", "components": [{"type": "Image", "raycastTarget": false}]}]},
                  {"name": "ProgressText", "components": [{"type": "Text", "raycastTarget": false}]},
                  {"name": "NextButton", "components": [)" + Rect(660, 60, 100, 100) + R"(,
                      {"type": "Image"}, {"type": "Button"}]}]},
    {"name": "PanelWin", "components": [{"type": "Panel"},
       {"type": "PanelWin", "_levelText": "Canvas/PanelWin/LevelText", "_nextButton": "Canvas/PanelWin/NextButton"}],
     "children": [{"name": "LevelText", "components": [{"type": "Text", "raycastTarget": false}]},
                  {"name": "NextButton", "components": [)" + Rect(360, 200, 200, 100) + R"(,
                      {"type": "Image"}, {"type": "Button"}]}]},
    {"name": "PanelLose", "components": [{"type": "Panel"},
       {"type": "PanelLose", "_levelText": "Canvas/PanelLose/LevelText", "_restartButton": "Canvas/PanelLose/RestartButton"}],
     "children": [{"name": "LevelText", "components": [{"type": "Text", "raycastTarget": false}]},
                  {"name": "RestartButton", "components": [)" + Rect(360, 200, 200, 100) + R"(,
                      {"type": "Image"}, {"type": "Button"}]}]}]},
  {"name": "LevelManager", "components": [{"type": "LevelManager", "Levels": [{"LevelPrefab": "levels/shoe"}]}]}
]})";
    }

    std::filesystem::path root_;
};

}  // namespace shoe_test
