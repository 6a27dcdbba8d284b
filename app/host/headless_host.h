// app/host/headless_host.h — runs the game without a window on the virtual clock.
//
// Every frame is exactly 1/60 s of game time (1/N s with --fps N; frame times drawn from the seed
// with --jitter), so a headless run replays identically for a seed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/options.h"
#include "host/script.h"
#include "host/session_recorder.h"

namespace engine {
class AssetDatabase;
class MemoryLogSink;
class World;
}  // namespace engine

namespace app {

class FrameClock;
/// The headless clock --fps and --jitter ask for (1/60 s frames without them).
FrameClock MakeFrameClock(const Options& options);

/// Runs the program as `options` ask; returns the process exit status (0 done, 2 bad input).
int RunHeadless(const Options& options);

/// The content root: --content, else $STABLEHAND_CONTENT, else the source tree's content folder.
std::string ResolveContentDir(const Options& options);

/// The world's asset database with every engine, game and generated content type registered and the
/// content root set: the one place both hosts make content loadable.
engine::AssetDatabase& PrepareAssets(engine::World& world, const Options& options);

// --- what both hosts do around a run ---

/// The run's script and the capture of the log its expectations read; the capture is removed
/// with this object, however the run ends.
struct ScriptRun {
    Script script;
    std::shared_ptr<engine::MemoryLogSink> log;  // only with a script
    unsigned long long seed = 1;                 // the game's random seed (--seed, or one drawn for --record)
    SessionRecorder recorder;                    // open with --record
    ScriptRun() = default;
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;
    ~ScriptRun();
};

/// Before the world: reads --script (a malformed one stops the program before anything is
/// loaded or run: its error on stderr and false, exit status 2), seeds the random generator
/// (--seed), and captures the log for the script from the first line the scene writes.
bool BeginRun(const Options& options, ScriptRun& run);

/// With --record, once the world has its screen and data directory and before the scene loads:
/// opens the recording (false and the error reported when it cannot be written, exit status 2).
bool BeginRecording(engine::World& world, const Options& options, ScriptRun& run);
/// After the scene loaded: notes the level the recording starts on.
void NoteRecordingStart(ScriptRun& run);

/// SIGINT and SIGTERM from now on ask the run to stop (StopRequested), which ends it through
/// the application-quit path. Installed before the content loads, so that a stop during a slow
/// load still ends the run cleanly once the scene is up.
void CatchStopSignals();
bool StopRequested();

/// --audio-out: the run's sound mix, captured from the scene's loading on (see audio_capture.h).
/// Start installs the capture when asked for (false, after one error line, when it cannot be
/// made); Finish writes the file at the end (false, after one error line, when it cannot).
class AudioOut {
public:
    AudioOut();
    ~AudioOut();
    bool Start(engine::World& world, const Options& options);
    bool Finish(const Options& options);
    bool Active() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// A start-up error: one line, on the console even when the log is quiet.
void ReportError(const Options& options, const std::string& line);

/// The run itself, a frame per `step` (false: the run is over): the built-in player with
/// --autoplay, else `run`'s script, else frames until `step` ends them. Returns the exit status
/// (1 when a script expectation failed or the player failed, said on stderr); a player or
/// script cut short says by what (`why`).
/// `frameTime`, when given, sets the time of the next frame (a script's `frame S`).
int RunFrames(engine::World& world, const Options& options, const ScriptRun& run,
              const std::function<bool()>& step, const std::function<std::string()>& why,
              const std::function<void(double)>& frameTime = {});

}  // namespace app
