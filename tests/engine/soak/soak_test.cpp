// Instantiates and destroys a template a thousand times while its components run tweens,
// routines, delayed calls and delayed destruction that outlive the copy. Run under the asan
// preset it shows that nothing left behind touches freed memory or leaks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/asset_database.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/routine/delayed_call.h"
#include "engine/routine/routine.h"
#include "engine/routine/scheduler.h"
#include "engine/tween/kinds.h"
#include "support/test_world.h"

using namespace engine;
using namespace engine::testing;

namespace {

int g_lateCallbacks = 0;  // callbacks that ran after their object was gone (must stay 0)

// Starts several kinds of timed work at once and cancels none of it itself, so the engine has to
// end or disarm whatever is pending when the object goes.
class Busy : public Behaviour {
public:
    float spin = 90;
    // Set through "$ref" on the template's root alone; the other copies of this component leave it
    // null, hence the checks in Start.
    Ref<Transform> _partner;

    static void Describe(TypeInfo<Busy>& t) {
        t.Field("spin", &Busy::spin);
        t.Field("_partner", &Busy::_partner);
    }

    void Start() override {
        // The callbacks capture this handle by value instead of the raw pointer. Testing it after
        // the object is gone gives false, where using a raw pointer would read freed memory.
        Ref<Busy> self(this);
        tween::Rotate(&transform(), {0, spin, 0}, 0.5f).SetRelative().OnComplete([self] {
            if (!self) ++g_lateCallbacks;
        });
        if (_partner) tween::MoveLocal(_partner.Get(), {0, 1, 0}, 0.3f).SetDelay(0.1f);
        StartRoutine(*this, Wander());
        Invoke(*this, 0.2f, [self] {
            if (!self) ++g_lateCallbacks;
        });
        // The partner is due to go at 0.05 s, before the 0.1 s delay of its move has passed, so
        // that tween loses its target while still waiting.
        if (_partner) Destroy(&_partner->gameObject(), 0.05f);
    }

private:
    Routine Wander() {
        // Each pass uses the component again after two suspensions, so the routine must not be
        // resumed once its owner is destroyed.
        for (int i = 0; i < 100; ++i) {
            transform().Translate({0.01f, 0, 0});
            co_await WaitForSeconds(0.01f);
            co_await NextFrame();
        }
    }
};

class SoakTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::path(tw.dataDir()) / "content";
        std::filesystem::create_directories(root_ / "levels");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything loads it.
        std::ofstream(root_ / "levels" / "busy.json") << R"({
          "type": "Template",
          "name": "Busy",
          "components": [{"type": "Busy", "spin": 720, "_partner": {"$ref": "Arm"}}],
          "children": [
            {"name": "Arm", "components": [{"type": "Busy", "spin": 45}],
             "children": [{"name": "Hand", "components": [{"type": "Busy"}]}]},
            {"name": "Off", "active": false, "components": [{"type": "Busy"}]}
          ]
        })";
        auto& db = tw.world().Service<AssetDatabase>();
        db.SetContentRoot(root_.string());
        // The name must match the "type" strings in the JSON and be registered before the test
        // loads the template.
        db.Components().Register<Busy>("Busy");
    }
    TestWorld tw;
    std::filesystem::path root_;
};

TEST_F(SoakTest, AThousandCopiesComeAndGoWhileTheirWorkIsInFlight) {
    auto loaded = tw.world().Service<AssetDatabase>().LoadTemplate("levels/busy");
    ASSERT_TRUE(loaded) << loaded.ErrorText();
    std::shared_ptr<Template> busy = *loaded;
    GameObject* holder = tw.scene().CreateGameObject("Holder");
    Random::Seed(7);
    g_lateCallbacks = 0;
    for (int i = 0; i < 1000; ++i) {
        GameObject* copy = Instantiate(busy, &holder->transform());
        ASSERT_NE(copy, nullptr);
        // A varying number of frames stops the copies at different stages of their work; the fixed
        // seed repeats the same sequence on each run.
        tw.Step(Random::Range(1, 12));
        // Alternate the ways a copy can go: at once, at the end of the frame, after a while.
        switch (i % 3) {
            case 0:
                DestroyImmediate(copy);
                break;
            case 1:
                Destroy(copy);
                break;
            default:
                Destroy(copy, Random::Range(0.0f, 0.3f));
                break;
        }
        // Gives 0.5 at i = 0, 100, 200 and 2.0 at i = 50, 150, 250. The last change, at 950,
        // leaves 2.0, which is why the scale is reset after the loop.
        if (i % 50 == 0) Time::SetTimeScale(i % 100 == 0 ? 0.5f : 2.0f);
    }
    Time::SetTimeScale(1);
    // Two seconds outlast the longest delayed destruction, 0.3 s, so just the holder should
    // remain.
    tw.RunFor(2.0);
    EXPECT_EQ(holder->transform().ChildCount(), 0);
    EXPECT_EQ(tw.scene().ObjectCount(), 1u);
    EXPECT_EQ(g_lateCallbacks, 0);
    EXPECT_EQ(tw.world().Service<RoutineScheduler>().RunningCount(), 0u);
}

}  // namespace
