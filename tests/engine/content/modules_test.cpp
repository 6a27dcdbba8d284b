// A scene using the interface, animation and virtual-camera types, layer masks and "enabled": false
// on plain components, loaded from files: the authored values land, clips loaded as assets play on
// the built objects, the camera rig follows its target, and a disabled collider is left out of
// casts. Then the errors these types add.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/layer_mask_codec.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/vcam/camera_brain.h"
#include "engine/vcam/camera_path.h"
#include "engine/vcam/virtual_camera.h"
#include "fixture.h"

namespace content_test {
namespace {

/// A component with layer-mask fields, as game code would write one.
class Sensor : public Component {
public:
    LayerMask mask;
    std::vector<LayerMask> masks;
    // Ties the JSON field names to the members. The list field takes masks in either written form,
    // mixed within one array.
    static void Describe(TypeInfo<Sensor>& t) {
        t.Field("mask", &Sensor::mask);
        t.Field("masks", &Sensor::masks);
    }
};

/// Positions the rig computes through lerps and world poses: equal within rounding.
::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected) {
    // Compares the distance between the points rather than each axis. On failure both positions
    // are part of the message, which EXPECT_TRUE prints.
    if (glm::length(actual - expected) < 1e-4f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
           << expected.y << ", " << expected.z << ")";
}

class ModulesContentTest : public ContentTest {
protected:
    ModulesContentTest() {
        // The scene below names "Sensor" as a component type, so the name has to be known before
        // any test loads it.
        db().Components().Register<Sensor>("Sensor");

        // Has neither a name nor a length. The animation test relies on both fallbacks: the file
        // name "slide" and the last key's time, 1 s.
        Write("clips/slide.json", R"({"type": "AnimationClip", "curves": [
            {"property": "localPosition.x", "shape": "linear",
             "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 2}]}]})");
        // The written length of 2 s is longer than the last key's time of 1 s, so a test can tell
        // which of the two was used.
        Write("clips/bob.json",
              R"({"type": "AnimationClip", "name": "Bob", "wrapMode": "PingPong", "length": 2,
            "curves": [{"property": "localPosition.y", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}]})");
        // The panel slides in from the left while it fades in and its background turns yellow.
        Write("clips/panel_in.json", R"({"type": "AnimationClip", "name": "Panel In", "curves": [
            {"type": "CanvasGroup", "property": "alpha", "shape": "linear",
             "keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 1}]},
            {"type": "RectTransform", "property": "anchoredPosition.x", "shape": "linear",
             "keys": [{"time": 0, "value": -720}, {"time": 0.5, "value": 0}]},
            {"path": "Background", "type": "Image", "property": "color.g", "shape": "linear",
             "keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 1}]}]})");
        // Both tangents are -2, which is also the slope from 1 to 0 over 0.5 s. The curve is
        // therefore a straight line, and alpha at 0.25 s is 0.5.
        Write("clips/panel_out.json", R"({"type": "AnimationClip", "name": "Panel Out", "curves": [
            {"type": "CanvasGroup", "property": "alpha", "shape": "tangents",
             "keys": [{"time": 0, "value": 1, "outTangent": -2}, {"time": 0.5, "value": 0, "inTangent": -2}]}]})");

        // One scene serves the tests that call LoadAll, so a change here can reach several of
        // them. Some values are out of range or repeated, because the tests check how they are
        // treated: fillAmount 1.5, damping -3, speed -1 and two states named "Panel In". Objects
        // refer to each other by name, or by a path from a root such as "Canvas/Panel/Background".
        Write("scenes/all.json", R"({"type": "Scene", "roots": [
            {"name": "Canvas", "components": [
                {"type": "Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5,
                 "sortingOrder": 3}],
             "children": [
                {"name": "Panel", "components": [
                    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 1],
                     "anchoredPosition": [10, 20], "sizeDelta": [-40, -80]},
                    {"type": "CanvasGroup"},
                    {"type": "Animator", "defaultState": "Panel Out", "states": [
                        {"name": "Panel In", "clip": "clips/panel_in", "speed": 2},
                        {"name": "Panel Out", "clip": "clips/panel_out", "loop": true},
                        {"name": "Panel In", "clip": "clips/panel_in", "speed": 2},
                        {"name": "Frozen", "speed": -1}]}],
                 "children": [
                    {"name": "Background", "components": [
                        {"type": "Image", "color": "#ff000080", "raycastTarget": false, "imageType": "Filled",
                         "fillOrigin": "Right", "fillAmount": 1.5, "cornerRadius": 8,
                         "sprite": {"type": "Texture", "generator": "solid", "width": 2, "height": 2}}]},
                    {"name": "Label", "components": [
                        {"type": "Text", "text": "Level 3", "fontSize": 48, "alignment": "UpperLeft",
                         "color": [0, 0, 1], "outlineColor": "#000000", "outlineWidth": 2}]},
                    {"name": "NextButton", "components": [
                        {"type": "Image"},
                        {"type": "Button", "interactable": false, "targetGraphic": "Canvas/Panel/Background",
                         "normalColor": [1, 1, 1], "pressedColor": [0.5, 0.5, 0.5], "disabledColor": [1, 1, 1, 0.25]}]}]},
                {"name": "Hud", "components": [
                    {"type": "CanvasGroup", "alpha": 0.25, "interactable": false, "blocksRaycasts": false},
                    {"type": "Canvas", "overrideSorting": true, "sortingOrder": 7, "enabled": false}]}]},
            {"name": "Mover", "components": [
                {"type": "Animation", "clip": "clips/slide", "clips": ["clips/bob"], "playAutomatically": true}]},
            {"name": "MainCamera", "components": [
                {"type": "Camera", "isMain": true},
                {"type": "CameraBrain", "defaultBlend": {"curve": "linear", "seconds": 0.5}}]},
            {"name": "Target", "transform": {"position": [0, 0, 5]}},
            {"name": "FollowCam", "components": [
                {"type": "VirtualCamera", "priority": 20, "follow": "Target", "lookAt": "Target",
                 "lens": {"fieldOfView": 35, "near": 0.1, "far": 50}, "body": "followOffset",
                 "followOffset": [0, 2, -4], "damping": -3}]},
            {"name": "Track", "components": [
                {"type": "CameraPath", "waypoints": [[0, 0, 0], [10, 0, 0], [10, 0, 10]], "looped": true,
                 "interpolation": "linear"}]},
            {"name": "PathCam", "components": [
                {"type": "VirtualCamera", "priority": 5, "body": "trackedPath", "path": "Track",
                 "pathPosition": 2.5}]},
            {"name": "Shield", "transform": {"position": [100, 0, 5]}, "components": [
                {"type": "BoxCollider", "enabled": false},
                {"type": "MeshRenderer", "enabled": false, "mesh": {"type": "Mesh", "generator": "box"}}]},
            {"name": "Wall", "transform": {"position": [100, 0, 10]}, "components": [{"type": "BoxCollider"}]},
            {"name": "Sensors", "components": [
                {"type": "Sensor", "mask": 257, "masks": [[0, 8], [], [31], 4294967295, 0]}]}
        ]})");
    }

    // Searches the roots alone and returns the first match. A missing name fails the test but
    // still returns null, and callers use the result unchecked, so pass only names that the scene
    // has as roots.
    GameObject* Find(const char* name) {
        for (GameObject* root : roots_)
            if (root->Name() == name) return root;
        ADD_FAILURE() << "no root named " << name;
        return nullptr;
    }
    // Looks one level down and no further. Deeper objects are reached by chaining, as in
    // Child(Child(canvas, "Panel"), "Label"). A missing name fails the test and returns null, as
    // in Find.
    GameObject* Child(GameObject* parent, const char* name) {
        for (Transform* c : parent->transform().Children())
            if (c->gameObject().Name() == name) return &c->gameObject();
        ADD_FAILURE() << "no child named " << name;
        return nullptr;
    }

    // Loads the scene and fills roots_, so it has to run before Find. It returns void because the
    // ASSERT macros leave a function without a value.
    void LoadAll() {
        auto r = db().LoadScene("scenes/all");
        ASSERT_TRUE(r.Ok()) << r.ErrorText();
        roots_ = *r;
        // Must match the number of entries under "roots" in scenes/all.json, so adding a root
        // there means changing this count.
        ASSERT_EQ(roots_.size(), 10u);
    }

    // Plain pointers to the objects the load created. They own nothing and are empty until LoadAll
    // has run.
    std::vector<GameObject*> roots_;
};

// Reads the authored values back through the components' getters, so a field that was skipped or
// went to the wrong member shows up as a difference.
TEST_F(ModulesContentTest, InterfaceFieldsLand) {
    LoadAll();
    GameObject* canvasObject = Find("Canvas");
    auto* canvas = canvasObject->GetComponent<Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->ReferenceResolution(), Vector2(1080, 1920));
    EXPECT_FLOAT_EQ(canvas->MatchWidthOrHeight(), 0.5f);
    EXPECT_EQ(canvas->SortingOrder(), 3);

    GameObject* panel = Child(canvasObject, "Panel");
    auto* rect = panel->GetComponent<RectTransform>();
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->AnchorMin(), Vector2(0, 0));
    EXPECT_EQ(rect->AnchorMax(), Vector2(1, 1));
    EXPECT_EQ(rect->Pivot(), Vector2(0, 1));
    EXPECT_EQ(rect->AnchoredPosition(), Vector2(10, 20));
    EXPECT_EQ(rect->SizeDelta(), Vector2(-40, -80));

    auto* background = Child(panel, "Background")->GetComponent<Image>();
    // The sprite is written inline as a generated texture instead of an asset id, so this also
    // shows that the nested object was built.
    ASSERT_TRUE(background && background->Sprite());
    // In "#ff000080" the last pair is alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_EQ(background->Color(), Color(1, 0, 0, 128.0f / 255.0f));
    EXPECT_FALSE(background->RaycastTarget());
    EXPECT_EQ(background->Type(), ImageType::Filled);
    EXPECT_EQ(background->FillOrigin(), ImageFillOrigin::Right);
    EXPECT_FLOAT_EQ(background->FillAmount(), 1.0f) << "through the setter, which clamps";
    EXPECT_FLOAT_EQ(background->CornerRadius(), 8.0f);
    EXPECT_EQ(background->Sprite()->Width(), 2);

    auto* label = Child(panel, "Label")->GetComponent<Text>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->GetText(), "Level 3");
    EXPECT_EQ(label->FontSize(), 48);
    EXPECT_EQ(label->Alignment(), TextAnchor::UpperLeft);
    EXPECT_EQ(label->Color(), Color(0, 0, 1));
    EXPECT_EQ(label->OutlineColor(), Color(0, 0, 0));
    EXPECT_FLOAT_EQ(label->OutlineWidth(), 2.0f);

    auto* button = Child(panel, "NextButton")->GetComponent<Button>();
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->Interactable());
    EXPECT_EQ(button->TargetGraphic(), background) << "a component reference by path";
    EXPECT_EQ(button->PressedColor(), Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(button->DisabledColor(), Color(1, 1, 1, 0.25f));

    GameObject* hud = Child(canvasObject, "Hud");
    auto* group = hud->GetComponent<CanvasGroup>();
    ASSERT_TRUE(group);
    EXPECT_FLOAT_EQ(group->Alpha(), 0.25f);
    EXPECT_FALSE(group->Interactable());
    EXPECT_FALSE(group->BlocksRaycasts());
    // "enabled": false leaves the component in place but switched off, so GetComponent still finds
    // it.
    auto* nested = hud->GetComponent<Canvas>();
    ASSERT_TRUE(nested);
    EXPECT_TRUE(nested->OverrideSorting());
    EXPECT_EQ(nested->SortingOrder(), 7);
    EXPECT_FALSE(nested->Enabled());
}

TEST_F(ModulesContentTest, AnAnimationPlaysItsClipFromAFileOverFrames) {
    LoadAll();
    auto* animation = Find("Mover")->GetComponent<Animation>();
    ASSERT_TRUE(animation);
    EXPECT_TRUE(animation->PlayAutomatically());
    // Loading the same id again must give the same object the scene uses, so pointers are compared
    // and not contents.
    EXPECT_EQ(animation->Clip(), MustLoad<AnimationClip>("clips/slide")) << "the clip asset, shared";
    // The default clip joins the list although "clips" (which replaces it) comes after it.
    ASSERT_EQ(animation->ClipCount(), 2);
    EXPECT_TRUE(animation->GetClip("slide")) << "named after its file";
    ASSERT_TRUE(animation->GetClip("Bob"));
    EXPECT_EQ(animation->GetClip("Bob")->Wrap(), WrapMode::PingPong);
    EXPECT_FLOAT_EQ(animation->GetClip("Bob")->Length(), 2.0f);
    EXPECT_FLOAT_EQ(animation->Clip()->Length(), 1.0f) << "no length: the last key's time";

    // Playing automatically from the creation walk: 0 → 2 over one second, linearly.
    Transform& mover = Find("Mover")->transform();
    // Starts below the curve's lowest value, so the first comparison passes for a position of 0 or
    // more. After that each frame must move further than the one before.
    float last = -1.0f;
    for (int frame = 1; frame <= 30; ++frame) {
        // One step is 1/60 s: the 30 steps of this loop reach 0.5 s of the clip, where the curve
        // from 0 to 2 stands at 1.
        tw_.Step();
        const float x = mover.LocalPosition().x;
        EXPECT_GT(x, last) << "frame " << frame;
        // The position is compared with the animation's own clock instead of a frame count, so the
        // object and the reported time must agree on each frame.
        EXPECT_NEAR(x, 2.0f * animation->Time("slide"), 1e-4f) << "frame " << frame;
        last = x;
    }
    EXPECT_NEAR(mover.LocalPosition().x, 1.0f, 1e-3f);
    // Brings the total to 70 steps, about 1.17 s, which is past the end of the 1 s clip.
    tw_.Step(40);
    EXPECT_FLOAT_EQ(mover.LocalPosition().x, 2.0f) << "a Once clip holds its last pose";
    EXPECT_FALSE(animation->IsPlaying());
}

TEST_F(ModulesContentTest, AnAnimatorPlaysStatesByNameOverInterfaceProperties) {
    LoadAll();
    GameObject* panel = Child(Find("Canvas"), "Panel");
    auto* animator = panel->GetComponent<Animator>();
    auto* group = panel->GetComponent<CanvasGroup>();
    auto* rect = panel->GetComponent<RectTransform>();
    auto* background = Child(panel, "Background")->GetComponent<Image>();
    ASSERT_TRUE(animator && group && rect && background);

    // A repeated name replaces the earlier state; a negative speed is clamped by the setter.
    ASSERT_EQ(animator->States().size(), 3u);
    const AnimatorState* in = animator->FindState("Panel In");
    ASSERT_TRUE(in);
    EXPECT_EQ(in->clip, MustLoad<AnimationClip>("clips/panel_in"));
    EXPECT_FLOAT_EQ(in->speed, 2.0f);
    EXPECT_FALSE(in->loop);
    ASSERT_TRUE(animator->FindState("Panel Out"));
    EXPECT_TRUE(animator->FindState("Panel Out")->loop);
    ASSERT_TRUE(animator->FindState("Frozen"));
    // A state may have no clip: it still exists and can be found by name.
    EXPECT_FALSE(animator->FindState("Frozen")->clip);
    EXPECT_FLOAT_EQ(animator->FindState("Frozen")->speed, 0.0f);

    // The default state played when the animator was enabled: alpha follows its tangents down.
    EXPECT_TRUE(animator->IsInState("Panel Out"));
    // 15 steps are 0.25 s, half of the 0.5 s curve, so alpha is 1 - 2 x 0.25 = 0.5.
    tw_.Step(15);
    EXPECT_NEAR(group->Alpha(), 0.5f, 1e-3f);
    EXPECT_EQ(rect->AnchoredPosition(), Vector2(10, 20)) << "Panel Out does not move the panel";

    // "Panel In" at twice its speed: 0.2 s of clip after 6 frames, at its end after 15.
    ASSERT_TRUE(animator->Play("Panel In"));
    tw_.Step(6);
    // 0.2 s into a 0.5 s curve is a fraction of 0.4. That is alpha itself, and it puts x at -720 +
    // 288 = -432.
    EXPECT_NEAR(group->Alpha(), 0.4f, 1e-3f);
    EXPECT_NEAR(rect->AnchoredPosition().x, -720.0f + 0.4f * 720.0f, 1e-2f);
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().y, 20.0f) << "the clip drives x alone";
    // This curve reaches the child through its "path", which starts from the animator's object. It
    // drives green alone, so red keeps the 1 from the authored colour.
    EXPECT_NEAR(background->Color().g, 0.4f, 1e-3f);
    EXPECT_FLOAT_EQ(background->Color().r, 1.0f);
    // Now 15 steps since Play: 0.25 s at double speed is 0.5 s of clip, exactly its last keys.
    tw_.Step(9);
    EXPECT_FLOAT_EQ(group->Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(background->Color().g, 1.0f);
    // The state does not loop, yet it remains the current one after its clip has ended.
    EXPECT_TRUE(animator->IsInState("Panel In"));
}

TEST_F(ModulesContentTest, TheCameraRigFollowsItsTargetAndBlendsToThePathCamera) {
    LoadAll();
    auto* follow = Find("FollowCam")->GetComponent<VirtualCamera>();
    auto* pathCam = Find("PathCam")->GetComponent<VirtualCamera>();
    auto* track = Find("Track")->GetComponent<CameraPath>();
    auto* brain = Find("MainCamera")->GetComponent<CameraBrain>();
    auto* camera = Find("MainCamera")->GetComponent<Camera>();
    ASSERT_TRUE(follow && pathCam && track && brain && camera);

    EXPECT_EQ(follow->Priority(), 20);
    // The scene gives the object's name, and the field holds that object's transform. "lookAt"
    // works the same way.
    EXPECT_EQ(follow->Follow(), &Find("Target")->transform());
    EXPECT_EQ(follow->LookAt(), &Find("Target")->transform());
    EXPECT_EQ(follow->Body(), VirtualCamera::BodyType::FollowOffset);
    EXPECT_EQ(follow->FollowOffset(), Vector3(0, 2, -4));
    EXPECT_FLOAT_EQ(follow->Damping(), 0.0f) << "negative damping reads as 0";
    EXPECT_FLOAT_EQ(follow->GetLens().nearClipPlane, 0.1f);
    EXPECT_FLOAT_EQ(follow->GetLens().farClipPlane, 50.0f);
    EXPECT_EQ(pathCam->Body(), VirtualCamera::BodyType::TrackedPath);
    // Here the name "Track" leads to a component on that object, not to its transform.
    EXPECT_EQ(pathCam->Path(), track);
    EXPECT_FLOAT_EQ(pathCam->PathPosition(), 2.5f);
    EXPECT_FLOAT_EQ(pathCam->GetLens().fieldOfView, 60.0f) << "a lens left out keeps the default";
    EXPECT_EQ(track->Waypoints().size(), 3u);
    EXPECT_TRUE(track->Looped());
    EXPECT_EQ(track->GetInterpolation(), CameraPath::Interpolation::Linear);
    EXPECT_EQ(brain->DefaultBlend().curve, BlendCurve::Linear);
    EXPECT_FLOAT_EQ(brain->DefaultBlend().seconds, 0.5f);

    // The brain cuts to the highest priority at once and keeps following the target as it moves.
    tw_.Step();
    EXPECT_EQ(brain->ActiveCamera(), follow);
    // The target at (0, 0, 5) plus the follow offset (0, 2, -4) gives (0, 2, 1).
    EXPECT_TRUE(Near(camera->transform().Position(), Vector3(0, 2, 1)));
    // The brain copies the active camera's lens to the real camera along with the pose.
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 35.0f);
    EXPECT_FLOAT_EQ(camera->NearClipPlane(), 0.1f);
    EXPECT_FLOAT_EQ(camera->FarClipPlane(), 50.0f);
    // With damping at 0 the rig does not lag, so one step is enough to carry the whole move of 3
    // along x to the camera.
    Find("Target")->transform().SetPosition(Vector3(3, 0, 5));
    tw_.Step();
    EXPECT_TRUE(Near(camera->transform().Position(), Vector3(3, 2, 1)));
    // From the camera at (3, 2, 1) to the target at (3, 0, 5) is (0, -2, 4). Both vectors in the
    // dot product have length 1, so a result of 1 means they point the same way.
    const Vector3 toTarget = glm::normalize(Vector3(0, -2, 4));
    EXPECT_NEAR(glm::dot(camera->transform().Forward(), toTarget), 1.0f, 1e-5f) << "aims at the target";

    // Without it, the brain blends to the path camera over the authored half second. On the looped
    // path, 2.5 lies halfway from the last waypoint back to the first, on a straight segment.
    follow->SetEnabled(false);
    // 15 steps are 0.25 s, halfway through the 0.5 s blend. The active camera is already the new
    // one while the picture is still changing.
    tw_.Step(15);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_EQ(brain->ActiveCamera(), pathCam);
    // 32 steps in total, about 0.53 s. The blend needs 30, so two are to spare against rounding.
    tw_.Step(17);
    EXPECT_FALSE(brain->IsBlending());
    // Halfway from the last waypoint (10, 0, 10) to the first (0, 0, 0). With a path that is not
    // looped, position 2.5 would lie beyond the last waypoint, number 2.
    EXPECT_TRUE(Near(camera->transform().Position(), Vector3(5, 0, 5)));
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 60.0f);
}

TEST_F(ModulesContentTest, PlainComponentsTakeTheirEnabledFlagFromContent) {
    LoadAll();
    auto* shield = Find("Shield")->GetComponent<BoxCollider>();
    auto* renderer = Find("Shield")->GetComponent<MeshRenderer>();
    auto* wall = Find("Wall")->GetComponent<BoxCollider>();
    ASSERT_TRUE(shield && renderer && wall);
    EXPECT_FALSE(shield->Enabled());
    // Two different questions: Enabled is the component's own flag, while IsActiveAndEnabled also
    // depends on the object it sits on.
    EXPECT_FALSE(shield->IsActiveAndEnabled());
    EXPECT_FALSE(renderer->Enabled());
    EXPECT_TRUE(renderer->Mesh()) << "its other fields still land";

    // The ray passes the disabled shield and hits the wall behind it, until the shield is on.
    const Ray ray(Vector3(100, 0, 0), Vector3(0, 0, 1));
    RaycastHit hit;
    // No step runs between loading and casting, so the colliders must be known to physics as soon
    // as the scene is built.
    ASSERT_TRUE(Physics::Raycast(ray, hit, 20.0f));
    EXPECT_EQ(hit.collider, wall);
    // The wall stands at z = 10 and its box reaches 0.5 towards the ray, which starts at 0: 10 -
    // 0.5 = 9.5. For the shield at z = 5 the same sum gives 4.5.
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    // Takes effect at once: the next cast must hit the shield without a frame in between.
    shield->SetEnabled(true);
    ASSERT_TRUE(Physics::Raycast(ray, hit, 20.0f));
    EXPECT_EQ(hit.collider, shield);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
}

TEST_F(ModulesContentTest, LayerMasksReadFromBitsOrLayerLists) {
    LoadAll();
    auto* sensor = Find("Sensors")->GetComponent<Sensor>();
    ASSERT_TRUE(sensor);
    // The authored 257 is 256 + 1, so bits 8 and 0 are set. The list [0, 8] below has to give the
    // same mask.
    EXPECT_EQ(sensor->mask, LayerMask::FromLayers({0, 8}));
    ASSERT_EQ(sensor->masks.size(), 5u);
    EXPECT_EQ(sensor->masks[0], LayerMask::FromLayers({0, 8}));
    // An empty list is valid and selects no layer, just as the number 0 does in the last entry.
    EXPECT_EQ(sensor->masks[1], LayerMask::Nothing());
    // Layer 31 is the top bit, 1 << 31. The value has to be handled as unsigned, or it would turn
    // negative.
    EXPECT_EQ(sensor->masks[2].Value(), 0x80000000u);
    // 4294967295 has its 32 lowest bits set, one for each layer from 0 to 31.
    EXPECT_EQ(sensor->masks[3], LayerMask::Everything());
    EXPECT_EQ(sensor->masks[4], LayerMask::Nothing());
}

// ---------------------------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------------------------

struct ModuleErrorCase {
    // Shown in the trace of a failure, so it should tell the cases apart.
    const char* label;
    const char* text;  // scenes/s.json, or a clip when it starts with {"type": "AnimationClip"
    // The place of the error as a JSON pointer. Array positions count from 0, so
    // /curves/1/property is in the second curve.
    const char* pointer;
    const char* message;  // a part of the message
};

// The pointer leads to the value at fault as closely as it can: to the misspelt key itself, to the
// one bad entry of a list (/mask/1 for the 32 in [3, 32]), or to the place where a missing key
// would be, as with /curves/0/keys. The messages are matched in part, so a case needs only the
// words that matter.
const ModuleErrorCase kErrors[] = {
    {"misspelt animatable property",
     R"({"type": "AnimationClip", "curves": [{"property": "localPosition.x", "keys": [{"value": 1}]},
         {"type": "CanvasGroup", "property": "alhpa", "keys": [{"time": 0, "value": 1}]}]})",
     "/curves/1/property", "unknown property CanvasGroup.alhpa (CanvasGroup has: alpha)"},
    {"property of a type with none",
     R"({"type": "AnimationClip", "curves": [{"type": "Rigidbody", "property": "mass", "keys": [{"value": 1}]}]})",
     "/curves/0/property", "unknown property Rigidbody.mass (nothing of type \"Rigidbody\" is animatable)"},
    {"unknown wrap mode", R"({"type": "AnimationClip", "wrapMode": "Forever"})", "/wrapMode",
     "unknown wrap mode 'Forever'"},
    {"unknown curve shape",
     R"({"type": "AnimationClip", "curves": [{"property": "localScale.y", "shape": "bouncy", "keys": [{"value": 1}]}]})",
     "/curves/0/shape", "unknown shape 'bouncy'"},
    {"curve without keys", R"({"type": "AnimationClip", "curves": [{"property": "localScale.y"}]})",
     "/curves/0/keys", "a curve needs at least one key"},
    {"misspelt key field",
     R"({"type": "AnimationClip", "curves": [{"property": "localScale.y", "keys": [{"time": 0, "valeu": 1}]}]})",
     "/curves/0/keys/0/valeu", "unknown field \"valeu\""},
    {"misspelt clip field", R"({"type": "AnimationClip", "wrap": "Loop"})", "/wrap",
     "unknown field \"wrap\" of AnimationClip"},
    {"body by an unknown name",
     R"({"type": "Scene", "roots": [{"components": [{"type": "VirtualCamera", "body": "orbit"}]}]})",
     "/roots/0/components/0/body", "expected one of none, followOffset, trackedPath"},
    {"path that is no camera path",
     R"({"type": "Scene", "roots": [{"name": "A", "components": [{"type": "VirtualCamera", "path": "A"}]}]})",
     "/roots/0/components/0/path", "has no component of type CameraPath"},
    {"enabled on a component without the flag",
     R"({"type": "Scene", "roots": [{"components": [{"type": "CameraPath", "enabled": false}]}]})",
     "/roots/0/components/0/enabled", "CameraPath is not a behaviour and has no enabled flag of its own"},
    {"layer number out of range",
     R"({"type": "Scene", "roots": [{"components": [{"type": "Sensor", "mask": [3, 32]}]}]})",
     "/roots/0/components/0/mask/1", "expected a layer from 0 to 31, got 32"},
    {"layer by a name",
     R"({"type": "Scene", "roots": [{"components": [{"type": "Sensor", "mask": ["Default"]}]}]})",
     "/roots/0/components/0/mask/0", "expected a layer number from 0 to 31, got a string"},
    {"mask of the wrong kind",
     R"({"type": "Scene", "roots": [{"components": [{"type": "Sensor", "mask": "all"}]}]})",
     "/roots/0/components/0/mask",
     "expected a layer mask (an integer of bits, or an array of layer numbers 0..31), got a string"},
    {"negative bits", R"({"type": "Scene", "roots": [{"components": [{"type": "Sensor", "mask": -1}]}]})",
     "/roots/0/components/0/mask", "expected an integer from 0 to 4294967295, got -1"},
};

TEST_F(ModulesContentTest, ErrorsNameTheFileThePointerAndWhatWasExpected) {
    for (const ModuleErrorCase& c : kErrors) {
        SCOPED_TRACE(c.label);
        // The cases reuse two asset ids with new contents each time. An asset kept from an earlier
        // case could otherwise be returned without the file being read.
        db().ClearCache();
        // Looks for the word anywhere in the text. A scene case with an inline AnimationClip would
        // therefore be written and loaded as a clip, so such a case belongs in a test of its own.
        const bool clip = std::string(c.text).find("AnimationClip") != std::string::npos;
        const std::string file = clip ? "clips/bad.json" : "scenes/s.json";
        Write(file, c.text);
        // The two loaders return different result types that end with their branch, so the error
        // is copied out to be checked in one place.
        std::optional<ContentError> error;
        if (clip) {
            auto r = db().LoadAny("clips/bad");
            if (!r.Ok()) error = r.Error();
        } else {
            auto r = db().LoadScene("scenes/s");
            if (!r.Ok()) error = r.Error();
        }
        // Without an error there is nothing to read below. This ends the whole test, so later
        // cases do not run.
        ASSERT_TRUE(error.has_value()) << "loaded without an error";
        EXPECT_EQ(error->File(), PathOf(file));
        EXPECT_EQ(error->Pointer(), c.pointer);
        EXPECT_NE(error->Message().find(c.message), std::string::npos) << error->what();
    }
}

TEST_F(ModulesContentTest, ABadClipNamesItsFileAndTheStateThatUsesIt) {
    // Positions have x, y and z but no w, so the clip fails to load while its JSON is well formed.
    Write("clips/bad.json", R"({"type": "AnimationClip", "curves": [
        {"type": "Transform", "property": "localPosition.w", "keys": [{"value": 1}]}]})");
    // The bad clip belongs to the second state, which is why the reference ends in /states/1/clip.
    // The first state has no clip and causes no error.
    Write("scenes/s.json", R"({"type": "Scene", "roots": [{"name": "Panel", "components": [
        {"type": "Animator", "states": [{"name": "In"}, {"name": "Out", "clip": "clips/bad"}]}]}]})");
    auto r = db().LoadScene("scenes/s");
    ASSERT_FALSE(r.Ok());
    // The scene was what the test asked for, but the error names the clip file, where the
    // correction has to be made.
    EXPECT_EQ(r.Error().File(), PathOf("clips/bad.json"));
    EXPECT_EQ(r.Error().Pointer(), "/curves/0/property");
    // The full text is compared, with the list of Transform's animatable properties in
    // alphabetical order. Adding, removing or renaming one of them means updating this string.
    EXPECT_EQ(r.ErrorText(),
              PathOf("clips/bad.json") +
                  ": /curves/0/property: unknown property Transform.localPosition.w (Transform "
                  "has: localEulerAngles.x, localEulerAngles.y, localEulerAngles.z, "
                  "localPosition.x, localPosition.y, localPosition.z, localRotation.w, "
                  "localRotation.x, localRotation.y, localRotation.z, localScale.x, "
                  "localScale.y, localScale.z); referenced from " +
                  PathOf("scenes/s.json") + " at /roots/0/components/0/states/1/clip");

    // Inline in the scene, the pointer continues into the clip.
    Write("scenes/inline.json", R"({"type": "Scene", "roots": [{"components": [
        {"type": "Animation", "clip": {"type": "AnimationClip", "wrapMode": "Sometimes"}}]}]})");
    auto inlined = db().LoadScene("scenes/inline");
    ASSERT_FALSE(inlined.Ok());
    // An inline clip has no file of its own, so the error names the scene, and nothing refers to
    // it from elsewhere.
    EXPECT_EQ(inlined.Error().File(), PathOf("scenes/inline.json"));
    EXPECT_EQ(inlined.Error().Pointer(), "/roots/0/components/0/clip/wrapMode");
}

}  // namespace
}  // namespace content_test
