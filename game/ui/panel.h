// game/ui/panel.h — the base of every screen: shown or hidden, with show and hide animations.
//
// A Panel sits on a screen's interface object next to its screen component. It knows whether it
// is shown, plays "Panel In" or "Panel Out" on its animator, keeps the static list of panels
// shown (in the order shown), raises OnPanelShow / OnPanelHide, can be held back from showing by
// blockers, and switches its object off one second of game time after a hide (through the
// deferred-operation processor), unless it was shown again meanwhile.
//
//   state \ fade   In     Out
//   None           show   hide
//   Opened         -      hide
//   Closed         show   -
//
// Show: with a blocker set, a routine waits (checking once per frame) until none is left, then
// fades in again; otherwise the panel joins the shown list, moves last among its siblings (drawn
// on top), becomes Opened, raises OnPanelShow, schedules the deferred check and plays "Panel In".
// Hide: leaves the shown list, becomes Closed, raises OnPanelHide, schedules the deferred check
// and plays "Panel Out". The deferred check switches the object off if the panel is Closed then.
//
// Before the first frame (Start): the anchored position is reset to (0, 0) unless
// saveInitialPosition; then, if nobody opened or closed the panel yet, it opens (hideOnStart off)
// or hides and switches its object off at once.
//
// Taps: a screen's buttons ignore taps while it is appearing (its "Panel In" still plays) or
// closing (TakesTaps), so that a double tap on one screen's button cannot press the button of
// the screen that opens in its place.
//
// Missing pieces do not crash: without an animator, or without a deferred-operation processor,
// the rest still happens and one line per panel says what is missing.
#pragma once

#include <string_view>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/routine/routine.h"

namespace engine {
class Animator;
}

class Panel : public engine::Behaviour {
public:
    enum class FadeMode : int { In = 0, Out = 1 };
    enum class State : int { None = 0, Opened = 1, Closed = 2 };

    /// A group of panels authored together.
    struct PanelList {
        std::vector<engine::Ref<Panel>> list;
        /// OpenPanel() on every panel, in list order.
        void OpenPanels();
        /// Fades out every panel, in list order.
        void ClosePanels();
        static void Describe(engine::TypeInfo<PanelList>& t);
    };

    static constexpr std::string_view AnimKeyPanelFadeIn = "Panel In";
    static constexpr std::string_view AnimKeyPanelFadeOut = "Panel Out";
    static constexpr std::string_view EventKeyOnPanelOpen = "EventOnPanelOpen";
    static constexpr std::string_view EventKeyOnPanelClose = "EventOnPanelClose";

    Panel();

    /// Plays "Panel In" and "Panel Out".
    engine::Ref<engine::Animator> animator;
    /// The panel shades the interface beneath it (see UpperShaded).
    bool fading = false;
    bool hideOnStart = true;
    /// Keep the authored anchored position instead of resetting it to (0, 0) at Start.
    bool saveInitialPosition = false;
    /// Raised when shown / hidden; each holds one empty handler from construction.
    engine::Event<> OnPanelShow;
    engine::Event<> OnPanelHide;

    State CurState() const { return curState; }
    /// True from a show until its "Panel In" has played to its end (never without an animator
    /// that is playing it).
    bool Appearing() const;
    /// Whether a button of this screen takes a tap: not while the screen is appearing or closing,
    /// so that a tap meant for the screen before cannot press a button coming in under the finger.
    bool TakesTaps() const { return curState != State::Closed && !Appearing(); }
    /// The last shown panel whose `fading` is set; nullptr when there is none.
    static Panel* UpperShaded();

    /// Activates the object (its screen component's OnEnable runs), then fades in.
    void OpenPanel();
    /// Fades out; the object stays active until the deferred check.
    void ClosePanel();
    /// OpenPanel() when `arg`, else ClosePanel().
    void TogglePanel(bool arg);
    /// `arg` true adds `blocker` (once); false removes it. While any is set the panel does not show.
    void SetBlock(const void* blocker, bool arg);
    /// Number of blockers set.
    int BlockerCount() const { return static_cast<int>(blockersToShow.size()); }

    static void Describe(engine::TypeInfo<Panel>& t);

protected:
    void Start() override;

private:
    void PanelFade(FadeMode fadeMode);
    void Show();
    void Hide();
    void ScheduleDeferredCheck();
    void DeferredCheck();
    void PlayAnimation(std::string_view state);
    engine::Routine WaitForBlockers();

    static std::vector<engine::Ref<Panel>>& curShowedPanels();

    State curState = State::None;
    std::vector<const void*> blockersToShow;
    bool warnedNoAnimator_ = false;
    bool warnedNoProcessor_ = false;
};
