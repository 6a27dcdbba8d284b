// The whole game under a long, messy session: the built-in player plays the real main scene on
// the real content, level after level, while a second, careless hand gets in its way: extra taps
// and drags anywhere on the screen, the game clock sped up, slowed down and stopped, and levels
// replaced at once (the lose screen's restart, or the win screen's next before its time) in the
// middle of their animations, their tool hand-overs, their finish and the hammer's delayed
// entrance. Run under the asan preset it shows that none of this touches freed memory, leaks, or
// makes the memory footprint grow with the number of levels played.
//
//   soak_game [--levels N] [--seed S] [--without taps,drags,clock,replacements]
//
// --without leaves out the named kinds of disturbance, to tell which one a failure comes from.
// Prints one line per tenth of the run (levels done, game and wall time, resident memory) and a
// summary with the resident memory after the first level, in the middle and at the end. Exit
// status 0 when N levels were completed; 1 at the first level the player could not win (stuck),
// with why and the command that replays the run up to that level: the run is deterministic (a
// virtual clock, and both hands draw from generators seeded by --seed).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/input.h"
#include "engine/services/data_directory.h"
#include "game/dirt/horseshoe.h"
#include "game/framework/level_manager.h"
#include "game/framework/ui_manager.h"
#include "game/stages/cleaner.h"
#include "game/stages/horseshoe_cleaner.h"
#include "host/autoplay.h"
#include "host/headless_host.h"
#include "host/options.h"

namespace {

// Resident memory now, in megabytes (VmRSS of /proc/self/status).
double ResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0.0;
}

double PeakResidentMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The careless hand: between the player's frames it taps, drags, changes the clock and replaces
// levels, each by chance.
class Disturber {
public:
    Disturber(engine::World& world, std::uint64_t seed, const std::string& without)
        : world_(world), random_(seed) {
        taps_ = without.find("taps") == std::string::npos;
        drags_ = without.find("drags") == std::string::npos;
        clock_ = without.find("clock") == std::string::npos;
        replacements_ = without.find("replacements") == std::string::npos;
    }

    // Called after each frame.
    void AfterFrame() {
        auto& input = world_.Service<engine::InputService>();
        const float w = static_cast<float>(world_.ScreenWidth()),
                    h = static_cast<float>(world_.ScreenHeight());

        // A drag under way: a few frames of movement, then the release.
        if (dragFrames_ > 0) {
            dragAt_ += dragStep_;
            input.PointerMove(dragAt_);
            if (--dragFrames_ == 0) input.PointerUp(dragAt_);
            return;
        }
        if (taps_ && Chance(1.0 / 600)) {  // a stray tap
            const engine::Vector2 p(Uniform(0, w), Uniform(0, h));
            input.PointerDown(p);
            input.PointerUp(p);
            ++taps;
        } else if (drags_ && Chance(1.0 / 900)) {  // a stray drag
            dragAt_ = {Uniform(0, w), Uniform(0, h)};
            dragStep_ = {Uniform(-25, 25), Uniform(-25, 25)};
            dragFrames_ = 5 + static_cast<int>(Uniform(0, 30));
            input.PointerDown(dragAt_);
            ++drags;
        }

        // The clock: now and then another scale for a while, sometimes stopped.
        if (scaleFrames_ > 0 && --scaleFrames_ == 0) engine::Time::SetTimeScale(1.0f);
        if (clock_ && scaleFrames_ == 0 && Chance(1.0 / 500)) {
            static constexpr float kScales[] = {0.0f, 0.25f, 0.5f, 2.0f, 3.0f};
            const float scale = kScales[static_cast<std::size_t>(Uniform(0, 4.999f))];
            engine::Time::SetTimeScale(scale);
            scaleFrames_ = scale == 0.0f ? 30 : 60 + static_cast<int>(Uniform(0, 240));
            ++scaleChanges;
        }

        MaybeReplaceLevel();
    }

    int taps = 0, drags = 0, scaleChanges = 0, replacements = 0;

private:
    bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random_); }

    // A replacement is aimed at the moments where a level is busiest: a tool hand-over just
    // begun, the finish begun (the level no longer played, the win screen not yet open), the
    // win screen's first moments, and the hammer's entrance (the shoeing stage's hammer just shown).
    void MaybeReplaceLevel() {
        UIManager* ui = UIManager::Default();
        LevelManager* levels = LevelManager::Default();
        if (!ui || !levels) return;
        const Cleaner* stage = Singleton<Cleaner>::Default();
        const void* tool = stage ? stage->CurrentTool() : nullptr;
        const bool handOver = stage && tool != lastTool_ && lastTool_ != nullptr && stage == lastStage_;
        lastTool_ = tool;
        lastStage_ = stage;
        const auto* shoeStage = dynamic_cast<const HorseshoeCleaner*>(stage);
        const Hammer* hammerTool = shoeStage ? shoeStage->GetHammer() : nullptr;
        const bool hammer = hammerTool && hammerTool->gameObject().ActiveInHierarchy();
        const bool hammerCame = hammer && !hammerSeen_;
        hammerSeen_ = hammer;
        const auto state = ui->CurState();
        const bool finishing = state == UIManager::State::Play && !levels->Played();
        const bool winShown = state == UIManager::State::Win && state != lastState_;
        lastState_ = state;

        if (pendingFrames_ < 0) {
            double chance = 0.0;
            if (handOver || hammerCame)
                chance = 0.25;
            else if (finishing && !finishingSeen_)
                chance = 0.1;
            else if (winShown)
                chance = 0.1;
            else if (state == UIManager::State::Play)
                chance = 1.0 / 20000;
            finishingSeen_ = finishing;
            if (replacements_ && chance > 0.0 && Chance(chance))
                pendingFrames_ = static_cast<int>(Uniform(0, 80));
            return;
        }
        if (pendingFrames_-- > 0) return;
        pendingFrames_ = -1;
        ++replacements;
        if (Chance(0.5))
            levels->RestartLevel();
        else
            levels->NextLevel();
        ui->SetCurState(UIManager::State::Start);
    }

    engine::World& world_;
    std::mt19937_64 random_;
    bool taps_ = true, drags_ = true, clock_ = true, replacements_ = true;
    engine::Vector2 dragAt_{0, 0}, dragStep_{0, 0};
    int dragFrames_ = 0;
    int scaleFrames_ = 0;
    int pendingFrames_ = -1;
    const void* lastTool_ = nullptr;
    const Cleaner* lastStage_ = nullptr;
    bool hammerSeen_ = false;
    bool finishingSeen_ = false;
    UIManager::State lastState_ = UIManager::State::None;
};

}  // namespace

int main(int argc, char** argv) {
    int levels = 200;
    std::uint64_t seed = 1;
    std::string without;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--levels")
            levels = std::atoi(argv[i + 1]);
        else if (a == "--seed")
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (a == "--without")
            without = argv[i + 1];
        else
            levels = 0;
    }
    if (levels < 1) {
        std::fprintf(stderr,
                     "usage: soak_game [--levels N] [--seed S] [--without taps,drags,clock,replacements]\n");
        return 2;
    }

    std::string pattern = (std::filesystem::temp_directory_path() / "stablehand-soak-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "soak_game: cannot make a temporary folder\n");
        return 2;
    }
    const std::filesystem::path dir = pattern;
    engine::Log::SetMuted(true);  // a line per played frame would only measure the console

    int status = 0;
    {
        app::Options options;
        options.headless = true;
        engine::World world;
        world.SetScreenSize(options.width, options.height);
        world.Service<engine::DataDirectory>().SetPath(dir.string());
        auto& assets = app::PrepareAssets(world, options);
        auto scene = assets.LoadScene(options.scene);
        if (!scene) {
            std::fprintf(stderr, "soak_game: %s\n", scene.ErrorText().c_str());
            return 2;
        }

        Disturber hand(world, seed * 7919 + 1, without);
        const auto wallStart = std::chrono::steady_clock::now();
        auto wall = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        };
        std::vector<double> rss;  // after the first level, in the middle, at the end
        int reported = 0;
        app::AutoplaySettings settings;
        settings.levels = levels;
        settings.seed = seed;
        settings.levelTimeout = 400;  // stray taps and a slowed clock make levels longer
        std::unique_ptr<app::Autoplayer> player;
        auto step = [&] {
            world.Step(1.0 / 60.0);
            hand.AfterFrame();
            const int done = player->LevelsDone();
            if (done > reported) {
                reported = done;
                if (done == 1 || done == (levels + 1) / 2) rss.push_back(ResidentMb());
                if (levels >= 10 && done % (levels / 10) == 0)
                    std::printf("levels %4d  game %8.0f s  wall %7.1f s  resident %7.1f MB\n", done,
                                world.time().elapsed, wall(), ResidentMb());
            }
            return true;
        };
        // Every level must be winnable whatever the stray hand does: the first one the player
        // cannot finish ends the run as a failure, with the command that replays it.
        player = std::make_unique<app::Autoplayer>(world, step, settings);
        const app::Autoplayer::Outcome outcome = player->Run();
        const int done = player->LevelsDone();
        rss.push_back(ResidentMb());  // the last level is counted after its last frame
        engine::Time::SetTimeScale(1.0f);
        if (outcome != app::Autoplayer::Outcome::Done) {
            std::fprintf(stderr, "soak_game: stuck on level %d of %d: %s\n", done + 1, levels,
                         player->Failure().c_str());
            std::fprintf(stderr, "soak_game: replay it with: %s --levels %d --seed %llu%s%s\n", argv[0],
                         done + 1, static_cast<unsigned long long>(seed),
                         without.empty() ? "" : " --without ", without.c_str());
            status = 1;
        }
        std::printf(
            "soak: %d levels in %.1f s wall (%.0f s of game time, %lld frames); %d stray taps, %d drags, "
            "%d clock changes, %d level replacements\n",
            done, wall(), world.time().elapsed, static_cast<long long>(world.time().frameCount), hand.taps,
            hand.drags, hand.scaleChanges, hand.replacements);
        if (rss.size() >= 2)
            std::printf(
                "soak: resident memory after the first level %.1f MB, in the middle %.1f MB, at the end %.1f "
                "MB; "
                "peak %.1f MB\n",
                rss.front(), rss[rss.size() / 2], rss.back(), PeakResidentMb());
        world.scene().Clear();
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return status;
}
