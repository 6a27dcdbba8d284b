// Sound packs: look-up by exact key, the cases that give nothing, and the spawned one-shot and
// looping sources at the main camera.
#include <gtest/gtest.h>

#include <memory>

#include "audio_fixture.h"
#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "game/audio/sound_holder.h"

namespace audio_test {
namespace {

// Gives each test a main camera and a published holder with four packs: a normal one, one without
// options, one whose option has no clip, and one with two options to pick from.
class SoundHolderTest : public AudioTest {
protected:
    SoundHolderTest() {
        engine::GameObject* cam = engine::GameObject::Create("Main Camera");
        // Away from the origin, so a zero local position on a spawned player really means that it
        // sits at the camera.
        cam->transform().SetLocalPosition(engine::Vector3(1, 2, 3));
        cam->AddComponent<engine::Camera>()->isMain = true;
        camera_ = &cam->transform();

        holder_->soundPacks = {
            {"Whinny", {{Clip("whinny", 0.5), 0.4f}}},
            {"Empty", {}},
            {"NoClip", {{nullptr, 1.0f}}},
            {"Steps", {{Clip("step0"), 1.0f}, {Clip("step1"), 1.0f}}},
        };
        holder_->Init();
    }

    engine::Transform* camera_ = nullptr;
    std::shared_ptr<SoundHolder> holder_ = std::make_shared<SoundHolder>();
};

TEST_F(SoundHolderTest, InitPublishesTheAssetAsDefault) {
    EXPECT_EQ(SoundHolder::Default(), holder_.get());
    SoundHolder unowned;  // not held by a shared pointer: cannot be published
    unowned.Init();
    EXPECT_EQ(SoundHolder::Default(), holder_.get());
}

TEST_F(SoundHolderTest, UnknownEmptyAndClipLessPacksGiveNothing) {
    EXPECT_EQ(holder_->PlayFromSoundPack("whinny", false), nullptr);  // keys are case-sensitive
    EXPECT_EQ(holder_->PlayFromSoundPack("Empty", false), nullptr);
    EXPECT_EQ(holder_->PlayFromSoundPack("NoClip", false), nullptr);
    EXPECT_EQ(holder_->GetRandomSound("Empty"), nullptr);
    EXPECT_EQ(holder_->GetRandomSound("Missing"), nullptr);
    // Returning null is not enough: a failed request must also leave no player object behind and
    // start nothing on the device.
    EXPECT_EQ(camera_->ChildCount(), 0);
    EXPECT_TRUE(recorder().Starts().empty());

    const SoundHolder::SoundOption* option = holder_->GetRandomSound("NoClip");
    ASSERT_NE(option, nullptr);  // the option exists; it just has nothing to play
    EXPECT_EQ(option->clip, nullptr);
}

TEST_F(SoundHolderTest, AOneShotPlaysAtTheCameraAndGoesAfterTheClipsLength) {
    // The pitch is drawn at random between 0.9 and 1.1, so the seed keeps the run repeatable.
    engine::Random::Seed(3);
    engine::AudioSource* source = holder_->PlayFromSoundPack("Whinny", false);
    ASSERT_NE(source, nullptr);
    engine::GameObject& player = source->gameObject();
    EXPECT_EQ(player.Name(), "AudioPlayer");
    EXPECT_EQ(player.transform().Parent(), camera_);
    EXPECT_EQ(player.transform().LocalPosition(), engine::Vector3(0.0f));
    EXPECT_FLOAT_EQ(source->Volume(), 0.4f);
    EXPECT_FALSE(source->Loop());
    EXPECT_GE(source->Pitch(), 0.9f);
    EXPECT_LE(source->Pitch(), 1.1f);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(recorder().StartCount("whinny"), 1);

    // Destroyed after the clip's 0.5 s of game time, whatever its pitch made of its sound.
    const engine::Ref<engine::GameObject> weak(&player);
    // The 0.5 s clip lasts 30 frames. After 29 (0.483 s) the object must still exist, and after 31
    // (0.517 s) it must be gone, which leaves one frame of slack for rounding. Both source and
    // player dangle after that, so only the weak reference is read.
    tw_.Step(29);
    EXPECT_TRUE(weak);
    tw_.Step(2);
    EXPECT_FALSE(weak);
}

TEST_F(SoundHolderTest, ALoopingSourceIsLeftToTheCaller) {
    engine::AudioSource* source = holder_->PlayFromSoundPack("Whinny", true);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->Loop());
    const engine::Ref<engine::AudioSource> weak(source);
    // 120 frames are 2 s, four times the clip's length, so a player removed on the one-shot
    // schedule would be gone by now. Whoever asked for the loop has to end it.
    tw_.Step(120);
    ASSERT_TRUE(weak);
    EXPECT_TRUE(weak->IsPlaying());
}

TEST_F(SoundHolderTest, EachPlaySpawnsItsOwnObject) {
    holder_->PlayClip(Clip("click", 0.1));
    holder_->PlayClip(Clip("click", 0.1));
    // A null clip spawns no object, hence two children after three calls. No frame runs in
    // between, so neither click has expired when they are counted.
    holder_->PlayClip(nullptr);
    ASSERT_EQ(camera_->ChildCount(), 2);
    EXPECT_FLOAT_EQ(camera_->GetChild(0)->gameObject().GetComponent<engine::AudioSource>()->Volume(), 1.0f);
    EXPECT_EQ(recorder().StartCount("click"), 2);
}

TEST_F(SoundHolderTest, WithoutAMainCameraTheSoundPlaysFromTheRoot) {
    // This also destroys the transform behind camera_, so the rest of the test must not touch it.
    // The sound is still played, from an object without a parent, and the missing camera is logged
    // once.
    engine::DestroyImmediate(&camera_->gameObject());
    engine::AudioSource* source = holder_->PlayFromSoundPack("Steps", false);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->transform().Parent(), nullptr);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(log().Count("no main camera"), 1);
}

}  // namespace
}  // namespace audio_test
