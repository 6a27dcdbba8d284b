// The OpenAL device, heard through a loopback device: what comes out for what the sources play.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/audio/openal_device.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace engine {
namespace {

constexpr int kRate = 48000;

// A constant level makes mixing readable: where several clips sound together, the mean of the
// output is the sum of their scaled values.
std::shared_ptr<AudioClip> ConstantClip(const std::string& name, float value, double seconds,
                                        int channels = 1) {
    // Rounding matters because a product such as 0.3 * 48000 can land just below a whole number,
    // and truncation would then drop a frame.
    const auto frames = static_cast<std::size_t>(std::lround(seconds * kRate));
    return AudioClip::Create(name, std::vector<float>(frames * static_cast<std::size_t>(channels), value),
                             kRate, channels);
}

std::shared_ptr<AudioClip> SineClip(const std::string& name, double hz, float amplitude, double seconds) {
    const auto frames = static_cast<std::size_t>(std::lround(seconds * kRate));
    std::vector<float> samples(frames);
    // The phase comes from the index, so no error builds up over the clip. At 400 Hz one cycle
    // takes 120 frames.
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = amplitude * static_cast<float>(std::sin(2 * M_PI * hz * static_cast<double>(i) / kRate));
    return AudioClip::Create(name, std::move(samples), kRate);
}

// Mean of samples [from, to) seconds of a mono capture.
double Mean(const std::vector<double>& s, double from, double to) {
    // The range must lie inside the capture and hold at least one frame, since neither the reads
    // nor the division below check it.
    const auto a = static_cast<std::size_t>(from * kRate), b = static_cast<std::size_t>(to * kRate);
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += s[i];
    return sum / static_cast<double>(b - a);
}

// Root mean square over a time range, under the same limits as Mean. A sine of amplitude 0.5 gives
// 0.5 / sqrt(2), about 0.354, if the range covers many cycles.
double Rms(const std::vector<double>& s, double from, double to) {
    const auto a = static_cast<std::size_t>(from * kRate), b = static_cast<std::size_t>(to * kRate);
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += s[i] * s[i];
    return std::sqrt(sum / static_cast<double>(b - a));
}

// Seconds until the last sample louder than a quantisation step.
double SoundingSeconds(const std::vector<double>& s) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::fabs(s[i]) > 1e-3) last = i + 1;
    return static_cast<double>(last) / kRate;
}

// Rising zero crossings per second over [from, to).
double Frequency(const std::vector<double>& s, double from, double to) {
    const auto a = static_cast<std::size_t>(from * kRate), b = static_cast<std::size_t>(to * kRate);
    int first = -1, last = -1, crossings = 0;
    for (std::size_t i = a + 1; i < b; ++i) {
        // A sample of exactly zero counts as risen, so a crossing that lands on zero is counted
        // once.
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++crossings;
        }
    }
    // n crossings enclose n - 1 periods: five of them spread over 480 frames give 4 * 48000 / 480
    // = 400 Hz. With fewer than two there is no period to measure, and the result is 0.
    return crossings > 1 ? (crossings - 1) * static_cast<double>(kRate) / (last - first) : 0.0;
}

// A world whose audio goes to a loopback device; captures come out of Render.
class OpenAlTest : public ::testing::Test {
protected:
    // The device is opened here rather than in the constructor because derived fixtures set
    // voices_ and channels_ in theirs, which run after this class's constructor but before SetUp.
    void SetUp() override {
        std::string error;
        auto device = OpenAlAudioDevice::OpenLoopback(kRate, channels_, voices_, &error);
        if (!device) GTEST_SKIP() << "no OpenAL loopback device: " << error;
        // Ownership moves to the audio system. device_ is a plain pointer to the same device and
        // is good only while world_ keeps it.
        device_ = &world_.Service<AudioSystem>().SetDevice(std::move(device));
        source_ = world_.scene().CreateGameObject("Speaker")->AddComponent<AudioSource>();
    }

    /// Mixes `seconds` of output (interleaved when stereo).
    std::vector<double> Render(double seconds) {
        // Playback advances by the frames asked for here and not by the wall clock, so the results
        // do not depend on how fast the test runs.
        const int frames = static_cast<int>(std::lround(seconds * kRate));
        std::vector<float> out(static_cast<std::size_t>(frames * device_->Channels()));
        EXPECT_TRUE(device_->RenderSamples(out.data(), frames));
        return std::vector<double>(out.begin(), out.end());
    }

    /// Mixes `seconds` and then runs a frame, so the sources see where playback got to.
    std::vector<double> RenderAndStep(double seconds) {
        std::vector<double> out = Render(seconds);
        // The world advances by the time just mixed, which keeps game time and playback time
        // together.
        world_.Step(seconds);
        return out;
    }

    int voices_ = OpenAlAudioDevice::kDefaultVoices;
    int channels_ = 1;
    World world_;
    OpenAlAudioDevice* device_ = nullptr;
    AudioSource* source_ = nullptr;
};

TEST_F(OpenAlTest, ClipComesOutAtItsVolumeAndPitchAndEndsOnTime) {
    struct Case {
        double volume, pitch;
    };
    const Case cases[] = {{1.0, 1.0}, {0.5, 1.0}, {0.25, 1.0}, {1.0, 2.0}, {0.8, 0.5}};
    const double length = 0.5, hz = 400, amplitude = 0.5;
    source_->SetClip(SineClip("tone", hz, static_cast<float>(amplitude), length));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "volume " << c.volume << " pitch " << c.pitch);
        source_->SetVolume(static_cast<float>(c.volume));
        source_->SetPitch(static_cast<float>(c.pitch));
        source_->Play();
        // Pitch is also playback speed: the 0.5 s clip lasts 0.25 s at pitch 2 and 1 s at pitch
        // 0.5.
        const double sounding = length / c.pitch;
        std::vector<double> out = Render(sounding - 0.05);
        world_.Step(sounding - 0.05);
        EXPECT_TRUE(source_->IsPlaying());
        // The 0.05 s of output still to come covers 0.05 * pitch seconds of clip, so at pitch 2
        // the position is 0.5 - 0.1 = 0.4.
        EXPECT_NEAR(static_cast<double>(source_->Time()), length - 0.05 * c.pitch, 0.01);
        // Runs 0.05 s past the expected end, so the capture holds the end of the sound and the
        // silence after it.
        std::vector<double> rest = RenderAndStep(0.1);
        out.insert(out.end(), rest.begin(), rest.end());
        EXPECT_FALSE(source_->IsPlaying());

        // The measured window leaves out 0.05 s at both ends, away from the start and stop of the
        // sound.
        EXPECT_NEAR(Rms(out, 0.05, sounding - 0.05), c.volume * amplitude / std::sqrt(2.0), 0.005);
        EXPECT_NEAR(Frequency(out, 0.05, sounding - 0.05), hz * c.pitch, hz * c.pitch * 0.01);
        EXPECT_NEAR(SoundingSeconds(out), sounding, 0.003);
    }
}

TEST_F(OpenAlTest, OneShotsOverlapEachOtherAndScaleWithTheSourceVolume) {
    auto clip = ConstantClip("thud", 0.4f, 0.3);
    source_->SetVolume(0.5f);
    source_->PlayOneShot(clip);
    std::vector<double> out = RenderAndStep(0.1);
    source_->PlayOneShot(clip, 2.5f);  // louder than the clip itself: 0.5 x 2.5
    // A frame of zero length updates the source without mixing anything, so both one-shots are
    // still sounding when they are counted.
    world_.Step(0);
    EXPECT_EQ(source_->VoiceCount(), 2);
    std::vector<double> rest = RenderAndStep(0.4);
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_FALSE(source_->IsPlaying());

    // The first one-shot lasts from 0 to 0.3 s at 0.4 x 0.5 = 0.2, the second from 0.1 to 0.4 s at
    // 0.4 x 0.5 x 2.5 = 0.5. Where they overlap, the sum is 0.7. The windows stay 0.01 s away from
    // each change.
    EXPECT_NEAR(Mean(out, 0.01, 0.09), 0.2, 0.002);   // the first alone
    EXPECT_NEAR(Mean(out, 0.11, 0.29), 0.7, 0.002);   // both
    EXPECT_NEAR(Mean(out, 0.31, 0.39), 0.5, 0.002);   // the second alone
    EXPECT_NEAR(Mean(out, 0.41, 0.49), 0.0, 0.0005);  // silence
}

TEST_F(OpenAlTest, PitchZeroHoldsAVoiceWhereItIs) {
    // A voice that ends first leaves its source to the held one (sources are reused).
    source_->PlayOneShot(ConstantClip("tick", 0.1f, 0.01));
    RenderAndStep(0.02);
    ASSERT_FALSE(source_->IsPlaying());

    auto clip = ConstantClip("hum", 0.5f, 0.2);
    source_->SetClip(clip);
    source_->SetPitch(0);
    source_->Play();  // held before it begins
    std::vector<double> out = RenderAndStep(0.1);
    EXPECT_TRUE(source_->IsPlaying());
    EXPECT_EQ(source_->Time(), 0.0f);

    source_->SetPitch(1);
    std::vector<double> part = RenderAndStep(0.05);
    out.insert(out.end(), part.begin(), part.end());
    source_->SetPitch(0);  // held in the middle
    part = RenderAndStep(0.1);
    out.insert(out.end(), part.begin(), part.end());
    EXPECT_TRUE(source_->IsPlaying());
    EXPECT_NEAR(static_cast<double>(source_->Time()), 0.05, 0.002);

    source_->SetPitch(1);
    part = RenderAndStep(0.3);
    out.insert(out.end(), part.begin(), part.end());
    EXPECT_FALSE(source_->IsPlaying());

    // The joined capture is held until 0.1 s, sounds until 0.15, is held until 0.25, plays the
    // rest of the 0.2 s clip until 0.4 and is silent to its end at 0.55.
    EXPECT_NEAR(Mean(out, 0.0, 0.1), 0.0, 1e-4);
    EXPECT_NEAR(Mean(out, 0.11, 0.14), 0.5, 0.002);
    EXPECT_NEAR(Mean(out, 0.16, 0.24), 0.0, 1e-3);
    EXPECT_NEAR(Mean(out, 0.26, 0.39), 0.5, 0.002);  // the remaining 0.15 s
    EXPECT_NEAR(Mean(out, 0.41, 0.55), 0.0, 1e-4);
}

TEST_F(OpenAlTest, LoopSoundsPastTheClipUntilClearedAndStopSilences) {
    auto clip = ConstantClip("engine", 0.25f, 0.05);
    source_->SetClip(clip);
    source_->SetLoop(true);
    source_->Play();
    std::vector<double> out = RenderAndStep(0.2);
    EXPECT_NEAR(Mean(out, 0.01, 0.2), 0.25, 0.002);
    EXPECT_TRUE(source_->IsPlaying());
    // The position is counted within the current pass, so it stays below the clip length after
    // four passes.
    EXPECT_LT(source_->Time(), 0.05f);

    source_->SetLoop(false);  // ends at the end of the current pass
    out = RenderAndStep(0.1);
    // Clearing the loop lets at most one more pass of 0.05 s sound, with 1 ms to spare.
    EXPECT_LE(SoundingSeconds(out), 0.05 + 0.001);
    EXPECT_FALSE(source_->IsPlaying());

    source_->SetLoop(true);
    source_->Play();
    out = RenderAndStep(0.1);
    EXPECT_TRUE(source_->IsPlaying());
    source_->Stop();
    EXPECT_FALSE(source_->IsPlaying());
    // Rendered without a world step, so the silence has to come from Stop itself and not from a
    // later frame.
    out = Render(0.1);
    EXPECT_LE(SoundingSeconds(out), 0.005);  // at most a de-click fade
}

class OpenAlTwoVoicesTest : public OpenAlTest {
protected:
    OpenAlTwoVoicesTest() { voices_ = 2; }
};

// With two voices, the looping bed and one one-shot fill the pool. Each further one-shot must take
// the place of the earlier one-shot and leave the bed alone.
TEST_F(OpenAlTwoVoicesTest, FullPoolCutsTheOldestOneShotNotTheSourceClip) {
    ASSERT_EQ(device_->MaxVoices(), 2);
    auto bed = ConstantClip("bed", 0.1f, 1.0);
    source_->SetClip(bed);
    source_->SetLoop(true);
    source_->Play();
    auto first = ConstantClip("first", 0.2f, 1.0);
    auto second = ConstantClip("second", 0.4f, 1.0);
    auto log = std::make_shared<MemoryLogSink>();
    Log::AddSink(log);
    source_->PlayOneShot(first);
    std::vector<double> before = RenderAndStep(0.1);
    source_->PlayOneShot(second);
    source_->PlayOneShot(second);  // cuts the first "second" again: it is now the oldest one-shot
    std::vector<double> after = RenderAndStep(0.1);
    // The sink is registered with the static Log, so it is taken out before the checks and does
    // not collect lines from other tests.
    Log::RemoveSink(log);

    // Bed and "first" make 0.1 + 0.2 = 0.3. Afterwards bed and one "second" make 0.1 + 0.4 = 0.5.
    // Losing the bed instead would give 0.6.
    EXPECT_NEAR(Mean(before, 0.01, 0.09), 0.3, 0.002);
    EXPECT_NEAR(Mean(after, 0.01, 0.09), 0.5, 0.002);
    EXPECT_EQ(device_->VoiceCount(), 2);
    EXPECT_EQ(source_->VoiceCount(), 2);
    // Two one-shots were cut, yet the message appears once: it is not repeated for each cut.
    EXPECT_EQ(log->Count("voices busy"), 1);
}

TEST_F(OpenAlTest, ClipBuffersAreSharedAndFreedWithTheirClips) {
    auto clip = ConstantClip("click", 0.1f, 0.02);
    source_->PlayOneShot(clip);
    source_->PlayOneShot(clip);
    EXPECT_EQ(device_->BufferCount(), 1);
    RenderAndStep(0.05);
    EXPECT_FALSE(source_->IsPlaying());
    EXPECT_EQ(device_->BufferCount(), 1);  // kept while the clip lives: it will be played again
    clip.reset();
    // The test's own reference has gone and the voices have ended, so this frame is where the
    // device lets go of the buffer.
    world_.Step(0);
    EXPECT_EQ(device_->BufferCount(), 0);
}

class OpenAlStereoTest : public OpenAlTest {
protected:
    OpenAlStereoTest() { channels_ = 2; }
};

TEST_F(OpenAlStereoTest, StereoClipsKeepTheirSidesAndMonoSitsInTheMiddle) {
    std::vector<float> lr;
    for (int i = 0; i < kRate / 10; ++i) {
        lr.push_back(0.3f);
        lr.push_back(-0.1f);
    }
    source_->PlayOneShot(AudioClip::Create("sides", lr, kRate, 2));
    std::vector<double> out = Render(0.05);
    double left = 0, right = 0;
    // Starts 240 frames (5 ms) in, past the onset. The start index must be even, because even
    // positions hold the left side.
    for (std::size_t i = 480; i < out.size(); i += 2) {
        left += out[i];
        right += out[i + 1];
    }
    const double n = static_cast<double>(out.size() - 480) / 2;
    EXPECT_NEAR(left / n, 0.3, 0.002);
    EXPECT_NEAR(right / n, -0.1, 0.002);

    source_->Stop();
    // Mixes away what Stop may leave as a short fade, so the next capture holds the mono clip
    // alone.
    Render(0.01);
    source_->PlayOneShot(ConstantClip("centre", 0.4f, 0.1));
    out = Render(0.05);
    for (std::size_t i = 480; i < out.size(); i += 2)
        ASSERT_DOUBLE_EQ(out[i], out[i + 1]) << "frame " << i / 2;
    // Silence would also be equal on both sides, so one left sample 10 ms in must be clearly
    // audible. The bound is loose because the level of a centred mono clip depends on how it is
    // panned.
    EXPECT_GT(out[960], 0.1);
}

TEST(AudioOutput, FallsBackToTheNullDeviceWithOneLogLine) {
    auto sink = std::make_shared<MemoryLogSink>();
    Log::AddSink(sink);
    std::unique_ptr<AudioDevice> device = CreateAudioOutputDevice("stablehand test: no such output device");
    Log::RemoveSink(sink);
    ASSERT_NE(device, nullptr);
    EXPECT_NE(dynamic_cast<NullAudioDevice*>(device.get()), nullptr);
    // Exactly one line is required, and the assertion also protects the index below.
    ASSERT_EQ(sink->Lines().size(), 1u);
    EXPECT_NE(sink->Lines()[0].text.find("sound is off"), std::string::npos) << sink->Lines()[0].text;
}

}  // namespace
}  // namespace engine
