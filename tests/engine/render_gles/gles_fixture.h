// A test world drawn by the OpenGL ES 3 device through EGL's surfaceless platform (no display),
// with helpers to place a camera and meshes and to read frames back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/gles3.h"
#include "engine/render/material.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_device.h"
#include "support/test_world.h"

namespace gles_test {

using namespace engine;

// Goes through the texture's own conversion, so an expected colour is rounded in the same way as
// texture bytes.
inline Color32 Bytes(const Color& c) {
    return Texture2D::ToColor32(c);
}

/// Largest difference of the colour channels (alpha ignored).
inline int ColorDistance(Color32 a, Color32 b) {
    // The byte channels are promoted to int before the subtraction, so a negative difference does
    // not wrap round.
    const int dr = std::abs(a.r - b.r), dg = std::abs(a.g - b.g), db = std::abs(a.b - b.b);
    return std::max(dr, std::max(dg, db));
}

// Returned as an assertion result, so EXPECT_TRUE(Near(...)) prints both pixels on failure. The
// channels are cast to int because a byte would be streamed as a character.
inline ::testing::AssertionResult Near(Color32 actual, Color32 expected, int tolerance) {
    if (ColorDistance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
           << ") is not within " << tolerance << " of (" << int(expected.r) << ", " << int(expected.g) << ", "
           << int(expected.b) << ")";
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own world
// and device. When no context can be made, the skip in SetUp also keeps the test body from
// running, so a body can use device() without a null check.
class GlesFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 128;

    void SetUp() override {
        world().SetScreenSize(kWidth, kHeight);
        std::string error;
        std::unique_ptr<RenderDevice> device = CreateHeadlessGles3Device(&error);
        if (!device) GTEST_SKIP() << "no OpenGL ES 3 context through EGL surfaceless here: " << error;
        // The render system takes ownership; device_ is only a borrowed pointer, valid while that
        // device stays set.
        device_ = world().Service<RenderSystem>().SetDevice(std::move(device));
    }

    World& world() { return tw_.world(); }
    engine::testing::TestWorld& tw() { return tw_; }
    RenderDevice& device() { return *device_; }
    RenderSystem& renderSystem() { return world().Service<RenderSystem>(); }

    /// Runs `frames` frames (each drawn) and reads back the last.
    RenderImage Frame(int frames = 1) {
        // Drawing goes through a world step, so game time moves on with every picture. `frames`
        // must be at least 1 for a new one to be drawn.
        tw_.Step(frames);
        RenderImage image;
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
        // void.
        EXPECT_TRUE(device_->ReadPixels(image));
        return image;
    }

    /// The main camera at `position` looking at `target`.
    Camera* MakeCamera(Vector3 position, Vector3 target, float fieldOfView = 60.0f) {
        GameObject* go = GameObject::Create("Camera");
        go->transform().SetPosition(position);
        // Has to follow SetPosition, as the direction to the target depends on where the camera
        // stands.
        go->transform().LookAt(target);
        auto* camera = go->AddComponent<Camera>();
        camera->isMain = true;
        camera->SetFieldOfView(fieldOfView);
        return camera;
    }

    // Each call makes a separate material, even for equal arguments. Renderers meant to share a
    // batch must be given the same pointer.
    static std::shared_ptr<Material> MakeMaterial(const std::string& shader, Color color) {
        auto m = std::make_shared<Material>(shader);
        m->SetColor("_Color", color);
        return m;
    }

    MeshRenderer* MakeRenderer(const std::string& name, std::shared_ptr<Mesh> mesh,
                               std::shared_ptr<Material> material, Vector3 position = Vector3(0.0f),
                               Vector3 euler = Vector3(0.0f), Vector3 scale = Vector3(1.0f)) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(position);
        go->transform().SetEulerAngles(euler);
        go->transform().SetLocalScale(scale);
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetMesh(std::move(mesh));
        r->SetSharedMaterial(std::move(material));
        return r;
    }

    /// The pixel under a world point, as the main camera sees it.
    static Color32 PixelAt(const RenderImage& image, const Camera& camera, Vector3 world) {
        const Vector3 s = camera.WorldToScreenPoint(world);
        return image.Pixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }

private:
    engine::testing::TestWorld tw_;
    RenderDevice* device_ = nullptr;
};

}  // namespace gles_test
