// The automation script: what the parser accepts and refuses, and what the runner feeds and checks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/input.h"
#include "engine/render/png.h"
#include "engine/render/render_device.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "host/script.h"
#include "host/script_runner.h"
#include "host/session_recorder.h"
#include "support/temp_folder.h"
#include "support/test_world.h"

namespace {

using app::CommandKind;
using app::ParseScript;

// --- parser -------------------------------------------------------------------------------------

TEST(ScriptParse, CommandsAndTheirArguments) {
    const char* text =
        "# a comment line\n"
        "\n"
        "wait 1.5\n"
        "frames 3   # a trailing comment\n"
        "tap 360 640\n"
        "tap-ui PanelStart/StartButton\n"
        "press 10 20\n"
        "move 30 40\n"
        "move 50 60 0.25\n"
        "release\n"
        "taps 3 0.5\n"
        "key space\n"
        "until-state Play\n"
        "until-state Win 5\n"
        "expect-state Start\n"
        "expect-log GA Level Start 1\n"
        "expect-no-log \"There is no prefab # attached\"\n"
        "expect-pref CurrentLevelCount -2\n"
        "expect-active Main Camera\n"
        "expect-text PanelStart/LevelText LEVEL 3\n"
        "quit\n";
    auto r = ParseScript(text, "s.txt");
    ASSERT_EQ(r.error, "");
    const auto& c = r.script.commands;
    // This has to be an assertion that ends the test, since the checks below index up to c[18].
    ASSERT_EQ(c.size(), 19u);

    EXPECT_EQ(c[0].kind, CommandKind::Wait);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_DOUBLE_EQ(c[0].seconds, 1.5);
    EXPECT_EQ(c[1].kind, CommandKind::Frames);
    EXPECT_EQ(c[1].count, 3);
    EXPECT_EQ(c[2].kind, CommandKind::Tap);
    EXPECT_DOUBLE_EQ(c[2].x, 360);
    EXPECT_DOUBLE_EQ(c[2].y, 640);
    EXPECT_EQ(c[3].kind, CommandKind::TapUi);
    EXPECT_EQ(c[3].name, "PanelStart/StartButton");
    EXPECT_EQ(c[4].kind, CommandKind::Press);
    EXPECT_EQ(c[5].kind, CommandKind::Move);
    // The third argument of move is optional, and hasSeconds is what tells a jump in one frame
    // from a timed glide.
    EXPECT_FALSE(c[5].hasSeconds);
    EXPECT_TRUE(c[6].hasSeconds);
    EXPECT_DOUBLE_EQ(c[6].seconds, 0.25);
    EXPECT_EQ(c[7].kind, CommandKind::Release);
    EXPECT_EQ(c[8].kind, CommandKind::Taps);
    EXPECT_EQ(c[8].count, 3);
    EXPECT_DOUBLE_EQ(c[8].seconds, 0.5);
    EXPECT_EQ(c[9].kind, CommandKind::Key);
    EXPECT_EQ(c[10].kind, CommandKind::UntilState);
    EXPECT_EQ(c[10].state, UIManager::State::Play);
    // The line gives no seconds, so this is the parser's own limit of 60. The next command
    // overrides it with 5.
    EXPECT_DOUBLE_EQ(c[10].seconds, 60.0);
    EXPECT_EQ(c[11].state, UIManager::State::Win);
    EXPECT_DOUBLE_EQ(c[11].seconds, 5.0);
    EXPECT_EQ(c[12].kind, CommandKind::ExpectState);
    EXPECT_EQ(c[12].state, UIManager::State::Start);
    EXPECT_EQ(c[13].kind, CommandKind::ExpectLog);
    // An unquoted text runs to the end of the line with its inner blanks, so log lines of several
    // words need no quotes.
    EXPECT_EQ(c[13].text, "GA Level Start 1");
    EXPECT_EQ(c[14].kind, CommandKind::ExpectNoLog);
    // The quotes are needed here because a bare # would begin a comment and cut the text short.
    // They are not part of the stored text.
    EXPECT_EQ(c[14].text, "There is no prefab # attached");
    EXPECT_EQ(c[15].kind, CommandKind::ExpectPref);
    EXPECT_EQ(c[15].name, "CurrentLevelCount");
    EXPECT_EQ(c[15].count, -2);
    EXPECT_EQ(c[16].kind, CommandKind::ExpectActive);
    // A command that takes nothing but a name uses the rest of the line, so a name with a blank
    // works unquoted.
    EXPECT_EQ(c[16].name, "Main Camera");
    EXPECT_EQ(c[17].kind, CommandKind::ExpectText);
    EXPECT_EQ(c[17].name, "PanelStart/LevelText");
    // With expect-text the first word is the name and the remainder is the text. A name that
    // contains a blank must therefore be quoted, as the next test does.
    EXPECT_EQ(c[17].text, "LEVEL 3");
    EXPECT_EQ(c[18].kind, CommandKind::Quit);
    EXPECT_EQ(c[18].line, 21);
}

TEST(ScriptParse, QuotedTextsKeepTheirBlanks) {
    auto r = ParseScript("expect-text \"Main Camera\" \"  two  \"\nexpect-text Label \"\"\n", "s.txt");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.script.commands[0].name, "Main Camera");
    EXPECT_EQ(r.script.commands[0].text, "  two  ");
    // A quoted empty text is a real argument, meaning that the label must show nothing. Leaving
    // the text out is an error instead, as the table of malformed lines shows with OnlyAName.
    EXPECT_EQ(r.script.commands[1].text, "");
}

TEST(ScriptParse, ScreenshotTakesTheRestOfTheLineAsItsFile) {
    // The three lines cover a trailing comment, whose preceding blanks are dropped, a # protected
    // by quotes, and a file name with a blank but no quotes.
    auto r = ParseScript(
        "screenshot shots/start.png  # the start screen\nscreenshot \"my shots/a #1.png\"\n"
        "screenshot two words.png\n",
        "s.txt");
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.script.commands.size(), 3u);
    EXPECT_EQ(r.script.commands[0].kind, CommandKind::Screenshot);
    EXPECT_EQ(r.script.commands[0].text, "shots/start.png");
    EXPECT_EQ(r.script.commands[1].text, "my shots/a #1.png");
    EXPECT_EQ(r.script.commands[2].text, "two words.png");
}

TEST(ScriptParse, MalformedLinesNameTheLineAndTheReason) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Lower limits differ by command: wait accepts 0 seconds, while until-state and sweep need
    // more than 0, and taps needs at least 1. The value 99999999999 is refused because it does not
    // fit a 32-bit integer.
    const Case cases[] = {
        {"tapp 1 2", "unknown command 'tapp'"},
        {"wait", "wait expects S, got 0 arguments"},
        {"wait -1", "S must be a number of seconds from 0, got '-1'"},
        {"wait soon", "S must be a number of seconds from 0, got 'soon'"},
        {"wait nan", "S must be a number of seconds from 0, got 'nan'"},
        {"frames 2.5", "N must be a whole number of frames, got '2.5'"},
        {"tap 1", "tap expects X Y, got 1 argument"},
        {"tap 1 2 3", "tap expects X Y, got 3 arguments"},
        {"press x 2", "X must be a number of pixels, got 'x'"},
        {"move 1 2 3 4", "move expects X Y [S], got 4 arguments"},
        {"release now", "release takes no arguments"},
        {"taps 0 1", "N must be a whole number of taps from 1, got '0'"},
        {"key enter", "the only key is 'space', got 'enter'"},
        {"until-state Paused", "unknown state 'Paused' (None, Start, Play, Lose or Win)"},
        {"until-state Play 0", "S must be a number of seconds above 0, got '0'"},
        {"expect-state play", "unknown state 'play' (None, Start, Play, Lose or Win)"},
        {"expect-log", "expect-log expects a TEXT"},
        {"expect-log # only a comment", "expect-log expects a TEXT"},
        {"expect-pref CurrentLevelCount", "expect-pref expects KEY N, got 1 argument"},
        {"expect-pref K 99999999999", "N must be a whole number, got '99999999999'"},
        {"expect-text OnlyAName", "expect-text expects NAME TEXT"},
        {"expect-active", "expect-active expects the NAME of an object"},
        {"expect-log \"not closed", "a quoted text is not closed"},
        {"quit now", "quit takes no arguments"},
        {"sweep Hoof", "sweep expects A S, got 1 argument"},
        {"sweep Hoof 0", "S must be a number of seconds above 0, got '0'"},
        {"screenshot", "screenshot expects a FILE"},
        {"screenshot # no file", "screenshot expects a FILE"},
        {"expect-angle Leg 105 0", "expect-angle expects NAME X Y Z, got 3 arguments"},
        {"expect-count FoamBubble 5 4", "MAX must be a whole number from MIN, got '4'"},
        {"expect-sound", "expect-sound expects NAME, got 0 arguments"},
        {"frame -0.1", "S must be a number of seconds from 0, got '-0.1'"},
        {"pointer-move 1", "pointer-move expects X Y, got 1 argument"},
        {"key-down enter", "the only key is 'space', got 'enter'"},
        {"screen-size 720", "screen-size expects W H, got 1 argument"},
        {"screen-size 720 8", "W H must be whole numbers of pixels from 16 to 16384, got '720 8'"},
    };
    for (const Case& c : cases) {
        // The bad line comes after good ones, so the number must be the line's own.
        std::string text = "frames 1\n# comment\n" + std::string(c.line) + "\nquit\n";
        auto r = ParseScript(text, "bad.txt");
        EXPECT_EQ(r.error, std::string("bad.txt: line 3: ") + c.message) << c.line;
        EXPECT_TRUE(r.script.commands.empty()) << c.line;
    }
}

TEST(ScriptParse, AnythingButAReadableFileIsAnError) {
    // A folder or a FIFO would otherwise read as a script of no commands (or wait for a writer).
    const engine::testing::TempFolder folder("script");
    const std::string& dir = folder.path();
    std::filesystem::create_directories(dir + "/folder.txt");
    // The FIFO has no writer, so a plain blocking open for reading would never return. If the
    // file's type were not checked before opening, this test would hang instead of failing.
    ASSERT_EQ(mkfifo((dir + "/fifo.txt").c_str(), 0600), 0);
    const struct {
        std::string path, error;
    } cases[] = {
        {"/nonexistent/dir/script.txt", "cannot read the script '/nonexistent/dir/script.txt'"},
        {dir + "/folder.txt", "cannot read the script '" + dir + "/folder.txt': it is a folder"},
        {dir + "/fifo.txt", "cannot read the script '" + dir + "/fifo.txt': it is not a regular file"},
    };
    for (const auto& c : cases) {
        auto r = app::LoadScript(c.path);
        EXPECT_EQ(r.error, c.error);
        EXPECT_TRUE(r.script.commands.empty());
    }
}

// --- runner -------------------------------------------------------------------------------------

// Counts its clicks.
class ClickCounter {
public:
    int clicks = 0;
    void OnClick() { ++clicks; }
};

// One world serves each Run of a test, so objects, stored values, log lines and the pointer carry
// over from one script to the next. The frame count and the positions also keep growing, and a
// test that needs the count of a single run sets frames to 0 first.
class ScriptRun : public ::testing::Test {
protected:
    engine::testing::TestWorld tw;
    int frames = 0;
    // A negative value means no limit. Otherwise the step callback refuses once this many frames
    // have run, as a host does when it is closed.
    int frameLimit = -1;
    std::vector<engine::Vector2> positions;  // the latched pointer position of each frame

    // Parses the text and plays it through a callback that runs one world frame per call. A parse
    // error is reported without ending the test, and the run that follows then has no commands.
    // Scripts are named t.txt, which is why expected failures begin with that name.
    app::ScriptRunner::Outcome Run(const std::string& text) {
        auto parsed = ParseScript(text, "t.txt");
        EXPECT_EQ(parsed.error, "");
        auto step = [this]() {
            // The limit is tested before stepping, so exactly frameLimit frames run and the
            // refused one is not counted.
            if (frameLimit >= 0 && frames >= frameLimit) return false;
            tw.Step();
            ++frames;
            // The position is read after the step, so it is the one that the finished frame worked
            // with.
            positions.push_back(tw.world().Service<engine::InputService>().Position());
            return true;
        };
        // The runner is kept in a member because Failure and Line are read after Run has returned.
        // Each Run replaces it, so they describe the latest script.
        runner_ = std::make_unique<app::ScriptRunner>(tw.world(), tw.log(), step);
        return runner_->Run(parsed.script);
    }
    // Call this only after Run, since there is no runner before the first one.
    const std::string& Failure() const { return runner_->Failure(); }

    // A canvas with one 200 x 100 button whose centre is at (x, y) in screen pixels.
    engine::Button* MakeButton(const char* name, float x, float y) {
        engine::GameObject* canvas = tw.scene().CreateGameObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject* b = tw.scene().CreateGameObject(name, &canvas->transform());
        auto* rt = b->AddComponent<engine::RectTransform>();
        // With both anchors on the same corner, the anchored position counts from that corner and
        // the size delta is the full size. A button at (500, 300) thus covers 400 to 600 across
        // and 250 to 350 up.
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetAnchoredPosition({x, y});
        rt->SetSizeDelta({200, 100});
        b->AddComponent<engine::Image>();
        return b->AddComponent<engine::Button>();
    }

    std::unique_ptr<app::ScriptRunner> runner_;
};

TEST_F(ScriptRun, TapUiClicksTheElementAtItsCentreInTwoFrames) {
    engine::Button* button = MakeButton("Go", 500, 300);
    ClickCounter counter;
    // The listener is bound to the address of counter, so a script that may click has to run while
    // counter is in scope.
    button->OnClick().AddListener(engine::Action<>::Bind(&counter, &ClickCounter::OnClick));

    EXPECT_EQ(Run("tap-ui Canvas/Go\n"), app::ScriptRunner::Outcome::Done);
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_EQ(frames, 2);  // pressed in the first, released in the second
    // The last recorded frame is the release, so the pointer must still be at the button's centre
    // when it is let go.
    EXPECT_FLOAT_EQ(positions.back().x, 500);
    EXPECT_FLOAT_EQ(positions.back().y, 300);

    // A tap beside the button does not click it.
    EXPECT_EQ(Run("tap 100 900\n"), app::ScriptRunner::Outcome::Done);
    // The count stays at 1 because (100, 900) lies outside the button's 400 to 600 by 250 to 350
    // pixels.
    EXPECT_EQ(counter.clicks, 1);
}

TEST_F(ScriptRun, TimedCommandsRunTheirFrames) {
    struct Case {
        const char* script;
        int frames;
    };
    // Frames last 1/60 s, so 0.5 s is 30 frames and 0.25 s is 15. A command that feeds a single
    // event takes one frame, and wait 0 takes none. In the taps row the taps begin 30 frames
    // apart, at 0, 30 and 60, and the last one ends at 62.
    const Case cases[] = {
        {"wait 0.5\n", 30},
        {"wait 0\n", 0},
        {"frames 7\n", 7},
        {"press 1 1\nrelease\n", 2},
        {"key space\n", 1},
        {"move 10 10\n", 1},
        {"press 0 0\nmove 60 30 0.25\nrelease\n", 1 + 15 + 1},
        {"taps 3 0.5\n", 2 + 28 + 2 + 28 + 2},  // each tap's own 2 frames count toward the 0.5 s
        {"frames 2\nquit\nframes 100\n", 2},
    };
    for (const Case& c : cases) {
        // The cases share the fixture's counter, so it restarts for each row.
        frames = 0;
        EXPECT_EQ(Run(c.script), app::ScriptRunner::Outcome::Done) << c.script;
        EXPECT_EQ(frames, c.frames) << c.script;
    }
}

// A recording's lines: raw events run no frame, each `frame` runs one of its own time (given to
// the host's clock), and the events reach the frame that follows them as the host's own would.
TEST_F(ScriptRun, RecordedFramesAndRawEventsReplayAsWritten) {
    // Each frame time handed to the hook is kept here, both to drive the step and to be compared
    // with the script at the end.
    std::vector<double> times;
    auto parsed = ParseScript(
        "pointer-down 10 20\npointer-move 30 40\nframe 0.05\npointer-up 35 45\nframe 0.25\nframe 0\n",
        "t.txt");
    ASSERT_EQ(parsed.error, "");
    auto& input = tw.world().Service<engine::InputService>();
    std::vector<bool> held;
    auto step = [&] {
        // The step takes the time last given to the hook, with 1/60 s standing in until there is
        // one.
        tw.Step(1, times.empty() ? 1.0 / 60.0 : times.back());
        ++frames;
        held.push_back(input.Held());
        positions.push_back(input.Position());
        return true;
    };
    // The runner is built here and not through Run, because the hook has to be set between its
    // construction and its start.
    app::ScriptRunner runner(tw.world(), tw.log(), step);
    runner.SetFrameTimeHook([&](double seconds) { times.push_back(seconds); });
    EXPECT_EQ(runner.Run(parsed.script), app::ScriptRunner::Outcome::Done) << runner.Failure();
    // The script has six lines but three frames: the pointer lines feed input without running one,
    // and a frame of 0 s still counts as a frame.
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(times, (std::vector<double>{0.05, 0.25, 0.0}));
    // The press is held in the first frame. The release comes before the second frame, so that one
    // and the third see the pointer up.
    EXPECT_EQ(held, (std::vector<bool>{true, false, false}));
    // The press at (10, 20) and the move to (30, 40) both come before the first frame, which
    // therefore sees the later position.
    EXPECT_EQ(positions[0], engine::Vector2(30, 40));
    EXPECT_EQ(positions[1], engine::Vector2(35, 45));
}

// A window resized in the middle of a recorded session: the recording says so before the next
// frame, and its replay gives each frame the screen the session had.
TEST_F(ScriptRun, ARecordingCarriesTheScreenSizeFromFrameToFrame) {
    const engine::testing::TempFolder folder("resize");
    const std::string path = folder / "session.txt";
    // Each entry is the screen of one frame. Five frames contain two changes, one before the third
    // and one before the fifth.
    const std::vector<std::pair<int, int>> sizes = {
        {720, 1280}, {720, 1280}, {540, 960}, {540, 960}, {800, 600}};
    {
        // The recorder and its world end with this block, before the file is read back below.
        engine::testing::TestWorld session;
        session.world().SetScreenSize(sizes[0].first, sizes[0].second);
        app::SessionRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.Open(path, session.world(), 1, "", "", error)) << error;
        for (const auto& [w, h] : sizes) {
            session.world().SetScreenSize(w, h);
            // The size is reported before each frame, changed or not, and must precede Frame so
            // that a change is written ahead of the frame it applies to. Leaving out repeats is
            // the recorder's work.
            recorder.ScreenSize(w, h);
            recorder.Frame(1.0 / 60.0);
        }
    }
    auto parsed = app::LoadScript(path);
    ASSERT_EQ(parsed.error, "");
    int resizes = 0;
    // The comparison adds 1 for a resize command and 0 for any other.
    for (const auto& c : parsed.script.commands) resizes += c.kind == app::CommandKind::ScreenSize;
    EXPECT_EQ(resizes, 2);  // only the changes

    // The two resize lines are the changes to 540 x 960 and 800 x 600, so the script does not set
    // the starting size. The replaying world needs it before the run, or its first two frames
    // would not match.
    tw.world().SetScreenSize(sizes[0].first, sizes[0].second);
    std::vector<std::pair<int, int>> seen;
    auto step = [&] {
        tw.Step();
        seen.emplace_back(tw.world().ScreenWidth(), tw.world().ScreenHeight());
        return true;
    };
    app::ScriptRunner runner(tw.world(), tw.log(), step);
    EXPECT_EQ(runner.Run(parsed.script), app::ScriptRunner::Outcome::Done) << runner.Failure();
    EXPECT_EQ(seen, sizes);
}

TEST_F(ScriptRun, TapsPressAndReleaseAtTheScreenCentre) {
    tw.world().SetScreenSize(400, 300);
    EXPECT_EQ(Run("move 10 10\ntaps 2 0.1\n"), app::ScriptRunner::Outcome::Done);
    // The move takes 1 frame and each tap 2. Taps start 0.1 s apart, which is 6 frames, so 4
    // frames lie between the first tap's release and the second tap's press, giving 9 in total.
    ASSERT_EQ(positions.size(), 1u + 2u + 4u + 2u);
    // Index 0 is the move's own frame at (10, 10). From then on the pointer has to be at the
    // centre of the 400 x 300 screen, in the pause between taps as well.
    for (std::size_t i = 1; i < positions.size(); ++i)
        EXPECT_EQ(positions[i], engine::Vector2(200, 150)) << i;
}

TEST_F(ScriptRun, MoveOverSecondsGlidesInEqualSteps) {
    EXPECT_EQ(Run("press 0 0\nmove 60 30 0.05\n"), app::ScriptRunner::Outcome::Done);
    // The press takes one frame and 0.05 s is three more. Each of those moves the pointer by a
    // third of the way, (20, 10), so the last lands exactly on the target.
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_FLOAT_EQ(positions[1].x, 20);
    EXPECT_FLOAT_EQ(positions[1].y, 10);
    EXPECT_FLOAT_EQ(positions[2].x, 40);
    EXPECT_FLOAT_EQ(positions[3].x, 60);
    EXPECT_FLOAT_EQ(positions[3].y, 30);
    // A move does not let go, so a drag stays held until the script says release.
    EXPECT_TRUE(tw.world().Service<engine::InputService>().Held());
}

TEST_F(ScriptRun, KeySpaceIsDownInTheFrameItRuns) {
    bool seen = false;
    // The key is looked at from inside the frame, in a phase where game code would read it. The
    // result is kept once true, so a later frame without the key cannot clear it.
    tw.world().AddHook(engine::FramePhase::UIEvents, [&] {
        seen = seen || tw.world().Service<engine::InputService>().KeyPressed(engine::Key::Space);
    });
    EXPECT_EQ(Run("key space\n"), app::ScriptRunner::Outcome::Done);
    EXPECT_TRUE(seen);
}

TEST_F(ScriptRun, FailedExpectationsSayTheLineAndWhy) {
    engine::GameObject* label = tw.scene().CreateGameObject("Label");
    label->AddComponent<engine::Text>()->SetText("LEVEL 2");
    tw.scene().CreateGameObject("Plain");
    engine::GameObject* hidden = tw.scene().CreateGameObject("Hidden");
    // The object exists but is inactive, which lets the table show that expect-active and
    // expect-count look at active objects alone.
    hidden->SetActive(false);
    tw.world().Service<engine::PrefsService>().Store().SetInt("CurrentLevelCount", 2);
    // The line is logged before any script starts, so the log checks also cover what was written
    // ahead of the run.
    engine::Log::Info("GA Level Start 3");

    struct Case {
        const char* line;
        const char* failure;  // empty: the line holds
    };
    // Log checks match any part of a line, while expect-text compares the whole label.
    // expect-count without a maximum means at least the given number, and with one it means a
    // range that includes both ends.
    const Case cases[] = {
        {"expect-text Label LEVEL 2", ""},
        {"expect-text Label LEVEL 3", "\"Label\" shows \"LEVEL 2\", expected \"LEVEL 3\""},
        {"expect-text Plain X", "\"Plain\" has no text label"},
        {"expect-text Nowhere X", "no active object named \"Nowhere\""},
        {"expect-active Plain", ""},
        {"expect-active Hidden", "no active object named \"Hidden\""},
        {"expect-pref CurrentLevelCount 2", ""},
        {"expect-pref CurrentLevelCount 3", "the stored \"CurrentLevelCount\" is 2, expected 3"},
        {"expect-pref LastLevelIndex 0", ""},  // an absent key reads 0, as the game reads it
        {"expect-pref LastLevelIndex 1", "the stored \"LastLevelIndex\" is absent (reads 0), expected 1"},
        {"expect-log Level Start 3", ""},
        {"expect-log Level Start 4", "no log line contains \"Level Start 4\""},
        {"expect-no-log Level Start 4", ""},
        {"expect-no-log Start 3", "a log line contains \"Start 3\": \"GA Level Start 3\""},
        {"expect-state Start", "there is no game state manager in the scene"},
        {"tap-ui Plain", "\"Plain\" is not an interface element (no canvas above it)"},
        {"expect-angle Plain 0 0 0", ""},
        {"expect-angle Plain 0 90 0", "\"Plain\" is turned (0, 0, 0), 90 degrees from (0, 90, 0)"},
        {"expect-count Plain 1 1", ""},
        {"expect-count Hidden 1", "0 active objects named \"Hidden\", expected at least 1"},
        {"expect-count Plain 2 3", "1 active objects named \"Plain\", expected 2 to 3"},
    };
    for (const Case& c : cases) {
        std::string text = std::string("frames 1\n") + c.line + "\nframes 5\n";
        frames = 0;
        auto outcome = Run(text);
        if (*c.failure == '\0') {
            EXPECT_EQ(outcome, app::ScriptRunner::Outcome::Done) << c.line << ": " << Failure();
            EXPECT_EQ(frames, 6) << c.line;
        } else {
            EXPECT_EQ(outcome, app::ScriptRunner::Outcome::Failed) << c.line;
            EXPECT_EQ(Failure(), std::string("t.txt: line 2: ") + c.failure);
            EXPECT_EQ(frames, 1) << c.line;  // nothing after the failing line runs
        }
    }
}

TEST_F(ScriptRun, ExpectSoundReadsTheStartsOfARecordingDevice) {
    // The default device keeps no record, so the check cannot pass by default.
    EXPECT_EQ(Run("expect-sound chime\n"), app::ScriptRunner::Outcome::Failed);
    EXPECT_EQ(Failure(), "t.txt: line 1: this run keeps no record of its sounds (a window or --audio-out)");

    auto& audio = tw.world().Service<engine::AudioSystem>();
    // The device is swapped in the same world, so the runs below find a record where the first run
    // found none.
    audio.SetDevice(std::make_unique<engine::RecordingAudioDevice>());
    auto* source = tw.scene().CreateGameObject("Speaker")->AddComponent<engine::AudioSource>();
    const auto clip = [](const char* name) {
        // 4410 samples at 44100 per second make a clip of 0.1 s, short enough to be over well
        // within the 30 frames run further down.
        return engine::AudioClip::Create(name, std::vector<float>(4410, 0.1f), 44100);
    };
    source->PlayOneShot(clip("click"));
    EXPECT_EQ(Run("expect-sound chime\n"), app::ScriptRunner::Outcome::Failed);
    // The earlier click is on record under another name, so the message counts it as an other
    // start. This helps to tell a wrong name from silence.
    EXPECT_EQ(Failure(), "t.txt: line 1: no sound named \"chime\" has started (1 other starts)");
    // A sound that has already ended still counts: it was heard.
    source->PlayOneShot(clip("chime"));
    EXPECT_EQ(Run("frames 30\nexpect-sound chime\n"), app::ScriptRunner::Outcome::Done) << Failure();
    // This proves that the clip really had ended by then, so the expectation above passed on the
    // record of starts and not on a sound still playing.
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(ScriptRun, ScreenshotDrawsTheScreenBetweenFramesIntoAnOpaquePng) {
    // A red left half over whatever the device draws behind the interface.
    tw.world().SetScreenSize(80, 60);
    engine::GameObject* canvas = tw.scene().CreateGameObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* half = tw.scene().CreateGameObject("Half", &canvas->transform());
    auto* rt = half->AddComponent<engine::RectTransform>();
    // Anchors from (0, 0) to half the width and the full height, with no size delta, make the
    // image fill the left 40 of the 80 pixels at any canvas height.
    rt->SetAnchors({0, 0}, {0.5f, 1});
    rt->SetSizeDelta({0, 0});
    half->AddComponent<engine::Image>()->SetColor({1, 0, 0, 1});

    const std::string path = tw.dataDir() + "/shot.png";
    const auto outcome = Run("frames 1\nscreenshot " + path + "\nframes 1\n");
    // A machine without a headless renderer cannot draw at all, so only that reason skips the
    // test. Other failures go on to the assertion below and are reported.
    if (outcome == app::ScriptRunner::Outcome::Failed &&
        Failure().find("no headless renderer") != std::string::npos)
        GTEST_SKIP() << Failure();
    ASSERT_EQ(outcome, app::ScriptRunner::Outcome::Done) << Failure();
    EXPECT_EQ(frames, 2);                                                 // the capture itself runs no frame
    EXPECT_TRUE(tw.world().Service<engine::RenderSystem>().HasDevice());  // installed on demand

    std::string error;
    std::shared_ptr<engine::Texture2D> png = engine::LoadPng(path, &error);
    ASSERT_NE(png, nullptr) << error;
    ASSERT_EQ(png->Width(), 80);
    ASSERT_EQ(png->Height(), 60);
    // The two samples lie in the middle of each half, 20 pixels from the dividing line, so
    // smoothing along that edge cannot affect them. Half height gives the same result whichever
    // way up the rows are stored.
    const engine::Color32 left = png->GetPixel32(20, 30), right = png->GetPixel32(60, 30);
    EXPECT_EQ(left.r, 255);
    EXPECT_EQ(left.g, 0);
    EXPECT_EQ(left.b, 0);
    // What lies behind the interface is the device's choice, so the right half is merely required
    // not to be the image's pure red.
    EXPECT_FALSE(right.r == 255 && right.g == 0 && right.b == 0);
    // A grid of every seventh pixel is checked, 12 across by 9 down, and the first that is not
    // opaque ends the test.
    for (int y = 0; y < 60; y += 7)
        for (int x = 0; x < 80; x += 7) ASSERT_EQ(png->GetPixel32(x, y).a, 255) << x << "," << y;

    // A file that cannot be written fails the script at its line.
    frames = 0;
    EXPECT_EQ(Run("screenshot /nonexistent/dir/shot.png\nframes 1\n"), app::ScriptRunner::Outcome::Failed);
    EXPECT_EQ(Failure(),
              "t.txt: line 1: cannot write the screenshot /nonexistent/dir/shot.png: "
              "cannot open /nonexistent/dir/shot.png for writing: No such "
              "file or directory");
    // The failed capture comes first in the script, so the frame after it must not run.
    EXPECT_EQ(frames, 0);
}

TEST_F(ScriptRun, UntilStateGivesUpAfterItsSeconds) {
    EXPECT_EQ(Run("until-state Play 0.5\n"), app::ScriptRunner::Outcome::Failed);
    EXPECT_EQ(Failure(),
              "t.txt: line 1: the state is still unknown (no game state manager) after 0.5 s, expected Play");
    // The limit of 0.5 s is 30 frames. Unlike expect-state, which fails at once without a state
    // manager, until-state keeps trying to the end, since one could still appear.
    EXPECT_EQ(frames, 30);
}

TEST_F(ScriptRun, AStoppedHostStopsTheScriptWhereItIs) {
    frameLimit = 10;
    app::ScriptRunner::Outcome outcome = Run("frames 4\nwait 1\nexpect-log never written\n");
    EXPECT_EQ(outcome, app::ScriptRunner::Outcome::Stopped);
    EXPECT_EQ(runner_->Line(), 2);
    EXPECT_EQ(frames, 10);
}

TEST_F(ScriptRun, WaitFollowsGameTimeAndStillEndsWhenTimeStands) {
    // At half speed each frame adds 1/120 s of game time, so 0.5 s takes 60 frames instead of 30.
    tw.world().time().timeScale = 0.5f;
    EXPECT_EQ(Run("wait 0.5\n"), app::ScriptRunner::Outcome::Done);
    EXPECT_EQ(frames, 60);
    frames = 0;
    // With time standing still, game time never reaches the 0.5 s. The wait then ends after the 30
    // frames that 0.5 s takes at normal speed, so a paused game cannot hang a script.
    tw.world().time().timeScale = 0.0f;
    EXPECT_EQ(Run("wait 0.5\n"), app::ScriptRunner::Outcome::Done);
    EXPECT_EQ(frames, 30);
}

}  // namespace
