// The piece-count cleaner over a shared list, the mud lump it knocks off, and the mesh probe.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween.h"
#include "game/dirt/dirt_fixture.h"
#include "game/dirt/mesh_readeable.h"
#include "game/dirt/model_cleaner.h"
#include "game/dirt/mud.h"

using engine::GameObject;
using engine::Ray;
using engine::Vector3;

namespace {

// The layer above this one is used too, for a piece that the rays' mask must leave out.
constexpr int kModelLayer = 9;

/// A dirt piece that writes down how often a tool touched it.
class Piece : public engine::Behaviour, public IInteractive {
public:
    int highlighted = 0;
    // Optional: null means nothing is written. Several pieces can share one journal, which then
    // shows the order in which they were told.
    std::vector<std::string>* journal = nullptr;
    void OnHighlighted() override {
        ++highlighted;
        if (journal) journal->push_back(gameObject().Name());
    }
    void OnPressed() override {}
};

/// Pieces in a row along x at z = 0, one unit apart, each with a small box collider on kModelLayer.
struct Row {
    engine::testing::TestWorld tw;
    std::vector<Piece*> pieces;
    std::shared_ptr<DirtList<Piece>> list = std::make_shared<DirtList<Piece>>();

    // A piece's number is also its x position. An unlisted piece still takes a number, so At(i)
    // keeps pointing at pieces[i].
    Piece* Add(bool listed = true) {
        const int i = static_cast<int>(pieces.size());
        GameObject* go = tw.scene().CreateGameObject("piece" + std::to_string(i));
        go->SetLayer(kModelLayer);
        go->transform().SetPosition(Vector3(static_cast<float>(i), 0, 0));
        go->AddComponent<engine::BoxCollider>()->SetSize(Vector3(0.5f));
        Piece* p = go->AddComponent<Piece>();
        pieces.push_back(p);
        if (listed) list->push_back(p);
        return p;
    }
    // Starts 5 units in front of the row and looks along +z through the centre of place i. The
    // boxes are 0.5 wide and a unit apart, so a ray meets one piece at most; a place with no
    // piece, such as -3, gives a miss.
    static Ray At(int i) { return Ray(Vector3(static_cast<float>(i), 0, -5), Vector3(0, 0, 1)); }
};

const engine::LayerMask kMask = engine::LayerMask::FromLayer(kModelLayer);

// --- counting -------------------------------------------------------------------------------

struct CountCase {
    const char* name;
    int total;       // pieces at construction
    int removed;     // then hit by rays
    int addedLater;  // then appended to the shared list
    float cleaned, amount;
};
void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.name;
}

// Cleaned is the share of the starting count no longer in the list, never below 0, and amount is
// the rest. Starting with 4, removing 3 and adding 1 leaves 2, so 50 and 50; removing 1 and adding
// 3 leaves 6, which would be -50 and reads 0. A starting count of 0 cannot be divided by, so there
// an empty list reads 100 cleaned and a filled one 0.
const CountCase kCounts[] = {
    {"untouched", 20, 0, 0, 0, 100},
    {"5 of 20 removed", 20, 5, 0, 25, 75},
    {"all removed", 4, 4, 0, 100, 0},
    {"1 of 3", 3, 1, 0, 100.0f / 3.0f, 200.0f / 3.0f},
    {"more added than removed reads 0 cleaned and 100 left", 4, 1, 3, 0, 100},
    {"as many added as removed", 4, 2, 2, 0, 100},
    {"fewer added than removed", 4, 3, 1, 50, 50},
    {"built over no pieces: nothing to clean", 0, 0, 0, 100, 0},
    {"built over no pieces, pieces added later: dirt that no count measures", 0, 0, 2, 0, 100},
};

class PieceCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(PieceCount, PercentagesComeFromTheListAgainstTheCountAtConstruction) {
    const CountCase& c = GetParam();
    Row row;
    for (int i = 0; i < c.total; ++i) row.Add();
    // The cleaner must be built after the first pieces and before the later ones, because it takes
    // its total at construction.
    ModelCleaner<Piece> cleaner(row.list);
    EXPECT_EQ(cleaner.TotalDirt(), c.total);
    // Each ray goes to a different place, so every one removes a piece; pieces added later are
    // placed after the first `total` and are not hit.
    for (int i = 0; i < c.removed; ++i) cleaner.Clean(Row::At(i), kMask);
    for (int i = 0; i < c.addedLater; ++i) row.Add();
    EXPECT_EQ(cleaner.TotalDirt(), c.total);
    EXPECT_FLOAT_EQ(cleaner.GetDirtCleaned(), c.cleaned);
    EXPECT_FLOAT_EQ(cleaner.GetDirtAmount(), c.amount);
}

INSTANTIATE_TEST_SUITE_P(Cases, PieceCount, ::testing::ValuesIn(kCounts));

TEST(ModelCleaner, TheListIsSharedWithWhoeverBuiltIt) {
    Row row;
    for (int i = 0; i < 4; ++i) row.Add();
    ModelCleaner<Piece> cleaner(row.list);
    // Compares the shared pointers themselves: the cleaner must hold the builder's own list, since
    // a copy with equal contents would miss later changes.
    EXPECT_EQ(cleaner.Dirts(), row.list);

    cleaner.Clean(Row::At(2), kMask);
    ASSERT_EQ(row.list->size(), 3u);  // the builder sees the removal
    // Removal keeps the order of the rest, so the former fourth piece moves up into the third
    // place.
    EXPECT_EQ((*row.list)[2].Get(), row.pieces[3]);
    EXPECT_EQ(row.pieces[2]->highlighted, 1);

    // The new piece stands at x = 4 and brings the list back to 4 of 4, hence 100. Removing it
    // leaves 3 of 4, hence 25 cleaned.
    Piece* late = row.Add();  // the builder adds one: it counts as dirt and can be cleaned
    EXPECT_EQ(cleaner.GetDirtAmount(), 100.0f);
    cleaner.Clean(Row::At(4), kMask);
    EXPECT_EQ(late->highlighted, 1);
    EXPECT_FLOAT_EQ(cleaner.GetDirtCleaned(), 25.0f);

    cleaner.CleanAll();
    EXPECT_TRUE(row.list->empty());  // and the clearing
}

// A removed piece stays in the scene with its collider, so the second ray still finds it. It is
// told and the event is raised again, but the list has nothing more to lose: 1 of 2 remains, which
// is 50.
TEST(ModelCleaner, AHitOnARemovedPieceTellsItAgainAndRaisesButCountsNothing) {
    Row row;
    for (int i = 0; i < 2; ++i) row.Add();
    ModelCleaner<Piece> cleaner(row.list);
    int raised = 0;
    cleaner.OnCleaning.Add([&] { ++raised; });
    cleaner.Clean(Row::At(0), kMask);
    cleaner.Clean(Row::At(0), kMask);
    EXPECT_EQ(row.pieces[0]->highlighted, 2);
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(row.list->size(), 1u);
    EXPECT_FLOAT_EQ(cleaner.GetDirtCleaned(), 50.0f);
}

// Three ways to get no result: a collider on the right layer without a Piece, a Piece on a layer
// outside the mask, and empty space. None may raise the event or touch the listed piece.
TEST(ModelCleaner, AMissOrAHitWithoutAPieceChangesNothing) {
    Row row;
    row.Add();
    GameObject* wall = row.tw.scene().CreateGameObject("wall");
    wall->SetLayer(kModelLayer);
    wall->transform().SetPosition(Vector3(5, 0, 0));
    wall->AddComponent<engine::BoxCollider>();
    Piece* other = row.Add(false);  // at x = 1, on another layer
    other->gameObject().SetLayer(kModelLayer + 1);
    ModelCleaner<Piece> cleaner(row.list);
    int raised = 0;
    cleaner.OnCleaning.Add([&] { ++raised; });
    cleaner.Clean(Row::At(5), kMask);   // the wall
    cleaner.Clean(Row::At(1), kMask);   // a piece outside the mask
    cleaner.Clean(Row::At(-3), kMask);  // nothing
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(other->highlighted, 0);
    EXPECT_EQ(row.pieces[0]->highlighted, 0);
    EXPECT_EQ(cleaner.GetDirtAmount(), 100.0f);
}

TEST(ModelCleaner, CleanAllTellsEveryPieceInOrderAndClearsWithoutRaising) {
    Row row;
    std::vector<std::string> journal;
    for (int i = 0; i < 3; ++i) row.Add()->journal = &journal;
    // Swapping the ends makes the list order differ from the creation order, so the journal shows
    // which of the two CleanAll follows.
    std::swap((*row.list)[0], (*row.list)[2]);
    ModelCleaner<Piece> cleaner(row.list);
    int raised = 0;
    cleaner.OnCleaning.Add([&] { ++raised; });
    cleaner.CleanAll();
    EXPECT_EQ(journal, (std::vector<std::string>{"piece2", "piece1", "piece0"}));
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(cleaner.GetDirtCleaned(), 100.0f);
    EXPECT_EQ(cleaner.GetDirtAmount(), 0.0f);

    cleaner.CleanAll();  // empty now: nothing
    EXPECT_EQ(journal.size(), 3u);
}

TEST(ModelCleaner, APieceDestroyedWhileListedIsSkippedByCleanAllAndStillCounted) {
    Row row;
    for (int i = 0; i < 2; ++i) row.Add();
    ModelCleaner<Piece> cleaner(row.list);
    // The destroyed piece's entry stays in the list, so the size is still 2 of 2 and the amount
    // 100. CleanAll has to pass over that dead entry, tell the other piece and then empty the
    // list.
    engine::DestroyImmediate(&row.pieces[0]->gameObject());
    EXPECT_FLOAT_EQ(cleaner.GetDirtAmount(), 100.0f);
    cleaner.CleanAll();
    EXPECT_EQ(row.pieces[1]->highlighted, 1);
    EXPECT_EQ(cleaner.GetDirtCleaned(), 100.0f);
}

TEST(ModelCleaner, ANullListIsAnEmptyOne) {
    engine::testing::TestWorld tw;
    ModelCleaner<Piece> cleaner(nullptr);
    EXPECT_EQ(cleaner.TotalDirt(), 0);
    cleaner.CleanAll();
    EXPECT_EQ(cleaner.GetDirtCleaned(), 100.0f);
}

// --- the mud lump ---------------------------------------------------------------------------

struct MudWorld {
    MudWorld() {
        tw.world().SetScreenSize(720, 1280);
        GameObject* cam = tw.scene().CreateGameObject("Main Camera");
        cam->transform().SetPosition(Vector3(0, 0, -10));
        cam->AddComponent<engine::Camera>()->isMain = true;
        // The 6 here differs from the 10 that the haptic test expects, so a lump that took its
        // chance from this tuning would show up on a draw from 7 to 10.
        tuning = dirt_test::PublishTuning(R"({"_spatulaHaptic": 6})");
    }
    // Mud goes on last because it looks for its Rigidbody as it is added, not in its first frame;
    // with the order reversed it would add a body of its own.
    Mud* Lump(const char* name = "lump", bool withBody = true) {
        GameObject* go = tw.scene().CreateGameObject(name);
        go->SetLayer(kModelLayer);
        go->AddComponent<engine::SphereCollider>();
        if (withBody) go->AddComponent<engine::Rigidbody>();
        return go->AddComponent<Mud>();
    }
    // Latching directly makes the new position readable without a world step, which would also
    // move physics and tweens on.
    void PointerAt(float x, float y) {
        auto& input = tw.world().Service<engine::InputService>();
        input.PointerMove({x, y});
        input.Latch();
    }
    int Tweens() { return tw.world().Service<engine::TweenManager>().ActiveCount(); }

    engine::testing::TestWorld tw;
    std::shared_ptr<MainData> tuning;
};

TEST(Mud, StaysStuckUntilReleasedThenFallsWithAnImpulseAlongThePointer) {
    MudWorld w;
    Mud* mud = w.Lump();
    w.tw.Step();  // Start: kinematic
    engine::Rigidbody* body = mud->Body();
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->IsKinematic());
    const Vector3 stuckAt = mud->transform().Position();
    // Half a second of gravity would visibly move a free body, so an unchanged position shows that
    // the lump is held.
    w.tw.Step(30);
    EXPECT_EQ(mud->transform().Position(), stuckAt);

    // The vector (300, 400) has length 500, so its direction is (0.6, 0.8). With a strength of 0.5
    // the velocity becomes (0.3, 0.4), read before any step so that gravity has not changed it.
    w.PointerAt(300, 400);  // measured from the screen origin: (0.6, 0.8, 0)
    mud->OnHighlighted();
    EXPECT_TRUE(mud->Released());
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_NEAR(body->Velocity().x, 0.5f * 0.6f, 1e-5f);
    EXPECT_NEAR(body->Velocity().y, 0.5f * 0.8f, 1e-5f);
    EXPECT_NEAR(body->Velocity().z, 0.0f, 1e-6f);
    EXPECT_EQ(w.Tweens(), 1);

    // A second touch: no second impulse, no second tween.
    mud->OnHighlighted();
    EXPECT_NEAR(body->Velocity().x, 0.3f, 1e-5f);
    EXPECT_EQ(w.Tweens(), 1);

    w.tw.Step(10);
    EXPECT_LT(mud->transform().Position().y, stuckAt.y);  // gravity moves it now
}

TEST(Mud, ShrinksFromTwoAndAHalfSecondsAfterReleaseAndIsDestroyedAtThreeAndAHalf) {
    MudWorld w;
    Mud* mud = w.Lump();
    w.tw.Step();
    // The Ref turns false once the object is destroyed, while the raw `mud` pointer would dangle
    // and could not be asked.
    const engine::Ref<GameObject> lump(&mud->gameObject());
    mud->OnHighlighted();
    // The checks fall at 2.45 s, just before the shrinking starts at 2.5; at 3.0 s, halfway
    // through; and at 3.55 s, just after the end at 3.5.
    w.tw.RunFor(2.45);
    ASSERT_TRUE(lump);
    EXPECT_FLOAT_EQ(lump->transform().LocalScale().x, 1.0f);
    w.tw.RunFor(0.55);  // 3.0 s
    ASSERT_TRUE(lump);
    EXPECT_LT(lump->transform().LocalScale().x, 1.0f);
    EXPECT_GT(lump->transform().LocalScale().x, 0.0f);
    w.tw.RunFor(0.55);  // 3.55 s
    EXPECT_FALSE(lump);
}

TEST(Mud, TheReleaseHapticFollowsTheChanceRuleWithTen) {
    MudWorld w;
    int played = 0, silent = 0;
    // Each seed needs a fresh lump, because a lump is released only once and a second touch would
    // not draw again.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        Mud* mud = w.Lump();
        w.tw.Step();
        // The expected draw is made first and the generator is then seeded again, so the lump sees
        // the same number. This holds only while the haptic chance is the first draw in
        // OnHighlighted.
        engine::Random::Seed(seed);
        const bool expected = engine::Random::Range(0, 101) <= 10;
        engine::Random::Seed(seed);
        w.tw.haptics().Clear();
        mud->OnHighlighted();
        EXPECT_EQ(w.tw.haptics().PlayCount(engine::HapticPreset::HeavyImpact), expected ? 1 : 0) << seed;
        // The total number of calls also rules out a haptic of another preset.
        EXPECT_EQ(w.tw.haptics().Calls().size(), expected ? 1u : 0u);
        (expected ? played : silent)++;
    }
    // Both outcomes must occur among the 40 seeds; otherwise the loop would have checked only one
    // side of the rule.
    EXPECT_GT(played, 0);
    EXPECT_GT(silent, 0);
}

TEST(Mud, ALumpWithoutARigidBodyGetsOneAndSaysSo) {
    MudWorld w;
    Mud* mud = w.Lump("bare", false);
    // Read before any step: the body is added and reported while the component is being added. The
    // step below then makes it kinematic like any other.
    EXPECT_EQ(w.tw.log().Count("bare: a mud lump needs a Rigidbody; one is added"), 1);
    ASSERT_TRUE(mud->Body());
    w.tw.Step();
    EXPECT_TRUE(mud->Body()->IsKinematic());
}

TEST(Mud, APieceCountCleanerKnocksLumpsOffWithItsRays) {
    MudWorld w;
    auto lumps = std::make_shared<DirtList<Mud>>();
    for (int i = 0; i < 4; ++i) {
        Mud* m = w.Lump();
        m->transform().SetPosition(Vector3(static_cast<float>(i) * 2.0f, 0, 0));
        lumps->push_back(m);
    }
    w.tw.Step();
    ModelCleaner<Mud> cleaner(lumps);
    // Taken before the ray, since the hit removes this lump from the list and index 1 would then
    // name its neighbour. It stands at x = 2, where the ray goes.
    Mud* first = (*lumps)[1].Get();
    cleaner.Clean(Ray(Vector3(2, 0, -5), Vector3(0, 0, 1)), kMask);
    EXPECT_TRUE(first->Released());
    EXPECT_FLOAT_EQ(cleaner.GetDirtCleaned(), 25.0f);
    cleaner.CleanAll();
    EXPECT_EQ(cleaner.GetDirtCleaned(), 100.0f);
    // CleanAll releases the remaining lumps, and 3.6 s outlasts the 3.5 s from release to
    // destruction, so none is left in the scene.
    w.tw.RunFor(3.6);
    EXPECT_TRUE(w.tw.scene().FindObjectsOfType<Mud>().empty());
}

// --- the mesh probe -------------------------------------------------------------------------

TEST(MeshReadeable, LogsTheMeshNameAndThatItIsReadable) {
    engine::testing::TestWorld tw;
    GameObject* go = tw.scene().CreateGameObject("hoof");
    auto mesh = engine::primitives::Quad();
    mesh->name = "HoofMesh";
    // The mesh, with its name, is in place before the probe is added, because the probe logs at
    // once and no step runs before the check.
    go->AddComponent<engine::MeshRenderer>()->SetMesh(mesh);
    go->AddComponent<MeshReadeable>();
    EXPECT_EQ(tw.log().Count("HoofMesh: True"), 1);

    // Without a renderer there is no mesh name to log, so the message carries the object's name
    // instead.
    tw.scene().CreateGameObject("bare")->AddComponent<MeshReadeable>();
    EXPECT_EQ(tw.log().Count("bare: MeshReadeable found no mesh"), 1);
}

}  // namespace
