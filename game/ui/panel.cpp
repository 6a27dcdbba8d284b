/*
 * Drives a panel through None, Opened and Closed. The public open, close and toggle calls, and the
 * waiting routine, go through PanelFade, which drops a request for the state already held; Show
 * and Hide then update the shared list of shown panels, set the state, raise the event, queue the
 * delayed check and start the animation. That shared list belongs to all panels together and keeps
 * the order of showing, so its end is the topmost one. Switching the object off is left to the
 * delayed check, which decides from the state it finds when it runs.
 */
#include "game/ui/panel.h"

#include <algorithm>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/routine/scheduler.h"
#include "engine/ui/rect_transform.h"
#include "game/framework/processor_deferred_operation.h"

using engine::Ref;

// The list is built on the first call, so it is ready whichever panel asks first.
std::vector<Ref<Panel>>& Panel::curShowedPanels() {
    static std::vector<Ref<Panel>> panels;
    return panels;
}

Panel::Panel() {
    OnPanelShow.Add(engine::Action<>([] {}));
    OnPanelHide.Add(engine::Action<>([] {}));
}

void Panel::Describe(engine::TypeInfo<Panel>& t) {
    t.Field("animator", &Panel::animator);
    t.Field("fading", &Panel::fading);
    t.Field("hideOnStart", &Panel::hideOnStart);
    t.Field("saveInitialPosition", &Panel::saveInitialPosition);
}

void Panel::PanelList::Describe(engine::TypeInfo<PanelList>& t) {
    t.Field("list", &PanelList::list);
}

void Panel::PanelList::OpenPanels() {
    // Works on a copy, because opening a panel raises OnPanelShow and a handler may change the
    // list while the loop runs.
    const std::vector<Ref<Panel>> panels = list;
    for (const Ref<Panel>& p : panels)
        if (p) p->OpenPanel();
}

void Panel::PanelList::ClosePanels() {
    const std::vector<Ref<Panel>> panels = list;
    for (const Ref<Panel>& p : panels)
        if (p) p->PanelFade(FadeMode::Out);
}

Panel* Panel::UpperShaded() {
    std::vector<Ref<Panel>>& shown = curShowedPanels();
    // A panel destroyed while shown leaves a dead entry behind: drop those.
    shown.erase(std::remove_if(shown.begin(), shown.end(), [](const Ref<Panel>& p) { return !p; }),
                shown.end());
    // Walks from the newest entry back: with A (fading) shown first and B (not fading) after it, B
    // is passed over and A is returned.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if ((*it)->fading) return it->Get();
    return nullptr;
}

bool Panel::Appearing() const {
    if (curState != State::Opened) return false;
    const engine::Animator* a = animator.Get();
    // An animator that does not run would never finish the show: then the screen is simply shown.
    if (!a || !a->IsActiveAndEnabled() || !a->IsInState(AnimKeyPanelFadeIn)) return false;
    return a->NormalizedTime() < 1.0f;
}

void Panel::OpenPanel() {
    // Activation has to come first: a blocked Show can start its waiting routine only on an object
    // that is active in the hierarchy.
    gameObject().SetActive(true);
    PanelFade(FadeMode::In);
}

void Panel::ClosePanel() {
    PanelFade(FadeMode::Out);
}

void Panel::TogglePanel(bool arg) {
    if (arg)
        OpenPanel();
    else
        ClosePanel();
}

// Blockers form a set compared by address and never dereferenced. Adding the same one twice still
// takes a single removal to lift it. They are consulted only in Show, so adding one to an opened
// panel does not hide it.
void Panel::SetBlock(const void* blocker, bool arg) {
    auto it = std::find(blockersToShow.begin(), blockersToShow.end(), blocker);
    if (arg) {
        if (it == blockersToShow.end()) blockersToShow.push_back(blocker);
    } else if (it != blockersToShow.end()) {
        blockersToShow.erase(it);
    }
}

void Panel::PanelFade(FadeMode fadeMode) {
    if (fadeMode == FadeMode::In) {
        // This guard keeps a panel from entering the shown list twice when it is opened again
        // while Opened.
        if (curState != State::Opened) Show();
    } else {
        if (curState != State::Closed) Hide();
    }
}

void Panel::Show() {
    if (!blockersToShow.empty()) {
        if (gameObject().ActiveInHierarchy())
            engine::StartRoutine(*this, WaitForBlockers());
        else
            engine::Log::Warning("Panel: " + gameObject().Name() +
                                 " is blocked and its object is inactive; it shows when opened again");
        return;
    }
    curShowedPanels().emplace_back(this);
    transform().SetAsLastSibling();
    // The state changes before the event is raised, so a handler reading CurState sees Opened, and
    // one that calls OpenPanel again does not recurse into Show.
    curState = State::Opened;
    OnPanelShow.Invoke();
    ScheduleDeferredCheck();
    PlayAnimation(AnimKeyPanelFadeIn);
}

void Panel::Hide() {
    std::vector<Ref<Panel>>& shown = curShowedPanels();
    auto it =
        std::find_if(shown.begin(), shown.end(), [this](const Ref<Panel>& p) { return p.Get() == this; });
    // A panel hidden straight from None was never listed, so finding no entry is a normal case.
    if (it != shown.end()) shown.erase(it);
    curState = State::Closed;
    OnPanelHide.Invoke();
    ScheduleDeferredCheck();
    PlayAnimation(AnimKeyPanelFadeOut);
}

engine::Routine Panel::WaitForBlockers() {
    while (!blockersToShow.empty()) co_await engine::NextFrame();
    // Goes through PanelFade so that nothing happens if the panel was opened during the wait, as
    // when two blocked opens each left a routine running.
    PanelFade(FadeMode::In);
}

void Panel::ScheduleDeferredCheck() {
    if (ProcessorDeferredOperation* processor = ProcessorDeferredOperation::Default()) {
        processor->Add(engine::Action<>::Bind(this, &Panel::DeferredCheck), true, false, 1.0f);
    } else if (!warnedNoProcessor_) {
        warnedNoProcessor_ = true;
        engine::Log::Warning("Panel: " + gameObject().Name() +
                             " finds no ProcessorDeferredOperation; it stays active after hiding");
    }
}

// The state is read now and not when the check was queued: a panel hidden at 0 s and shown again
// at 0.4 s is Opened at 1 s and stays active.
void Panel::DeferredCheck() {
    if (curState == State::Closed) gameObject().SetActive(false);
}

void Panel::PlayAnimation(std::string_view state) {
    if (engine::Animator* a = animator.Get()) {
        a->Play(state);
    } else if (!warnedNoAnimator_) {
        warnedNoAnimator_ = true;
        engine::Log::Warning("Panel: " + gameObject().Name() +
                             " has no animator; it shows and hides without animation");
    }
}

void Panel::Start() {
    if (!saveInitialPosition)
        if (auto* rect = GetComponent<engine::RectTransform>())
            rect->SetAnchoredPosition(engine::Vector2(0.0f, 0.0f));
    // An OpenPanel or ClosePanel call made before Start has already set the state and wins over
    // hideOnStart; the position reset above applies either way.
    if (curState != State::None) return;
    if (!hideOnStart) {
        OpenPanel();
    } else {
        // From None this runs the full Hide, so OnPanelHide is raised although the panel was never
        // shown. The object goes off in the same call, without waiting for the delayed check.
        PanelFade(FadeMode::Out);
        gameObject().SetActive(false);
    }
}
