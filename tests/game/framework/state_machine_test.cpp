// The game state manager: the transition rule, callback order, panels opened and closed, and
// changes requested from inside a state callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "framework_fixture.h"
#include "game/framework/processor_deferred_operation.h"
#include "game/framework/ui_manager.h"
#include "game/ui/panel.h"

namespace framework_test {
namespace {

using engine::GameObject;
using State = UIManager::State;

// Wires a UIManager to four panels and checks how they open and close as the state changes. The
// constructor connects the panels' show and hide events to one shared trace, and Record stamps
// each entry with the state read at that moment, so a test can compare order and timing as plain
// strings. The manager's object stays inactive until Prepare or a test activates it, and the next
// world step enters Start. Tests that call Begin therefore set out from Start with an empty trace.
class UIManagerTest : public GameWorldTest {
protected:
    UIManagerTest() {
        GameObject::Create("Processor")->AddComponent<ProcessorDeferredOperation>();
        ui = MakeInactive("UI");
        manager = ui->AddComponent<UIManager>();
        // The two arrays run in parallel: index i picks the name and the slot, and becomes the
        // index in panels. Reordering one array alone would record a panel's events under another
        // panel's name.
        const char* names[] = {"Start", "Play", "Lose", "Win"};
        engine::Ref<Panel>* slots[] = {&manager->PanelStart, &manager->PanelPlay, &manager->PanelLose,
                                       &manager->PanelWin};
        for (int i = 0; i < 4; ++i) {
            Panel* p = GameObject::Create(std::string("Panel") + names[i])->AddComponent<Panel>();
            // The callbacks outlive this loop, so each one captures its own copy of the name.
            const std::string name = names[i];
            p->OnPanelShow.Add(engine::Action<>([this, name] { Record("open " + name); }));
            p->OnPanelHide.Add(engine::Action<>([this, name] { Record("close " + name); }));
            panels.push_back(p);
            *slots[i] = p;
        }
    }

    /// Each entry carries the state the manager reads while it is written.
    void Record(const std::string& what) {
        trace.push_back(what + " @" + UIManager::StateName(UIManager::Default()->CurState()));
    }
    /// Lets the panels hide themselves, then starts the manager (its first frame enters Start).
    void Prepare() {
        // This step must come while the manager's object is still inactive. Whatever the panels
        // record while hiding is then cleared before the manager opens its first panel.
        tw_.Step();
        trace.clear();
        ui->SetActive(true);
    }
    /// Starts the game and forgets what that recorded.
    void Begin() {
        Prepare();
        tw_.Step();
        // ASSERT macros need a void function, and a failure here leaves Begin but not the test
        // that called it.
        ASSERT_EQ(manager->CurState(), State::Start);
        trace.clear();
    }

    GameObject* ui = nullptr;
    UIManager* manager = nullptr;
    std::vector<Panel*> panels;  // Start, Play, Lose, Win
    std::vector<std::string> trace;
};

using Trace = std::vector<std::string>;

// Prepare is skipped here, so the panels' own startup falls in the same step as the manager's
// first frame. The trace may hold their entries too, which is why the test searches it instead of
// comparing it whole.
TEST_F(UIManagerTest, EntersStartBeforeTheFirstFrameReadingNoneDuringTheEntry) {
    ui->SetActive(true);
    EXPECT_EQ(manager->CurState(), State::None);
    tw_.Step();
    EXPECT_EQ(manager->CurState(), State::Start);
    // The other panels hide themselves at their own Start; Start's panel opens while None is read.
    EXPECT_NE(std::find(trace.begin(), trace.end(), "open Start @None"), trace.end());
    EXPECT_EQ(panels[0]->CurState(), Panel::State::Opened);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(panels[static_cast<std::size_t>(i)]->CurState(), Panel::State::Closed);
}

TEST_F(UIManagerTest, ExitRunsBeforeEntryAndTheStateChangesAfterBoth) {
    Begin();
    struct Case {
        State to;
        Trace expected;
    };
    // The cases form a chain, Start to Play to Win to Start to Lose, each leaving from the state
    // the one before reached. Moving a case changes the expected strings of its neighbours.
    const Case cases[] = {
        {State::Play, {"close Start @Start", "open Play @Start"}},
        {State::Win, {"close Play @Play", "open Win @Play"}},
        {State::Start, {"close Win @Win", "open Start @Win"}},
        {State::Lose, {"close Start @Start", "open Lose @Start"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(UIManager::StateName(c.to));
        trace.clear();
        manager->SetCurState(c.to);
        EXPECT_EQ(trace, c.expected);
        EXPECT_EQ(manager->CurState(), c.to);
    }
}

TEST_F(UIManagerTest, TheSameStateOrAnUnregisteredIdChangesNothing) {
    Begin();
    manager->SetCurState(State::Start);
    // The request has to be dropped before the exit callback runs, or the trace would hold "close
    // Start @Start".
    manager->SetCurState(static_cast<State>(7));
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(manager->CurState(), State::Start);
}

TEST_F(UIManagerTest, AConditionSeesTheStateLeftAndAFalseAnswerBlocksBothCallbacks) {
    Begin();
    std::vector<int> asked;
    bool allow = false;
    manager->FindState(State::Play)->Condition = StateDefault<>::TransitionCondition([&](int from) {
        asked.push_back(from);
        return allow;
    });
    manager->SetCurState(State::Play);
    // An empty trace shows that the condition is asked before the exit. Otherwise Start's panel
    // would be closed while the state stayed Start.
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(manager->CurState(), State::Start);
    // The condition holds this flag by reference, so flipping it changes the next answer without
    // installing a new condition.
    allow = true;
    manager->SetCurState(State::Play);
    EXPECT_EQ(manager->CurState(), State::Play);
    // Start arrives as the number 1, and two entries mean that the refused and the accepted
    // request each asked once.
    EXPECT_EQ(asked, (std::vector<int>{1, 1}));
}

TEST_F(UIManagerTest, AChangeRequestedInsideAnEntryRunsAndTheOuterTargetWinsWithOnlyItsPanelOpen) {
    int noneExits = 0;
    // None is left in the manager's first frame, so the counter has to be in place before Prepare
    // and the step.
    manager->FindState(State::None)->OnEnd = engine::Action<int>([&](int) { ++noneExits; });
    bool once = true;
    panels[0]->OnPanelShow.Add(engine::Action<>([&] {
        if (once) {
            once = false;
            manager->SetCurState(State::Play);
        }
    }));
    Prepare();
    tw_.Step();

    EXPECT_EQ(manager->CurState(), State::Start);
    EXPECT_EQ(panels[0]->CurState(), Panel::State::Opened);
    EXPECT_EQ(panels[1]->CurState(), Panel::State::Closed);  // opened by the inner change, closed again
    EXPECT_EQ(noneExits, 1);                                 // the state left is left once
    // Start's panel opens and its callback asks for Play, which opens with None still current.
    // Play then becomes the state, so the outer change has to close it, reading Play, before Start
    // takes over. No "close Start" appears, because Start was not yet the current state when Play
    // was requested.
    EXPECT_EQ(trace, (Trace{"open Start @None", "open Play @None", "close Play @Play"}));
    EXPECT_TRUE(
        tw_.log().Contains("Play was entered while changing to Start; it is left again and Start wins"));

    // The machine goes on normally afterwards.
    trace.clear();
    manager->SetCurState(State::Play);
    EXPECT_EQ(trace, (Trace{"close Start @Start", "open Play @Start"}));
}

TEST_F(UIManagerTest, AChangeRequestedInsideAnExitIsUndoneTooAndRequestsBackAreLogged) {
    Begin();
    bool once = true;
    // This callback is added after the constructor's recorder, and the expected trace relies on
    // that order: "close Start" is written before the nested requests run.
    panels[0]->OnPanelHide.Add(engine::Action<>([&] {
        if (once) {
            once = false;
            manager->SetCurState(State::Start);  // back to the state being left: ignored
            manager->SetCurState(State::Play);   // the outer target itself: already on its way
            manager->SetCurState(State::Win);    // entered, then left again
        }
    }));
    manager->SetCurState(State::Play);
    EXPECT_EQ(manager->CurState(), State::Play);
    EXPECT_EQ(panels[0]->CurState(), Panel::State::Closed);
    EXPECT_EQ(panels[1]->CurState(), Panel::State::Opened);
    EXPECT_EQ(panels[3]->CurState(), Panel::State::Closed);
    // The first two requests leave no entry. Win opens while Start is still read and becomes the
    // state, then the outer change opens Play reading Win and closes Win last. An undone inner
    // state is thus closed after the target opens, unlike the exit-first order of a plain change.
    EXPECT_EQ(trace, (Trace{"close Start @Start", "open Win @Start", "open Play @Win", "close Win @Win"}));
    EXPECT_TRUE(tw_.log().Contains("Win was entered while changing to Play"));
    EXPECT_TRUE(tw_.log().Contains("the change back to Start requested while changing to Play is ignored"));
}

TEST_F(UIManagerTest, AMissingPanelIsLoggedAndTheStateStillChanges) {
    Begin();
    // With the slot empty, entering Play finds nothing to open and leaving it finds nothing to
    // close. Each side has to log that and still let the state move on.
    manager->PanelPlay.Reset();
    manager->SetCurState(State::Play);
    EXPECT_EQ(manager->CurState(), State::Play);
    EXPECT_TRUE(tw_.log().Contains("UIManager: PanelPlay is not set; there is no panel to open"));
    manager->SetCurState(State::Win);
    EXPECT_EQ(manager->CurState(), State::Win);
    EXPECT_TRUE(tw_.log().Contains("UIManager: PanelPlay is not set; there is no panel to close"));
}

TEST_F(UIManagerTest, ClickPlaysTheSourceOnItsObjectFromTheStartAndIsQuietWithoutOne) {
    Begin();
    manager->Click();  // no source: nothing

    // Built inactive, so that the source and its clip are in place before the second manager is
    // activated.
    GameObject* other = MakeInactive("UI2");
    auto* source = other->AddComponent<engine::AudioSource>();
    source->SetClip(engine::AudioClip::Create("click", std::vector<float>(48000, 0.1f), 48000));
    auto* second = other->AddComponent<UIManager>();
    other->SetActive(true);
    // Activation alone must not start the sound, so that the playing source below can be credited
    // to Click.
    EXPECT_FALSE(source->IsPlaying());
    second->Click();
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(UIManagerTest, HighlightAddsAnOverridingCanvasAndRemovesItAtTheEndOfTheFrame) {
    Begin();
    GameObject* canvasRoot = GameObject::Create("Canvas");
    canvasRoot->AddComponent<engine::Canvas>();
    // The button starts without a canvas of its own, so the one found below was added by the
    // highlight.
    GameObject* button = GameObject::Create("Button", &canvasRoot->transform());

    manager->SetHighlightUIElement(button, true);
    auto* canvas = button->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->OverrideSorting());
    EXPECT_EQ(canvas->SortingOrder(), 1);

    manager->SetHighlightUIElement(button, false);
    EXPECT_NE(button->GetComponent<engine::Canvas>(), nullptr);
    tw_.Step();
    EXPECT_EQ(button->GetComponent<engine::Canvas>(), nullptr);
}

TEST_F(UIManagerTest, ExitGameTakesTheApplicationQuitPath) {
    Begin();
    manager->ExitGame();
    // Quitting shows up as a request on the world, which lets the test check it while the process
    // keeps running.
    EXPECT_TRUE(world().QuitRequested());
}

}  // namespace
}  // namespace framework_test
