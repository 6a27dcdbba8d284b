// A world for tween tests: exact frames of a chosen length and a few objects to move.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/tween/kinds.h"
#include "support/test_world.h"

namespace engine::testing {

class TweenTest : public ::testing::Test {
protected:
    /// A root object at the origin with identity rotation and unit scale.
    GameObject* Make(const std::string& name = "target") { return tw_.scene().CreateGameObject(name); }
    Transform* MakeTransform(const std::string& name = "target") { return &Make(name)->transform(); }

    /// Runs `frames` frames of `dt` seconds (dyadic lengths keep the sums exact).
    void Step(int frames = 1, double dt = 0.125) { tw_.Step(frames, dt); }

    World& world() { return tw_.world(); }
    int ActiveTweens() {
        auto* m = world().FindService<TweenManager>();
        return m ? m->ActiveCount() : 0;
    }

    TestWorld tw_;
};

/// Degrees between two rotations, precise near zero (an acos of the dot product is not).
inline float AngleBetween(const Quaternion& a, const Quaternion& b) {
    const Quaternion d = glm::conjugate(a) * b;
    const float sine = glm::length(Vector3(d.x, d.y, d.z));
    return 2.0f * std::atan2(sine, std::abs(d.w)) * math::kRad2Deg;
}

}  // namespace engine::testing
