// A whole level loop on the real framework: Start -> Play -> Win -> next level -> Start -> Play.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/vcam/camera_brain.h"
#include "engine/vcam/virtual_camera.h"
#include "game/camera/camera_types.h"
#include "game/framework/framework_types.h"
#include "game/framework/ui_manager.h"
#include "game/ui/panel_start.h"
#include "game/ui/ui_types.h"
#include "support/test_world.h"
#include "test_stage.h"

using engine::GameObject;

namespace {

// A level template with a TestStage on its root. The tool paths start below that root, so
// "Tools/First" leaves out "TestLevel". The mask 4294967291 is 4294967295 - 4: all 32 bits set but
// bit 2.
constexpr const char* kStageLevel = R"({
  "type": "Template", "name": "TestLevel",
  "components": [{"type": "TestStage", "_first": "Tools/First", "_second": "Tools/Second",
                  "_toolPosition": "ToolPosition", "_layerMask": 4294967291}],
  "children": [
    {"name": "Tools", "children": [
      {"name": "First", "transform": {"position": [0, -2, 0]}, "components": [{"type": "RecordingDraggable"}]},
      {"name": "Second", "transform": {"position": [3, -2, 0]}, "components": [{"type": "RecordingDraggable"}]}]},
    {"name": "ToolPosition", "transform": {"position": [0, 1, 0]}}]
})";

// No component here derives from Cleaner, so Singleton<Cleaner>::Default() stays null once this
// level is loaded.
constexpr const char* kEmptyLevel =
    R"({"type": "Template", "name": "EmptyLevel", "children": [{"name": "Prop"}]})";

// Holds what the loop needs except the rendering camera, which LoopWorld creates in code. Paths
// here start at a scene root, and level ids omit the ".json" that Write adds. Two levels are
// listed so that NextLevel has a different entry to move to.
constexpr const char* kScene = R"({"type": "Scene", "roots": [
  {"name": "CameraRig", "components": [{"type": "CameraController", "_startCamera": "CameraRig/StartCam",
                                        "_playCamera": "CameraRig/PlayCam", "_finishCamera": "CameraRig/FinishCam"}],
   "children": [{"name": "StartCam", "components": [{"type": "VirtualCamera"}]},
                {"name": "PlayCam", "components": [{"type": "VirtualCamera"}]},
                {"name": "FinishCam", "components": [{"type": "VirtualCamera"}]}]},
  {"name": "UIManager", "components": [{"type": "UIManager"}]},
  {"name": "PanelStart", "components": [{"type": "PanelStart"}]},
  {"name": "LevelManager", "components": [{"type": "LevelManager",
                                           "Levels": [{"LevelPrefab": "levels/a"}, {"LevelPrefab": "levels/b"}]}]}
]})";

/// A test world whose content root holds the scene and two levels, with the game's types known.
class LoopWorld {
public:
    // The order matters: the files must exist and each component type named in the JSON must be
    // registered before LoadScene builds the objects from them.
    LoopWorld(const char* levelA, const char* levelB) {
        root_ = std::filesystem::path(tw.dataDir()) / "content";
        Write("levels/a.json", levelA);
        Write("levels/b.json", levelB);
        Write("scenes/loop.json", kScene);
        auto& db = tw.world().Service<engine::AssetDatabase>();
        db.SetContentRoot(root_.string());
        RegisterFrameworkTypes(db);
        RegisterUiTypes(db);
        RegisterCameraTypes(db);
        db.Components().Register<engine::VirtualCamera>("VirtualCamera");
        db.Components().Register<TestStage>("TestStage");
        db.Components().Register<RecordingDraggable>("RecordingDraggable");

        GameObject* cam = tw.scene().CreateGameObject("Main Camera");
        cam->AddComponent<engine::Camera>()->isMain = true;
        brain = cam->AddComponent<engine::CameraBrain>();
        auto built = db.LoadScene("scenes/loop");
        EXPECT_TRUE(built.Ok()) << built.ErrorText();
        start = tw.scene().Find("PanelStart")->GetComponent<PanelStart>();
        // This order fixes the indices used by the tests: cams[0] is start, cams[1] play and
        // cams[2] finish.
        for (const char* name : {"StartCam", "PlayCam", "FinishCam"})
            cams.push_back(
                tw.scene().Find(std::string("CameraRig/") + name)->GetComponent<engine::VirtualCamera>());
    }

    // Null both when no stage exists and when the current one is not a TestStage.
    static TestStage* Stage() { return dynamic_cast<TestStage*>(Singleton<Cleaner>::Default()); }
    // Dereferences the UIManager, so the scene must be loaded first.
    static UIManager::State State() { return UIManager::Default()->CurState(); }
    /// Priorities of the start, play and finish cameras.
    std::vector<int> Priorities() const {
        std::vector<int> p;
        for (const engine::VirtualCamera* c : cams) p.push_back(c->Priority());
        return p;
    }

    // Owns the scene that the raw pointers below point into; declared first, it is destroyed after
    // them.
    engine::testing::TestWorld tw;
    PanelStart* start = nullptr;
    engine::CameraBrain* brain = nullptr;
    std::vector<engine::VirtualCamera*> cams;

private:
    // An ofstream does not create directories, so the parent is made first. The temporary stream
    // closes at the end of its statement, so the text is on disk when the loader reads it.
    void Write(const std::string& id, const char* text) {
        const auto path = root_ / id;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    std::filesystem::path root_;
};

// Both levels use the same template, so the two stages differ only in identity and in their own
// counters, which start at zero for the second.
TEST(StageLoop, StartPlayWinAndTheNextLevelsStageTakesOver) {
    LoopWorld w(kStageLevel, kStageLevel);
    w.tw.Step();
    ASSERT_EQ(LoopWorld::State(), UIManager::State::Start);
    TestStage* first = LoopWorld::Stage();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->CurrentTool(), first->_first.Get());
    EXPECT_EQ(w.Priorities(), (std::vector<int>{1, 0, 0}));
    w.tw.Step(10);
    EXPECT_EQ(first->updates, 0) << "the start screen is up: nothing is played";

    w.start->HandleOnStartClick();
    EXPECT_TRUE(LevelManager::Default()->Played());
    EXPECT_EQ(first->startCleanings, 1);
    EXPECT_EQ(w.Priorities(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(LoopWorld::State(), UIManager::State::Play);
    EXPECT_TRUE(w.tw.log().Contains("GA Level Start 1"));
    // The click has only changed priorities; the brain gets a frame to act on them before its
    // active camera is read.
    w.tw.Step();
    EXPECT_EQ(w.brain->ActiveCamera(), w.cams[1]);

    w.tw.Step(20);
    // One update from the single step above plus these 20.
    EXPECT_EQ(first->updates, 21);
    first->won = true;
    w.tw.Step();
    // Victory clears Played before its first co_await, so this is already false in the winning
    // frame, while Win is set only after the wait.
    EXPECT_FALSE(LevelManager::Default()->Played());
    EXPECT_EQ(LoopWorld::State(), UIManager::State::Play) << "the win waits 1.15 s";
    // 1.2 s is just over the 1.15 s of kFinishDelay.
    w.tw.RunFor(1.2);
    EXPECT_EQ(LoopWorld::State(), UIManager::State::Win);
    EXPECT_EQ(w.Priorities(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(first->victories, 1);
    // 21 + 1: the winning frame still updates the stage, and none of the frames during the wait
    // do.
    EXPECT_EQ(first->updates, 22);

    // The win screen's next button: the counter goes up, the next template replaces this one.
    engine::Ref<TestStage> old(first);
    // From here on `first` may only be compared, not dereferenced; the Ref taken above is what can
    // tell that its object is gone.
    LevelManager::Default()->NextLevel();
    UIManager::Default()->SetCurState(UIManager::State::Start);
    EXPECT_FALSE(old) << "the old level is destroyed at once";
    TestStage* second = LoopWorld::Stage();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(LevelManager::Default()->CurrentLevelCount(), 2);
    w.tw.Step(10);
    EXPECT_EQ(second->updates, 0);
    EXPECT_EQ(w.Priorities(), (std::vector<int>{0, 0, 1})) << "nothing returns the view to Start";

    w.start->HandleOnStartClick();
    w.tw.Step(5);
    EXPECT_EQ(second->startCleanings, 1);
    // One update for each of the five frames since the click; the ten frames on the start screen
    // added none.
    EXPECT_EQ(second->updates, 5);
    EXPECT_EQ(LoopWorld::State(), UIManager::State::Play);
    EXPECT_TRUE(w.tw.log().Contains("GA Level Start 2"));
}

// The refusal has to leave everything as it was: Played, the screen and the camera priorities,
// with a log line as the only trace.
TEST(StageLoop, ALevelWithoutAStageIsNotEnteredAndSaysSo) {
    LoopWorld w(kEmptyLevel, kEmptyLevel);
    w.tw.Step();
    EXPECT_EQ(Singleton<Cleaner>::Default(), nullptr);
    w.start->HandleOnStartClick();
    // Several frames, so that a late entry into play would show up too.
    w.tw.Step(5);
    EXPECT_FALSE(LevelManager::Default()->Played());
    EXPECT_EQ(LoopWorld::State(), UIManager::State::Start);
    EXPECT_EQ(w.Priorities(), (std::vector<int>{1, 0, 0}));
    EXPECT_TRUE(w.tw.log().Contains("the level has no stage controller"));
}

}  // namespace
