// A world for animation tests: frames of an exact (dyadic) length and a small object tree.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "support/test_world.h"

namespace engine::testing {

class AnimTest : public ::testing::Test {
protected:
    static constexpr double kDt = 0.125;

    GameObject* Make(const std::string& name, GameObject* parent = nullptr) {
        return tw_.scene().CreateGameObject(name, parent ? &parent->transform() : nullptr);
    }
    /// Runs `frames` frames of kDt seconds.
    void Step(int frames = 1) { tw_.Step(frames, kDt); }

    /// A clip moving localPosition.x of `path` straight from `from` to `to` over `length` s.
    static std::shared_ptr<AnimationClip> SlideX(const std::string& name, float from, float to,
                                                 float length = 1, WrapMode wrap = WrapMode::Once,
                                                 const std::string& path = "") {
        auto clip = std::make_shared<AnimationClip>(name, length, wrap);
        clip->AddCurve(path, "Transform", "localPosition.x", AnimationCurve::Linear(0, from, length, to));
        return clip;
    }
    /// A clip holding localPosition.x of `path` at `value`.
    static std::shared_ptr<AnimationClip> HoldX(const std::string& name, float value, float length = 1,
                                                WrapMode wrap = WrapMode::Loop,
                                                const std::string& path = "") {
        auto clip = std::make_shared<AnimationClip>(name, length, wrap);
        clip->AddCurve(path, "Transform", "localPosition.x", AnimationCurve::Constant(value));
        return clip;
    }

    TestWorld tw_;
};

}  // namespace engine::testing
