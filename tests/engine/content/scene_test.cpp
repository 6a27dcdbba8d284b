// One scene that uses every engine component type and every resource type, loaded from files:
// each authored value must land on the built objects, and the resources must be the ones the
// files describe.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/audio/synth.h"
#include "engine/audio/wav.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "fixture.h"

namespace content_test {
namespace {

// The constructor only writes the content files; each test then calls LoadAll to build the scene
// and Find to reach its objects. Values that several tests rely on, such as positions and sizes,
// are shared through these files, so changing one can move the numbers expected elsewhere.
class SceneContentTest : public ContentTest {
protected:
    SceneContentTest() {
        // The device must be in place before a scene is loaded, because the Speaker starts playing
        // while the scene is being built.
        tw_.world().Service<AudioSystem>().SetDevice(std::make_unique<RecordingAudioDevice>());

        Write("meshes/ball.json",
              R"({"type": "Mesh", "generator": "icosphere", "radius": 0.75, "subdivisions": 1})");
        // A square in the OBJ's xy plane, facing the modelling tool's viewer (+z there).
        Write("meshes/panel.obj",
              "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
              "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
              "f 1/1 2/2 3/3 4/4\n");
        Write("textures/mask.json",
              R"({"type": "Texture", "generator": "radial", "width": 16, "height": 16, "hardness": 0.5})");
        // 2 × 1 pixels: red, then half-transparent blue.
        EXPECT_TRUE(WritePng(Prepare("textures/pic.png"), 2, 1, {255, 0, 0, 255, 0, 0, 255, 128}));
        // Resources are named by id without an extension, so the material need not know that the
        // mask is a generator file and the picture a PNG. Property names are used as written, with
        // or without a leading underscore.
        Write("materials/coat.json", R"({
            "type": "Material", "shader": "DirtMask",
            "textures": {"Mask": "textures/mask", "_MainTex": "textures/pic"},
            "floats": {"_MaskOpacity": 0.8, "Smoothness": 0.25},
            "colors": {"_Color": "#ff8000"}
        })");
        Write("sounds/scrape.json", R"({"type": "Sound", "preset": "scrape", "length": 0.5})");
        // 800 samples at 8000 per second make a tenth of a second. The constructor uses EXPECT
        // here because the ASSERT macros return from the function, which a constructor does not
        // allow.
        EXPECT_TRUE(WriteWav16(Prepare("sounds/beep.wav"),
                               *AudioClip::Create("beep", std::vector<float>(800, 0.25f), 8000)));

        // Ball, Crate and Panel stand apart, at the origin, at z = 20 and at x = 10, so that each
        // ray in the physics test can meet only the collider it is meant for. Crate holds its mesh
        // and material inline, while the other renderers name files. The Radio's volume of 3 is
        // out of range on purpose.
        Write("scenes/all.json", R"({"type": "Scene", "roots": [
            {"name": "Camera", "transform": {"position": [0, 1, -10]},
             "components": [{"type": "Camera", "fieldOfView": 40, "near": 0.5, "far": 200, "isMain": true,
                             "backgroundColor": "#336699"}]},
            {"name": "Ball", "layer": 8, "components": [
                {"type": "MeshRenderer", "mesh": "meshes/ball", "material": "materials/coat"},
                {"type": "SphereCollider", "center": [0, 0.25, 0], "radius": 0.75},
                {"type": "Rigidbody", "mass": 2.5, "kinematic": true, "useGravity": false,
                 "velocity": [1, 2, 3], "angularVelocity": [0, 1, 0], "drag": 0.5, "angularDrag": 0.2,
                 "inertiaTensor": [1, 2, 3]}]},
            {"name": "Crate", "transform": {"position": [0, 0, 20]}, "components": [
                {"type": "BoxCollider", "center": [1, 0, 0], "size": [2, 3, 4]},
                {"type": "MeshRenderer",
                 "mesh": {"type": "Mesh", "generator": "box", "size": [2, 3, 4]},
                 "material": {"type": "Material", "shader": "Unlit", "colors": {"_Color": [1, 0, 0]}}}]},
            {"name": "Panel", "transform": {"position": [10, 0, 0]}, "components": [
                {"type": "MeshCollider", "mesh": "meshes/panel"},
                {"type": "MeshRenderer", "mesh": "meshes/panel"}]},
            {"name": "Sparkles", "components": [{"type": "ParticleSystem",
                "playOnAwake": false, "looping": false, "duration": 1.5, "startLifetime": 0.75,
                "startSpeed": 2, "startSize": 0.1, "startColor": [1, 1, 0, 0.5], "emissionRate": 0,
                "bursts": [{"time": 0.1, "count": 12, "cycles": 3, "interval": 0.2}, {"count": 5}],
                "gravityModifier": 0.3, "maxParticles": 64, "shapeAngle": 10, "shapeRadius": 0.2,
                "worldSpace": true,
                "sizeOverLifetime": {"keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0}]},
                "colorOverLifetime": {"keys": [{"time": 0, "color": "#ffffff"}, {"time": 1, "color": [1, 0, 0, 0]}]}}]},
            {"name": "Speaker", "components": [{"type": "AudioSource", "clip": "sounds/scrape", "volume": 0.5,
                "pitch": 1.5, "loop": true, "playOnAwake": true, "mute": true}]},
            {"name": "Radio", "components": [{"type": "AudioSource", "clip": "sounds/beep", "enabled": false,
                "volume": 3}]}
        ]})");
    }

    // Looks only at the roots and returns the first with that name. A missing name is recorded as
    // a failure but does not stop the test, and the callers use the result at once, so the name
    // must be one from the scene file.
    GameObject* Find(const char* name) {
        for (GameObject* root : roots_)
            if (root->Name() == name) return root;
        ADD_FAILURE() << "no root named " << name;
        return nullptr;
    }

    // Fills roots_, so it has to run before Find. It returns void because the ASSERT macros need
    // that; a failed one leaves only this function, not the test that called it.
    void LoadAll() {
        auto r = db().LoadScene("scenes/all");
        ASSERT_TRUE(r.Ok()) << r.ErrorText();
        roots_ = *r;
        ASSERT_EQ(roots_.size(), 7u);
    }

    // Empty until LoadAll has run. These are plain pointers that the fixture never deletes.
    std::vector<GameObject*> roots_;
};

TEST_F(SceneContentTest, CameraAndPhysicsFieldsLand) {
    LoadAll();
    auto* camera = Find("Camera")->GetComponent<Camera>();
    ASSERT_TRUE(camera);
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 40.0f);
    EXPECT_FLOAT_EQ(camera->NearClipPlane(), 0.5f);
    EXPECT_FLOAT_EQ(camera->FarClipPlane(), 200.0f);
    // Checks that "isMain" reached the global lookup and not just the component.
    EXPECT_EQ(Camera::Main(), camera);
    EXPECT_EQ(camera->BackgroundColor(), Color::FromBytes(0x33, 0x66, 0x99));

    GameObject* ball = Find("Ball");
    EXPECT_EQ(ball->Layer(), 8);
    auto* sphere = ball->GetComponent<SphereCollider>();
    ASSERT_TRUE(sphere);
    EXPECT_EQ(sphere->Center(), Vector3(0, 0.25f, 0));
    EXPECT_FLOAT_EQ(sphere->Radius(), 0.75f);
    auto* body = ball->GetComponent<Rigidbody>();
    ASSERT_TRUE(body);
    EXPECT_FLOAT_EQ(body->Mass(), 2.5f);
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FALSE(body->UseGravity());
    // No physics step runs between loading and these checks, so the velocities are read back as
    // they were set, even on a kinematic body.
    EXPECT_EQ(body->Velocity(), Vector3(1, 2, 3));
    EXPECT_EQ(body->AngularVelocity(), Vector3(0, 1, 0));
    EXPECT_FLOAT_EQ(body->Drag(), 0.5f);
    EXPECT_FLOAT_EQ(body->AngularDrag(), 0.2f);
    EXPECT_EQ(body->InertiaTensor(), Vector3(1, 2, 3));

    auto* box = Find("Crate")->GetComponent<BoxCollider>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Center(), Vector3(1, 0, 0));
    EXPECT_EQ(box->Size(), Vector3(2, 3, 4));

    // The colliders take part in casts as built: the sphere at its authored centre and radius, the
    // box shifted by its centre, and the mesh collider with the OBJ's front face toward -Z.
    RaycastHit hit;
    // The ray runs through the sphere's centre at y = 0.25 and meets its near side at z = -0.75,
    // hence 5 - 0.75 = 4.25.
    ASSERT_TRUE(Physics::Raycast(Ray(Vector3(0, 0.25f, -5), Vector3(0, 0, 1)), hit, 10.0f));
    EXPECT_EQ(hit.collider, sphere);
    EXPECT_NEAR(hit.distance, 5.0f - 0.75f, 1e-4f);
    // The box is 2 wide and shifted by 1, so it covers x from 0 to 2. Without the shift it would
    // end at x = 1 and the ray at 1.9 would miss. Its front is at z = 20 - 2 = 18, which is 3 from
    // the start at 15.
    ASSERT_TRUE(Physics::Raycast(Ray(Vector3(1.9f, 0, 15), Vector3(0, 0, 1)), hit, 10.0f));
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
    auto* panel = Find("Panel")->GetComponent<MeshCollider>();
    ASSERT_TRUE(panel && panel->SharedMesh());
    // The panel covers x from 9 to 11 and y from -1 to 1. The point (10.5, 0.5) is three quarters
    // of the way along both, so both texture coordinates are 0.75; a mesh mirrored in x would give
    // 0.25 for the first.
    ASSERT_TRUE(Physics::Raycast(Ray(Vector3(10.5f, 0.5f, -5), Vector3(0, 0, 1)), hit, 10.0f));
    EXPECT_EQ(hit.collider, panel);
    EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, 0.75f, 1e-4f);
    // The same spot from the other side. The panel is 5 away, well inside the range of 10, so the
    // miss can only come from the side the ray arrives on.
    EXPECT_FALSE(Physics::Raycast(Ray(Vector3(10.5f, 0.5f, 5), Vector3(0, 0, -1)), hit, 10.0f))
        << "the panel's back faces +Z";
}

TEST_F(SceneContentTest, RenderersShareLoadedResourcesAndKeepInlineOnes) {
    LoadAll();
    auto* ballRenderer = Find("Ball")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(ballRenderer && ballRenderer->Mesh() && ballRenderer->SharedMaterial());
    const auto ball = primitives::Icosphere(0.75f, 1);
    // Compared by content with a freshly generated mesh, since the expected one is a separate
    // object.
    EXPECT_EQ(ballRenderer->Mesh()->positions, ball->positions);
    EXPECT_EQ(ballRenderer->Mesh()->indices, ball->indices);
    EXPECT_EQ(ballRenderer->Mesh()->name, "ball");
    // Here the pointers are compared: a later load of the same id must return the very object the
    // renderer holds, not an equal copy.
    EXPECT_EQ(ballRenderer->Mesh(), MustLoad<Mesh>("meshes/ball")) << "loaded once and shared";

    const Material& coat = *ballRenderer->SharedMaterial();
    EXPECT_EQ(coat.Shader(), "DirtMask");
    EXPECT_EQ(coat.name, "coat");
    EXPECT_FLOAT_EQ(coat.GetFloat("_MaskOpacity"), 0.8f);
    EXPECT_FLOAT_EQ(coat.GetFloat("Smoothness"), 0.25f);
    EXPECT_EQ(coat.GetColor("_Color"), Color::FromBytes(255, 0x80, 0));
    // The material takes part in the same sharing, so a texture it names is the one that any
    // direct load of the id returns.
    EXPECT_EQ(coat.GetTexture("Mask"), MustLoad<Texture2D>("textures/mask"));
    ASSERT_TRUE(coat.GetTexture("_MainTex"));
    const Texture2D& pic = *coat.GetTexture("_MainTex");
    ASSERT_EQ(pic.Width(), 2);
    ASSERT_EQ(pic.Height(), 1);
    // The picture has a single row, so the flip to bottom row first does not affect these
    // coordinates.
    EXPECT_EQ(pic.GetPixel32(0, 0), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(pic.GetPixel32(1, 0), (Color32{0, 0, 255, 128}));

    auto* crateRenderer = Find("Crate")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(crateRenderer && crateRenderer->Mesh() && crateRenderer->SharedMaterial());
    // Six faces of two triangles each, three indices per triangle: 6 * 2 * 3 = 36.
    EXPECT_EQ(crateRenderer->Mesh()->indices.size(), 36u);
    // Extents are half the size, so [2, 3, 4] becomes (1, 1.5, 2).
    EXPECT_EQ(crateRenderer->Mesh()->GetBounds().extents, Vector3(1, 1.5f, 2));
    EXPECT_EQ(crateRenderer->SharedMaterial()->Shader(), "Unlit");
    EXPECT_EQ(crateRenderer->SharedMaterial()->GetColor("_Color"), Color(1, 0, 0));

    // The mesh collider and the renderer of the panel hold the same mesh object.
    GameObject* panel = Find("Panel");
    // Equal pointers show that a physics component and a render component go through the same
    // cache.
    EXPECT_EQ(panel->GetComponent<MeshCollider>()->SharedMesh(), panel->GetComponent<MeshRenderer>()->Mesh());
}

TEST_F(SceneContentTest, ParticleParametersLandWithBurstsCurvesAndGradients) {
    LoadAll();
    auto* ps = Find("Sparkles")->GetComponent<ParticleSystem>();
    ASSERT_TRUE(ps);
    EXPECT_FALSE(ps->playOnAwake);
    // Shows that "playOnAwake" was applied before the system could start, not merely stored
    // afterwards.
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_FALSE(ps->looping);
    EXPECT_FLOAT_EQ(ps->duration, 1.5f);
    EXPECT_FLOAT_EQ(ps->startLifetime, 0.75f);
    EXPECT_FLOAT_EQ(ps->startSpeed, 2.0f);
    EXPECT_FLOAT_EQ(ps->startSize, 0.1f);
    EXPECT_EQ(ps->startColor, Color(1, 1, 0, 0.5f));
    EXPECT_FLOAT_EQ(ps->emissionRate, 0.0f);
    ASSERT_EQ(ps->bursts.size(), 2u);
    EXPECT_FLOAT_EQ(ps->bursts[0].time, 0.1f);
    EXPECT_EQ(ps->bursts[0].count, 12);
    EXPECT_EQ(ps->bursts[0].cycles, 3);
    EXPECT_FLOAT_EQ(ps->bursts[0].interval, 0.2f);
    // Members a burst leaves out keep the struct's defaults.
    const ParticleBurst defaults;
    EXPECT_EQ(ps->bursts[1].count, 5);
    // Comparing with a default-constructed burst, not with fixed numbers, lets the test follow the
    // struct if its defaults change.
    EXPECT_EQ(ps->bursts[1].cycles, defaults.cycles);
    EXPECT_FLOAT_EQ(ps->bursts[1].interval, defaults.interval);
    EXPECT_FLOAT_EQ(ps->gravityModifier, 0.3f);
    EXPECT_EQ(ps->maxParticles, 64);
    EXPECT_FLOAT_EQ(ps->shapeAngle, 10.0f);
    EXPECT_FLOAT_EQ(ps->shapeRadius, 0.2f);
    EXPECT_TRUE(ps->worldSpace);
    // The curve falls from 1 to 0 in a straight line, so a quarter of the way along it is 0.75.
    EXPECT_FLOAT_EQ(ps->sizeOverLifetime.Evaluate(0.25f), 0.75f);
    // Halfway from opaque white to (1, 0, 0, 0): red stays at 1 and the other channels, alpha
    // included, drop to 0.5. Alpha is blended like any other channel.
    EXPECT_EQ(ps->colorOverLifetime.Evaluate(0.5f), Color(1, 0.5f, 0.5f, 0.5f));
}

TEST_F(SceneContentTest, AudioSourcesGetTheirClipsAndSettings) {
    LoadAll();
    auto* speaker = Find("Speaker")->GetComponent<AudioSource>();
    ASSERT_TRUE(speaker && speaker->Clip());
    EXPECT_FLOAT_EQ(speaker->Volume(), 0.5f);
    EXPECT_FLOAT_EQ(speaker->Pitch(), 1.5f);
    EXPECT_TRUE(speaker->Loop());
    // Muting silences a source without stopping it, so this source is muted and still reported as
    // playing below.
    EXPECT_TRUE(speaker->Mute());
    EXPECT_TRUE(speaker->PlayOnAwake());
    EXPECT_TRUE(speaker->IsPlaying()) << "play-on-awake started the clip when the scene was built";
    // The preset with its length overridden, synthesised as code would.
    SynthParams scrape = *SynthPreset("scrape");
    // The length has to change before synthesis. Cutting the finished samples short would not
    // amount to the same thing, since the synthesiser works from the length.
    scrape.length = 0.5f;
    EXPECT_EQ(speaker->Clip()->Samples(), SynthesizeSamples(scrape));
    EXPECT_EQ(speaker->Clip()->Name(), "scrape");

    auto* radio = Find("Radio")->GetComponent<AudioSource>();
    ASSERT_TRUE(radio && radio->Clip());
    // The component is disabled but still fully set up: the clip and the volume are there, yet it
    // has not started playing.
    EXPECT_FALSE(radio->Enabled());
    EXPECT_FLOAT_EQ(radio->Volume(), 1.0f) << "volume goes through the setter, which clamps it";
    EXPECT_EQ(radio->Clip()->SampleRate(), 8000);
    // One channel, so the frame count equals the 800 samples written.
    EXPECT_EQ(radio->Clip()->FrameCount(), 800u);
    EXPECT_EQ(radio->Clip()->Name(), "beep");
    EXPECT_FALSE(radio->IsPlaying());
}

}  // namespace
}  // namespace content_test
