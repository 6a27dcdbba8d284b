// Renderers of one material drawn as one batch: the same picture for fewer draw calls.
#include <gtest/gtest.h>

#include <algorithm>

#include "gles_fixture.h"

namespace gles_test {
namespace {

using Batching = GlesFixture;

TEST_F(Batching, RenderersOfAMaterialDrawTheSamePictureInOneCall) {
    MakeCamera({0.0f, 3.0f, -7.0f}, {0.0f, 0.5f, 0.0f});
    auto red = MakeMaterial("Lit", Color(0.8f, 0.2f, 0.1f));
    auto blue = MakeMaterial("Lit", Color(0.1f, 0.3f, 0.8f));
    auto box = primitives::Box();
    auto ball = primitives::UVSphere(0.5f, 16, 12);
    // Turned, squashed and mirrored poses: the merged geometry must light and face as the GPU's.
    MeshRenderer* renderers[] = {
        MakeRenderer("A", box, red, {-2.0f, 0.0f, 0.0f}, {0.0f, 30.0f, 0.0f}),
        MakeRenderer("B", ball, red, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {1.5f, 0.7f, 1.0f}),
        MakeRenderer("C", box, red, {2.0f, 0.5f, 0.0f}, {10.0f, -40.0f, 5.0f}, {-1.0f, 1.0f, 1.0f}),
        MakeRenderer("D", ball, blue, {-1.0f, 1.5f, -1.0f}),
        MakeRenderer("E", box, blue, {1.0f, 1.8f, -1.5f}, {0.0f, 0.0f, 0.0f}, {0.6f, 0.6f, 0.6f})};

    const RenderImage batched = Frame();
    EXPECT_EQ(renderSystem().LastFrameStats().drawCalls, 1 + 2) << "the sky and a batch per material";
    Frame();
    EXPECT_EQ(renderSystem().LastFrameStats().drawCalls, 1 + 2);
    EXPECT_EQ(renderSystem().LastFrameStats().meshUploadBytes, 0) << "a kept batch is not uploaded again";

    // The same scene with a material of its own on every renderer: nothing is merged.
    for (MeshRenderer* r : renderers) r->Material();
    const RenderImage alone = Frame();
    EXPECT_EQ(renderSystem().LastFrameStats().drawCalls, 1 + 5) << "the sky and each renderer";
    ASSERT_EQ(alone.rgba.size(), batched.rgba.size());
    int differ = 0, worst = 0, covered = 0;
    const Color32 sky = alone.Pixel(0, kHeight - 1);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int d = ColorDistance(alone.Pixel(x, y), batched.Pixel(x, y));
            worst = std::max(worst, d);
            if (d > 2) ++differ;
            if (ColorDistance(alone.Pixel(x, y), sky) > 40) ++covered;
        }
    EXPECT_GT(covered, kWidth * kHeight / 10) << "the shapes fill a good part of the picture";
    EXPECT_LE(differ, kWidth * kHeight / 500) << "the worst pixel differs by " << worst;
    for (MeshRenderer* r : renderers)
        r->SetSharedMaterial(r == renderers[3] || r == renderers[4] ? blue : red);
    Frame();
    EXPECT_EQ(renderSystem().LastFrameStats().drawCalls, 1 + 2);
    MeshRenderer* moving = renderers[4];

    // One of them moves: it stays in its batch, and only its matrix is sent.
    for (int frame = 1; frame <= 3; ++frame) {
        moving->transform().SetPosition({1.0f, 1.8f + 0.1f * static_cast<float>(frame), -1.5f});
        Frame();
        EXPECT_EQ(renderSystem().LastFrameStats().drawCalls, 1 + 2);
        EXPECT_EQ(renderSystem().LastFrameStats().meshUploadBytes, 64 * 3 * 16) << "one row of slot matrices";
    }

    // Another leaves (hidden): only its slot's matrix changes, to one that draws nothing.
    renderers[0]->gameObject().SetActive(false);
    const RenderImage without = Frame();
    EXPECT_EQ(renderSystem().LastFrameStats().drawCalls, 1 + 2);
    EXPECT_EQ(renderSystem().LastFrameStats().meshUploadBytes, 64 * 3 * 16) << "one row of slot matrices";

    // The same, each renderer on its own: the batch drew the moved box where it is now, and
    // nothing of the hidden one.
    for (MeshRenderer* r : renderers) r->Material();
    const RenderImage expected = Frame();
    EXPECT_EQ(renderSystem().LastFrameStats().drawCalls, 1 + 4);
    int differ2 = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (ColorDistance(without.Pixel(x, y), expected.Pixel(x, y)) > 2) ++differ2;
    EXPECT_LE(differ2, kWidth * kHeight / 500);
}

}  // namespace
}  // namespace gles_test
