// The panel base: the fade rule, events and animation, the shown list, blockers, the deferred
// switch-off, and what happens before the first frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/framework/processor_deferred_operation.h"
#include "game/ui/panel.h"
#include "support/test_world.h"

namespace {

using engine::GameObject;
using PState = Panel::State;

// Drives panels through real frames of a test world and reads back their state, their active flag
// and the number of show and hide events. The fixture puts a deferred-operation processor and a
// canvas into the world, and Make hangs panels from that canvas before their Start has run.
// Closing changes the state at once, while the object is switched off later through the processor,
// so Closed and inactive are checked as two separate facts. A test that calls a panel before
// stepping the world is therefore exercising it ahead of its first frame.
class PanelTest : public ::testing::Test {
protected:
    PanelTest() {
        GameObject::Create("Processor")->AddComponent<ProcessorDeferredOperation>();
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }

    struct Made {
        Panel* panel;
        engine::Animator* animator;
        int shows = 0;
        int hides = 0;
    };

    /// A panel with an animator holding both states, under the canvas, made before its Start.
    Made& Make(const std::string& name, bool hideOnStart = true, bool fading = false) {
        GameObject* go = GameObject::Create(name, &canvas->transform());
        auto* rect = go->AddComponent<engine::RectTransform>();
        // A position away from the origin, so that the first frame's reset to (0, 0) can be told
        // from a panel left where it was.
        rect->SetAnchoredPosition({30, 40});
        auto* animator = go->AddComponent<engine::Animator>();
        // The states bear the panel's own two keys, so CurrentStateName tells which of the two was
        // played last.
        animator->AddState({std::string(Panel::AnimKeyPanelFadeIn), nullptr, 1, false});
        animator->AddState({std::string(Panel::AnimKeyPanelFadeOut), nullptr, 1, false});
        auto* panel = go->AddComponent<Panel>();
        panel->animator = animator;
        panel->hideOnStart = hideOnStart;
        panel->fading = fading;
        // Held by pointer because the callbacks below capture the Made by reference and tests keep
        // the returned reference: a vector of plain values would move them when a second Make
        // makes it grow.
        made.push_back(std::make_unique<Made>(Made{panel, animator}));
        Made& m = *made.back();
        panel->OnPanelShow.Add(engine::Action<>([&m] { ++m.shows; }));
        panel->OnPanelHide.Add(engine::Action<>([&m] { ++m.hides; }));
        return m;
    }
    static bool Active(const Made& m) { return m.panel->gameObject().ActiveSelf(); }

    engine::testing::TestWorld tw_;
    GameObject* canvas = nullptr;
    std::vector<std::unique_ptr<Made>> made;
};

TEST_F(PanelTest, AHiddenOnStartPanelThatNobodyOpensHidesAndSwitchesOffBeforeTheFirstFrame) {
    Made& m = Make("P");
    // One frame is enough both to hide the panel and to switch it off; the one-second wait tested
    // further down applies to a panel closed after it was open.
    tw_.Step();
    EXPECT_EQ(m.panel->CurState(), PState::Closed);
    EXPECT_FALSE(Active(m));
    EXPECT_EQ(m.hides, 1);
    EXPECT_EQ(m.shows, 0);
    EXPECT_EQ(m.animator->CurrentStateName(), Panel::AnimKeyPanelFadeOut);
    EXPECT_EQ(m.panel->GetComponent<engine::RectTransform>()->AnchoredPosition(), engine::Vector2(0, 0));
}

TEST_F(PanelTest, APanelOpenedBeforeItsStartStaysOpenAndOnlyLosesItsPosition) {
    struct Case {
        bool saveInitialPosition;
        engine::Vector2 position;
    };
    // Make places the panel at (30, 40): with the flag off the first frame moves it to (0, 0),
    // with the flag on it stays.
    for (const Case& c : {Case{false, {0, 0}}, Case{true, {30, 40}}}) {
        SCOPED_TRACE(c.saveInitialPosition);
        Made& m = Make("P");
        m.panel->saveInitialPosition = c.saveInitialPosition;
        // Opened ahead of Start, which then has to leave it open although hideOnStart is true;
        // hides staying at 0 proves that it was not closed and reopened.
        m.panel->OpenPanel();
        tw_.Step();
        EXPECT_EQ(m.panel->CurState(), PState::Opened);
        EXPECT_TRUE(Active(m));
        EXPECT_EQ(m.shows, 1);
        EXPECT_EQ(m.hides, 0);
        EXPECT_EQ(m.panel->GetComponent<engine::RectTransform>()->AnchoredPosition(), c.position);
    }
}

TEST_F(PanelTest, WithHideOnStartOffThePanelOpensItself) {
    Made& m = Make("P", /*hideOnStart=*/false);
    tw_.Step();
    EXPECT_EQ(m.panel->CurState(), PState::Opened);
    EXPECT_EQ(m.animator->CurrentStateName(), Panel::AnimKeyPanelFadeIn);
    EXPECT_EQ(m.shows, 1);
}

TEST_F(PanelTest, OpeningAnOpenPanelOrClosingAClosedOneDoesNothing) {
    Made& m = Make("P");
    m.panel->OpenPanel();
    m.panel->OpenPanel();
    EXPECT_EQ(m.shows, 1);
    m.panel->ClosePanel();
    m.animator->Play(Panel::AnimKeyPanelFadeIn);  // so that a second "Panel Out" would show
    m.panel->ClosePanel();
    EXPECT_EQ(m.hides, 1);
    EXPECT_EQ(m.animator->CurrentStateName(), Panel::AnimKeyPanelFadeIn);
    // The first toggle really opens the closed panel, taking shows from 1 to 2; the second finds
    // it open and adds nothing.
    m.panel->TogglePanel(true);
    m.panel->TogglePanel(true);
    EXPECT_EQ(m.shows, 2);
}

TEST_F(PanelTest, EventsSeeTheNewStateAndShowingMovesThePanelOnTop) {
    Made& a = Make("A");
    Made& b = Make("B");
    // Both start at None, a value neither check accepts, so a callback that never ran fails the
    // test as well.
    PState seenOnShow = PState::None, seenOnHide = PState::None;
    a.panel->OnPanelShow.Add(engine::Action<>([&] { seenOnShow = a.panel->CurState(); }));
    a.panel->OnPanelHide.Add(engine::Action<>([&] { seenOnHide = a.panel->CurState(); }));
    ASSERT_EQ(a.panel->transform().SiblingIndex(), 0);
    a.panel->OpenPanel();
    EXPECT_EQ(seenOnShow, PState::Opened);
    // A began at index 0 below B; being shown makes it the last sibling, which pushes B down to 0.
    EXPECT_EQ(a.panel->transform().SiblingIndex(), 1);
    EXPECT_EQ(b.panel->transform().SiblingIndex(), 0);
    a.panel->ClosePanel();
    EXPECT_EQ(seenOnHide, PState::Closed);
}

TEST_F(PanelTest, AClosedPanelSwitchesOffAfterOneSecondUnlessShownAgainMeanwhile) {
    Made& m = Make("P");
    m.panel->OpenPanel();
    tw_.Step();
    m.panel->ClosePanel();
    // The wait is bracketed: still active 0.9 s after closing, off by 1.1 s.
    tw_.RunFor(0.9);
    EXPECT_TRUE(Active(m));
    tw_.RunFor(0.2);
    EXPECT_FALSE(Active(m));

    Made& n = Make("Q");
    n.panel->OpenPanel();
    tw_.Step();
    n.panel->ClosePanel();
    tw_.RunFor(0.5);
    // Reopened 0.5 s after closing, with the hide's check still pending. That check comes due
    // about 0.5 s into the next run and must go by the state it finds then, not by the one it was
    // queued for.
    n.panel->OpenPanel();
    tw_.RunFor(2.0);  // both checks have run: the hide's and the show's
    EXPECT_TRUE(Active(n));
    EXPECT_EQ(n.panel->CurState(), PState::Opened);
}

TEST_F(PanelTest, ABlockerHoldsTheShowUntilItIsRemoved) {
    Made& m = Make("P");
    tw_.Step();  // hidden and off
    // A blocker is known by its address alone; the values of these ints play no part.
    int blockerA = 0, blockerB = 0;
    m.panel->SetBlock(&blockerA, true);
    // Adding the same blocker again does not count twice, so the single removal further down is
    // enough to release the panel.
    m.panel->SetBlock(&blockerA, true);
    m.panel->SetBlock(&blockerB, false);  // absent: nothing
    EXPECT_EQ(m.panel->BlockerCount(), 1);

    m.panel->OpenPanel();
    // A blocked show switches the object on straight away but leaves the state Closed and holds
    // back the event until the blocker goes.
    EXPECT_TRUE(Active(m));
    EXPECT_EQ(m.panel->CurState(), PState::Closed);
    tw_.Step(3);
    EXPECT_EQ(m.shows, 0);

    m.panel->SetBlock(&blockerA, false);
    tw_.Step();
    EXPECT_EQ(m.panel->CurState(), PState::Opened);
    EXPECT_EQ(m.shows, 1);
    // Further frames must not repeat the held show.
    tw_.Step(3);
    EXPECT_EQ(m.shows, 1);
}

TEST_F(PanelTest, UpperShadedIsTheLastShownFadingPanel) {
    Made& a = Make("A", true, /*fading=*/true);
    Made& b = Make("B", true, false);
    Made& c = Make("C", true, true);
    EXPECT_EQ(Panel::UpperShaded(), nullptr);
    a.panel->OpenPanel();
    b.panel->OpenPanel();
    // B was opened after A but does not fade, so it is passed over and A remains the answer.
    EXPECT_EQ(Panel::UpperShaded(), a.panel);
    c.panel->OpenPanel();
    EXPECT_EQ(Panel::UpperShaded(), c.panel);
    c.panel->ClosePanel();
    EXPECT_EQ(Panel::UpperShaded(), a.panel);
    a.panel->ClosePanel();
    EXPECT_EQ(Panel::UpperShaded(), nullptr);

    // A shown panel that is destroyed drops out of the list instead of dangling.
    c.panel->OpenPanel();
    engine::DestroyImmediate(&c.panel->gameObject());
    EXPECT_EQ(Panel::UpperShaded(), nullptr);
}

TEST_F(PanelTest, AListOpensAndClosesItsPanelsInOrder) {
    Made& a = Make("A");
    Made& b = Make("B");
    tw_.Step();
    Panel::PanelList group;
    // The null in the middle must be skipped without ending the walk, or B would never open.
    group.list = {a.panel, nullptr, b.panel};
    group.OpenPanels();
    EXPECT_EQ(a.panel->CurState(), PState::Opened);
    EXPECT_EQ(b.panel->CurState(), PState::Opened);
    EXPECT_EQ(b.panel->transform().SiblingIndex(), 1);  // opened last, on top
    group.ClosePanels();
    EXPECT_EQ(a.panel->CurState(), PState::Closed);
    EXPECT_EQ(b.panel->CurState(), PState::Closed);
}

TEST_F(PanelTest, WithoutAnimatorOrProcessorThePanelStillWorksAndSaysWhatIsMissingOnce) {
    Made& m = Make("P");
    m.panel->animator.Reset();
    // Removes the processor the fixture made, so this panel has nothing to hand its switch-off to.
    engine::DestroyImmediate(&ProcessorDeferredOperation::Default()->gameObject());
    m.panel->OpenPanel();
    m.panel->ClosePanel();
    // Three changes of state by now, each without an animator, yet the log lines counted below
    // must appear once.
    m.panel->OpenPanel();
    EXPECT_EQ(m.panel->CurState(), PState::Opened);
    EXPECT_EQ(m.shows, 2);
    EXPECT_EQ(tw_.log().Count("Panel: P has no animator"), 1);
    EXPECT_EQ(tw_.log().Count("Panel: P finds no ProcessorDeferredOperation"), 1);
    m.panel->ClosePanel();
    tw_.RunFor(2.0);
    EXPECT_TRUE(Active(m));  // nothing switches it off, but nothing breaks either
}

}  // namespace
