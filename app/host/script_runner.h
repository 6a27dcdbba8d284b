// app/host/script_runner.h — runs a parsed automation script against a running world.
//
// The runner drives the game the way a person would: pointer and key commands feed the world's
// InputService (screen pixels from the bottom-left) and then run frames until the events have
// reached the frame state, so the next command sees their effect; a tap is therefore two frames
// (press, then release), a press or a release one. Waiting commands run frames on the host's
// clock. Expectations read the game as it is between two frames: the game state
// (UIManager::Default()->CurState()), the log lines captured so far (a MemoryLogSink the host
// installed before the scene was loaded), the key-value store, the active objects and text labels
// of the scene (found by name or '/'-path, as Scene::Find does). `screenshot FILE` draws the
// screen as it is between two frames and writes it as PNG (host/frame_capture.h; a headless world
// gets the headless renderer then); one that cannot be taken or written fails like an expectation.
//
// Frames are run by the host's step function, which says false when no frame may run any more
// (the game quit, a signal arrived, --frames was reached): the script then stops where it is.
// Every gesture and wait goes through one PointerDriver (host/pointer_driver.h), so durations
// are game time at any frame rate.
#pragma once

#include <functional>
#include <string>

#include "host/pointer_driver.h"
#include "host/script.h"

namespace engine {
class World;
class MemoryLogSink;
}  // namespace engine

namespace app {

class ScriptRunner {
public:
    /// Runs one frame; false when the run must stop instead (no frame was run).
    using StepFn = std::function<bool()>;

    enum class Outcome {
        Done,     // every command ran and held, or `quit`
        Failed,   // an expectation failed: Failure() says where and why
        Stopped,  // the step function refused a frame before the script ended
    };

    ScriptRunner(engine::World& world, const engine::MemoryLogSink& log, StepFn step);

    Outcome Run(const Script& script);
    /// How `frame S` sets the time of the frame it runs (the headless clock's next frame); without
    /// it `frame` runs a frame of the host's own time.
    void SetFrameTimeHook(std::function<void(double)> hook) { frameTime_ = std::move(hook); }
    /// "<file>: line N: why" after a failure.
    const std::string& Failure() const { return failure_; }
    /// The line of the command running when the run stopped or failed (0 before any).
    int Line() const { return line_; }

private:
    bool Execute(const ScriptCommand& cmd);
    bool Fail(const ScriptCommand& cmd, const std::string& why);

    engine::World& world_;
    const engine::MemoryLogSink& log_;
    PointerDriver driver_;
    std::function<void(double)> frameTime_;
    std::string file_;
    std::string failure_;
    int line_ = 0;
};

}  // namespace app
