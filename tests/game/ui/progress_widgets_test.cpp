// The play screen's widgets: the bar's clamping, direct fill and pulse; the praise text's
// upper-casing, its timing (opaque at 0.15 d, gone at 1.15 d), its sound, and overlapping shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ui/progress_bar.h"
#include "game/ui/progress_text.h"
#include "support/test_world.h"

namespace {

using engine::Vector3;

// Checks the progress bar and the praise text, two plain objects wrapped round an Image or a Text,
// by stepping a test world in frames of 1/60 s and reading the wrapped component. The fixture
// installs a recording audio device first, so that sounds can be read back as events. The bar's
// fill changes at once, while its pulse and the whole praise run on tweens and need frames to
// pass. A praise is a chain: it grows and turns opaque, wobbles, and the end of the wobble starts
// the fade-out, so the expected frames follow from the duration given to Show.
class WidgetsTest : public ::testing::Test {
protected:
    WidgetsTest()
        : recorder_(tw_.world().Service<engine::AudioSystem>().SetDevice(
              std::make_unique<engine::RecordingAudioDevice>())) {}

    // Must stay declared before recorder_, whose initializer reaches into this world; members are
    // built in the order of declaration.
    engine::testing::TestWorld tw_;
    engine::RecordingAudioDevice& recorder_;
};

// --- ProgressBar ---------------------------------------------------------------------------

struct FillCase {
    float current, max, fill;
};
// GoogleTest finds this by argument-dependent lookup and uses it to name the case in a failure
// message.
void PrintTo(const FillCase& c, std::ostream* os) {
    *os << "Update(" << c.current << ", " << c.max << ")";
}

// Takes WithParamInterface rather than TestWithParam, which would bring in a second Test base
// beside the one from WidgetsTest.
class ProgressBarFill : public WidgetsTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ProgressBarFill, FillsTheShareOfTheGoalClampedToTheBar) {
    auto* image = engine::GameObject::Create("Fill")->AddComponent<engine::Image>();
    ProgressBar bar(image);
    bar.Update(GetParam().current, GetParam().max);
    EXPECT_FLOAT_EQ(image->FillAmount(), GetParam().fill);
}

INSTANTIATE_TEST_SUITE_P(Table, ProgressBarFill,
                         ::testing::Values(FillCase{50, 100, 0.5f}, FillCase{150, 100, 1.0f},
                                           FillCase{-5, 100, 0.0f}, FillCase{1, 3, 1.0f / 3.0f},
                                           FillCase{2, 2, 1.0f}, FillCase{0, 1, 0.0f},
                                           FillCase{0, 0, 0.0f}));  // 0 / 0: empty, not NaN

TEST_F(WidgetsTest, ANewBarIsAnEmptyHorizontalFill) {
    auto* image = engine::GameObject::Create("Fill")->AddComponent<engine::Image>();
    // Part filled beforehand, so the zero checked below can come only from the bar's constructor.
    image->SetFillAmount(0.7f);
    ProgressBar bar(image);
    EXPECT_EQ(image->Type(), engine::ImageType::Filled);
    EXPECT_EQ(image->FillOrigin(), engine::ImageFillOrigin::Left);
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.0f);

    bar._bar->SetFillAmount(1.0f);  // the stages fill it directly
    EXPECT_FLOAT_EQ(image->FillAmount(), 1.0f);
}

TEST_F(WidgetsTest, ScalingPunchesTheWholeBarAndReturnsToItsScale) {
    engine::GameObject* frame = engine::GameObject::Create("ProgressBar");
    // A scale other than 1 exposes a pulse that ends at a fixed scale instead of the one it
    // started from.
    frame->transform().SetLocalScale(Vector3(2.0f));
    auto* image = engine::GameObject::Create("Fill", &frame->transform())->AddComponent<engine::Image>();
    ProgressBar bar(image);

    bar.Scaling(0.25f, 1.0f);
    float largest = 0.0f;
    // The pulse lasts 1 s, or 60 frames: 59 are sampled here while it moves, and the two steps
    // after the loop carry it past its end.
    for (int i = 0; i < 59; ++i) {
        tw_.Step();
        largest = std::max(largest, std::abs(frame->transform().LocalScale().x - 2.0f));
        EXPECT_EQ(image->transform().LocalScale(), Vector3(1.0f));  // the fill itself is left alone
    }
    EXPECT_GT(largest, 0.1f);
    // The strength is an absolute offset, not a share of the scale: at scale 2 the frame may stray
    // by 0.25, not by 0.5.
    EXPECT_LE(largest, 0.25f + 1e-5f);
    tw_.Step(2);
    EXPECT_EQ(frame->transform().LocalScale(), Vector3(2.0f));
}

TEST_F(WidgetsTest, ABarWithoutAnImageDoesNothing) {
    ProgressBar bar(nullptr);
    bar.Update(1, 2);
    bar.Scaling(0.25f, 1.0f);
    tw_.Step(10);
    EXPECT_FALSE(bar._bar);
}

// --- ProgressText --------------------------------------------------------------------------

class ProgressTextTest : public WidgetsTest {
protected:
    ProgressTextTest() {
        label_ = engine::GameObject::Create("ProgressText")->AddComponent<engine::Text>();
        // Full alpha and uneven colour channels, so that a change to the alpha can be told from a
        // change to the colour.
        label_->SetColor(engine::Color(1.0f, 0.5f, 0.25f, 1.0f));
        // Growth must end at the label's own scale, which a label at scale 1 could not tell from a
        // fixed target of 1.
        label_->transform().SetLocalScale(Vector3(1.5f));
    }
    float Alpha() const { return label_->Color().a; }
    Vector3 Scale() const { return label_->transform().LocalScale(); }

    engine::Text* label_ = nullptr;
};

TEST_F(ProgressTextTest, StartsTransparentAndAddsASourceOnlyForAClip) {
    ProgressText silent(label_, nullptr);
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
    EXPECT_EQ(label_->Color().g, 0.5f);  // only the alpha changes
    EXPECT_EQ(silent.Source(), nullptr);
    EXPECT_EQ(label_->gameObject().GetComponent<engine::AudioSource>(), nullptr);

    ProgressText loud(label_, engine::AudioClip::Create("praise", std::vector<float>(100, 0.0f), 1000));
    ASSERT_NE(loud.Source(), nullptr);
    EXPECT_EQ(&loud.Source()->gameObject(), &label_->gameObject());
}

// Both durations used put these moments between two frames, so rounding in the summed frame times
// does not decide which frame is first.
struct TimingCase {
    float duration;
    int fullFrame;  // first frame (1/60 s) at or after 0.15 d
    int goneFrame;  // first frame at or after 1.15 d
};
void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << "d = " << c.duration;
}

class ProgressTextTiming : public ProgressTextTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(ProgressTextTiming, OpaqueAtFifteenHundredthsGoneAtOneAndFifteen) {
    const TimingCase& c = GetParam();
    ProgressText praise(label_, nullptr);
    praise.Show("wow!", c.duration, 0.25f);
    EXPECT_EQ(label_->GetText(), "WOW!");
    // Checked before a step: Show itself makes the label transparent and shrinks it to nothing, so
    // no frame displays the new text at full size.
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
    EXPECT_EQ(Scale(), Vector3(0.0f));

    tw_.Step(c.fullFrame - 1);
    EXPECT_LT(Alpha(), 1.0f);
    EXPECT_LT(Scale().x, 1.5f);
    tw_.Step();
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(Scale().x, 1.5f);

    // It wobbles about its facing axis while it shows, and ends upright.
    bool turned = false;
    // For 1.5 s this is 90, for 1.33 s it is 79.8 cut to 79. The loop stops one frame short of it,
    // at frame 89 or 78, so the fade-out cannot have begun while the alpha is still required to be
    // 1.
    const int wobbleEnd = static_cast<int>(c.duration * 60.0f);
    for (int frame = c.fullFrame; frame < wobbleEnd - 1; ++frame) {
        tw_.Step();
        const Vector3 euler = label_->transform().LocalEulerAngles();
        // Angles are read as 0 to 360, so a lean of -5 degrees comes back as 355; both ends of the
        // range count as upright.
        turned = turned || (euler.z > 1.0f && euler.z < 359.0f);
        EXPECT_FLOAT_EQ(Alpha(), 1.0f);
    }
    EXPECT_TRUE(turned);

    // Frames already run are subtracted to stop one short of the end: for 1.5 s that is 103 - 89 =
    // 14 steps, and the next step is frame 104.
    tw_.Step(c.goneFrame - 1 - (wobbleEnd - 1));
    EXPECT_GT(Alpha(), 0.0f);
    tw_.Step();
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
    const float z = label_->transform().LocalEulerAngles().z;
    EXPECT_NEAR(std::min(z, 360.0f - z), 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(Scale().x, 1.5f);
}

// 1.5 s: opaque from 0.225 s (frame 13.5), gone at 1.725 s (frame 103.5); 1.33 s: 0.1995 s
// (frame 11.97) and 1.5295 s (frame 91.77). The fade-out is started by the wobble's completion.
INSTANTIATE_TEST_SUITE_P(Table, ProgressTextTiming,
                         ::testing::Values(TimingCase{1.5f, 14, 104}, TimingCase{1.33f, 12, 92}));

TEST_F(ProgressTextTest, EachShowPlaysTheClipOnceAtItsVolume) {
    // 2000 samples at 1000 per second last 2 s, so the first clip is still sounding when the
    // second starts 0.5 s later and two voices are counted.
    ProgressText praise(label_, engine::AudioClip::Create("praise", std::vector<float>(2000, 0.0f), 1000));
    praise.Show("amazing!", 1.5f, 0.25f);
    tw_.Step(30);
    praise.Show("brilliant!", 1.0f, 0.5f);  // overlaps the first
    const std::vector<engine::AudioEvent> starts = recorder_.Starts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_TRUE(starts[0].oneShot);
    EXPECT_FLOAT_EQ(starts[0].params.gain, 0.25f);
    EXPECT_FLOAT_EQ(starts[1].params.gain, 0.5f);
    EXPECT_EQ(praise.Source()->VoiceCount(), 2);
}

TEST_F(ProgressTextTest, ASecondShowGrowsOnlyToTheSizeReachedAndTheFirstFadesOnTime) {
    ProgressText praise(label_, nullptr);
    praise.Show("amazing!", 1.0f, 0.25f);
    tw_.Step(4);  // 0.067 s of the 0.15 s grow
    const float reached = Scale().x;
    ASSERT_GT(reached, 0.0f);
    ASSERT_LT(reached, 1.5f);

    // The label's scale at this call becomes the new target, so a show that interrupts the growth
    // settles at the smaller size.
    praise.Show("wow!", 1.0f, 0.25f);
    tw_.Step(20);
    EXPECT_FLOAT_EQ(Scale().x, reached);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
    EXPECT_EQ(label_->GetText(), "WOW!");

    // The first show's wobble ends at frame 60 and fades the label from then on, while the second
    // one's wobble runs until frame 64.
    tw_.Step(39);  // frame 63
    EXPECT_LT(Alpha(), 1.0f);
    // Frame 80. Each fade takes 0.15 s, or 9 frames, so the one begun at frame 60 and the one
    // begun at frame 64 are both over.
    tw_.Step(17);
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
}

TEST_F(ProgressTextTest, ADestroyedLabelEndsThePraiseQuietly) {
    ProgressText praise(label_, nullptr);
    praise.Show("wow!", 1.0f, 0.25f);
    tw_.Step(30);
    engine::DestroyImmediate(&label_->gameObject());
    // With the 30 frames before, this makes 2 s, well past the 1.15 s a full praise would take.
    tw_.Step(90);                       // the wobble's completion would have started a fade on the label
    praise.Show("again", 1.0f, 0.25f);  // nothing to show on
    // Neither the praise cut short nor the one shown on a destroyed label may leave a tween
    // running.
    EXPECT_EQ(tw_.world().Service<engine::TweenManager>().ActiveCount(), 0);
}

}  // namespace
