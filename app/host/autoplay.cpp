#include "host/autoplay.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/platform/input.h"
#include "engine/ui/rect_transform.h"
#include "game/dirt/horseshoe.h"
#include "game/framework/level_manager.h"
#include "game/framework/ui_manager.h"
#include "game/stages/cleaner.h"
#include "game/stages/hoof_cleaner.h"
#include "game/stages/horse_cleaner.h"
#include "game/stages/horseshoe_cleaner.h"
#include "host/drag_object.h"
#include "host/options.h"
#include "host/sweep.h"

namespace app {
namespace {

// One stretch of sweeping: both round trips of the zigzag, after which the player looks at the
// next button. A stretch cut short is taken up where it stopped by the next one.
constexpr double kSweepStretch = 4.0 * kSweepStrokeSeconds * kSweepStrokesPerCrossing;
// Game seconds to wait for a pressed button's effect before pressing again.
constexpr double kButtonSeconds = 0.5;
// Game seconds before looking again when a gesture could not begin (a tool on its way in).
constexpr double kRetrySeconds = 0.1;
// Game seconds after which a screen whose button is pressed and pressed again counts as stuck.
constexpr double kStuckSeconds = 30.0;
// Seconds of the shoe's carry onto its outline; taps for the hammer come this far apart (a strike
// takes 0.55 s, and a press during one is ignored), a few per stretch.
constexpr double kShoeDragSeconds = 1.5;
constexpr double kShoeSettleSeconds = 1.0;
constexpr double kTapSeconds = 0.6;
constexpr int kTapsPerStretch = 6;

UIManager::State CurrentState() {
    const UIManager* ui = UIManager::Default();
    return ui ? ui->CurState() : UIManager::State::None;
}

bool LevelPlayed() {
    const LevelManager* levels = LevelManager::Default();
    return levels && levels->Played();
}

int StoredCount() {
    const LevelManager* levels = LevelManager::Default();
    return levels ? levels->CurrentLevelCount() - 1 : -1;
}

}  // namespace

Autoplayer::Autoplayer(engine::World& world, StepFn step, AutoplaySettings settings)
    : world_(world), driver_(world, std::move(step)), settings_(settings), choices_(settings.seed) {}

bool Autoplayer::AwaitButton(int state) {
    const double start = world_.time().elapsed;
    while (static_cast<int>(CurrentState()) == state && world_.time().elapsed - start < kButtonSeconds)
        if (!Step()) return false;
    return true;
}

bool Autoplayer::TapUi(const char* path) {
    engine::GameObject* go = world_.scene().Find(path);
    std::optional<engine::Vector2> centre = go ? engine::UiScreenCenter(*go) : std::nullopt;
    if (!centre) {
        why_ = std::string("the button ") + path + " is not shown";
        return false;
    }
    return driver_.Tap(*centre);
}

std::string Autoplayer::LevelName() const {
    const LevelManager* levels = LevelManager::Default();
    if (!levels) return "no level manager";
    std::string name = "level " + std::to_string(levels->CurrentLevelCount()) + " (entry " +
                       std::to_string(levels->CurrentLevelIndex);
    const auto index = static_cast<std::size_t>(levels->CurrentLevelIndex);
    if (index < levels->Levels.size() && levels->Levels[index].LevelPrefab)
        name += ", " + levels->Levels[index].LevelPrefab->Id();
    return name + ")";
}

bool Autoplayer::Fail(const std::string& why) {
    failure_ = "autoplay: " + LevelName() + ": " + why;
    return false;
}

void Autoplayer::TrackLevel() {
    const LevelManager* levels = LevelManager::Default();
    engine::GameObject* now = levels && levels->transform().ChildCount() > 0
                                  ? &levels->transform().GetChild(0)->gameObject()
                                  : nullptr;
    if (levelTracked_ && now == level_.Get()) return;
    levelTracked_ = true;
    level_.Reset(now);
    levelStart_ = world_.time().elapsed;
    levelStartReal_ = world_.time().unscaledElapsed;
    nextSeen_.Reset();
    shoeReadySince_.reset();
    sweepTool_.Reset();
    sweepTime_ = 0.0;
    why_.clear();
}

bool Autoplayer::CheckTimeout() {
    const engine::TimeState& t = world_.time();
    const double limit = settings_.levelTimeout;
    if (t.elapsed - levelStart_ < limit && t.unscaledElapsed - levelStartReal_ < 4.0 * limit) return true;
    std::string why = "no win screen within " + std::to_string(static_cast<int>(limit)) +
                      " s of game time (state " + UIManager::StateName(CurrentState()) +
                      (LevelPlayed() ? ", played" : ", not played");
    const Cleaner* stage = Singleton<Cleaner>::Default();
    if (IDraggable* tool = stage ? stage->CurrentTool() : nullptr; tool && tool->Transform()) {
        why += ", current tool " + tool->Transform()->gameObject().Name() +
               (tool->CanDragged() ? " draggable" : " not draggable") +
               (tool->Dragged() ? " and dragged" : "");
    }
    if (const auto* shoeStage = dynamic_cast<const HorseshoeCleaner*>(stage);
        shoeStage && shoeStage->GetHorseshoe()) {
        if (const engine::GameObject* ghost = world_.scene().Find("HorseshoeGhost")) {
            const engine::Vector3 d =
                shoeStage->GetHorseshoe()->transform().Position() - ghost->transform().Position();
            char line[64];
            std::snprintf(line, sizeof line, ", the shoe %.2f from its outline",
                          static_cast<double>(glm::length(d)));
            why += line;
        }
    }
    why += ")";
    if (!why_.empty()) why += " (last: " + why_ + ")";
    return Fail(why);
}

Autoplayer::Kind Autoplayer::LevelKind() const {
    // The stage says what kind of level this is; the shoe may still be hidden before its entrance.
    const Cleaner* stage = Singleton<Cleaner>::Default();
    if (dynamic_cast<const HorseshoeCleaner*>(stage)) return Kind::Shoe;
    if (dynamic_cast<const HoofCleaner*>(stage)) return Kind::Hoof;
    if (dynamic_cast<const HorseCleaner*>(stage)) return Kind::Horse;
    return Kind::None;
}

Autoplayer::Outcome Autoplayer::Run() {
    failure_.clear();
    while (settings_.levels < 0 || levelsDone_ < settings_.levels) {
        TrackLevel();
        const auto state = CurrentState();
        if (static_cast<int>(state) != lastState_) {
            lastState_ = static_cast<int>(state);
            stateSince_ = world_.time().elapsed;
            if (state == UIManager::State::Win) wonName_ = LevelName();
        }
        if (state != UIManager::State::Win && !CheckTimeout()) return Outcome::Failed;
        bool ok = true;
        switch (state) {
            case UIManager::State::Start:
                ok = OnStart();
                break;
            case UIManager::State::Play:
                ok = OnPlay();
                break;
            case UIManager::State::Win:
                ok = OnWin();
                break;
            case UIManager::State::Lose:
                ok = OnLose();
                break;
            case UIManager::State::None:
                ok = Step();
                break;
        }
        if (driver_.Stopped()) return Outcome::Stopped;
        if (!ok) return Outcome::Failed;
    }
    return Outcome::Done;
}

bool Autoplayer::OnStart() {
    if (world_.time().elapsed - stateSince_ < settings_.screenPause) return Step();
    if (!Singleton<Cleaner>::Default()) return Fail("the level has no stage controller, so it cannot be won");
    if (LevelKind() == Kind::None) return Fail("the player does not know this kind of stage");
    if (!TapUi("PanelStart/StartButton")) return driver_.Stopped() ? false : Step();
    // The press lands within a frame or two; give it time before pressing again.
    return AwaitButton(static_cast<int>(UIManager::State::Start));
}

bool Autoplayer::OnPlay() {
    if (!LevelPlayed()) return Step();  // the victory has begun: the win screen follows
    if (!MaybePressNext()) return false;
    if (CurrentState() != UIManager::State::Play || !LevelPlayed()) return true;
    return PlayStretch(LevelKind());
}

bool Autoplayer::MaybePressNext() {
    engine::GameObject* next = world_.scene().Find("PanelPlay/NextButton");
    if (!next) {
        nextSeen_.Reset();
        return true;
    }
    // Decided once per appearance; but a player whose level drags on past its patience takes
    // the button whenever it is there (the last specks of dirt where strokes seldom reach).
    const bool impatient = world_.time().elapsed - levelStart_ > settings_.patience;
    if (nextSeen_.Get() == next && !impatient) return true;
    const bool fresh = nextSeen_.Get() != next;
    nextSeen_.Reset(next);
    std::bernoulli_distribution press(std::clamp(settings_.nextButtonChance, 0.0, 1.0));
    if (!impatient && !(fresh && press(choices_))) return true;
    engine::Log::Info("autoplay: the play screen's next button");
    return TapUi("PanelPlay/NextButton") || !driver_.Stopped();
}

bool Autoplayer::PlayStretch(Kind kind) {
    switch (kind) {
        case Kind::Hoof:
        case Kind::Horse: {
            // A finger lifted by someone else (the pointer up while the sweep holds it) ends the
            // stroke, and so does a change of the clock's pace (the steering's learnt ratio of
            // tool to pointer movement no longer holds): the player lifts the finger and
            // presses again on the next stretch instead of steering on stale figures.
            auto& input = world_.Service<engine::InputService>();
            const float pace = world_.time().timeScale;
            bool held = false;
            auto steady = [&] {
                if (input.RawHeld())
                    held = true;
                else if (held)
                    return false;
                return !(held && world_.time().timeScale != pace);
            };
            const Cleaner* stage = Singleton<Cleaner>::Default();
            IDraggable* tool = stage ? stage->CurrentTool() : nullptr;
            if (!tool || sweepTool_.Get() != tool) {
                sweepTool_.Reset(tool);
                sweepTime_ = 0.0;
            }
            std::string why;
            const SweepOutcome outcome = RunSweep(driver_, kind == Kind::Hoof ? "Hoof" : "Horse",
                                                  kSweepStretch, why, &sweepTime_, steady);
            if (outcome == SweepOutcome::Stopped) return false;
            if (outcome == SweepOutcome::Failed) {
                // Typically a tool still on its way in or the view still moving: look again shortly.
                why_ = why;
                return driver_.RunSeconds(kRetrySeconds);
            }
            return true;
        }
        case Kind::Shoe:
            return PlayShoe();
        case Kind::None:
            return Fail("the player does not know this kind of stage");
    }
    return true;
}

bool Autoplayer::PlayShoe() {
    const auto* stage = dynamic_cast<const HorseshoeCleaner*>(Singleton<Cleaner>::Default());
    const Horseshoe* shoe = stage ? stage->GetHorseshoe() : nullptr;
    if (shoe && !shoe->Fixed()) {
        // The shoe is carried once it can be dragged and the view has come to rest on the hoof
        // (a shoe grabbed while the camera still moves keeps a depth that misses the outline).
        if (!shoe->CanDragged()) {
            shoeReadySince_.reset();
            return Step();
        }
        if (!shoeReadySince_) shoeReadySince_ = world_.time().elapsed;
        if (world_.time().elapsed - *shoeReadySince_ < kShoeSettleSeconds) return Step();
        std::string why;
        const DragObjectOutcome outcome =
            RunDragObject(driver_, "Horseshoe", "HorseshoeGhost", kShoeDragSeconds, why);
        if (outcome == DragObjectOutcome::Stopped) return false;
        if (outcome == DragObjectOutcome::Failed) {
            why_ = why;
            if (!driver_.RunSeconds(kRetrySeconds)) return false;
        } else {
            why_ = "the shoe was carried onto its outline";
        }
        return true;
    }
    // Fitted: the hammer strikes at each new press anywhere on the screen.
    const engine::Vector2 centre(static_cast<float>(world_.ScreenWidth()) * 0.5f,
                                 static_cast<float>(world_.ScreenHeight()) * 0.5f);
    for (int i = 0; i < kTapsPerStretch && LevelPlayed() && CurrentState() == UIManager::State::Play; ++i) {
        if (!driver_.Tap(centre) || !driver_.RunSeconds(kTapSeconds)) return false;
    }
    why_ = "taps for the hammer";
    return true;
}

bool Autoplayer::OnWin() {
    const double shown = world_.time().elapsed - stateSince_;
    if (shown < settings_.screenPause) return Step();
    if (shown > kStuckSeconds) return Fail("the win screen's next button does not lead on");
    const int before = StoredCount();
    if (!TapUi("PanelWin/NextButton")) return driver_.Stopped() ? false : Step();
    if (!AwaitButton(static_cast<int>(UIManager::State::Win))) return false;
    if (CurrentState() != UIManager::State::Win && StoredCount() == before + 1) {
        ++levelsDone_;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", stateSince_ - levelStart_);
        engine::Log::Info("autoplay: " + wonName_ + " won in " + seconds + " s of game time");
    }
    return true;
}

bool Autoplayer::OnLose() {
    const double shown = world_.time().elapsed - stateSince_;
    if (shown < settings_.screenPause) return Step();
    if (shown > kStuckSeconds) return Fail("the lose screen's restart button does not lead on");
    if (!TapUi("PanelLose/RestartButton")) return driver_.Stopped() ? false : Step();
    return AwaitButton(static_cast<int>(UIManager::State::Lose));
}

int RunAutoplay(engine::World& world, const Options& options, const Autoplayer::StepFn& step,
                const std::function<std::string()>& whyStopped) {
    AutoplaySettings settings;
    settings.levels = options.autoplayLevels;
    settings.seed = options.seed ? *options.seed : 1;
    Autoplayer player(world, step, settings);
    switch (player.Run()) {
        case Autoplayer::Outcome::Done:
            std::printf("autoplay: %d %s done\n", player.LevelsDone(),
                        player.LevelsDone() == 1 ? "level" : "levels");
            return 0;
        case Autoplayer::Outcome::Failed:
            std::fprintf(stderr, "%s\n", player.Failure().c_str());
            return 1;
        case Autoplayer::Outcome::Stopped:
            std::printf("autoplay: stopped by %s after %d %s done\n", whyStopped().c_str(),
                        player.LevelsDone(), player.LevelsDone() == 1 ? "level" : "levels");
            return 0;
    }
    return 0;
}

}  // namespace app
