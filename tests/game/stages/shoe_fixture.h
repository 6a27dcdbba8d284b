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
// the panels, whose buttons are 100 to 200 pixels wide at the bottom of the screen. With `stage` the level
// carries a HorseshoeCleaner; without it the test drives the pieces itself (the shoe and the hammer are then
// shown and draggable, and the hammer has the data's settings).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/anim/animation.h"
#include "engine/core/behaviour.h"
#include "engine/vcam/virtual_camera.h"
#include "game/dirt/horseshoe.h"
#include "game/framework/level_manager.h"
#include "game/framework/ui_manager.h"
#include "game/stages/horseshoe_cleaner.h"
#include "game/tools/hammer.h"
#include "support/stage_fixture.h"

namespace shoe_test {

/// Runs `update` in every frame's Update, as a stage's per-frame work does, and `fixedUpdate` in
/// every physics step, where a finger's drag moves the shoe.
class FrameDriver : public engine::Behaviour {
public:
    std::function<void()> update;
    std::function<void()> fixedUpdate;

protected:
    void Update() override {
        if (update) update();
    }
    void FixedUpdate() override {
        if (fixedUpdate) fixedUpdate();
    }
};

struct ShoeOptions {
    bool stage = true;
    int nails = 3;
    int finalClips = 2;
    float slideRatio = 0;  // MainData's slide ratios, both axes
};

class ShoeWorld : public stage_test::StageWorld {
public:
    explicit ShoeWorld(const ShoeOptions& o = {}) : options(o) {
        const std::string slide = std::to_string(o.slideRatio);
        Write("data/main.json", R"({"type": "MainData", "_readinessOfMud": 50, "_readinessOfDust": 50,
            "_slideRatioX": )" + slide +
                                    R"(, "_slideRatioY": )" + slide +
                                    R"(, "_brushSize": 8, "_hammerHaptic": 4})");
        Write("data/shoe.json",
              R"({"type": "HorseshoeCleanerData", "_hammerSettings": {"type": "HammerSettings",
            "_sounds": {"type": "ToolSounds", "_minVolume": 0, "_maxVolume": 1,
                        "_actionEnd": [{"type": "Sound", "name": "blow", "length": 0.1, "sampleRate": 1000},
                                       {"type": "Sound", "name": "blow2", "length": 0.1, "sampleRate": 1000}]}}})");
        const std::string clip = R"({"type": "AnimationClip", "length": 1,
            "curves": [{"property": "localScale.x", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 1.1}]}]})";
        for (const char* name : {"lift", "shake", "nod"}) Write(std::string("clips/") + name + ".json", clip);
        Write("levels/shoe.json", Level());
        stage_test::MainSceneOptions scene;
        scene.level = "levels/shoe";
        scene.touchOnCanvas = true;
        scene.laidOut = true;
        scene.playCamera = R"({"type": "VirtualCamera", "body": "followOffset", "followOffset": [0, 1, -5]})";
        Write("scenes/shoe.json", stage_test::MainScene(scene));
        Load("scenes/shoe");

        stage = dynamic_cast<HorseshoeCleaner*>(Singleton<Cleaner>::Default());
        shoe = Component<Horseshoe>("Horseshoe", true);
        hammer = Component<Hammer>("Hammer", true);
        ghost = TransformOf("HorseshoeGhost");
        hoof = TransformOf("Hoof");
        horse = Component<engine::Animation>("Horse", true);
        playCam = Component<engine::VirtualCamera>("CameraRig/PlayCam", true);
        finishCam = Component<engine::VirtualCamera>("CameraRig/FinishCam", true);
        if (!o.stage) {
            hammer->SetSettings(Data()->HammerSettings());
            shoe->SetCanDragged(true);  // what the stage does once the shoe has risen into view
        }
    }

    std::shared_ptr<HorseshoeCleanerData> Data() {
        auto data = tw.world().Service<engine::AssetDatabase>().Load<HorseshoeCleanerData>("data/shoe");
        return data.Ok() ? data.Value() : nullptr;
    }

    engine::Transform* Nail(int i) { return shoe->Nails()[static_cast<std::size_t>(i)].Get(); }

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
    /// Calls `step` in every physics step from now on.
    void DriveSteps(std::function<void()> step) {
        if (!driver) driver = tw.scene().CreateGameObject("Driver")->AddComponent<FrameDriver>();
        driver->fixedUpdate = std::move(step);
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
    HorseshoeCleaner* stage = nullptr;
    Horseshoe* shoe = nullptr;
    Hammer* hammer = nullptr;
    engine::Transform* ghost = nullptr;
    engine::Transform* hoof = nullptr;
    engine::Animation* horse = nullptr;
    engine::VirtualCamera* playCam = nullptr;
    engine::VirtualCamera* finishCam = nullptr;
    FrameDriver* driver = nullptr;

private:
    std::string Level() const {
        std::string nails, nailRefs;
        for (int i = 0; i < options.nails; ++i) {
            const std::string name = "Nail" + std::to_string(i);
            nails += std::string(i ? ", " : "") + R"({"name": ")" + name +
                     R"(", "transform": {"position": [)" + std::to_string(0.2 * i - 0.3) + ", 0, 0]}}";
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
     "components": [{"type": "Horseshoe", "_nails": [)" +
               nailRefs + R"(]}], "children": [)" + nails + R"(]},
    {"name": "Hammer", "transform": {"position": [3, -3, 0]}, "components": [{"type": "Hammer"}]}]})";
    }
};

}  // namespace shoe_test
