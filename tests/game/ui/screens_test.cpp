// The start, play, win and lose screens on the real framework (game state manager, level
// manager, panels, camera controller) loaded from a scene file: labels and their refresh, the
// order of the start handler's calls, the next button's first action, the result screens'
// buttons, and the faults mended (no stage, no level manager, missing references, double taps).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/assets/asset_database.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/content_types.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/vcam/virtual_camera.h"
#include "game/camera/camera_types.h"
#include "game/framework/framework_types.h"
#include "game/framework/functions.h"
#include "game/framework/level_manager.h"
#include "game/framework/ui_manager.h"
#include "game/stages/cleaner.h"
#include "game/ui/panel_lose.h"
#include "game/ui/panel_play.h"
#include "game/ui/panel_start.h"
#include "game/ui/panel_win.h"
#include "game/ui/ui_types.h"
#include "support/test_world.h"

namespace {

using engine::RecordingAnalytics;
using Kind = engine::RecordingAnalytics::Kind;
using State = UIManager::State;

/// A stage controller that records the start and can report its own destruction.
class ProbeStage : public Cleaner {
public:
    // Names Cleaner as the base type, so a stage loaded from content under the name "ProbeStage"
    // is described as a Cleaner too.
    static void Describe(engine::TypeInfo<ProbeStage>& t) { t.Base<Cleaner>(); }
    // The hooks are static because the stage is built by the content loader and replaced when a
    // level is rebuilt, so a test can set them without holding an instance. They outlive each
    // stage, which is why the fixture clears them before and after a test.
    static inline std::function<void()> onStartCleaning;
    static inline std::function<void()> onDestroyed;

    // The count goes up before the hook runs, so a hook that reads it already sees the current
    // call.
    void StartCleaning() override {
        ++startCleanings;
        if (onStartCleaning) onStartCleaning();
    }
    // Counted per instance: a rebuilt level brings a new stage that starts again from 0, so
    // compare counts taken from the same stage.
    int startCleanings = 0;

protected:
    // Empty on purpose: the probe level has nothing but this component, so the stage needs no
    // set-up of its own.
    void Initialize() override {}
    void OnDestroy() override {
        if (onDestroyed) onDestroyed();
    }
};

// The smallest level that can be played: one root object carrying the stage controller.
constexpr const char* kStageLevel = R"({"type": "Template", "name": "StageLevel",
  "components": [{"type": "ProbeStage"}]})";
// Has an object but no stage controller, so Stage() is null once this level is loaded.
constexpr const char* kBareLevel =
    R"({"type": "Template", "name": "BareLevel", "children": [{"name": "Prop"}]})";

// The screens as the main scene lays them out (the fixed object names included).
constexpr const char* kCanvas = R"(
  {"name": "Canvas", "children": [
    {"name": "PanelStart", "components": [{"type": "Panel"},
       {"type": "PanelStart", "_levelText": "Canvas/PanelStart/LevelText", "_startButton": %START_BUTTON%}],
     "children": [{"name": "LevelText", "components": [{"type": "Text"}]},
                  {"name": "StartButton", "components": [{"type": "Image"}, {"type": "Button"}]}]},
    {"name": "PanelPlay", "components": [{"type": "Panel"},
       {"type": "PanelPlay", %PLAY_PANEL%"_next": %NEXT_BUTTON%,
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
       {"type": "PanelLose", "_levelText": "Canvas/PanelLose/LevelText",
        "_restartButton": "Canvas/PanelLose/RestartButton"}],
     "children": [{"name": "LevelText", "components": [{"type": "Text"}]},
                  {"name": "RestartButton", "components": [{"type": "Image"}, {"type": "Button"}]}]}]})";

// Ends with a comma because Build joins the pieces into one JSON array. The canvas is the last
// element and has none.
constexpr const char* kManagers = R"(
  {"name": "Processor", "components": [{"type": "ProcessorDeferredOperation"}]},
  {"name": "Analytics", "components": [{"type": "GAManager"}]},
  {"name": "CameraRig", "components": [{"type": "CameraController", "_startCamera": "CameraRig/StartCam",
                                        "_playCamera": "CameraRig/PlayCam", "_finishCamera": "CameraRig/FinishCam"}],
   "children": [{"name": "StartCam", "components": [{"type": "VirtualCamera"}]},
                {"name": "PlayCam", "components": [{"type": "VirtualCamera"}]},
                {"name": "FinishCam", "components": [{"type": "VirtualCamera"}]}]},
  {"name": "UIManager", "components": [
     {"type": "AudioSource", "clip": {"type": "Sound", "preset": "button_click"}},
     {"type": "UIManager", "PanelStart": "Canvas/PanelStart", "PanelPlay": "Canvas/PanelPlay",
      "PanelLose": "Canvas/PanelLose", "PanelWin": "Canvas/PanelWin"}]},)";

// Carries its own trailing comma, so leaving the whole piece out still gives valid JSON. The list
// has two levels, which the editor mode test relies on when it expects the index to swap between 0
// and 1.
constexpr const char* kLevelManager = R"(
  {"name": "LevelManager", "components": [{"type": "LevelManager",
     "Levels": [{"LevelPrefab": "levels/a"}, {"LevelPrefab": "levels/b"}]}]},)";

// The tests fill this with designated initialisers, which C++ requires in declaration order, so
// moving a field can break their calls.
struct SceneOptions {
    int storedCount = 0;
    // The text written to levels/a.json. Level b always gets kStageLevel, so a bare level is met
    // only when level a is the one loaded.
    const char* levelA = kStageLevel;
    bool levelManager = true;
    bool startButton = true;
    bool nextButton = true;
    bool playPanelSet = true;  // the play screen's "_panel" is set in the scene
};

// Replaces the first occurrence only and returns the text unchanged when the key is absent. Each
// placeholder in kCanvas therefore has to appear once.
std::string Replace(std::string text, const std::string& key, const std::string& value) {
    const std::size_t at = text.find(key);
    return at == std::string::npos ? text : text.replace(at, key.size(), value);
}

class ScreensTest : public ::testing::Test {
protected:
    ScreensTest() {
        ProbeStage::onStartCleaning = nullptr;
        ProbeStage::onDestroyed = nullptr;
    }
    // The hooks go first: clearing the scene destroys the stage, and its OnDestroy would otherwise
    // call a lambda holding references to locals of a test body that has already returned.
    ~ScreensTest() override {
        ProbeStage::onStartCleaning = nullptr;
        ProbeStage::onDestroyed = nullptr;
        tw_.scene().Clear();
    }

    /// Loads the scene and runs its first frame (the game state manager enters Start).
    void Build(const SceneOptions& o = {}) {
        const std::filesystem::path root = std::filesystem::path(tw_.dataDir()) / "content";
        Write(root / "levels/a.json", o.levelA);
        Write(root / "levels/b.json", kStageLevel);
        std::string canvas =
            Replace(kCanvas, "%START_BUTTON%", o.startButton ? "\"Canvas/PanelStart/StartButton\"" : "null");
        // The fragment brings its own comma and space, since "_next" follows the placeholder
        // directly. An empty string leaves the key out altogether, unlike the buttons, which are
        // written as an explicit null.
        canvas = Replace(canvas, "%PLAY_PANEL%", o.playPanelSet ? "\"_panel\": \"Canvas/PanelPlay\", " : "");
        canvas = Replace(canvas, "%NEXT_BUTTON%", o.nextButton ? "\"Canvas/PanelPlay/NextButton\"" : "null");
        Write(root / "scenes/screens.json", std::string(R"({"type": "Scene", "roots": [)") + kManagers +
                                                (o.levelManager ? kLevelManager : "") + canvas + "]}");

        auto& db = tw_.world().Service<engine::AssetDatabase>();
        // The root and the type names have to be in place before LoadScene below, which looks up
        // the scene file and the component names written in it.
        db.SetContentRoot(root.string());
        engine::RegisterAudioContentTypes(db);
        RegisterFrameworkTypes(db);
        RegisterUiTypes(db);
        RegisterCameraTypes(db);
        auto& c = db.Components();
        c.Register<engine::VirtualCamera>("VirtualCamera");
        c.Register<engine::Image>("Image");
        c.Register<engine::Text>("Text");
        c.Register<engine::Button>("Button");
        c.Register<ProbeStage>("ProbeStage");

        // Stored before the scene is loaded, so the objects the load creates already find this
        // count.
        Store().SetInt(LevelManager::PREFS_KEY_LEVEL_ID, o.storedCount);
        auto built = db.LoadScene("scenes/screens");
        ASSERT_TRUE(built.Ok()) << built.ErrorText();
        // These paths start at the panel's own name, although the panel sits under "Canvas".
        start_ = Find<PanelStart>("PanelStart");
        play_ = Find<PanelPlay>("PanelPlay");
        win_ = Find<PanelWin>("PanelWin");
        lose_ = Find<PanelLose>("PanelLose");
        // The play screen hides its next button as soon as it is created.
        next_ = Functions::FindObject(&play_->gameObject(), "NextButton")->GetComponent<engine::Button>();
        // The same image that the play screen's "_bar" refers to, so a test can read the fill
        // amount without going through the screen.
        fill_ = Find<engine::Image>("PanelPlay/ProgressBar/Fill");
        tw_.Step();
    }

    template <class T>
    T* Find(const std::string& path) {
        // Gives null both when no object has this path and when the object lacks a T. The short
        // helpers below use the result unchecked, so their paths must exist in the scene.
        engine::GameObject* go = tw_.scene().Find(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    std::string Label(const std::string& path) { return Find<engine::Text>(path)->GetText(); }
    engine::Button* ButtonAt(const std::string& path) { return Find<engine::Button>(path); }
    engine::KeyValueStore& Store() { return tw_.world().Service<engine::PrefsService>().Store(); }
    int Stored() { return Store().GetInt(LevelManager::PREFS_KEY_LEVEL_ID); }
    static State Current() { return UIManager::Default()->CurState(); }
    // Serves as a marker for the camera move: it is 0 after Build and 1 once the start handler has
    // switched to the play camera.
    int PlayCameraPriority() { return Find<engine::VirtualCamera>("CameraRig/PlayCam")->Priority(); }
    // The source on the UIManager object holds the button click clip, so this tells whether the
    // click has been played at the moment of asking.
    bool ClickSounding() { return Find<engine::AudioSource>("UIManager")->IsPlaying(); }
    // Looked up afresh on each call because winning or restarting replaces the stage. The result
    // is null when there is no stage.
    static ProbeStage* Stage() { return dynamic_cast<ProbeStage*>(Singleton<Cleaner>::Default()); }
    int Events(Kind kind, const char* label) { return tw_.analytics().Count(kind, label); }
    /// Events of `kind` whatever their label.
    int Events(Kind kind) {
        int n = 0;
        for (const RecordingAnalytics::Event& e : tw_.analytics().Events()) n += e.kind == kind ? 1 : 0;
        return n;
    }

    /// From the start screen into Play, then a stage's win (the stage's own finish is not needed
    /// here: it sets the state the same way).
    void PlayAndWin() {
        // Calls the handler directly instead of pressing the button, so this also works in scenes
        // whose start button is missing.
        start_->HandleOnStartClick();
        tw_.Step();
        LevelManager::Default()->SetPlayed(false);
        UIManager::Default()->SetCurState(State::Win);
        // One frame in the Win state. Tests that time the win label count from here.
        tw_.Step();
    }

    /// Gives every screen the show and hide animations of the real content (0.3 s in, 0.25 s out).
    void Animate() {
        // Both clips are shared by the four panels. Build has to run first, since the loop reads
        // the screen pointers it sets.
        const auto in = std::make_shared<engine::AnimationClip>("in", 0.3f);
        const auto out = std::make_shared<engine::AnimationClip>("out", 0.25f);
        for (engine::Behaviour* screen :
             std::initializer_list<engine::Behaviour*>{start_, play_, win_, lose_}) {
            ::Panel* panel = screen->GetComponent<::Panel>();
            ASSERT_NE(panel, nullptr);
            auto* animator = panel->gameObject().AddComponent<engine::Animator>();
            // The states are named by the panel's own key constants, which is how the panel finds
            // them when it shows and hides.
            animator->AddState({std::string(Panel::AnimKeyPanelFadeIn), in, 1, false});
            animator->AddState({std::string(Panel::AnimKeyPanelFadeOut), out, 1, false});
            // The animator is added after the scene was loaded, so the panel's reference to it has
            // to be set by hand.
            panel->animator = animator;
        }
    }

    engine::testing::TestWorld tw_;
    // The scene owns what these pointers refer to. They dangle after a Clear until Build sets them
    // again.
    PanelStart* start_ = nullptr;
    PanelPlay* play_ = nullptr;
    PanelWin* win_ = nullptr;
    PanelLose* lose_ = nullptr;
    engine::Button* next_ = nullptr;
    engine::Image* fill_ = nullptr;

private:
    static void Write(const std::filesystem::path& path, const std::string& text) {
        // An ofstream does not create missing directories. The temporary stream below closes at
        // the end of its statement, so the text is on disk before the load, and a second Build in
        // one test overwrites the files of the first.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
};

// --- start screen ---------------------------------------------------------------------------

struct LabelCase {
    // The number of levels already passed; the label shows one more, so 2 gives "LEVEL 3".
    int stored;
    const char* label;
};
// GoogleTest calls this to print the parameter in its output instead of the raw bytes of the
// struct.
void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << "stored " << c.stored;
}

// Uses WithParamInterface because ScreensTest already derives from ::testing::Test; TestWithParam
// would bring in a second copy of that base.
class StartLabel : public ScreensTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(StartLabel, ShowsTheLevelAboutToBePlayed) {
    Build({.storedCount = GetParam().stored});
    EXPECT_EQ(Current(), State::Start);
    EXPECT_EQ(Label("PanelStart/LevelText"), GetParam().label);
    // With the frame Build runs this makes 11 frames, about 0.18 s, so the second check falls
    // after the refresh at a tenth of a second.
    tw_.Step(10);
    EXPECT_EQ(Label("PanelStart/LevelText"), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(Table, StartLabel,
                         ::testing::Values(LabelCase{0, "LEVEL 1"}, LabelCase{2, "LEVEL 3"},
                                           LabelCase{41, "LEVEL 42"}));

TEST_F(ScreensTest, TheStartLabelIsReadAgainATenthOfASecondAfterOpening) {
    Build({.storedCount = 2});
    Store().SetInt(LevelManager::PREFS_KEY_LEVEL_ID, 6);  // changed behind the screen's back
    // Build has already run one frame, so three more make 4 / 60 = 0.067 s, still before the
    // refresh.
    tw_.Step(3);                                          // 0.067 s after opening
    EXPECT_EQ(Label("PanelStart/LevelText"), "LEVEL 3");
    // Now 7 / 60 = 0.117 s, past the refresh, so the stored 6 shows as "LEVEL 7".
    tw_.Step(3);  // 0.117 s
    EXPECT_EQ(Label("PanelStart/LevelText"), "LEVEL 7");
}

TEST_F(ScreensTest, GAManagerInitialisesAnalyticsOnceAtCreation) {
    Build();
    ASSERT_FALSE(tw_.analytics().Events().empty());
    // Being the first event matters as well as being the only one of its kind: nothing may be
    // reported before the initialisation.
    EXPECT_EQ(tw_.analytics().Events().front().kind, Kind::Initialize);
    EXPECT_EQ(Events(Kind::Initialize), 1);
    tw_.Step(30);
    EXPECT_EQ(Events(Kind::Initialize), 1);
}

TEST_F(ScreensTest, StartReportsLogsSetsPlayedStartsTheStageMovesTheCameraThenEntersPlay) {
    Build({.storedCount = 2});
    ASSERT_NE(Stage(), nullptr);
    ASSERT_EQ(PlayCameraPriority(), 0);

    std::vector<std::string> seen;
    // Runs in the middle of the start handler, so its checks split the sequence in two: report,
    // log and played flag must be done, camera and state must not be. It captures locals by
    // reference, which holds because the press happens inside this test.
    ProbeStage::onStartCleaning = [&] {
        seen.push_back("stage");
        // The label is the level's number as the player sees it, stored count 2 plus one.
        EXPECT_EQ(Events(Kind::ProgressionStart, "3"), 1);
        EXPECT_TRUE(tw_.log().Contains("GA Level Start 3"));
        EXPECT_TRUE(LevelManager::Default()->Played());
        EXPECT_EQ(PlayCameraPriority(), 0) << "the camera moves after the stage starts";
        EXPECT_EQ(Current(), State::Start);
    };
    // The play panel is shown as part of the change to Play, so the camera priority read here
    // shows whether the camera moved before that change.
    play_->Panel()->OnPanelShow.Add([&] {
        seen.push_back("play screen");
        EXPECT_EQ(PlayCameraPriority(), 1) << "the camera moved before the state changed";
    });

    ButtonAt("PanelStart/StartButton")->OnClick().Invoke();
    // Comparing the whole list also catches a hook that did not run or ran twice.
    EXPECT_EQ(seen, (std::vector<std::string>{"stage", "play screen"}));
    EXPECT_EQ(Current(), State::Play);
    EXPECT_EQ(start_->Panel()->CurState(), Panel::State::Closed);
    EXPECT_EQ(Events(Kind::ProgressionStart), 1);
    // Starting a level leaves the counter alone; it moves on only after a win.
    EXPECT_EQ(Stored(), 2);
}

TEST_F(ScreensTest, ADoubleTapOnStartStartsTheLevelOnce) {
    Build();
    ButtonAt("PanelStart/StartButton")->OnClick().Invoke();
    tw_.Step(10);  // the start screen is fading out; its button is still there
    ButtonAt("PanelStart/StartButton")->OnClick().Invoke();
    EXPECT_EQ(Stage()->startCleanings, 1);
    EXPECT_EQ(Events(Kind::ProgressionStart), 1);
    // Count matches part of a message: the logged line goes on with the level number, as in "GA
    // Level Start 1".
    EXPECT_EQ(tw_.log().Count("GA Level Start"), 1);
    EXPECT_EQ(tw_.log().Count("start pressed while the start screen is closing"), 1);
}

// A level that cannot be played (no stage controller, or no level at all after a refused
// selection) is not entered: Play could never be left again.
TEST_F(ScreensTest, StartWithoutAStageStaysOnTheStartScreen) {
    // A stored count of 0 selects levels/a, the one given the bare content. The assertion below
    // confirms that this level was loaded.
    Build({.storedCount = 0, .levelA = kBareLevel});
    ASSERT_EQ(Stage(), nullptr);
    start_->HandleOnStartClick();
    EXPECT_EQ(tw_.log().Count("the level has no stage controller; it cannot be played"), 1);
    EXPECT_FALSE(LevelManager::Default()->Played());
    EXPECT_EQ(PlayCameraPriority(), 0);
    EXPECT_EQ(Current(), State::Start);
    EXPECT_EQ(Events(Kind::ProgressionStart), 0);
}

TEST_F(ScreensTest, WithoutALevelManagerStartDoesNothingButSaySo) {
    // With no level manager no level is built either, so this test must not go through
    // LevelManager::Default() or Stage().
    Build({.levelManager = false});
    EXPECT_EQ(Label("PanelStart/LevelText"), "");  // no number to show
    start_->HandleOnStartClick();
    EXPECT_EQ(tw_.log().Count("no level manager in the scene"), 1);
    EXPECT_EQ(Current(), State::Start);
    EXPECT_EQ(Events(Kind::ProgressionStart), 0);
    EXPECT_EQ(PlayCameraPriority(), 0);
}

TEST_F(ScreensTest, MissingButtonsAreReportedAndNothingBreaks) {
    // Both references are null in the scene while the button objects still exist, so this covers
    // an unset reference and not a deleted object.
    Build({.startButton = false, .nextButton = false});
    EXPECT_EQ(tw_.log().Count("PanelStart: no start button"), 1);
    start_->HandleOnStartClick();  // a script can still start the level
    EXPECT_EQ(Current(), State::Play);
    int pressed = 0;
    play_->Next([&] { ++pressed; });
    play_->Next([&] { ++pressed; });
    play_->DisableNext();
    // Three calls need the button, two to Next and one to DisableNext, yet the message is logged
    // once.
    EXPECT_EQ(tw_.log().Count("PanelPlay: no next button"), 1);
    EXPECT_EQ(pressed, 0);
}

TEST_F(ScreensTest, APlayScreenWithoutItsPanelSetUsesThePanelBesideIt) {
    Build({.playPanelSet = false});
    ASSERT_NE(play_->Panel(), nullptr);
    // Both sides must be the same component, which shows that the fallback finds the existing
    // panel and does not add another.
    EXPECT_EQ(play_->Panel(), play_->gameObject().GetComponent<Panel>());
}

// --- play screen ----------------------------------------------------------------------------

TEST_F(ScreensTest, NextKeepsTheFirstActionUntilAPressAndThenHides) {
    Build();
    start_->HandleOnStartClick();
    tw_.Step();
    engine::Button* next = next_;
    ASSERT_FALSE(next->gameObject().ActiveSelf()) << "hidden when the screen opens";

    std::vector<char> ran;
    play_->Next([&] { ran.push_back('a'); });
    // If the second offer replaced the first, the press below would record 'b'; if it were added,
    // 'a' and 'b'.
    play_->Next([&] { ran.push_back('b'); });  // already offered: ignored
    EXPECT_TRUE(next->gameObject().ActiveSelf());
    next->OnClick().Invoke();
    EXPECT_EQ(ran, std::vector<char>{'a'});
    EXPECT_FALSE(next->gameObject().ActiveSelf());

    play_->Next([&] { ran.push_back('c'); });
    EXPECT_TRUE(next->gameObject().ActiveSelf());
    // The press has to remove both old listeners. Had they stayed, the count here would be 4 and
    // the next press would run 'a' again.
    EXPECT_EQ(next->OnClick().ListenerCount(), 2);  // c and the hiding
    next->OnClick().Invoke();
    EXPECT_EQ(ran, (std::vector<char>{'a', 'c'}));
}

TEST_F(ScreensTest, DisableNextHidesTheButtonAndForgetsItsAction) {
    Build();
    start_->HandleOnStartClick();
    engine::Button* next = next_;
    // No action has been offered yet, so this checks that the call is harmless without one and
    // leaves no listener behind.
    play_->DisableNext();  // on a hidden button
    EXPECT_FALSE(next->gameObject().ActiveSelf());
    EXPECT_EQ(next->OnClick().ListenerCount(), 0);

    int pressed = 0;
    play_->Next([&] { ++pressed; });
    play_->DisableNext();
    EXPECT_FALSE(next->gameObject().ActiveSelf());
    // Invoking the event directly gets past the hidden button, so a listener that was only hidden
    // and not removed would still count a press.
    next->OnClick().Invoke();
    EXPECT_EQ(pressed, 0);
    play_->Next([&] { ++pressed; });  // offered again from scratch
    next->OnClick().Invoke();
    EXPECT_EQ(pressed, 1);
}

TEST_F(ScreensTest, OpeningThePlayScreenHidesNextAndEmptiesTheBar) {
    Build();
    PlayAndWin();
    // Long enough for the play screen's object to be switched off, so that the next opening really
    // switches it on again.
    tw_.RunFor(1.1);  // the play screen is switched off after its hide
    ASSERT_FALSE(play_->gameObject().ActiveSelf());
    // Left over from the level before, as a model might leave them.
    play_->ProgressBar()->_bar->SetFillAmount(1.0f);
    // Offered while the screen itself is off. The button's own active flag still turns on, which
    // is the leftover that opening has to undo.
    play_->Next([] {});
    ASSERT_TRUE(next_->gameObject().ActiveSelf());

    win_->HandleOnNextClick();
    start_->HandleOnStartClick();
    // No frame runs between the start click and these checks, so the reset has to happen while the
    // screen opens, not in a later update.
    EXPECT_FLOAT_EQ(fill_->FillAmount(), 0.0f);
    EXPECT_FALSE(next_->gameObject().ActiveSelf());
}

// --- result screens -------------------------------------------------------------------------

TEST_F(ScreensTest, TheWinScreenNamesTheLevelPassedThenOnlyItsNumber) {
    Build({.storedCount = 2});
    PlayAndWin();
    EXPECT_EQ(Label("PanelWin/LevelText"), "LEVEL 3 PASSED!");
    // PlayAndWin has already run one frame in Win, so six more make 7 / 60 = 0.117 s, just past
    // the refresh that drops "PASSED!".
    tw_.Step(6);  // 0.117 s after opening
    EXPECT_EQ(Label("PanelWin/LevelText"), "LEVEL 3");
}

TEST_F(ScreensTest, WinNextReportsTheLevelDoneClicksAdvancesAndReturnsToStart) {
    Build({.storedCount = 2});
    PlayAndWin();
    // The Ref turns false once the stage is destroyed, which a plain pointer could not show. That
    // proves the level was rebuilt even though Stage() is set again afterwards.
    const engine::Ref<ProbeStage> old(Stage());
    // Starts as false, so the later check fails if the hook never ran as well as if the click came
    // too late.
    bool clickedBeforeTheLevelChanged = false;
    ProbeStage::onDestroyed = [&] { clickedBeforeTheLevelChanged = ClickSounding(); };
    // A quick win: the start screen closed less than a second ago and its object is still on, so
    // opening it again runs no OnEnable; the label is still brought up to date.
    ASSERT_TRUE(start_->gameObject().ActiveSelf());

    ButtonAt("PanelWin/NextButton")->OnClick().Invoke();
    // Reported with the number of the level just finished. The counter then goes from 2 to 3, and
    // the start label reads "LEVEL 4".
    EXPECT_EQ(Events(Kind::ProgressionComplete, "3"), 1);
    EXPECT_EQ(Events(Kind::ProgressionComplete), 1);
    EXPECT_TRUE(tw_.log().Contains("GA Level Complete 3"));
    EXPECT_TRUE(clickedBeforeTheLevelChanged);
    EXPECT_FALSE(old);
    EXPECT_NE(Stage(), nullptr);
    EXPECT_EQ(Stored(), 3);
    EXPECT_EQ(Current(), State::Start);
    EXPECT_EQ(Label("PanelStart/LevelText"), "LEVEL 4");

    ButtonAt("PanelWin/NextButton")->OnClick().Invoke();  // a second tap on the closing screen
    EXPECT_EQ(Stored(), 3);
    EXPECT_EQ(Events(Kind::ProgressionComplete), 1);
}

TEST_F(ScreensTest, AfterALongerPlayTheStartScreenComesBackWithTheNewNumber) {
    Build({.storedCount = 2});
    start_->HandleOnStartClick();
    // After 1.5 s the start screen's object is off, so this time opening it switches the object on
    // again, unlike the quick win above.
    tw_.RunFor(1.5);
    ASSERT_FALSE(start_->gameObject().ActiveSelf());
    LevelManager::Default()->SetPlayed(false);
    UIManager::Default()->SetCurState(State::Win);
    tw_.RunFor(0.5);
    win_->HandleOnNextClick();
    EXPECT_EQ(Label("PanelStart/LevelText"), "LEVEL 4");
    // Goes past the refresh at a tenth of a second, which must not bring back the old number.
    tw_.RunFor(0.2);
    EXPECT_EQ(Label("PanelStart/LevelText"), "LEVEL 4");
}

TEST_F(ScreensTest, WinNextInEditorModeKeepsTheCounterAndMovesDownTheList) {
    Build({.storedCount = 2});
    // Set after Build, so the first level is still chosen from the stored count, and the index it
    // gave is read on the next line.
    LevelManager::Default()->editorMode = true;
    const int index = LevelManager::Default()->CurrentLevelIndex;
    PlayAndWin();
    win_->HandleOnNextClick();
    EXPECT_EQ(Events(Kind::ProgressionComplete, "3"), 1);
    EXPECT_TRUE(tw_.log().Contains("GA Level Complete 3"));
    EXPECT_EQ(Stored(), 2);
    // The list has two levels, so index 0 moves to 1, and 1 wraps round to 0.
    EXPECT_EQ(LevelManager::Default()->CurrentLevelIndex, index == 0 ? 1 : 0);
    EXPECT_EQ(Label("PanelStart/LevelText"), "LEVEL 3");
}

// A double tap on a result screen's button: the start screen opens under the finger at once, and
// the second tap must not start the next level while that screen is still coming in.
TEST_F(ScreensTest, ADoubleTapOnAResultScreensButtonDoesNotStartTheNextLevel) {
    struct Case {
        State result;
        const char* button;
        // A win raises the stored 2 to 3, while a restart keeps it at 2.
        int storedAfter;
    };
    const Case cases[] = {{State::Win, "PanelWin/NextButton", 3},
                          {State::Lose, "PanelLose/RestartButton", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Both cases share one world, so the scene of the first has to go before Build loads the
        // next and sets the screen pointers again. The log carries over, which is why its count is
        // compared with an earlier value below.
        tw_.scene().Clear();
        Build({.storedCount = 2});
        // Added after the start screen has opened without an animation, so the first start click
        // below is accepted at once.
        Animate();
        start_->HandleOnStartClick();
        tw_.RunFor(1.5);
        LevelManager::Default()->SetPlayed(false);
        UIManager::Default()->SetCurState(c.result);
        // Three frames are 0.05 s of the 0.3 s show animation. With the 0.5 s that follows, the
        // screen is fully shown for the second tap.
        tw_.Step(3);  // the result screen is still coming in: its button takes no tap yet
        ButtonAt(c.button)->OnClick().Invoke();
        EXPECT_EQ(Current(), c.result);
        tw_.RunFor(0.5);

        ButtonAt(c.button)->OnClick().Invoke();
        ASSERT_EQ(Current(), State::Start);
        // Read from the stage that the button has just rebuilt, so it is a baseline for the two
        // start taps that follow.
        const int cleanings = Stage()->startCleanings;
        const int ignored = tw_.log().Count("while the start screen is still appearing");
        // Half of the 0.3 s show animation, so the tap lands while the start screen is still
        // coming in.
        tw_.RunFor(0.15);
        ButtonAt("PanelStart/StartButton")->OnClick().Invoke();
        EXPECT_EQ(Current(), State::Start);
        EXPECT_FALSE(LevelManager::Default()->Played());
        EXPECT_EQ(Stage()->startCleanings, cleanings);
        EXPECT_EQ(Stored(), c.storedAfter);
        EXPECT_EQ(tw_.log().Count("while the start screen is still appearing"), ignored + 1);

        // 0.15 s plus 0.3 s is 0.45 s since the screen opened, beyond the 0.3 s it needs.
        tw_.RunFor(0.3);  // fully shown: a tap starts the level
        ButtonAt("PanelStart/StartButton")->OnClick().Invoke();
        EXPECT_EQ(Current(), State::Play);
        EXPECT_EQ(Stage()->startCleanings, cleanings + 1);
    }
}

TEST_F(ScreensTest, LoseRestartRebuildsTheSameLevelThenClicks) {
    Build({.storedCount = 2});
    start_->HandleOnStartClick();
    LevelManager::Default()->SetPlayed(false);
    UIManager::Default()->SetCurState(State::Lose);
    // Twelve frames are 0.2 s, twice the delay after which the win screen shortens its label, so a
    // similar refresh here would be seen.
    tw_.Step(12);  // no refresh drops the suffix
    EXPECT_EQ(Label("PanelLose/LevelText"), "LEVEL 3 FAILED!");

    const engine::Ref<ProbeStage> old(Stage());
    const int index = LevelManager::Default()->CurrentLevelIndex;
    // Both flags start as true, so the checks below pass only if each hook ran and found the click
    // silent. The order is the reverse of the win button's, which clicks before the level changes.
    bool clickedBeforeTheLevelChanged = true;
    bool clickedBeforeTheStartScreen = true;
    ProbeStage::onDestroyed = [&] { clickedBeforeTheLevelChanged = ClickSounding(); };
    start_->Panel()->OnPanelShow.Add([&] { clickedBeforeTheStartScreen = ClickSounding(); });
    // Compared after the press: a restart writes to the log but must send no analytics event of
    // any kind.
    const std::size_t events = tw_.analytics().Events().size();

    ButtonAt("PanelLose/RestartButton")->OnClick().Invoke();
    EXPECT_EQ(tw_.log().Count("VorrikGames.Failed: 3"), 1);
    EXPECT_EQ(tw_.analytics().Events().size(), events);
    EXPECT_FALSE(old);
    ASSERT_NE(Stage(), nullptr);
    // The same index with a new stage means the level was rebuilt in place and not swapped for its
    // neighbour in the list.
    EXPECT_EQ(LevelManager::Default()->CurrentLevelIndex, index);
    EXPECT_EQ(Stored(), 2);
    EXPECT_EQ(Current(), State::Start);
    EXPECT_EQ(Label("PanelStart/LevelText"), "LEVEL 3");
    EXPECT_FALSE(clickedBeforeTheLevelChanged);
    EXPECT_FALSE(clickedBeforeTheStartScreen);
    // Together with the two false flags this places the click after both the rebuild and the
    // opening of the start screen.
    EXPECT_TRUE(ClickSounding());
}

}  // namespace
