// Level progression: selection in order and at random past the list (never the level just
// left), editor mode, restart and previous, missing templates, the sky, persistence, and the
// faults mended (empty list, index outside the list).
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/render/material.h"
#include "engine/render/sky.h"
#include "engine/services/key_value_store.h"
#include "framework_fixture.h"
#include "game/framework/level_manager.h"
#include "game/framework/singleton.h"

namespace framework_test {
namespace {

using engine::GameObject;

/// Stands for a level's stage controller: found through its Default.
class StageProbe : public Singleton<StageProbe> {
public:
    static void Describe(engine::TypeInfo<StageProbe>&) {}
};

class LevelManagerTest : public GameWorldTest {
protected:
    LevelManagerTest() {
        db().Components().Register<StageProbe>("StageProbe");
        for (int i = 0; i < 5; ++i) {
            const std::string n = std::to_string(i);
            Write("levels/l" + n + ".json",
                  R"({"type": "Template", "name": "L)" + n + R"(", "components": [{"type": "StageProbe"}]})");
        }
    }

    engine::KeyValueStore& Store() { return world().Service<engine::PrefsService>().Store(); }

    /// A manager over `count` levels, created (Awake) with the given scene index.
    LevelManager* Make(int count, int sceneIndex = 0, bool editorModeInScene = false) {
        GameObject* go = MakeInactive("LevelManager");
        auto* m = go->AddComponent<LevelManager>();
        for (int i = 0; i < count; ++i) {
            auto t = db().LoadTemplate("levels/l" + std::to_string(i));
            EXPECT_TRUE(t.Ok()) << t.ErrorText();
            m->Levels.push_back(Level{t.Ok() ? *t : nullptr, nullptr});
        }
        m->CurrentLevelIndex = sceneIndex;
        m->editorMode = editorModeInScene;
        go->SetActive(true);
        return m;
    }

    /// The name of the one instantiated level ("" when there is none or more than one).
    static std::string Current(LevelManager* m) {
        if (m->transform().ChildCount() != 1) return m->transform().ChildCount() == 0 ? "" : "many";
        return m->transform().GetChild(0)->gameObject().Name();
    }
    static GameObject* Instance(LevelManager* m) {
        return m->transform().ChildCount() ? &m->transform().GetChild(0)->gameObject() : nullptr;
    }
};

TEST_F(LevelManagerTest, AFirstStartPlaysTheFirstEntryAtSixtyFramesPerSecond) {
    LevelManager* m = Make(5, 0, /*editorModeInScene=*/true);
    EXPECT_EQ(Current(m), "L0");
    EXPECT_EQ(m->CurrentLevelIndex, 0);
    EXPECT_EQ(m->CurrentLevelCount(), 1);
    EXPECT_FALSE(m->editorMode);  // cleared at creation
    EXPECT_FALSE(m->Played());
    EXPECT_EQ(world().TargetFrameRate(), 60);
}

TEST_F(LevelManagerTest, TheStoredCounterPicksTheEntryInListOrder) {
    for (int n : {0, 1, 3, 4}) {
        SCOPED_TRACE(n);
        scene().Clear();
        Store().SetInt("CurrentLevelCount", n);
        Store().SetInt("LastLevelIndex", 2);  // plays no part while the list lasts
        LevelManager* m = Make(5);
        EXPECT_EQ(Current(m), "L" + std::to_string(n));
        EXPECT_EQ(m->CurrentLevelCount(), n + 1);
    }
}

// A hand-edited or overflowed counter: below zero it reads as a fresh start, and at the top of
// the range it stays there instead of wrapping round to a negative number.
TEST_F(LevelManagerTest, AStoredCounterOutOfRangeIsReadAsAFreshStartOrHeldAtTheTop) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        int stored;
        int shown;       // CurrentLevelCount() at creation
        int storedNext;  // the counter after one NextLevel
        int shownNext;
    };
    const Case cases[] = {
        {-3, 1, 1, 2},
        {std::numeric_limits<int>::min(), 1, 1, 2},
        {kMax - 1, kMax, kMax, kMax},
        {kMax, kMax, kMax, kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        scene().Clear();
        Store().SetInt("CurrentLevelCount", c.stored);
        LevelManager* m = Make(5);
        EXPECT_EQ(m->CurrentLevelCount(), c.shown);
        if (c.stored < 0) {
            EXPECT_EQ(Current(m), "L0");
        }
        EXPECT_EQ(m->transform().ChildCount(), 1);
        m->NextLevel();
        EXPECT_EQ(Store().GetInt("CurrentLevelCount"), c.storedNext);
        EXPECT_EQ(m->CurrentLevelCount(), c.shownNext);
        EXPECT_EQ(m->transform().ChildCount(), 1);
    }
}

TEST_F(LevelManagerTest, PastTheListEachNextLevelIsDrawnAtRandomNeverTheOneJustLeft) {
    engine::Random::Seed(7);
    Store().SetInt("CurrentLevelCount", 4);
    LevelManager* m = Make(5);
    ASSERT_EQ(Current(m), "L4");

    std::set<int> seen;
    for (int i = 0; i < 60; ++i) {
        const int left = m->CurrentLevelIndex;
        GameObject* old = Instance(m);
        m->NextLevel();
        EXPECT_NE(m->CurrentLevelIndex, left);
        EXPECT_EQ(Current(m), "L" + std::to_string(m->CurrentLevelIndex));
        EXPECT_FALSE(engine::Ref<GameObject>(old));  // destroyed at once, not at the frame's end
        seen.insert(m->CurrentLevelIndex);
    }
    EXPECT_EQ(seen.size(), 5u);  // every entry can come up
    EXPECT_EQ(Store().GetInt("CurrentLevelCount"), 64);
    EXPECT_EQ(m->CurrentLevelCount(), 65);
}

// The rule redraws until a draw differs from the level being left: for each seed, the entry
// chosen is the first draw of that seed's sequence that is not the current entry. Among the seeds
// are some whose first draw is the current entry, where a single shifted draw would pick another.
TEST_F(LevelManagerTest, PastTheListTheDrawIsRepeatedUntilItDiffers) {
    Store().SetInt("CurrentLevelCount", 2);
    LevelManager* m = Make(3);
    ASSERT_EQ(m->CurrentLevelIndex, 2);
    int redrawn = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        const int left = m->CurrentLevelIndex;
        engine::Random::Seed(seed);
        int expected = engine::Random::Range(0, 3);
        if (expected == left) ++redrawn;
        while (expected == left) expected = engine::Random::Range(0, 3);

        engine::Random::Seed(seed);
        m->NextLevel();
        EXPECT_EQ(m->CurrentLevelIndex, expected);
        EXPECT_EQ(Current(m), "L" + std::to_string(expected));
    }
    EXPECT_GT(redrawn, 0);
}

// Each instantiation names the level number and the entry, so a run's order can be read back.
TEST_F(LevelManagerTest, EveryLevelLoadedIsLoggedWithItsNumberAndEntry) {
    Store().SetInt("CurrentLevelCount", 1);
    LevelManager* m = Make(3);
    m->NextLevel();
    m->RestartLevel();
    EXPECT_EQ(tw_.log().Count("LevelManager: level 2 is entry 1 (levels/l1)"), 1);
    EXPECT_EQ(tw_.log().Count("LevelManager: level 3 is entry 2 (levels/l2)"), 2);
    m->ClearListAtIndex(2);
    m->RestartLevel();
    EXPECT_EQ(tw_.log().Count("LevelManager: level"), 3);
}

TEST_F(LevelManagerTest, ANewStartPastTheListAvoidsTheScenesIndexNotTheStoredOne) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        scene().Clear();
        engine::Random::Seed(seed);
        Store().SetInt("CurrentLevelCount", 9);
        Store().SetInt("LastLevelIndex", 1);
        LevelManager* m = Make(3, /*sceneIndex=*/2);
        EXPECT_NE(m->CurrentLevelIndex, 2);
        EXPECT_GE(m->CurrentLevelIndex, 0);
    }
}

TEST_F(LevelManagerTest, AOneLevelListPlaysItsOnlyEntryForever) {
    Store().SetInt("CurrentLevelCount", 3);
    LevelManager* m = Make(1, /*sceneIndex=*/0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Current(m), "L0");
        m->NextLevel();
    }
    EXPECT_EQ(Store().GetInt("CurrentLevelCount"), 8);
}

TEST_F(LevelManagerTest, RestartAndPreviousBringAFreshCopyOfTheCountersLevel) {
    Store().SetInt("CurrentLevelCount", 2);
    LevelManager* m = Make(5);
    ASSERT_EQ(Current(m), "L2");
    for (void (LevelManager::*step)() : {&LevelManager::RestartLevel, &LevelManager::PrevLevel}) {
        GameObject* before = Instance(m);
        (m->*step)();
        EXPECT_EQ(Current(m), "L2");
        EXPECT_NE(Instance(m), before);
        EXPECT_EQ(Store().GetInt("CurrentLevelCount"), 2);
    }
}

TEST_F(LevelManagerTest, EditorModeWrapsOverTheListAndLeavesTheCounter) {
    LevelManager* m = Make(3);
    m->editorMode = true;
    struct Case {
        void (LevelManager::*step)();
        int expected;
    };
    const Case cases[] = {
        {&LevelManager::NextLevel, 1}, {&LevelManager::NextLevel, 2}, {&LevelManager::NextLevel, 0},
        {&LevelManager::PrevLevel, 0}, {&LevelManager::NextLevel, 1}, {&LevelManager::PrevLevel, 0},
    };
    for (const Case& c : cases) {
        (m->*c.step)();
        EXPECT_EQ(m->CurrentLevelIndex, c.expected);
        EXPECT_EQ(Current(m), "L" + std::to_string(c.expected));
    }
    EXPECT_EQ(Store().GetInt("CurrentLevelCount"), 0);
    EXPECT_FALSE(Store().HasKey("CurrentLevelCount"));
}

TEST_F(LevelManagerTest, AClearedEntryIsReportedAndTheCurrentLevelStays) {
    LevelManager* m = Make(3);
    m->editorMode = true;
    m->ClearListAtIndex(1);
    GameObject* before = Instance(m);
    m->NextLevel();
    EXPECT_TRUE(tw_.log().Contains("<color=red>There is no prefab attached!</color>"));
    EXPECT_EQ(Instance(m), before);
    EXPECT_EQ(m->CurrentLevelIndex, 0);
    m->ClearListAtIndex(17);  // outside the list: nothing
}

TEST_F(LevelManagerTest, ASkylessLevelKeepsThePreviousSky) {
    LevelManager* m = Make(3);
    m->editorMode = true;
    auto blue = std::make_shared<engine::Material>("Sky");
    m->Levels[1].SkyboxMaterial = blue;
    // The engine's sky is what the render device draws.
    const engine::Sky& sky = world().Service<engine::Sky>();
    EXPECT_EQ(sky.GetMaterial(), nullptr);
    m->NextLevel();
    EXPECT_EQ(sky.GetMaterial(), blue);
    m->NextLevel();
    EXPECT_EQ(sky.GetMaterial(), blue);
}

TEST_F(LevelManagerTest, QuittingAndDestructionWriteTheLastIndex) {
    Store().SetInt("CurrentLevelCount", 3);
    LevelManager* m = Make(5);
    EXPECT_FALSE(Store().HasKey("LastLevelIndex"));
    world().Quit();
    EXPECT_EQ(Store().GetInt("LastLevelIndex", -1), 3);

    m->editorMode = true;
    m->PrevLevel();  // index 2
    engine::DestroyImmediate(&m->gameObject());
    EXPECT_EQ(Store().GetInt("LastLevelIndex", -1), 2);

    // The store is the world's prefs.json: a new store over the same folder reads it back.
    engine::KeyValueStore reread(Store().Directory());
    EXPECT_EQ(reread.GetInt("LastLevelIndex", -1), 2);
    EXPECT_EQ(reread.GetInt("CurrentLevelCount", -1), 3);
}

TEST_F(LevelManagerTest, TheStageOfTheNewLevelIsFoundAgainAfterTheOldOneIsDestroyed) {
    LevelManager* m = Make(3);
    StageProbe* first = StageProbe::Default();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&first->gameObject(), Instance(m));
    m->NextLevel();
    StageProbe* second = StageProbe::Default();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(&second->gameObject(), Instance(m));
}

TEST_F(LevelManagerTest, AnEmptyListOrAnIndexOutsideItIsLoggedAndInstantiatesNothing) {
    LevelManager* empty = Make(0);
    EXPECT_EQ(Current(empty), "");
    EXPECT_TRUE(tw_.log().Contains("LevelManager: the level list is empty; no level is instantiated"));
    empty->NextLevel();
    empty->RestartLevel();
    EXPECT_EQ(Current(empty), "");
    engine::DestroyImmediate(&empty->gameObject());

    LevelManager* m = Make(2);
    GameObject* before = Instance(m);
    m->CurrentLevelIndex = 9;  // an authoring slip
    m->RestartLevel();
    EXPECT_TRUE(
        tw_.log().Contains("LevelManager: there is no level 9 in a list of 2; the current level stays"));
    EXPECT_EQ(Instance(m), before);
}

TEST_F(LevelManagerTest, StartLevelCallsItsActionOnlyWhenSet) {
    LevelManager* m = Make(1);
    m->StartLevel();
    int calls = 0;
    m->OnLevelStarted = engine::Action<>([&] { ++calls; });
    m->StartLevel();
    EXPECT_EQ(calls, 1);
}

TEST_F(LevelManagerTest, ALevelListAssetFillsTheListFromContent) {
    Write("data/levels.json", R"({"type": "LevelList", "Levels": [
        {"LevelPrefab": "levels/l3"}, {"LevelPrefab": "levels/l1", "SkyboxMaterial": null}, {}]})");
    Write("scenes/s.json", R"({"type": "Scene", "roots": [
        {"name": "LevelManager", "components": [{"type": "LevelManager", "levelList": "data/levels"}]}]})");
    auto built = db().LoadScene("scenes/s");
    ASSERT_TRUE(built.Ok()) << built.ErrorText();
    LevelManager* m = LevelManager::Default();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->Levels.size(), 3u);
    EXPECT_EQ(m->Levels[2].LevelPrefab, nullptr);
    EXPECT_EQ(Current(m), "L3");
}

}  // namespace
}  // namespace framework_test
