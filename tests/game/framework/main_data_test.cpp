// Tuning data: defaults, percentages read as fractions, publication by the initializer (last
// one wins, before the level manager creates the first stage), and an empty entry.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "framework_fixture.h"
#include "game/framework/level_manager.h"
#include "game/framework/main_data.h"
#include "game/framework/scriptable_initializer.h"

namespace framework_test {
namespace {

/// Reads the tuning data while it is being created, as a stage controller does.
class ReadsTuningAtCreation : public engine::Behaviour {
public:
    // Static because the scene loader creates the component and the test has no pointer to it. The
    // value outlives each instance, so a test resets it first; -1 means no asset was published
    // when Awake ran, or Awake never ran.
    static inline int brushSizeSeen = -1;
    static void Describe(engine::TypeInfo<ReadsTuningAtCreation>&) {}

protected:
    void Awake() override { brushSizeSeen = MainData::Data() ? MainData::Data()->BrushSize() : -1; }
};

class MainDataTest : public GameWorldTest {
protected:
    // Reports a failed load through EXPECT, since gtest's ASSERT macros need a function returning
    // void; the caller then gets null and must check it before use. The pointer returned is an
    // owner, which matters because publication alone does not keep an asset alive.
    std::shared_ptr<MainData> Load(const std::string& id) {
        auto asset = db().Load<MainData>(id);
        EXPECT_TRUE(asset.Ok()) << asset.ErrorText();
        return asset.Ok() ? *asset : nullptr;
    }
};

// The haptics start at Selection, not None, so an effect left unset in the data is not a silent
// one.
TEST_F(MainDataTest, ANewAssetHasBrushSizeEightAndEverythingElseZero) {
    const MainData d;
    EXPECT_EQ(d.BrushSize(), 8);
    for (float v : {d.ReadinessOfMud(), d.ReadinessOfDust(), d.ReadinessOfDirt(), d.ReadinessOfFoam(),
                    d.SlideRatioX(), d.SlideRatioY()})
        EXPECT_EQ(v, 0.0f);
    for (engine::HapticPreset p :
         {d.SpatulaHaptic(), d.GrinderHaptic(), d.SpongeHaptic(), d.TubeHaptic(), d.HammerHaptic()})
        EXPECT_EQ(p, engine::HapticPreset::Selection);
}

// The four readiness values are divided by 100 on reading, so 12.5 gives 0.125, while the slide
// ratios pass through unchanged and may exceed 1.
TEST_F(MainDataTest, PercentagesReadAsFractionsAndTheRestAsAuthored) {
    Write("data/main.json", R"({"type": "MainData", "_readinessOfMud": 85, "_readinessOfDust": 100,
        "_readinessOfDirt": 0, "_readinessOfFoam": 12.5, "_slideRatioX": 1.5, "_slideRatioY": 2,
        "_brushSize": 31, "_spatulaHaptic": 4, "_grinderHaptic": 6, "_spongeHaptic": 9,
        "_tubeHaptic": 1, "_hammerHaptic": 7})");
    auto d = Load("data/main");
    ASSERT_TRUE(d);
    struct Case {
        const char* name;
        float value;
        float expected;
    };
    const Case cases[] = {
        {"mud", d->ReadinessOfMud(), 0.85f},  {"dust", d->ReadinessOfDust(), 1.0f},
        {"dirt", d->ReadinessOfDirt(), 0.0f}, {"foam", d->ReadinessOfFoam(), 0.125f},
        {"slide x", d->SlideRatioX(), 1.5f},  {"slide y", d->SlideRatioY(), 2.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(c.value, c.expected) << c.name;
    EXPECT_EQ(d->BrushSize(), 31);
    // Haptics are authored as numbers. Each field gets a different one, so two accessors reading
    // each other's field would fail here; 9 is the explicit way to ask for None.
    EXPECT_EQ(d->SpatulaHaptic(), engine::HapticPreset::LightImpact);
    EXPECT_EQ(d->GrinderHaptic(), engine::HapticPreset::HeavyImpact);
    EXPECT_EQ(d->SpongeHaptic(), engine::HapticPreset::None);
    EXPECT_EQ(d->TubeHaptic(), engine::HapticPreset::Success);
    EXPECT_EQ(d->HammerHaptic(), engine::HapticPreset::RigidImpact);
}

TEST_F(MainDataTest, TheInitializerPublishesInListOrderSoTheLastWinsAndSkipsEmptyEntries) {
    Write("data/a.json", R"({"type": "MainData", "_brushSize": 11})");
    Write("data/b.json", R"({"type": "MainData", "_brushSize": 22})");
    EXPECT_EQ(MainData::Data(), nullptr);
    // Kept inactive so that the list can be filled before Awake runs; publication happens at
    // SetActive(true).
    engine::GameObject* go = MakeInactive("Init");
    auto* init = go->AddComponent<ScriptableInitializer>();
    init->SetAssets({Load("data/a"), nullptr, Load("data/b")});
    EXPECT_EQ(MainData::Data(), nullptr);  // not before the initializer's creation
    go->SetActive(true);
    ASSERT_NE(MainData::Data(), nullptr);
    // Entry 0 publishes 11, the null entry 1 is logged and passed over, then entry 2 replaces the
    // first with 22. A gap in the list therefore does not stop the entries behind it.
    EXPECT_EQ(MainData::Data()->BrushSize(), 22);
    EXPECT_TRUE(tw_.log().Contains("ScriptableInitializer: entry 1 of the list is empty"));
}

TEST_F(MainDataTest, InTheSceneTheInitializerRunsBeforeTheFirstLevelIsCreated) {
    // The type must be registered before LoadScene, as the level template refers to it by name.
    db().Components().Register<ReadsTuningAtCreation>("ReadsTuningAtCreation");
    ReadsTuningAtCreation::brushSizeSeen = -1;
    Write("data/main.json", R"({"type": "MainData", "_brushSize": 16})");
    Write("levels/stage.json", R"({"type": "Template", "name": "Stage",
        "components": [{"type": "ReadsTuningAtCreation"}]})");
    Write("scenes/main.json", R"({"type": "Scene", "roots": [
        {"name": "Data", "components": [{"type": "ScriptableInitializer", "_data": ["data/main"]}]},
        {"name": "LevelManager", "components": [{"type": "LevelManager",
            "Levels": [{"LevelPrefab": "levels/stage"}]}]}]})");
    auto built = db().LoadScene("scenes/main");
    ASSERT_TRUE(built.Ok()) << built.ErrorText();
    // The level is created while the scene loads, so its Awake sees whatever is published by then.
    // A late initializer would leave -1, and a default asset would give 8; 16 can come only from
    // the authored file.
    EXPECT_EQ(ReadsTuningAtCreation::brushSizeSeen, 16);
}

TEST(MainDataLifetimeTest, ThePublishedAssetIsHeldWeaklyAndAnUnsharedOneIsNotPublished) {
    engine::testing::TestWorld tw;
    {
        auto shared = std::make_shared<MainData>();
        // Init can publish this asset because a shared_ptr owns it; the inner scope then drops
        // that sole owner.
        shared->Init();
        EXPECT_EQ(MainData::Data(), shared.get());
    }
    EXPECT_EQ(MainData::Data(), nullptr);  // gone with its last owner, never dangling

    // An object on the stack has no shared owner to refer to weakly, so Init logs a message and
    // Data() stays null.
    MainData local;
    local.Init();
    EXPECT_EQ(MainData::Data(), nullptr);
    EXPECT_TRUE(tw.log().Contains("cannot be published"));
}

}  // namespace
}  // namespace framework_test
