/*
 * Renders sounds with the synth and judges them by measurement, not against stored output: level
 * as RMS or peak, pitch by counting rising zero crossings, roughness by the steps between
 * neighbouring samples. Small builders make a plain one-layer sound; a test then changes one
 * aspect, renders it and measures a window whose expected value follows from the parameters. The
 * stock presets go through the same measures, with looping and one-shot sounds held to different
 * rules about their ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "engine/audio/synth.h"

using namespace engine;

namespace {

// --- measuring helpers -----------------------------------------------------------------------------

double Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
    // The range is half-open and is not checked against the buffer, so `to` must not exceed
    // s.size(). An empty range gives 0 instead of dividing by zero.
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * static_cast<double>(s[i]);
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}
double Rms(const std::vector<float>& s) {
    return Rms(s, 0, s.size());
}

double PeakAround(const std::vector<float>& s, int rate, double t, double halfWindow) {
    // Clamped to 0 before the cast, because converting a negative double to an unsigned index is
    // undefined. With t = 0.0625 and a half-window of 0.001 at 44100 Hz the window is samples 2712
    // to 2799, about two cycles of a 1 kHz tone, so it holds a crest.
    const auto from = static_cast<std::size_t>(std::max(0.0, (t - halfWindow) * rate));
    const auto to = std::min(s.size(), static_cast<std::size_t>((t + halfWindow) * rate));
    double peak = 0;
    for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::fabs(static_cast<double>(s[i])));
    return peak;
}

// Counts cycles, as these tones rise through zero once per cycle. A rise needs two neighbouring
// samples, so one right at the start of the range is missed; callers allow for an error of at
// least 1.
int RisingCrossings(const std::vector<float>& s, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++n;
    return n;
}

// Sample-to-sample steps, sorted.
std::vector<double> Steps(const std::vector<float>& s) {
    // Holds size - 1 values. The jump from the last sample back to the first is not among them, so
    // a loop's seam can be judged against the rest.
    std::vector<double> d;
    for (std::size_t i = 1; i < s.size(); ++i)
        d.push_back(std::fabs(static_cast<double>(s[i]) - static_cast<double>(s[i - 1])));
    std::sort(d.begin(), d.end());
    return d;
}

SynthLayer Layer(Waveform w, float frequency = 440) {
    SynthLayer l;
    l.waveform = w;
    l.frequency = frequency;
    l.envelope = SynthEnvelope{0, 0, 1, 0, 0};  // flat: the shape under test only
    return l;
}

SynthParams OneLayer(SynthLayer layer, float length = 1.0f, int rate = 44100) {
    SynthParams p;
    p.length = length;
    p.sampleRate = rate;
    p.layers = {std::move(layer)};
    return p;
}

// Names the features that draw on the seed; the determinism test expects just the presets using
// them to change with it. A new random feature in the synth must be added here. A random wobble at
// rate 0 counts as switched off.
bool UsesRandomness(const SynthParams& p) {
    for (const SynthLayer& l : p.layers) {
        if (l.waveform == Waveform::WhiteNoise || l.waveform == Waveform::PinkNoise ||
            l.waveform == Waveform::BrownNoise)
            return true;
        if (l.tremolo.shape == WobbleShape::Random && l.tremolo.rate > 0) return true;
        if (l.vibrato.shape == WobbleShape::Random && l.vibrato.rate > 0) return true;
        for (const SynthFilter& f : l.filters)
            if (f.wobble.shape == WobbleShape::Random && f.wobble.rate > 0) return true;
    }
    return false;
}

// --- determinism, length, range ---------------------------------------------------------------------

TEST(Synth, SameParametersAndSeedGiveTheSameBytesAndOnlyRandomSoundsDependOnTheSeed) {
    for (const std::string& name : SynthPresetNames()) {
        SCOPED_TRACE(name);
        SynthParams p = *SynthPreset(name);
        const std::vector<float> a = SynthesizeSamples(p);
        const std::vector<float> b = SynthesizeSamples(p);
        ASSERT_EQ(a.size(), b.size());
        // Compares bits, which is stricter than ==, where 0.0 and -0.0 are equal. The size check
        // above must abort on failure, or memcmp could read past the shorter buffer.
        EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
        p.seed += 1;
        const std::vector<float> c = SynthesizeSamples(p);
        ASSERT_EQ(a.size(), c.size());
        const bool differs = std::memcmp(a.data(), c.data(), a.size() * sizeof(float)) != 0;
        EXPECT_EQ(differs, UsesRandomness(p));
    }
}

TEST(Synth, EachNoiseLayerHasItsOwnStream) {
    // Two identical noise layers must not be the same noise (that would just double one of them).
    SynthLayer n = Layer(Waveform::WhiteNoise);
    SynthParams one = OneLayer(n, 0.2f);
    SynthParams two = one;
    two.layers.push_back(n);
    EXPECT_LT(Rms(SynthesizeSamples(two)), 1.7 * Rms(SynthesizeSamples(one)));  // sqrt(2) ~ 1.41, not 2
}

// `frames` is seconds * rate rounded to the nearest whole: 0.25 s at 22050 Hz is 5512.5 and gives
// 5513. A length of 0 still yields a clip, with no frames.
struct LengthCase {
    float seconds;
    int rate;
    bool loop;
    std::size_t frames;
};

class SynthLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(SynthLength, ClipHasTheRequestedLengthAndRate) {
    const LengthCase c = GetParam();
    SynthParams p = OneLayer(Layer(Waveform::Saw, 220), c.seconds, c.rate);
    p.name = "tone";
    p.loop = c.loop;
    const auto clip = Synthesize(p);
    EXPECT_EQ(clip->Name(), "tone");
    EXPECT_EQ(clip->FrameCount(), c.frames);
    EXPECT_EQ(clip->SampleRate(), c.rate);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_NEAR(clip->Length(), c.seconds, 0.51 / c.rate);  // whole samples: within half of one
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SynthLength,
    ::testing::Values(LengthCase{1.0f, 44100, false, 44100}, LengthCase{0.25f, 22050, false, 5513},
                      LengthCase{0.5f, 8000, true, 4000}, LengthCase{0.001f, 48000, false, 48},
                      LengthCase{0.0f, 44100, false, 0}, LengthCase{2.0f, 11025, true, 22050}));

TEST(Synth, OutputStaysWithinFullScaleEvenWhenOverdriven) {
    SynthParams loud;
    loud.length = 0.3f;
    for (int i = 0; i < 8; ++i)
        loud.layers.push_back(Layer(Waveform::Square, 100.0f + 37.0f * static_cast<float>(i)));
    loud.volume = 3;
    std::vector<std::vector<float>> sounds = {SynthesizeSamples(loud)};
    for (const std::string& name : SynthPresetNames())
        sounds.push_back(SynthesizeSamples(*SynthPreset(name)));
    for (const auto& s : sounds) {
        // On an empty buffer minmax_element returns end iterators, which must not be dereferenced,
        // so the test has to stop here.
        ASSERT_FALSE(s.empty());
        const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
        EXPECT_GE(*lo, -1.0f);
        EXPECT_LE(*hi, 1.0f);
    }
    // Overdriven, it does reach full scale (it is limited, not silenced).
    EXPECT_EQ(*std::max_element(sounds[0].begin(), sounds[0].end()), 1.0f);
}

TEST(Synth, PeakLevelsTheLoudestSample) {
    SynthParams p = OneLayer(Layer(Waveform::Sine, 300), 0.2f);
    p.layers[0].volume = 0.1f;
    p.peak = 0.8f;
    const auto s = SynthesizeSamples(p);
    double peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(static_cast<double>(v)));
    EXPECT_NEAR(peak, 0.8, 1e-6);
}

// --- oscillators, glides, wobbles -----------------------------------------------------------------

class SynthWaveform : public ::testing::TestWithParam<Waveform> {};

TEST_P(SynthWaveform, OscillatorsRunAtTheirFrequency) {
    // At full level the RMS is 0.707 for a sine, 1 for a square and 0.577 for a saw or triangle,
    // so the 0.5 below passes all four shapes but none of them at half level.
    const auto s = SynthesizeSamples(OneLayer(Layer(GetParam(), 100)));
    EXPECT_NEAR(RisingCrossings(s, 0, s.size()), 100, 1);
    EXPECT_GT(Rms(s), 0.5);  // full level, not a faint one
}

INSTANTIATE_TEST_SUITE_P(Cases, SynthWaveform,
                         ::testing::Values(Waveform::Sine, Waveform::Square, Waveform::Saw,
                                           Waveform::Triangle),
                         [](const auto& tp) { return std::string(WaveformName(tp.param)); });

TEST(Synth, PitchGlidesFromStartToEndFrequency) {
    struct Case {
        GlideCurve curve;
        // The count is the integral of the frequency over the window. Linear: 200 * 0.1 + 300 *
        // 0.01 = 23 at the start, 20 + 300 * (1 - 0.81) = 77 at the end. Exponential: 200 / ln 4 *
        // (4^0.1 - 1), about 21, and 200 / ln 4 * (4 - 4^0.9), about 75.
        int firstTenth, lastTenth;  // rising crossings in the first and last 0.1 s
    };
    // 200 -> 800 Hz over 1 s. Exponential: 200 * 4^t; linear: 200 + 600 t.
    for (const Case c : {Case{GlideCurve::Exponential, 21, 75}, Case{GlideCurve::Linear, 23, 77}}) {
        SCOPED_TRACE(GlideCurveName(c.curve));
        SynthLayer l = Layer(Waveform::Sine, 200);
        l.frequencyEnd = 800;
        l.glide = c.curve;
        const auto s = SynthesizeSamples(OneLayer(l));
        EXPECT_NEAR(RisingCrossings(s, 0, 4410), c.firstTenth, 1);
        EXPECT_NEAR(RisingCrossings(s, s.size() - 4410, s.size()), c.lastTenth, 1);
    }
}

TEST(Synth, TremoloMovesTheLevelAndVibratoThePitch) {
    SynthLayer trem = Layer(Waveform::Sine, 1000);
    trem.tremolo = SynthWobble{4, 1.0f, WobbleShape::Sine};  // crest at 1/16 s, dip at 3/16 s
    const auto t = SynthesizeSamples(OneLayer(trem));
    EXPECT_GT(PeakAround(t, 44100, 0.0625, 0.001), 0.99);
    EXPECT_LT(PeakAround(t, 44100, 0.1875, 0.001), 0.01);

    SynthLayer vib = Layer(Waveform::Sine, 200);
    vib.vibrato =
        SynthWobble{1, 12.0f, WobbleShape::Sine};  // an octave either way: 400 Hz at 1/4 s, 100 at 3/4
    const auto v = SynthesizeSamples(OneLayer(vib));
    // Both windows last 0.1 s and are centred on an extreme of the slow vibrato, where the pitch
    // changes least: 400 Hz gives 40 rises, 100 Hz gives 10.
    EXPECT_NEAR(RisingCrossings(v, 44100 / 4 - 2205, 44100 / 4 + 2205), 40, 2);
    EXPECT_NEAR(RisingCrossings(v, 3 * 44100 / 4 - 2205, 3 * 44100 / 4 + 2205), 10, 2);
}

// --- envelopes ---------------------------------------------------------------------------------------

TEST(Synth, EnvelopeFollowsAttackDecaySustainRelease) {
    SynthLayer l = Layer(Waveform::Sine, 1000);
    l.envelope = SynthEnvelope{0.1f, 0.1f, 0.5f, 0.2f, 0.0f};
    const auto s = SynthesizeSamples(OneLayer(l));
    struct Point {
        double t, level;
    };
    // Attack ends at 0.1 s, decay at 0.2 s, and release starts at 1 - 0.2 = 0.8 s. So 0.15 s is
    // halfway from 1 to 0.5, and 0.9 s halfway from 0.5 to 0. At 0.995 s the level is 0.0125,
    // within the tolerance around 0.
    const Point points[] = {{0.05, 0.5}, {0.1, 1.0}, {0.15, 0.75}, {0.5, 0.5}, {0.9, 0.25}, {0.995, 0.0}};
    for (const Point p : points) EXPECT_NEAR(PeakAround(s, 44100, p.t, 0.001), p.level, 0.03) << "at " << p.t;
    EXPECT_EQ(s.back(), 0.0f);
}

TEST(Synth, LayersSoundOnlyWithinTheirSpan) {
    SynthLayer l = Layer(Waveform::Sine, 500);
    l.start = 0.25f;
    l.duration = 0.5f;
    l.envelope.release = 0.01f;
    const auto s = SynthesizeSamples(OneLayer(l));
    // Samples 11025 to 33075 are 0.25 to 0.75 s. Outside them the output must be exactly 0, so the
    // release has to lie inside the layer's duration, not after it.
    EXPECT_EQ(Rms(s, 0, 11025), 0.0);
    EXPECT_GT(Rms(s, 11025, 33075), 0.6);
    EXPECT_EQ(Rms(s, 33075, s.size()), 0.0);
}

// --- filters and noise colours ------------------------------------------------------------------

struct FilterCase {
    const char* name;
    SynthFilter filter;
    float frequency;  // of the sine put through
    double minGain, maxGain;
};

class SynthFilterGain : public ::testing::TestWithParam<FilterCase> {};

TEST_P(SynthFilterGain, PassesAndStopsTheRightFrequencies) {
    const FilterCase c = GetParam();
    SynthLayer l = Layer(Waveform::Sine, c.frequency);
    // The unfiltered tone is rendered as well, so its own level cancels and the filter's gain is
    // left.
    const auto dry = SynthesizeSamples(OneLayer(l));
    l.filters = {c.filter};
    const auto wet = SynthesizeSamples(OneLayer(l));
    const double gain = Rms(wet, 8820, 35280) / Rms(dry, 8820, 35280);  // settled part, 0.2 to 0.8 s
    EXPECT_GE(gain, c.minGain);
    EXPECT_LE(gain, c.maxGain);
}

// The default 0.707 is about 1/sqrt(2), at which a standard second-order low-pass or high-pass has
// no resonant peak; the table's upper bounds of 1.0 need that.
SynthFilter F(FilterType type, float cutoff, float resonance = 0.707f) {
    SynthFilter f;
    f.type = type;
    f.cutoff = cutoff;
    f.resonance = resonance;
    return f;
}

// The tones lie at least two octaves from the cutoff, or right on the band-pass centre, so the
// bounds need not follow the filter's exact slope. For the band-pass, 250 and 4000 Hz are two
// octaves either side of 1000.
INSTANTIATE_TEST_SUITE_P(
    Cases, SynthFilterGain,
    ::testing::Values(FilterCase{"LowPassKeepsLows", F(FilterType::LowPass, 500), 100, 0.95, 1.0},
                      FilterCase{"LowPassCutsHighs", F(FilterType::LowPass, 500), 5000, 0.0, 0.15},
                      FilterCase{"HighPassKeepsHighs", F(FilterType::HighPass, 2000), 8000, 0.9, 1.0},
                      FilterCase{"HighPassCutsLows", F(FilterType::HighPass, 2000), 100, 0.0, 0.1},
                      FilterCase{"BandPassKeepsCentre", F(FilterType::BandPass, 1000, 5), 1000, 0.95, 1.05},
                      FilterCase{"BandPassCutsBelow", F(FilterType::BandPass, 1000, 5), 250, 0.0, 0.1},
                      FilterCase{"BandPassCutsAbove", F(FilterType::BandPass, 1000, 5), 4000, 0.0, 0.1}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(Synth, FilterCutoffGlideMovesThePassBand) {
    // A low-pass gliding from 8 kHz down to 100 Hz lets a 2 kHz tone through at first, not at the end.
    SynthLayer l = Layer(Waveform::Sine, 2000);
    SynthFilter f = F(FilterType::LowPass, 8000);
    f.cutoffEnd = 100;
    l.filters = {f};
    const auto s = SynthesizeSamples(OneLayer(l));
    EXPECT_GT(Rms(s, 0, 4410), 0.5);
    EXPECT_LT(Rms(s, s.size() - 4410, s.size()), 0.06);
}

TEST(Synth, NoiseColoursGetDarkerFromWhiteToPinkToBrown) {
    // Roughness = mean step between samples relative to the level: white noise is all high
    // frequencies, pink falls 3 dB per octave, brown 6 dB.
    auto roughness = [](Waveform w) {
        const auto s = SynthesizeSamples(OneLayer(Layer(w), 1.0f));
        double step = 0;
        for (std::size_t i = 1; i < s.size(); ++i)
            step += std::fabs(static_cast<double>(s[i]) - static_cast<double>(s[i - 1]));
        // Dividing by the RMS takes loudness out of the measure. Independent samples spread evenly
        // over -1..1 have a mean step of 2/3 and an RMS of 0.577, a ratio of 1.15, so white noise
        // can be expected to exceed 1.
        return step / static_cast<double>(s.size() - 1) / Rms(s);
    };
    const double white = roughness(Waveform::WhiteNoise), pink = roughness(Waveform::PinkNoise),
                 brown = roughness(Waveform::BrownNoise);
    EXPECT_GT(white, 1.0);
    EXPECT_LT(pink, 0.6 * white);
    EXPECT_LT(brown, 0.5 * pink);
    for (Waveform w : {Waveform::WhiteNoise, Waveform::PinkNoise, Waveform::BrownNoise}) {
        const auto s = SynthesizeSamples(OneLayer(Layer(w), 1.0f));
        EXPECT_GT(Rms(s), 0.1) << WaveformName(w);  // audible at volume 1
    }
}

// --- loops and endings ----------------------------------------------------------------------------

TEST(Synth, LoopJoinsItsEndToItsStartWithoutAStep) {
    // 441.3 Hz over 0.5 s is 220.65 cycles: cut raw, the loop would jump from mid-swing to zero.
    SynthParams p = OneLayer(Layer(Waveform::Sine, 441.3f), 0.5f);
    p.loop = true;
    const auto steps = [](const std::vector<float>& s) {
        return std::fabs(static_cast<double>(s.front()) - static_cast<double>(s.back()));
    };
    const double sineStep = 2 * 3.14159265 * 441.3 / 44100;  // the largest step of the sine itself
    const auto looped = SynthesizeSamples(p);
    EXPECT_LT(steps(looped), 1.05 * sineStep);
    p.loopCrossfade = 0;
    // Without the cross-fade the last sample is near sin(2 pi * 0.64) = -0.77 and the first is 0,
    // a jump of about 0.77 against a normal step of 0.063.
    EXPECT_GT(steps(SynthesizeSamples(p)), 0.5);  // what the cross-fade prevents
}

TEST(Synth, StockLoopsJoinWithoutAClickOrADip) {
    for (const std::string& name : SynthPresetNames()) {
        const SynthParams p = *SynthPreset(name);
        if (!p.loop) continue;
        SCOPED_TRACE(name);
        const auto s = SynthesizeSamples(p);
        const auto steps = Steps(s);
        const double join = std::fabs(static_cast<double>(s.front()) - static_cast<double>(s.back()));
        // The steps are sorted, so this index picks one that about 99 % of them do not exceed.
        // Comparing with the maximum would let a seam pass that is as rough as the sound's single
        // worst step.
        EXPECT_LE(join, steps[steps.size() * 99 / 100]);  // no rougher than the sound's own 99th percentile
        // The seam is not hidden by fading to silence: the level around it is the loop's level.
        const std::size_t w = static_cast<std::size_t>(p.sampleRate / 10);
        const double whole = Rms(s);
        // The windows take 0.1 s from either end, so a looping preset must last at least that
        // long.
        EXPECT_GT(Rms(s, 0, w), 0.4 * whole);
        EXPECT_GT(Rms(s, s.size() - w, s.size()), 0.4 * whole);
    }
}

TEST(Synth, StockOneShotsFadeToSilenceAtTheirEnd) {
    for (const std::string& name : SynthPresetNames()) {
        const SynthParams p = *SynthPreset(name);
        if (p.loop) continue;
        SCOPED_TRACE(name);
        const auto s = SynthesizeSamples(p);
        EXPECT_EQ(s.back(), 0.0f);
        const std::size_t tail = static_cast<std::size_t>(p.sampleRate / 100);  // last 10 ms
        // Taken relative to the whole sound, so quiet presets meet the same standard as loud ones.
        // A one-shot must last at least 10 ms, or the unsigned subtraction would wrap around.
        EXPECT_LT(Rms(s, s.size() - tail, s.size()), 0.02 * Rms(s));
        EXPECT_LT(std::fabs(s.front()), 0.05f);  // and no click going in
    }
}

// --- presets and names ------------------------------------------------------------------------------

TEST(SynthPresets, EveryGameSoundExistsAndIsAudible) {
    // The comparison covers order too, so adding, removing or moving a preset means changing this
    // list, and a new loop must also go into `loops`.
    const std::vector<std::string> expected = {"scrape",      "scrape_stop",  "grinder_run",  "grinder_stop",
                                               "hammer_blow", "praise_chime", "button_click", "sponge_scrub",
                                               "water_run",   "water_stop"};
    EXPECT_EQ(SynthPresetNames(), expected);
    const std::set<std::string> loops = {"scrape", "grinder_run", "sponge_scrub", "water_run"};
    for (const std::string& name : expected) {
        SCOPED_TRACE(name);
        const auto p = SynthPreset(name);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->name, name);
        EXPECT_EQ(p->loop, loops.count(name) == 1);
        const auto clip = Synthesize(*p);
        EXPECT_EQ(clip->Name(), name);
        EXPECT_GT(clip->Length(), 0.04f);
        EXPECT_GT(Rms(clip->Samples()), 0.03);
    }
    EXPECT_FALSE(SynthPreset("no_such_sound").has_value());
}

TEST(SynthNames, EveryValueRoundTripsAndUnknownNamesAreRefused) {
    // Relies on BrownNoise being the last enumerator: a waveform added after it would not be
    // reached. The two loops below depend on BandPass and Random in the same way.
    for (int i = 0; i <= static_cast<int>(Waveform::BrownNoise); ++i) {
        Waveform w = Waveform::Sine;
        EXPECT_TRUE(ParseWaveform(WaveformName(static_cast<Waveform>(i)), w));
        EXPECT_EQ(static_cast<int>(w), i);
    }
    for (int i = 0; i <= static_cast<int>(FilterType::BandPass); ++i) {
        FilterType f = FilterType::LowPass;
        EXPECT_TRUE(ParseFilterType(FilterTypeName(static_cast<FilterType>(i)), f));
        EXPECT_EQ(static_cast<int>(f), i);
    }
    for (int i = 0; i <= static_cast<int>(WobbleShape::Random); ++i) {
        WobbleShape s = WobbleShape::Sine;
        EXPECT_TRUE(ParseWobbleShape(WobbleShapeName(static_cast<WobbleShape>(i)), s));
        EXPECT_EQ(static_cast<int>(s), i);
    }
    GlideCurve g = GlideCurve::Linear;
    EXPECT_TRUE(ParseGlideCurve("exponential", g));
    EXPECT_EQ(g, GlideCurve::Exponential);
    // Starts at Saw so that the final check can show that a refused name leaves the output
    // argument as it was.
    Waveform w = Waveform::Saw;
    EXPECT_FALSE(ParseWaveform("Sine", w));  // names are lower case, as content files write them
    EXPECT_FALSE(ParseWaveform("", w));
    EXPECT_EQ(w, Waveform::Saw);
}

}  // namespace
