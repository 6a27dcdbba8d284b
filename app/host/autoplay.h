// app/host/autoplay.h — the built-in player (--autoplay [N]): plays level after level by itself.
//
// The player works through the same pointer path as a person and as the automation scripts: it
// feeds the world's InputService (screen pixels from the bottom-left) and runs frames through the
// host's step function, both by one PointerDriver (host/pointer_driver.h), so that its gestures
// and pauses are game time whatever the frame rate. It reads the game state between frames and acts on what
// it finds, so it copes with whatever happened meanwhile (a level replaced under it, a state changed by
// someone else):
//   Start  after the start screen has been open a moment, tap `PanelStart/StartButton`;
//   Play   play the level's kind until its victory (below), now and then pressing the play
//          screen's `PanelPlay/NextButton` when it appears (always, once the level has taken
//          longer than the player's patience); once the victory has begun (the level no longer
//          played) wait for the win screen;
//   Win    after a moment, tap `PanelWin/NextButton`: a level is done when the stored counter
//          went up;
//   Lose   tap `PanelLose/RestartButton`.
// What to do depends on the stage controller of the level: on a shoeing stage, carry the
// `Horseshoe` onto its `HorseshoeGhost` as the script command drag-object does, then tap until
// won (the hammer strikes at each press); on a hoof stage, sweep the stage's current tool over the
// `Hoof` as the script command sweep does (spatula, then grinder); on a washing stage, sweep the
// sponge, then the tube, over the `Horse`. A level without a stage controller, or with one the
// player does not know, cannot be played: the run fails at once, naming it.
//
// A level that does not reach its win screen within LevelTimeout seconds of game time from its
// creation (or four times that in real time, should the game's clock be slowed) fails the run,
// naming the level, its entry and what the player last tried. The player's own choices (when to
// press the next button, pauses) come from a generator of its own, seeded by the settings, so
// they do not change the game's random sequence.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/tools/i_draggable.h"
#include "host/pointer_driver.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace app {

struct AutoplaySettings {
    /// Levels to complete; negative: go on until the step function refuses a frame.
    int levels = -1;
    /// Seeds the player's own choices.
    std::uint64_t seed = 1;
    /// Game seconds a level may take from its creation to its win screen.
    double levelTimeout = 240.0;
    /// Chance (0..1) to press the play screen's next button each time it appears.
    double nextButtonChance = 0.35;
    /// Game seconds into a level after which the next button is pressed whenever it is shown.
    double patience = 120.0;
    /// Game seconds a screen is left open before its button is pressed.
    double screenPause = 0.4;
};

class Autoplayer {
public:
    /// Runs one frame; false when the run must stop instead (no frame was run).
    using StepFn = std::function<bool()>;

    enum class Outcome {
        Done,     // the levels asked for were completed
        Failed,   // a level could not be played or won in time: Failure() says which and why
        Stopped,  // the step function refused a frame first
    };

    Autoplayer(engine::World& world, StepFn step, AutoplaySettings settings);

    Outcome Run();
    /// "autoplay: level N (entry I, template): why" after a failure.
    const std::string& Failure() const { return failure_; }
    /// Levels completed so far (win screen's next button pressed and the counter raised).
    int LevelsDone() const { return levelsDone_; }

    /// Screen pixels the pointer was last fed at.
    engine::Vector2 Pointer() const { return driver_.Pointer(); }

private:
    enum class Kind { None, Hoof, Horse, Shoe };

    bool Step() { return driver_.Step(); }
    /// Taps the centre of the interface element `path`; false (and `why_` set) when it is not
    /// shown. Stopped runs report through the driver.
    bool TapUi(const char* path);
    /// Frames while `state` lasts, for at most the time a pressed button takes to act.
    bool AwaitButton(int state);

    bool OnStart();
    bool OnPlay();
    bool OnWin();
    bool OnLose();

    /// One stretch of play for the level's kind (a few seconds at most).
    bool PlayStretch(Kind kind);
    /// The shoe onto its outline while it is not fitted, then taps for the hammer.
    bool PlayShoe();
    /// Presses the play screen's next button once per appearance, by chance.
    bool MaybePressNext();
    Kind LevelKind() const;
    /// Fails the run when the current level has taken too long.
    bool CheckTimeout();
    bool Fail(const std::string& why);
    std::string LevelName() const;
    /// Notices a new level instance and restarts its clock.
    void TrackLevel();

    engine::World& world_;
    PointerDriver driver_;
    AutoplaySettings settings_;
    std::mt19937_64 choices_;
    std::string failure_;
    std::string why_;  // what the player last tried and why it did not work (for a timeout)
    int levelsDone_ = 0;

    engine::Ref<engine::GameObject> level_;  // the level instance being played
    bool levelTracked_ = false;
    double levelStart_ = 0.0, levelStartReal_ = 0.0;
    engine::Ref<engine::GameObject> nextSeen_;  // the next button shown last, already decided on
    double stateSince_ = 0.0;
    std::optional<double> shoeReadySince_;  // game time the shoe became draggable
    // How far the zigzag over the level's hoof or horse has run with `sweepTool_`: the player's
    // sweeps are often cut short (a lifted finger, a change of the clock), and each one goes on
    // where the last left off, so that short sweeps still reach the whole object.
    DraggableRef sweepTool_;
    double sweepTime_ = 0.0;
    int lastState_ = -1;
    std::string wonName_;  // the level whose win screen is shown (named before NEXT replaces it)
};

struct Options;

/// Runs the built-in player as --autoplay asks on a world whose scene is loaded, through the
/// host's `step`; returns the exit status: 0 when the levels are done or the run was stopped
/// (`whyStopped` says by what, for the line printed then), 1 when a level was not won.
int RunAutoplay(engine::World& world, const Options& options, const Autoplayer::StepFn& step,
                const std::function<std::string()>& whyStopped);

}  // namespace app
