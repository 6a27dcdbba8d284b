// tests/engine/vcam/vcam_fixture.h — a test world with a main camera and its brain.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/vcam/camera_brain.h"
#include "engine/vcam/virtual_camera.h"
#include "support/test_world.h"

namespace engine::testing {

// The tolerance applies to each component by itself, and a failed check does not stop the test, so
// one call can report up to three mismatches.
inline void ExpectNear3(const Vector3& actual, const Vector3& expected, float tol, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tol) << what;
    EXPECT_NEAR(actual.y, expected.y, tol) << what;
    EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

/// Degrees between two rotations.
inline float AngleBetween(const Quaternion& a, const Quaternion& b) {
    return math::Angle(a, b);
}

class VcamTest : public ::testing::Test {
protected:
    // Camera and brain share one object, so moving that object's transform moves the main view. No
    // virtual camera exists yet, which leaves the first choice to the test.
    VcamTest() {
        GameObject* go = tw.scene().CreateGameObject("Main Camera");
        main = go->AddComponent<Camera>();
        main->isMain = true;
        brain = go->AddComponent<CameraBrain>();
    }

    // The pose is set before the component is added, so the camera never exists at another place.
    // Creation order matters to callers, as equal priorities go to the camera enabled last.
    VirtualCamera* MakeVcam(const std::string& name, const Vector3& position, float yaw = 0.0f,
                            int priority = 10, float fov = 60.0f, Transform* parent = nullptr) {
        GameObject* go = tw.scene().CreateGameObject(name, parent);
        go->transform().SetPosition(position);
        go->transform().SetEulerAngles(Vector3(0, yaw, 0));
        VirtualCamera* cam = go->AddComponent<VirtualCamera>();
        cam->SetPriority(priority);
        cam->SetFieldOfView(fov);
        return cam;
    }

    Transform* MakeTarget(const std::string& name, const Vector3& position) {
        GameObject* go = tw.scene().CreateGameObject(name);
        go->transform().SetPosition(position);
        return &go->transform();
    }

    // The world holds the objects that main and brain point into, so neither pointer is deleted
    // here.
    TestWorld tw;
    Camera* main = nullptr;
    CameraBrain* brain = nullptr;
};

}  // namespace engine::testing
