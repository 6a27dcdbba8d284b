/*
 * Runs the game's screens as a state machine whose entry and exit actions open and close panels.
 * The constructor fills statesMap with records bound to this manager, Start makes the first
 * transition, and SetCurState looks up the records and runs their actions. Changes in progress are
 * stacked in changing_, so a change requested from inside a callback can tell the one around it
 * that it stored a state, which the outer change then leaves again.
 */
#include "game/framework/ui_manager.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "game/framework/functions.h"
#include "game/ui/panel.h"

using engine::Action;

const char* UIManager::StateName(State state) {
    switch (state) {
        case State::None:
            return "None";
        case State::Start:
            return "Start";
        case State::Play:
            return "Play";
        case State::Lose:
            return "Lose";
        case State::Win:
            return "Win";
    }
    // The switch has no default, so a value cast from an unlisted integer ends up here, and the
    // log lines can append the result without a null check.
    return "?";
}

UIManager::UIManager() {
    _default.Reset(this);
    // None needs a record even though it does nothing: SetCurState refuses a target that FindState
    // cannot find.
    Functions::AddState(statesMap, static_cast<int>(State::None), Action<>([] {}), Action<int>([](int) {}));
    SetupStateStart();
    SetupStatePlay();
    SetupStateLose();
    SetupStateWin();
}

void UIManager::Describe(engine::TypeInfo<UIManager>& t) {
    t.Field("PanelStart", &UIManager::PanelStart);
    t.Field("PanelPlay", &UIManager::PanelPlay);
    t.Field("PanelLose", &UIManager::PanelLose);
    t.Field("PanelWin", &UIManager::PanelWin);
}

void UIManager::Awake() {
    _audioSource.Reset(GetComponent<engine::AudioSource>());
}

// curState is None at first, so this write is a real transition: None's empty exit runs and
// PanelStart opens.
void UIManager::Start() {
    SetCurState(State::Start);
}

// The pointer leads into a std::map entry, which stays in place while other ids are added;
// SetCurState relies on this when it uses its target after running an exit action.
StateDefault<>* UIManager::FindState(State state) {
    auto it = statesMap.find(static_cast<int>(state));
    return it == statesMap.end() ? nullptr : &it->second;
}

// Example: None to Start is running and a handler of PanelStart requests Play. The inner call
// skips None's exit, opens PanelPlay, stores Play and flags the outer entry. The outer call then
// runs Play's exit with Start's id, which closes PanelPlay, and stores Start.
void UIManager::SetCurState(State value) {
    if (value == curState) {
        // While Start to Play is running, curState is still Start, so a callback asking for Start
        // lands here and Play goes ahead.
        if (!changing_.empty() && changing_.back().to != value)
            engine::Log::Warning(std::string("UIManager: the change back to ") + StateName(value) +
                                 " requested while changing to " + StateName(changing_.back().to) +
                                 " is ignored; " + StateName(changing_.back().to) + " wins");
        return;
    }
    // All levels are searched, not just the innermost: if B's callback requests C and C's requests
    // B, the second B stops here instead of recursing without end.
    for (const Change& c : changing_)
        if (c.to == value) return;  // already on its way there
    StateDefault<>* target = FindState(value);
    if (!target) return;
    if (!target->Condition(static_cast<int>(curState))) return;

    const State from = curState;
    // A state is left once: an outer change already leaving it has run (or is running) its exit.
    bool alreadyLeft = false;
    for (const Change& c : changing_) alreadyLeft = alreadyLeft || c.from == from;

    // An index rather than a reference, because a nested change pushes onto the same vector and
    // may reallocate it.
    const std::size_t mine = changing_.size();
    changing_.push_back({from, value, false});
    // Removes the entry on every exit, an exception from a callback included; a leftover entry
    // would block later requests for the same target.
    struct Pop {
        std::vector<Change>& v;
        std::size_t size;
        ~Pop() { v.resize(size); }
    } pop{changing_, mine};

    // Copies: a callback may change the records.
    if (!alreadyLeft)
        if (StateDefault<>* leaving = FindState(from)) {
            Action<int> onEnd = leaving->OnEnd;
            onEnd(static_cast<int>(value));
        }
    {
        Action<> onStart = target->OnStart;
        onStart();
    }
    // A change made inside the callbacks entered another state: leave it, so that this target
    // wins with only its own panel open. Leaving it may enter yet another one: repeat.
    while (changing_[mine].innerEntered) {
        // Cleared before the exit action runs, because that action may start another change that
        // sets it again; the loop then makes one more pass.
        changing_[mine].innerEntered = false;
        const State entered = curState;
        engine::Log::Warning(std::string("UIManager: ") + StateName(entered) +
                             " was entered while changing to " + StateName(value) +
                             "; it is left again and " + StateName(value) + " wins");
        // Marks the entered state as already being left, so a change requested from its exit
        // action does not run that exit twice.
        changing_[mine].from = entered;
        if (StateDefault<>* inner = FindState(entered)) {
            Action<int> onEnd = inner->OnEnd;
            onEnd(static_cast<int>(value));
        }
    }
    curState = value;
    // Telling only the direct parent is enough, since the parent tells its own parent when it
    // stores its target.
    if (mine > 0) changing_[mine - 1].innerEntered = true;
}

void UIManager::Click() {
    if (engine::AudioSource* source = _audioSource.Get()) source->Play();
}

void UIManager::ExitGame() {
    if (engine::World* world = engine::World::Current()) world->Quit();
}

// Meant for elements without a canvas of their own: the false case destroys whichever canvas
// GetComponent returns.
void UIManager::SetHighlightUIElement(engine::GameObject* go, bool arg) {
    if (!go) return;
    if (arg) {
        engine::Canvas* canvas = go->AddComponent<engine::Canvas>();
        canvas->SetOverrideSorting(true);
        canvas->SetSortingOrder(1);
    } else if (engine::Canvas* canvas = go->GetComponent<engine::Canvas>()) {
        engine::Destroy(canvas);
    }
}

// --- states ---

void UIManager::SetupStateStart() {
    // The actions hold this manager's address, which works because the records live in its own
    // statesMap.
    Functions::AddState(statesMap, static_cast<int>(State::Start),
                        Action<>::Bind(this, &UIManager::StateStartOnStart),
                        Action<int>::Bind(this, &UIManager::StateStartOnEnd));
}
void UIManager::SetupStatePlay() {
    Functions::AddState(statesMap, static_cast<int>(State::Play),
                        Action<>::Bind(this, &UIManager::StatePlayOnStart),
                        Action<int>::Bind(this, &UIManager::StatePlayOnEnd));
}
void UIManager::SetupStateLose() {
    Functions::AddState(statesMap, static_cast<int>(State::Lose),
                        Action<>::Bind(this, &UIManager::StateLoseOnStart),
                        Action<int>::Bind(this, &UIManager::StateLoseOnEnd));
}
void UIManager::SetupStateWin() {
    Functions::AddState(statesMap, static_cast<int>(State::Win),
                        Action<>::Bind(this, &UIManager::StateWinOnStart),
                        Action<int>::Bind(this, &UIManager::StateWinOnEnd));
}

void UIManager::StateStartOnStart() {
    OpenPanel(PanelStart, "PanelStart");
}
void UIManager::StateStartOnEnd(int) {
    ClosePanel(PanelStart, "PanelStart");
}
void UIManager::StatePlayOnStart() {
    OpenPanel(PanelPlay, "PanelPlay");
}
void UIManager::StatePlayOnEnd(int) {
    ClosePanel(PanelPlay, "PanelPlay");
}
void UIManager::StateLoseOnStart() {
    OpenPanel(PanelLose, "PanelLose");
}
void UIManager::StateLoseOnEnd(int) {
    ClosePanel(PanelLose, "PanelLose");
}
void UIManager::StateWinOnStart() {
    OpenPanel(PanelWin, "PanelWin");
}
void UIManager::StateWinOnEnd(int) {
    ClosePanel(PanelWin, "PanelWin");
}

// A missing panel does not stop the transition: the state is still entered, and name serves the
// log line only.
void UIManager::OpenPanel(const engine::Ref<Panel>& panel, const char* name) {
    if (Panel* p = panel.Get())
        p->OpenPanel();
    else
        engine::Log::Warning(std::string("UIManager: ") + name + " is not set; there is no panel to open");
}

void UIManager::ClosePanel(const engine::Ref<Panel>& panel, const char* name) {
    if (Panel* p = panel.Get())
        p->ClosePanel();
    else
        engine::Log::Warning(std::string("UIManager: ") + name + " is not set; there is no panel to close");
}
