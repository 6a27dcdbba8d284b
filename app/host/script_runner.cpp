/*
 * Plays a parsed script against a running world, one command at a time, and stops at the first
 * that does not hold. Run hands each command to Execute, which moves the pointer and runs frames
 * through the PointerDriver, or looks at the scene, the log, the stored values or the sounds
 * without running a frame. Execute returns false in two cases: an expectation failed and Fail has
 * stored the message, or the driver was refused a frame. Run tells them apart by asking the driver
 * whether it has stopped.
 */
#include "host/script_runner.h"

#include <cmath>
#include <optional>
#include <sstream>

#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/platform/input.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/framework/ui_manager.h"
#include "host/drag_object.h"
#include "host/frame_capture.h"
#include "host/sweep.h"

namespace app {
namespace {

// Game-time comparisons allow for the clock's float steps adding up.
constexpr double kTimeEpsilon = 1e-6;

// Script coordinates are kept as doubles, while the engine's vectors hold floats.
engine::Vector2 Pixel(double x, double y) {
    return {static_cast<float>(x), static_cast<float>(y)};
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

std::string FormatSeconds(double s) {
    std::ostringstream out;
    out << s;
    return out.str();
}

// An expected angle holds within this many degrees.
constexpr float kAngleTolerance = 1.0f;

// Degrees between two rotations.
float AngleBetween(const engine::Quaternion& a, const engine::Quaternion& b) {
    // For unit quaternions this product is the turn from a to b; its vector part has the length of
    // the sine of half the angle, and w is the cosine. The absolute value is needed because q and
    // -q are the same rotation, and it keeps the result between 0 and 180. At 90 degrees apart
    // both are about 0.707, atan2 gives 45 and doubling gives 90. Unlike acos, atan2 stays
    // accurate for tiny angles.
    const engine::Quaternion d = glm::conjugate(a) * b;
    const float sine = glm::length(engine::Vector3(d.x, d.y, d.z));
    return 2.0f * std::atan2(sine, std::abs(d.w)) * engine::math::kRad2Deg;
}

// Active objects named `name` in the tree under `object`.
int CountActive(engine::GameObject& object, const std::string& name) {
    // An inactive object ends the walk, so nothing below it is counted, whatever its name.
    if (!object.ActiveInHierarchy()) return 0;
    int n = object.Name() == name ? 1 : 0;
    for (engine::Transform* child : object.transform().Children())
        n += CountActive(child->gameObject(), name);
    return n;
}

}  // namespace

ScriptRunner::ScriptRunner(engine::World& world, const engine::MemoryLogSink& log, StepFn step)
    : world_(world), log_(log), driver_(world, std::move(step)) {}

// Clears the failure of an earlier run first. An empty script is Done, and quit ends the run as
// Done with the commands after it left out.
ScriptRunner::Outcome ScriptRunner::Run(const Script& script) {
    file_ = script.file;
    failure_.clear();
    for (const ScriptCommand& cmd : script.commands) {
        line_ = cmd.line;
        if (cmd.kind == CommandKind::Quit) return Outcome::Done;
        // A refused frame leaves no message of its own, so the driver's state decides whether this
        // was a stop or a failed command.
        if (!Execute(cmd)) return driver_.Stopped() ? Outcome::Stopped : Outcome::Failed;
    }
    return Outcome::Done;
}

// Uses the same form as the parser's errors, file, line and reason, and returns false so that a
// case can report and leave in one statement.
bool ScriptRunner::Fail(const ScriptCommand& cmd, const std::string& why) {
    failure_ = file_ + ": line " + std::to_string(cmd.line) + ": " + why;
    return false;
}

bool ScriptRunner::Execute(const ScriptCommand& cmd) {
    auto& input = world_.Service<engine::InputService>();
    engine::Scene& scene = world_.scene();
    switch (cmd.kind) {
        case CommandKind::Wait:
            return driver_.RunSeconds(cmd.seconds);
        case CommandKind::Frames:
            // A count of 0 runs no frame and succeeds.
            for (int i = 0; i < cmd.count; ++i)
                if (!driver_.Step()) return false;
            return true;
        case CommandKind::Tap:
            return driver_.Tap(Pixel(cmd.x, cmd.y));
        case CommandKind::TapUi: {
            engine::GameObject* go = scene.Find(cmd.name);
            if (!go) return Fail(cmd, "no active object named " + Quoted(cmd.name));
            // An object without a canvas above it has no place on the screen to tap, hence the
            // separate message.
            std::optional<engine::Vector2> centre = engine::UiScreenCenter(*go);
            if (!centre)
                return Fail(cmd, Quoted(cmd.name) + " is not an interface element (no canvas above it)");
            return driver_.Tap(*centre);
        }
        case CommandKind::Press:
            return driver_.Press(Pixel(cmd.x, cmd.y));
        case CommandKind::Move:
            // A move given 0 seconds is treated like one without S: a single event, then latched.
            if (cmd.hasSeconds && cmd.seconds > 0) return driver_.Glide(Pixel(cmd.x, cmd.y), cmd.seconds);
            return driver_.MoveTo(Pixel(cmd.x, cmd.y));
        case CommandKind::Release:
            return driver_.Release();
        case CommandKind::Taps: {
            // Taken once, so the whole series goes to the same point.
            const engine::Vector2 centre = Pixel(world_.ScreenWidth() * 0.5, world_.ScreenHeight() * 0.5);
            for (int i = 0; i < cmd.count; ++i) {
                const double start = world_.time().elapsed;
                if (!driver_.Tap(centre)) return false;
                if (i + 1 < cmd.count) {
                    // S is measured from the start of one tap to the start of the next, so the
                    // time the tap's own frames took is subtracted: with S at 0.5 and a tap
                    // lasting 0.04, 0.46 is left to wait. If the tap took longer than S, the next
                    // follows at once. Nothing is waited after the last.
                    const double left = cmd.seconds - (world_.time().elapsed - start);
                    if (left > 0 && !driver_.RunSeconds(left)) return false;
                }
            }
            return true;
        }
        case CommandKind::Key:
            // The driver has no key events, so this one goes straight to the InputService; the
            // latch then runs frames until the game has seen it.
            input.KeyDown(engine::Key::Space);
            return driver_.Latch();
        case CommandKind::UntilState: {
            // A reference, so the times and the scale read in the loop are those of the latest
            // frame.
            const engine::TimeState& t = world_.time();
            const double scaledStart = t.elapsed, realStart = t.unscaledElapsed;
            for (;;) {
                // Looked up again on each turn, as it may be null. The state is checked before the
                // time limit and before any frame, so a state already reached costs no frame, and
                // one reached on the last frame still counts.
                UIManager* ui = UIManager::Default();
                if (ui && ui->CurState() == cmd.state) return true;
                // Game time counts while the clock runs. With the scale at 0 it would never
                // advance and the loop could not end, so real time since the start is used
                // instead. The choice is made anew each turn, since the game may stop its clock
                // during the wait.
                const bool timedOut = t.timeScale > 0.0f
                                          ? t.elapsed - scaledStart >= cmd.seconds - kTimeEpsilon
                                          : t.unscaledElapsed - realStart >= cmd.seconds - kTimeEpsilon;
                if (timedOut) {
                    std::string now =
                        ui ? UIManager::StateName(ui->CurState()) : "unknown (no game state manager)";
                    return Fail(cmd, std::string("the state is still ") + now + " after " +
                                         FormatSeconds(cmd.seconds) + " s, expected " +
                                         UIManager::StateName(cmd.state));
                }
                if (!driver_.Step()) return false;
            }
        }
        case CommandKind::ExpectState: {
            UIManager* ui = UIManager::Default();
            if (!ui) return Fail(cmd, "there is no game state manager in the scene");
            if (ui->CurState() != cmd.state)
                return Fail(cmd, std::string("the state is ") + UIManager::StateName(ui->CurState()) +
                                     ", expected " + UIManager::StateName(cmd.state));
            return true;
        }
        case CommandKind::ExpectLog:
            if (!log_.Contains(cmd.text)) return Fail(cmd, "no log line contains " + Quoted(cmd.text));
            return true;
        case CommandKind::ExpectNoLog:
            // Walks the lines itself so that the message can quote the one that matched. Only what
            // has been logged up to this command is seen.
            for (const auto& l : log_.Lines())
                if (l.text.find(cmd.text) != std::string::npos)
                    return Fail(cmd, "a log line contains " + Quoted(cmd.text) + ": " + Quoted(l.text));
            return true;
        case CommandKind::ExpectPref: {
            engine::KeyValueStore& store = world_.Service<engine::PrefsService>().Store();
            const int value = store.GetInt(cmd.name);
            if (value != cmd.count) {
                // The value alone decides the result; HasKey only lets the message tell a key that
                // was never stored from one holding the wrong number.
                std::string got = store.HasKey(cmd.name) ? std::to_string(value) : "absent (reads 0)";
                return Fail(cmd, "the stored " + Quoted(cmd.name) + " is " + got + ", expected " +
                                     std::to_string(cmd.count));
            }
            return true;
        }
        case CommandKind::ExpectActive:
            if (!scene.Find(cmd.name)) return Fail(cmd, "no active object named " + Quoted(cmd.name));
            return true;
        case CommandKind::ExpectInactive:
            if (scene.Find(cmd.name)) return Fail(cmd, Quoted(cmd.name) + " is active");
            return true;
        case CommandKind::ExpectText: {
            engine::GameObject* go = scene.Find(cmd.name);
            if (!go) return Fail(cmd, "no active object named " + Quoted(cmd.name));
            engine::Text* label = go->GetComponent<engine::Text>();
            if (!label) return Fail(cmd, Quoted(cmd.name) + " has no text label");
            // The whole label must match exactly, unlike the log checks, which look for a part of
            // a line.
            if (label->GetText() != cmd.text)
                return Fail(cmd, Quoted(cmd.name) + " shows " + Quoted(label->GetText()) + ", expected " +
                                     Quoted(cmd.text));
            return true;
        }
        case CommandKind::Sweep: {
            std::string why;
            const SweepOutcome outcome = RunSweep(driver_, cmd.name, cmd.seconds, why);
            if (outcome == SweepOutcome::Failed) return Fail(cmd, why);
            // An outcome that is neither Failed nor Done returns false without a message, leaving
            // Run to ask the driver.
            return outcome == SweepOutcome::Done;
        }
        case CommandKind::DragObject: {
            std::string why;
            const DragObjectOutcome outcome = RunDragObject(driver_, cmd.name, cmd.target, cmd.seconds, why);
            if (outcome == DragObjectOutcome::Failed) return Fail(cmd, why);
            return outcome == DragObjectOutcome::Done;
        }
        case CommandKind::Screenshot: {
            std::string why;
            if (!WriteScreenshot(world_, cmd.text, &why)) return Fail(cmd, why);
            return true;
        }
        case CommandKind::ExpectAngle: {
            engine::GameObject* go = scene.Find(cmd.name);
            if (!go) return Fail(cmd, "no active object named " + Quoted(cmd.name));
            const engine::Vector3 want(static_cast<float>(cmd.x), static_cast<float>(cmd.y),
                                       static_cast<float>(cmd.z));
            // Compares whole rotations, not axis by axis, so an expected 370 degrees about one
            // axis matches an object turned by 10. The object's angles are worked out only for the
            // message.
            const float off = AngleBetween(go->transform().LocalRotation(), engine::math::Euler(want));
            if (off > kAngleTolerance) {
                const engine::Vector3 e = go->transform().LocalEulerAngles();
                const auto num = [](float v) { return FormatSeconds(static_cast<double>(v)); };
                return Fail(cmd, Quoted(cmd.name) + " is turned (" + num(e.x) + ", " + num(e.y) + ", " +
                                     num(e.z) + "), " + num(off) + " degrees from (" + FormatSeconds(cmd.x) +
                                     ", " + FormatSeconds(cmd.y) + ", " + FormatSeconds(cmd.z) + ")");
            }
            return true;
        }
        case CommandKind::ExpectCount: {
            int n = 0;
            for (engine::GameObject* root : scene.Roots()) n += CountActive(*root, cmd.name);
            // A negative maximum means no upper limit. The message follows the same cases: "at
            // least 2" without one, "2" when both limits are 2, "2 to 5" otherwise.
            if (n < cmd.count || (cmd.maxCount >= 0 && n > cmd.maxCount))
                return Fail(cmd,
                            std::to_string(n) + " active objects named " + Quoted(cmd.name) + ", expected " +
                                (cmd.maxCount < 0 ? "at least " + std::to_string(cmd.count)
                                 : cmd.maxCount == cmd.count
                                     ? std::to_string(cmd.count)
                                     : std::to_string(cmd.count) + " to " + std::to_string(cmd.maxCount)));
            return true;
        }
        case CommandKind::ExpectSound: {
            // Only a recording device knows what has started; a muted game starts nothing there.
            auto* device =
                dynamic_cast<engine::RecordingAudioDevice*>(&world_.Service<engine::AudioSystem>().Device());
            // Without a recording device the check fails, since passing would claim something this
            // run cannot know.
            if (!device) return Fail(cmd, "this run keeps no record of its sounds (a window or --audio-out)");
            // The total in the message can be called "other" starts because the count for this
            // name is zero here.
            if (device->StartCount(cmd.name) == 0)
                return Fail(cmd, "no sound named " + Quoted(cmd.name) + " has started (" +
                                     std::to_string(device->StartCount()) + " other starts)");
            return true;
        }
        case CommandKind::Frame:
            // The frame's length has to be handed over before the step that uses it. With no such
            // function set, one frame still runs and S has no effect.
            if (frameTime_) frameTime_(cmd.seconds);
            return driver_.Step();
        case CommandKind::PointerDown:
            // No frame runs for the raw events, so several can gather before the next frame
            // command, as they did when recorded.
            driver_.Down(Pixel(cmd.x, cmd.y));
            return true;
        case CommandKind::PointerMove:
            driver_.Move(Pixel(cmd.x, cmd.y));
            return true;
        case CommandKind::PointerUp:
            // The move brings the driver's own pointer to the release point, so that a later glide
            // starts from there.
            driver_.Move(Pixel(cmd.x, cmd.y));
            input.PointerUp(Pixel(cmd.x, cmd.y));
            return true;
        case CommandKind::KeyDown:
            // Unlike the key command this does not latch; the event waits for a later frame.
            input.KeyDown(engine::Key::Space);
            return true;
        case CommandKind::ScreenSize:
            world_.SetScreenSize(cmd.count, cmd.maxCount);
            return true;
        case CommandKind::Quit:
            // Run returns before it gets here; the case keeps the switch complete.
            return true;
    }
    return true;
}

}  // namespace app
