/*
 * Runs tweens on material properties frame by frame and reads the values back from the material,
 * first while it stays owned and then after its last owner has released it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/tween/material_tweens.h"
#include "tween_fixture.h"

namespace engine::testing {
namespace {

TEST_F(TweenTest, MaterialFloatAndColorFollowTheEase) {
    auto m = std::make_shared<Material>("DirtMask");
    m->SetFloat("_MaskOpacity", 1.0f);
    m->SetColor("_Tint", Color(1, 1, 1, 1));
    int completed = 0;
    tween::MaterialFloat(m, "_MaskOpacity", 0.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
        ++completed;
    });
    tween::MaterialColor(m, "_Tint", Color(0, 0.5f, 1, 0), 0.5f);
    tween::MaterialFloat(m, "Smoothness", 1.0f, 1.0f).SetEase(Ease::Linear);  // never set: starts from 0
    // Two frames of 0.125 s: a quarter of the one-second tweens and half of the colour tween,
    // which sets no ease and so follows the default OutQuad.
    Step(2);
    EXPECT_FLOAT_EQ(m->GetFloat("_MaskOpacity"), 0.75f);
    EXPECT_FLOAT_EQ(m->GetFloat("Smoothness"), 0.25f);
    EXPECT_FLOAT_EQ(m->GetColor("_Tint").r, 1 - 0.75f);  // OutQuad(0.5)
    EXPECT_FLOAT_EQ(m->GetColor("_Tint").a, 1 - 0.75f);
    Step(6);
    EXPECT_EQ(m->GetFloat("_MaskOpacity"), 0.0f);
    EXPECT_EQ(m->GetColor("_Tint"), Color(0, 0.5f, 1, 0));
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, ReleasedMaterialKillsItsTweenSilently) {
    auto m = std::make_shared<Material>();
    int completed = 0, updates = 0;
    Tween tw =
        tween::MaterialFloat(m, "_MaskOpacity", 1.0f, 1.0f).OnUpdate([&] { ++updates; }).OnComplete([&] {
            ++completed;
        });
    Step(1);
    m.reset();  // its last owner lets it go
    Step(10);
    // The one update is from the frame before the release. The tween must not hold a share of the
    // material, or the reset would not end it.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_FALSE(tween::MaterialColor(nullptr, "_Tint", Color::White(), 1).IsActive());
}

}  // namespace
}  // namespace engine::testing
