// Foam bubbles: placing, growing, bursting once, and the sponge's pool of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/content/engine_types.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "game/dirt/dirt_fixture.h"
#include "game/dirt/foam_bubble_pool.h"
#include "game/dirt/foam_bubbles.h"
#include "game/game_types.h"

using engine::GameObject;
using engine::HapticPreset;
using engine::Vector3;

namespace {

// Has to match the layer written into the bubble template's JSON below; the pool tests compare the
// made objects' layer with it and build their ray mask from it.
constexpr int kBubbleLayer = 9;

/// A world with tuning data (sponge haptic: light impact, tube haptic: heavy impact) and a content
/// folder holding the bubble template "props/bubble" (a sphere collider on layer 9) and a
/// template without a bubble on it, "props/stone".
struct BubbleWorld {
    // Members are built in declaration order, so the world stands before the tuning is published,
    // and the tuning is released before the world goes.
    engine::testing::TestWorld tw;
    std::shared_ptr<MainData> tuning = dirt_test::PublishTuning(R"({"_spongeHaptic": 4, "_tubeHaptic": 6})");

    // Each file is written through a temporary stream, which closes and flushes at the end of its
    // statement, so the templates are complete on disk before any test loads them by id.
    BubbleWorld() {
        const auto root = std::filesystem::path(tw.dataDir()) / "content";
        std::filesystem::create_directories(root / "props");
        std::ofstream(root / "props/bubble.json") << R"({"type": "Template", "name": "Bubble", "layer": 9,
            "components": [{"type": "SphereCollider", "radius": 0.1}, {"type": "FoamBubbles"}]})";
        std::ofstream(root / "props/stone.json") << R"({"type": "Template", "name": "Stone",
            "components": [{"type": "SphereCollider", "radius": 0.1}]})";
        auto& db = tw.world().Service<engine::AssetDatabase>();
        db.SetContentRoot(root.string());
        engine::RegisterEngineContentTypes(db);
        RegisterGameTypes(db);
    }

    // Uses EXPECT because an ASSERT cannot return from a function with a result; a failed load is
    // recorded as a test failure and the caller carries on with a null template.
    std::shared_ptr<engine::Template> Template(const char* id) {
        auto t = tw.world().Service<engine::AssetDatabase>().LoadTemplate(id);
        EXPECT_TRUE(t.Ok()) << t.ErrorText();
        return t.Ok() ? t.Value() : nullptr;
    }
    // A bare bubble without template or collider. The object's name matters: one test looks it up
    // by name, another expects it as the prefix of a log line.
    FoamBubbles* Bubble() { return tw.scene().CreateGameObject("Bubble")->AddComponent<FoamBubbles>(); }
    GameObject* Surface(const Vector3& scale) {
        GameObject* go = tw.scene().CreateGameObject("Coat");
        go->transform().SetLocalScale(scale);
        return go;
    }
};

// --- one bubble -------------------------------------------------------------------------------

TEST(FoamBubbles, WaitsHiddenUntilPlacedThenShowsOnItsSurfaceAtThePoint) {
    BubbleWorld w;
    FoamBubbles* bubble = w.Bubble();
    // Nothing in the test deactivates the object, so adding the component is what hides it.
    EXPECT_FALSE(bubble->gameObject().ActiveSelf());

    GameObject* coat = w.Surface(Vector3(1));
    bubble->Initialize(Vector3(1, 2, 3), &coat->transform());
    EXPECT_TRUE(bubble->gameObject().ActiveSelf());
    EXPECT_EQ(bubble->transform().Parent(), &coat->transform());
    EXPECT_TRUE(engine::math::ApproxEqual(bubble->transform().Position(), Vector3(1, 2, 3)));
    // No frame has run yet, so the bubble is active but still has no size; growth starts from
    // zero.
    EXPECT_EQ(bubble->transform().LocalScale(), Vector3(0));
    // Turned about the world x axis only.
    EXPECT_TRUE(engine::math::ApproxEqual(bubble->transform().Right(), Vector3(1, 0, 0)));
}

// One surface to place on and the range the final local scale must fall in. With parent false the
// surface is still created but not passed on, so its scale plays no part.
struct SizeCase {
    const char* name;
    bool parent;
    float parentScaleX;
    float min, max;
};
// GoogleTest finds this by its name and prints the case's label in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

// The drawn size lies between 0.5 and 1 and is multiplied by 17.5 over the parent's x scale. For x
// = 2 that gives 0.5 * 17.5 / 2 = 4.375 up to 1 * 17.5 / 2 = 8.75. An x of 0 would divide by zero,
// so the plain draw is kept.
const SizeCase kSizes[] = {
    {"no parent: 0.5 to 1", false, 1, 0.5f, 1.0f},
    {"a parent of scale 1: times 17.5", true, 1, 8.75f, 17.5f},
    {"a parent scaled 2 in x halves it first", true, 2, 4.375f, 8.75f},
    {"a parent without x scale counts as none", true, 0, 0.5f, 1.0f},
};

class BubbleSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(BubbleSize, GrowsWithAnOutBounceToItsSizeWithinHalfASecond) {
    const SizeCase& c = GetParam();
    BubbleWorld w;
    float smallest = 1e9f, largest = 0;
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        engine::Random::Seed(seed);
        FoamBubbles* bubble = w.Bubble();
        // Y and z are 3 so that only x can give the expected range: dividing by 3 in the second
        // case would yield at most 5.83, below its minimum of 8.75.
        GameObject* coat = w.Surface(Vector3(c.parentScaleX, 3, 3));
        bubble->Initialize(Vector3(0), c.parent ? &coat->transform() : nullptr);
        // The longest grow time is half a second; the two extra frames make sure the last growth
        // step has been applied before the scale is read.
        w.tw.RunFor(0.5 + 2 * engine::testing::TestWorld::kFrame);
        const Vector3 s = bubble->transform().LocalScale();
        EXPECT_FLOAT_EQ(s.x, s.y);
        EXPECT_FLOAT_EQ(s.x, s.z);
        // The bounds are widened by a hundredth of a percent, since multiplying and dividing the
        // draw can round just past the exact limit.
        EXPECT_GE(s.x, c.min * 0.9999f) << seed;
        EXPECT_LE(s.x, c.max * 1.0001f) << seed;
        smallest = std::min(smallest, s.x);
        largest = std::max(largest, s.x);
    }
    // The draws spread over the range rather than sitting on one value.
    EXPECT_GT(largest - smallest, (c.max - c.min) * 0.3f);
    // Each of the thirty placings reports the flat surface once, so the log must hold thirty
    // copies of the line.
    if (c.parent && c.parentScaleX == 0) {
        EXPECT_EQ(
            w.tw.log().Count(
                "Bubble: the surface a bubble is placed on has no x scale; the bubble keeps its own size"),
            30);
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, BubbleSize, ::testing::ValuesIn(kSizes));

TEST(FoamBubbles, TheGrowOvershootsWithItsBounceButEndsOnItsSize) {
    BubbleWorld w;
    engine::Random::Seed(7);
    FoamBubbles* bubble = w.Bubble();
    bubble->Initialize(Vector3(0), nullptr);
    // Matches the zero scale a bubble is placed with, so the first frame cannot count as a fall.
    float previous = 0;
    bool fell = false;
    for (int frame = 0; frame < 40; ++frame) {
        w.tw.Step();
        const float now = bubble->transform().LocalScale().x;
        // The small margin keeps float rounding between two nearly equal scales from passing for a
        // dip.
        if (now < previous - 1e-6f) fell = true;  // an out-bounce dips back between its bounces
        previous = now;
    }
    EXPECT_TRUE(fell);
    EXPECT_GE(previous, 0.5f);
}

TEST(FoamBubbles, PlacingPlaysTheSpongeHapticByTheChanceRuleWithFifty) {
    BubbleWorld w;
    int played = 0, silent = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        // The draws of a placing: size, grow time, angle, then the chance.
        engine::Random::Seed(seed);
        // These results are thrown away; they only bring the generator to the state it has when
        // the placing draws its chance. Adding, dropping or reordering a draw in Initialize shifts
        // the prediction and breaks this test.
        engine::Random::Range(0.5f, 1.0f);
        engine::Random::Range(0.25f, 0.5f);
        engine::Random::Range(0, 360);
        const bool expected = engine::Random::Range(0, 101) <= 50;
        // Rewinds the generator so that Initialize repeats the very draws just predicted.
        engine::Random::Seed(seed);
        w.tw.haptics().Clear();
        w.Bubble()->Initialize(Vector3(0), nullptr);
        EXPECT_EQ(w.tw.haptics().PlayCount(HapticPreset::LightImpact), expected ? 1 : 0) << seed;
        // Counting all calls as well shows that no other preset was played beside the expected
        // one.
        EXPECT_EQ(w.tw.haptics().Calls().size(), expected ? 1u : 0u);
        (expected ? played : silent)++;
    }
    // Both outcomes must turn up among the forty seeds, otherwise a haptic that always or never
    // plays could go unnoticed.
    EXPECT_GT(played, 0);
    EXPECT_GT(silent, 0);
}

TEST(FoamBubbles, BurstsOnceWithAtMostOneTubeHapticByTheChanceRuleWithTwentyFive) {
    BubbleWorld w;
    int played = 0, silent = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        FoamBubbles* bubble = w.Bubble();
        bubble->Initialize(Vector3(0), nullptr);
        // Lets the growth finish first, as it takes at most half a second, so this test covers the
        // burst of a full-sized bubble.
        w.tw.RunFor(0.6);
        // Seeding comes after the placing and growing, because the chance must be the first draw
        // the burst makes.
        engine::Random::Seed(seed);
        const bool expected = engine::Random::Range(0, 101) <= 25;
        engine::Random::Seed(seed);
        w.tw.haptics().Clear();
        bubble->OnHighlighted();
        EXPECT_TRUE(bubble->Removed());
        bubble->OnHighlighted();  // a second ray, the same frame
        w.tw.Step();
        bubble->Remove();  // and a later frame
        // Three burst requests have been made by now, yet the count may be one at most: the later
        // two must neither play nor draw a second chance.
        EXPECT_EQ(w.tw.haptics().PlayCount(HapticPreset::HeavyImpact), expected ? 1 : 0) << seed;
        EXPECT_EQ(w.tw.haptics().Calls().size(), expected ? 1u : 0u);
        (expected ? played : silent)++;
    }
    EXPECT_GT(played, 0);
    EXPECT_GT(silent, 0);
}

TEST(FoamBubbles, ABurstBubbleShrinksAwayAndHidesOnlyWhenTheShrinkEnds) {
    BubbleWorld w;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        FoamBubbles* bubble = w.Bubble();
        bubble->Initialize(Vector3(0), nullptr);
        w.tw.RunFor(0.6);
        engine::Random::Seed(seed);
        // The burst draws its haptic chance before its shrink time, so this draw is consumed to
        // reach the second one.
        engine::Random::Range(0, 101);  // the haptic's chance
        const float shrink = engine::Random::Range(0.5f, 1.25f);
        engine::Random::Seed(seed);
        bubble->Remove();
        // Rounds down to whole frames. A shrink lasting 7.4 frames gives 7: the bubble must still
        // be active after 6 frames and hidden after 8, which leaves one frame of slack on either
        // side.
        const int frames = static_cast<int>(static_cast<double>(shrink) / engine::testing::TestWorld::kFrame);
        w.tw.Step(frames - 1);
        EXPECT_TRUE(bubble->gameObject().ActiveSelf()) << seed << " after " << frames - 1 << " frames";
        w.tw.Step(2);
        EXPECT_FALSE(bubble->gameObject().ActiveSelf()) << seed;
        EXPECT_EQ(bubble->transform().LocalScale(), Vector3(0));
    }
}

TEST(FoamBubbles, ABubbleBurstWhileGrowingEndsAtNothing) {
    BubbleWorld w;
    FoamBubbles* bubble = w.Bubble();
    bubble->Initialize(Vector3(0), nullptr);
    w.tw.Step(3);
    bubble->Remove();
    // Outlasts the longest shrink of 1.25 seconds and the longest growth of 0.5, so a growth still
    // running beside the shrink would show up as a scale other than zero.
    w.tw.RunFor(1.5);
    EXPECT_EQ(bubble->transform().LocalScale(), Vector3(0));
    EXPECT_FALSE(bubble->gameObject().ActiveSelf());
}

TEST(FoamBubbles, ABubbleDestroyedWhileShrinkingLeavesNothingBehind) {
    BubbleWorld w;
    FoamBubbles* bubble = w.Bubble();
    bubble->Initialize(Vector3(0), nullptr);
    w.tw.Step();
    bubble->Remove();
    engine::Destroy(&bubble->gameObject());
    // Runs past the time the shrink would have ended, so an animation still holding the destroyed
    // bubble would get its chance to touch it.
    w.tw.RunFor(1.5);
    EXPECT_EQ(w.tw.scene().Find("Bubble"), nullptr);
}

// --- the pool ---------------------------------------------------------------------------------

TEST(FoamBubblePool, FillsSevenHundredAndFiftyHiddenBubblesUnderItsOwner) {
    BubbleWorld w;
    GameObject* sponge = w.tw.scene().CreateGameObject("Sponge");
    FoamBubblePool pool;
    // No count is passed, so this pins the pool's default size; the return value is the number of
    // bubbles it can hand out.
    EXPECT_EQ(pool.Fill(w.Template("props/bubble"), sponge->transform()), 750);
    EXPECT_EQ(pool.Count(), 750);
    ASSERT_EQ(sponge->transform().ChildCount(), 750);
    for (engine::Transform* child : sponge->transform().Children()) {
        EXPECT_FALSE(child->gameObject().ActiveSelf());
        EXPECT_EQ(child->gameObject().Layer(), kBubbleLayer);
    }
}

TEST(FoamBubblePool, PlacesInCreationOrderUntilEmptyThenPlacesNothing) {
    BubbleWorld w;
    GameObject* sponge = w.tw.scene().CreateGameObject("Sponge");
    GameObject* coat = w.Surface(Vector3(1));
    FoamBubblePool pool;
    pool.Fill(w.Template("props/bubble"), sponge->transform());
    // A copy is needed: placing moves each bubble from the sponge to the coat, so the sponge's own
    // child list shrinks during the loop.
    const std::vector<engine::Transform*> created = sponge->transform().Children();
    // The address of the list's storage; if it is unchanged after 750 placements, the vector never
    // reallocated and pointers into it stayed valid.
    const auto* before = pool.Placed()->data();
    for (int i = 0; i < 750; ++i) {
        FoamBubbles* placed = pool.Place(Vector3(static_cast<float>(i), 0, 0), &coat->transform());
        ASSERT_TRUE(placed);
        EXPECT_EQ(&placed->transform(), created[static_cast<std::size_t>(i)]);
    }
    EXPECT_TRUE(pool.Empty());
    EXPECT_EQ(pool.Place(Vector3(0), &coat->transform()), nullptr);
    EXPECT_EQ(pool.Take(), nullptr);
    ASSERT_EQ(pool.Placed()->size(), 750u);
    EXPECT_EQ(pool.Placed()->data(), before);  // room for all was made when filling
    EXPECT_EQ(coat->transform().ChildCount(), 750);
    EXPECT_EQ(sponge->transform().ChildCount(), 0);
}

// However the making is spread (a few per frame, or none before lathering starts), the pool hands
// out every bubble it owes, in creation order, and not one more.
TEST(FoamBubblePool, AStartedPoolHandsOutEveryBubbleItOwesWhateverHasBeenMade) {
    struct Case {
        const char* name;
        int growPerPlace;  // bubbles made between two placements
    };
    const Case cases[] = {
        {"none made ahead", 0}, {"fewer made than placed", 1}, {"more made than placed", 3}};
    for (const Case& c : cases) {
        BubbleWorld w;
        GameObject* sponge = w.tw.scene().CreateGameObject("Sponge");
        GameObject* coat = w.Surface(Vector3(1));
        FoamBubblePool pool;
        // Start promises forty bubbles but makes just one at once; the rest come from Grow or from
        // the placements themselves.
        EXPECT_EQ(pool.Start(w.Template("props/bubble"), sponge->transform(), 40), 40) << c.name;
        EXPECT_EQ(sponge->transform().ChildCount(), 1) << c.name;
        std::vector<engine::Transform*> order;
        // Five turns more than the pool owes, to see it refuse once the forty are gone.
        for (int i = 0; i < 45; ++i) {
            // Growing on every other turn makes the step of 1 fall behind the placements, so the
            // pool must make bubbles on demand, while the step of 3 runs ahead of them.
            if (i % 2 == 0) pool.Grow(c.growPerPlace);
            // Notes each waiting bubble the first time it is seen, which rebuilds the creation
            // order from outside the pool.
            for (engine::Transform* child : sponge->transform().Children())
                if (std::find(order.begin(), order.end(), child) == order.end()) order.push_back(child);
            // Count is what the pool still owes, made or not: after 10 placements it is 30,
            // whatever the growth. Past forty it stays at 0.
            EXPECT_EQ(pool.Count(), std::max(40 - i, 0)) << c.name << ", " << i;
            FoamBubbles* placed = pool.Place(Vector3(static_cast<float>(i), 0, 0), &coat->transform());
            if (i >= 40) {
                EXPECT_EQ(placed, nullptr) << c.name;
                continue;
            }
            ASSERT_NE(placed, nullptr) << c.name << ", " << i;
            // A bubble made inside Place never waited under the sponge, so it joins the order only
            // now. It lands at index i only if no bubble made earlier was passed over.
            if (std::find(order.begin(), order.end(), &placed->transform()) == order.end())
                order.push_back(&placed->transform());  // made for this placement
            EXPECT_EQ(&placed->transform(), order[static_cast<std::size_t>(i)]) << c.name << ", " << i;
        }
        EXPECT_EQ(pool.Placed()->size(), 40u) << c.name;
        EXPECT_EQ(coat->transform().ChildCount(), 40) << c.name;
        EXPECT_EQ(sponge->transform().ChildCount(), 0) << c.name;
        // With the whole debt paid, growing must make nothing, even when asked for ten.
        EXPECT_EQ(pool.Grow(10), 0) << c.name;
    }
}

TEST(FoamBubblePool, PlacedBubblesAreFoundByRaysOnTheirLayer) {
    BubbleWorld w;
    GameObject* sponge = w.tw.scene().CreateGameObject("Sponge");
    FoamBubblePool pool;
    pool.Fill(w.Template("props/bubble"), sponge->transform(), 3);
    const engine::Ray ray(Vector3(0, 0, -5), Vector3(0, 0, 1));
    const auto mask = engine::LayerMask::FromLayer(kBubbleLayer);
    EXPECT_FALSE(engine::Physics::Raycast(ray, engine::Physics::kInfinity, mask));  // hidden ones are not hit
    pool.Place(Vector3(0), nullptr);
    // A placed bubble starts at scale zero and its collider scales with it, so the ray is cast
    // only after the growth is over.
    w.tw.RunFor(0.6);
    EXPECT_TRUE(engine::Physics::Raycast(ray, engine::Physics::kInfinity, mask));
}

TEST(FoamBubblePool, ABubbleDestroyedWhileWaitingIsSkipped) {
    BubbleWorld w;
    GameObject* sponge = w.tw.scene().CreateGameObject("Sponge");
    FoamBubblePool pool;
    pool.Fill(w.Template("props/bubble"), sponge->transform(), 3);
    engine::Transform* second = sponge->transform().GetChild(1);
    // Both pointers are fetched before the destruction, which would move the third child to index
    // 1.
    engine::Transform* third = sponge->transform().GetChild(2);
    // Removed at once rather than later, so the pool meets a dead entry in the middle of its queue
    // on the next takes.
    engine::DestroyImmediate(&second->gameObject());
    EXPECT_NE(pool.Take(), nullptr);
    EXPECT_EQ(&pool.Take()->transform(), third);
    EXPECT_EQ(pool.Take(), nullptr);
}

struct BadTemplateCase {
    const char* name;
    const char* id;  // nullptr: no template at all
    // The exact log line expected, starting with the name of the pool's owner.
    const char* line;
};
void PrintTo(const BadTemplateCase& c, std::ostream* os) {
    *os << c.name;
}

const BadTemplateCase kBadTemplates[] = {
    {"no template", nullptr, "Sponge: there is no foam bubble template; no bubbles are placed"},
    {"a template without a bubble", "props/stone",
     "Sponge: the foam bubble template props/stone has no FoamBubbles component; no bubbles are placed"},
};

class BadBubbleTemplate : public ::testing::TestWithParam<BadTemplateCase> {};

TEST_P(BadBubbleTemplate, LeavesThePoolEmptyWithOneLineAndNothingBuilt) {
    const BadTemplateCase& c = GetParam();
    BubbleWorld w;
    GameObject* sponge = w.tw.scene().CreateGameObject("Sponge");
    FoamBubblePool pool;
    // A null id skips the loader, so the missing template reaches Fill as a null pointer without a
    // load failure being recorded.
    EXPECT_EQ(pool.Fill(c.id ? w.Template(c.id) : nullptr, sponge->transform()), 0);
    EXPECT_EQ(w.tw.log().Count(c.line), 1);
    EXPECT_EQ(sponge->transform().ChildCount(), 0);
    EXPECT_TRUE(pool.Empty());
    EXPECT_EQ(pool.Place(Vector3(0), nullptr), nullptr);
    // Even after a failed fill the list of placed bubbles can be read and is simply empty.
    EXPECT_TRUE(pool.Placed()->empty());
}
INSTANTIATE_TEST_SUITE_P(Cases, BadBubbleTemplate, ::testing::ValuesIn(kBadTemplates));

}  // namespace
