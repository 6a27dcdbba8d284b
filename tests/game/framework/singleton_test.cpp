// Singleton<T>::Default: search only when the cache is empty or dead, scene order, subclasses;
// and the self-registering managers' Default.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/framework/level_manager.h"
#include "game/framework/processor_deferred_operation.h"
#include "game/framework/singleton.h"
#include "game/framework/ui_manager.h"
#include "support/test_world.h"

namespace {

using engine::GameObject;

class Station : public Singleton<Station> {};
class SpecialStation : public Station {};
class Other : public Singleton<Other> {};

class SingletonTest : public ::testing::Test {
protected:
    engine::testing::TestWorld tw_;
};

TEST_F(SingletonTest, EmptyUntilOneExistsThenCachedAndSearchedAgainOnlyWhenGone) {
    EXPECT_EQ(Station::Default(), nullptr);
    EXPECT_EQ(Station::Default(), nullptr);  // nothing found is not cached as a result

    GameObject* parent = GameObject::Create("Parent");
    GameObject* a = GameObject::Create("A", &parent->transform());
    auto* first = a->AddComponent<Station>();
    EXPECT_EQ(Station::Default(), first);

    // A second one earlier in scene order does not displace the cached one...
    GameObject* b = GameObject::Create("B", &parent->transform());
    b->transform().SetAsFirstSibling();
    auto* second = b->AddComponent<SpecialStation>();
    EXPECT_EQ(Station::Default(), first);

    // ...until the cached one is destroyed: then the search finds the subclass instance.
    engine::DestroyImmediate(a);
    EXPECT_EQ(Station::Default(), second);
}

TEST_F(SingletonTest, InactiveObjectsAreNotFoundAndEachClosedTypeHasItsOwnCache) {
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->AddComponent<Station>();
    hidden->SetActive(false);
    GameObject* shown = GameObject::Create("Shown");
    auto* other = shown->AddComponent<Other>();

    EXPECT_EQ(Station::Default(), nullptr);
    EXPECT_EQ(Other::Default(), other);

    hidden->SetActive(true);
    EXPECT_EQ(Station::Default(), hidden->GetComponent<Station>());
    EXPECT_EQ(Other::Default(), other);
}

TEST_F(SingletonTest, DeferredDestructionKeepsTheCacheUntilTheEndOfTheFrame) {
    GameObject* a = GameObject::Create("A");
    auto* first = a->AddComponent<Station>();
    GameObject* b = GameObject::Create("B");
    auto* second = b->AddComponent<Station>();
    ASSERT_EQ(Station::Default(), first);
    engine::Destroy(a);
    EXPECT_EQ(Station::Default(), first);
    tw_.Step();
    EXPECT_EQ(Station::Default(), second);
}

// The managers register themselves at construction: the latest one is the Default, and a
// destroyed one reads empty rather than dangling.
template <class T>
class ManagerDefaultTest : public SingletonTest {};
using Managers = ::testing::Types<LevelManager, UIManager, ProcessorDeferredOperation>;
TYPED_TEST_SUITE(ManagerDefaultTest, Managers);

TYPED_TEST(ManagerDefaultTest, LatestConstructedIsDefaultAndDestroyedReadsEmpty) {
    GameObject* a = GameObject::Create("A");
    a->SetActive(false);  // no creation hooks: only the constructor registers
    auto* first = a->AddComponent<TypeParam>();
    EXPECT_EQ(TypeParam::Default(), first);
    GameObject* b = GameObject::Create("B");
    b->SetActive(false);
    auto* second = b->AddComponent<TypeParam>();
    EXPECT_EQ(TypeParam::Default(), second);
    engine::DestroyImmediate(b);
    EXPECT_EQ(TypeParam::Default(), nullptr);
}

}  // namespace
