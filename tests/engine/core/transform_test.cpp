/*
 * Checks how a transform hierarchy turns local values into world ones and back, and what
 * reparenting, sibling order, path look-up and Euler angles do along the way. Each test builds its
 * own TestWorld and creates its objects in that world's scene, so no object passes from one test
 * to the next. Several values are read again after a parent has moved or a rotation was set,
 * because a world value that was read before must not be served stale.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "support/test_world.h"

using namespace engine;
using namespace engine::testing;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, WorldPoseComposesDownTheChain) {
    TestWorld tw;
    GameObject* parent = tw.scene().CreateGameObject("P");
    GameObject* child = tw.scene().CreateGameObject("C", &parent->transform());
    Transform& p = parent->transform();
    Transform& c = child->transform();
    p.SetLocalPosition({1, 2, 3});
    p.SetLocalEulerAngles({0, 90, 0});
    p.SetLocalScale({2, 2, 2});
    // Worked through: (0, 0, 1) scaled by 2 is (0, 0, 2), the yaw turns it to (2, 0, 0), and the
    // parent's (1, 2, 3) makes it (3, 2, 3).
    c.SetLocalPosition({0, 0, 1});
    // The parent's +Z points along world +X after a 90 degree yaw.
    ExpectNear(c.Position(), {3, 2, 3});
    ExpectNear(c.Forward(), {1, 0, 0});
    ExpectNear(c.LossyScale(), {2, 2, 2});
    ExpectNear(c.InverseTransformPoint(c.Position()), {0, 0, 0});
    // A direction is turned but keeps its length; the vector on the next line also takes the scale
    // of 2.
    ExpectNear(p.TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(p.TransformVector({0, 0, 1}), {2, 0, 0});
    // Moving the parent moves the cached child.
    p.SetLocalPosition({0, 0, 0});
    ExpectNear(c.Position(), {2, 0, 0});
    c.SetPosition({5, 5, 5});
    ExpectNear(c.Position(), {5, 5, 5});
    ExpectNear(c.LocalPosition(), p.InverseTransformPoint({5, 5, 5}));
}

TEST(Transform, SetParentKeepsWorldPoseOrLocalValues) {
    TestWorld tw;
    GameObject* a = tw.scene().CreateGameObject("A");
    GameObject* b = tw.scene().CreateGameObject("B");
    a->transform().SetPosition({10, 0, 0});
    a->transform().SetEulerAngles({0, 0, 90});
    b->transform().SetPosition({1, 1, 1});

    // With true the local values are worked out anew against A, so B stays put although A is
    // shifted by 10 and rolled by 90 degrees.
    b->transform().SetParent(&a->transform(), true);
    ExpectNear(b->transform().Position(), {1, 1, 1});
    ExpectNear(b->transform().Forward(), {0, 0, 1});

    GameObject* c = tw.scene().CreateGameObject("C");
    c->transform().SetLocalPosition({1, 0, 0});
    // With false the local values stay: (1, 0, 0) rolled by 90 degrees is (0, 1, 0), and A's (10,
    // 0, 0) makes it (10, 1, 0).
    c->transform().SetParent(&a->transform(), false);
    ExpectNear(c->transform().LocalPosition(), {1, 0, 0});
    ExpectNear(c->transform().Position(), {10, 1, 0});

    // Cycles are refused.
    a->transform().SetParent(&b->transform());
    // B already hangs under A, so the call leaves A without a parent.
    EXPECT_EQ(a->transform().Parent(), nullptr);
}

TEST(Transform, SiblingOrderAndPathLookUp) {
    TestWorld tw;
    GameObject* root = tw.scene().CreateGameObject("Root");
    Transform& r = root->transform();
    GameObject* x = tw.scene().CreateGameObject("X", &r);
    GameObject* y = tw.scene().CreateGameObject("Y", &r);
    GameObject* z = tw.scene().CreateGameObject("Z", &y->transform());
    EXPECT_EQ(y->transform().SiblingIndex(), 1);
    // Moving Y to the front pushes X from 0 to 1 without a call on X.
    y->transform().SetAsFirstSibling();
    EXPECT_EQ(r.GetChild(0), &y->transform());
    EXPECT_EQ(x->transform().SiblingIndex(), 1);
    x->transform().SetSiblingIndex(0);
    EXPECT_EQ(r.GetChild(0), &x->transform());
    EXPECT_EQ(r.GetChild(5), nullptr);
    EXPECT_EQ(r.Find("Y/Z"), &z->transform());
    EXPECT_EQ(r.Find("Y/Q"), nullptr);
    z->SetActive(false);
    EXPECT_EQ(r.Find("Y/Z"), &z->transform());  // inactive ones are found by path
    EXPECT_TRUE(z->transform().IsChildOf(r));
    EXPECT_EQ(&z->transform().Root(), &r);
}

TEST(Transform, LookAtAndRotate) {
    TestWorld tw;
    Transform& t = tw.scene().CreateGameObject("T")->transform();
    t.LookAt({0, 0, -5});
    ExpectNear(t.Forward(), {0, 0, -1});
    t.SetRotation(math::Identity());
    t.Rotate({0, 90, 0});
    ExpectNear(t.Forward(), {1, 0, 0});
    t.Rotate({90, 0, 0});  // local pitch after the yaw
    // Pitching about the world's X axis would have left the forward (1, 0, 0) where it was.
    ExpectNear(t.Forward(), {0, -1, 0});
}

// Angles read back are the ones written while nothing else turned the object, so code that reads,
// changes one angle and writes back never mirrors an angle past 90 degrees on X.
TEST(Transform, EulerAnglesReadBackAsWrittenUntilTheRotationChanges) {
    TestWorld tw;
    GameObject* root = tw.scene().CreateGameObject("Leg");
    Transform& leg = root->transform();
    Transform& cannon = tw.scene().CreateGameObject("Cannon", &leg)->transform();
    leg.SetLocalEulerAngles({105, 0, -30});
    ExpectNear(leg.LocalEulerAngles(), {105, 0, 330});
    ExpectNear(leg.EulerAngles(), {105, 0, 330});  // a root's world angles are its local ones
    cannon.SetLocalEulerAngles({100, 0, 0});
    // Read from the rotation, 100 would come back as (80, 180, 180), and adding 5 would turn the
    // object back to 95 instead of on to 105.
    Vector3 e = cannon.LocalEulerAngles();
    e.x += 5;
    cannon.SetLocalEulerAngles(e);
    ExpectNear(cannon.LocalEulerAngles(), {105, 0, 0});

    // Any other way of turning it reads the angles from the rotation again.
    cannon.SetLocalRotation(math::Euler({105, 0, 0}));
    // The same rotation in other angles: 180 - 105 = 75, with yaw and roll half a turn on.
    ExpectNear(cannon.LocalEulerAngles(), {75, 180, 180});
    leg.SetLocalEulerAngles({105, 0, 0});
    // Even a turn by nothing drops the written angles.
    leg.Rotate({0, 0, 0});
    ExpectNear(leg.LocalEulerAngles(), {75, 180, 180});
    leg.SetLocalEulerAngles({105, 0, 0});
    // Going under another parent and out again leaves the rotation as it was, yet the written
    // angles are dropped here too.
    leg.SetParent(&tw.scene().CreateGameObject("Other")->transform(), true);
    leg.SetParent(nullptr, true);
    ExpectNear(leg.LocalEulerAngles(), {75, 180, 180});
}

}  // namespace
