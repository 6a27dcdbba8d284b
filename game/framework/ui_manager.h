// game/framework/ui_manager.h — the game state manager: the one state machine of the screens.
//
// The states are the screens: None, Start, Play, Lose, Win. Entering a state opens its panel and
// leaving it closes the panel (ui/panel.h). Other parts drive the game by writing
// UIManager::Default()->SetCurState(...). A write performs the transition at once:
//   1. the current state again, or an unregistered id: nothing happens;
//   2. the target's condition is asked with the current id; false: nothing happens;
//   3. the current state's exit action runs with the target id, then the target's entry action;
//   4. the current state becomes the target.
// While both callbacks run, CurState() still reads the state being left.
//
// A change requested from inside a callback (a panel's show handler, say) runs to completion at
// once, and then the outer change sets its own target: the outer target wins. So that no panel
// is left open for a state that is not current, the state entered by the inner change is left
// again (its exit action runs) before the outer target is stored, the state being left by the
// outer change is not left a second time, and one log line names what happened.
//
// The manager registers itself as Default in its constructor; nothing clears it, but it is a
// weak reference, so Default() reads nullptr once the manager is destroyed. At Awake it takes the
// audio source on its own object (the click sound); at Start it enters Start.
#pragma once

#include <span>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/framework/state_default.h"

class Panel;
namespace engine {
class AudioSource;
}

class UIManager : public engine::Behaviour {
public:
    enum class State : int { None = 0, Start = 1, Play = 2, Lose = 3, Win = 4 };
    friend std::span<const engine::EnumName> EnumNames(State) {
        static constexpr engine::EnumName names[] = {
            {"None", 0}, {"Start", 1}, {"Play", 2}, {"Lose", 3}, {"Win", 4}};
        return names;
    }
    /// "None", "Start", "Play", "Lose", "Win"; "?" for another value.
    static const char* StateName(State state);

    UIManager();

    /// The most recently constructed manager; nullptr once it is destroyed.
    static UIManager* Default() { return _default.Get(); }

    /// The panel of each screen, set in the scene. Read when a state is entered or left.
    engine::Ref<Panel> PanelStart;
    engine::Ref<Panel> PanelPlay;
    engine::Ref<Panel> PanelLose;
    engine::Ref<Panel> PanelWin;

    State CurState() const { return curState; }
    /// Performs a transition (see the file comment).
    void SetCurState(State value);

    /// Plays the click sound from its beginning; nothing without an audio source.
    void Click();
    /// Asks the application to quit (the application-quit path of the world).
    void ExitGame();
    /// true: adds a canvas with override sorting, order 1, to `go` so it draws above the rest of
    /// the interface; false: destroys that canvas at the end of the frame.
    void SetHighlightUIElement(engine::GameObject* go, bool arg);

    /// The record of a registered state (its condition can be changed); nullptr when absent.
    StateDefault<>* FindState(State state);

    static void Describe(engine::TypeInfo<UIManager>& t);

protected:
    void Awake() override;
    void Start() override;

private:
    void SetupStateStart();
    void SetupStatePlay();
    void SetupStateLose();
    void SetupStateWin();
    void StateStartOnStart();
    void StateStartOnEnd(int stateTo);
    void StatePlayOnStart();
    void StatePlayOnEnd(int stateTo);
    void StateLoseOnStart();
    void StateLoseOnEnd(int stateTo);
    void StateWinOnStart();
    void StateWinOnEnd(int stateTo);
    void OpenPanel(const engine::Ref<Panel>& panel, const char* name);
    void ClosePanel(const engine::Ref<Panel>& panel, const char* name);

    static inline engine::Ref<UIManager> _default;

    engine::Ref<engine::AudioSource> _audioSource;
    State curState = State::None;
    StatesMap statesMap;

    // Transitions in progress, outermost first (see the file comment).
    struct Change {
        State from;         // the state this change leaves (has left)
        State to;           // its target
        bool innerEntered;  // a change inside its callbacks stored a state
    };
    std::vector<Change> changing_;
};
