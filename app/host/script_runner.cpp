#include "host/script_runner.h"

#include <cmath>
#include <optional>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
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

engine::Vector2 Pixel(double x, double y) { return {static_cast<float>(x), static_cast<float>(y)}; }

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string FormatSeconds(double s) {
    std::ostringstream out;
    out << s;
    return out.str();
}

}  // namespace

ScriptRunner::ScriptRunner(engine::World& world, const engine::MemoryLogSink& log, StepFn step, double frameSeconds)
    : world_(world), log_(log), step_(std::move(step)), frameSeconds_(frameSeconds > 0 ? frameSeconds : 1.0 / 60.0) {
    engine::Vector2 p = world_.Service<engine::InputService>().Position();
    pointerX_ = static_cast<double>(p.x);
    pointerY_ = static_cast<double>(p.y);
}

ScriptRunner::Outcome ScriptRunner::Run(const Script& script) {
    file_ = script.file;
    failure_.clear();
    stopped_ = false;
    for (const ScriptCommand& cmd : script.commands) {
        line_ = cmd.line;
        if (cmd.kind == CommandKind::Quit) return Outcome::Done;
        if (!Execute(cmd)) return stopped_ ? Outcome::Stopped : Outcome::Failed;
    }
    return Outcome::Done;
}

bool ScriptRunner::Fail(const ScriptCommand& cmd, const std::string& why) {
    failure_ = file_ + ": line " + std::to_string(cmd.line) + ": " + why;
    return false;
}

bool ScriptRunner::Step() {
    if (stopped_) return false;
    if (!step_()) {
        stopped_ = true;
        return false;
    }
    return true;
}

bool ScriptRunner::StepUntilLatched() {
    auto& input = world_.Service<engine::InputService>();
    do {
        if (!Step()) return false;
    } while (input.PendingEvents() > 0);
    return true;
}

bool ScriptRunner::RunSeconds(double seconds) {
    const engine::TimeState& t = world_.time();
    const double scaledStart = t.elapsed;
    const double realStart = t.unscaledElapsed;
    while (t.elapsed - scaledStart < seconds - kTimeEpsilon) {
        // A stopped clock (time scale 0) would never get there: real time bounds the wait then.
        if (t.timeScale <= 0.0f && t.unscaledElapsed - realStart >= seconds - kTimeEpsilon) break;
        if (!Step()) return false;
    }
    return true;
}

bool ScriptRunner::Tap(double x, double y) {
    auto& input = world_.Service<engine::InputService>();
    pointerX_ = x;
    pointerY_ = y;
    input.PointerDown(Pixel(x, y));
    input.PointerUp(Pixel(x, y));
    return StepUntilLatched();
}

bool ScriptRunner::Execute(const ScriptCommand& cmd) {
    auto& input = world_.Service<engine::InputService>();
    engine::Scene& scene = world_.scene();
    switch (cmd.kind) {
        case CommandKind::Wait:
            return RunSeconds(cmd.seconds);
        case CommandKind::Frames:
            for (int i = 0; i < cmd.count; ++i)
                if (!Step()) return false;
            return true;
        case CommandKind::Tap:
            return Tap(cmd.x, cmd.y);
        case CommandKind::TapUi: {
            engine::GameObject* go = scene.Find(cmd.name);
            if (!go) return Fail(cmd, "no active object named " + Quoted(cmd.name));
            std::optional<engine::Vector2> centre = engine::UiScreenCenter(*go);
            if (!centre) return Fail(cmd, Quoted(cmd.name) + " is not an interface element (no canvas above it)");
            return Tap(static_cast<double>(centre->x), static_cast<double>(centre->y));
        }
        case CommandKind::Press:
            pointerX_ = cmd.x;
            pointerY_ = cmd.y;
            input.PointerDown(Pixel(cmd.x, cmd.y));
            return StepUntilLatched();
        case CommandKind::Move: {
            const double fromX = pointerX_, fromY = pointerY_;
            int frames = 1;
            if (cmd.hasSeconds && cmd.seconds > 0)
                frames = static_cast<int>(std::ceil(cmd.seconds / frameSeconds_ - kTimeEpsilon));
            if (frames < 1) frames = 1;
            for (int i = 1; i <= frames; ++i) {
                const double f = static_cast<double>(i) / frames;
                pointerX_ = fromX + (cmd.x - fromX) * f;
                pointerY_ = fromY + (cmd.y - fromY) * f;
                input.PointerMove(Pixel(pointerX_, pointerY_));
                if (!StepUntilLatched()) return false;
            }
            return true;
        }
        case CommandKind::Release:
            input.PointerUp(Pixel(pointerX_, pointerY_));
            return StepUntilLatched();
        case CommandKind::Taps: {
            const double cx = world_.ScreenWidth() * 0.5, cy = world_.ScreenHeight() * 0.5;
            for (int i = 0; i < cmd.count; ++i) {
                const double start = world_.time().elapsed;
                if (!Tap(cx, cy)) return false;
                if (i + 1 < cmd.count) {
                    const double left = cmd.seconds - (world_.time().elapsed - start);
                    if (left > 0 && !RunSeconds(left)) return false;
                }
            }
            return true;
        }
        case CommandKind::Key:
            input.KeyDown(engine::Key::Space);
            return StepUntilLatched();
        case CommandKind::UntilState: {
            const engine::TimeState& t = world_.time();
            const double scaledStart = t.elapsed, realStart = t.unscaledElapsed;
            for (;;) {
                UIManager* ui = UIManager::Default();
                if (ui && ui->CurState() == cmd.state) return true;
                const bool timedOut = t.timeScale > 0.0f ? t.elapsed - scaledStart >= cmd.seconds - kTimeEpsilon
                                                         : t.unscaledElapsed - realStart >= cmd.seconds - kTimeEpsilon;
                if (timedOut) {
                    std::string now = ui ? UIManager::StateName(ui->CurState()) : "unknown (no game state manager)";
                    return Fail(cmd, std::string("the state is still ") + now + " after " + FormatSeconds(cmd.seconds) +
                                         " s, expected " + UIManager::StateName(cmd.state));
                }
                if (!Step()) return false;
            }
        }
        case CommandKind::ExpectState: {
            UIManager* ui = UIManager::Default();
            if (!ui) return Fail(cmd, "there is no game state manager in the scene");
            if (ui->CurState() != cmd.state)
                return Fail(cmd, std::string("the state is ") + UIManager::StateName(ui->CurState()) + ", expected " +
                                     UIManager::StateName(cmd.state));
            return true;
        }
        case CommandKind::ExpectLog:
            if (!log_.Contains(cmd.text)) return Fail(cmd, "no log line contains " + Quoted(cmd.text));
            return true;
        case CommandKind::ExpectNoLog:
            for (const auto& l : log_.Lines())
                if (l.text.find(cmd.text) != std::string::npos)
                    return Fail(cmd, "a log line contains " + Quoted(cmd.text) + ": " + Quoted(l.text));
            return true;
        case CommandKind::ExpectPref: {
            engine::KeyValueStore& store = world_.Service<engine::PrefsService>().Store();
            const int value = store.GetInt(cmd.name);
            if (value != cmd.count) {
                std::string got = store.HasKey(cmd.name) ? std::to_string(value) : "absent (reads 0)";
                return Fail(cmd, "the stored " + Quoted(cmd.name) + " is " + got + ", expected " + std::to_string(cmd.count));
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
            if (label->GetText() != cmd.text)
                return Fail(cmd, Quoted(cmd.name) + " shows " + Quoted(label->GetText()) + ", expected " + Quoted(cmd.text));
            return true;
        }
        case CommandKind::Sweep: {
            engine::Vector2 pointer = Pixel(pointerX_, pointerY_);
            std::string why;
            const SweepOutcome outcome = RunSweep(world_, cmd.name, cmd.seconds, [this] { return Step(); }, pointer, why);
            pointerX_ = static_cast<double>(pointer.x);
            pointerY_ = static_cast<double>(pointer.y);
            if (outcome == SweepOutcome::Failed) return Fail(cmd, why);
            return outcome == SweepOutcome::Done;
        }
        case CommandKind::DragObject: {
            engine::Vector2 pointer = Pixel(pointerX_, pointerY_);
            std::string why;
            const DragObjectOutcome outcome =
                RunDragObject(world_, cmd.name, cmd.target, cmd.seconds, [this] { return Step(); }, pointer, why);
            pointerX_ = static_cast<double>(pointer.x);
            pointerY_ = static_cast<double>(pointer.y);
            if (outcome == DragObjectOutcome::Failed) return Fail(cmd, why);
            return outcome == DragObjectOutcome::Done;
        }
        case CommandKind::Screenshot: {
            std::string why;
            if (!WriteScreenshot(world_, cmd.text, &why)) return Fail(cmd, why);
            return true;
        }
        case CommandKind::Quit:
            return true;
    }
    return true;
}

}  // namespace app
