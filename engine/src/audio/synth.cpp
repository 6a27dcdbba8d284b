/*
 * Builds mono samples from a description made of layers. Each layer runs sample by sample through
 * an oscillator, its filters, tremolo and envelope, and is added to one shared mix in double
 * precision. The mix then gets either a cross-fade that closes the loop or a short fade to
 * silence, followed by scaling and clamping to floats. Oscillators, filters and wobbles carry
 * state from one sample to the next, so they must be stepped in time order and built anew for each
 * layer. Noise derives from the seed alone, so equal parameters repeat the same sound.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine {
namespace {

constexpr double kTwoPi = 6.283185307179586476925;

// --- random numbers -------------------------------------------------------------------------------

// splitmix64: tiny, fast, and the same on every platform.
class SynthRandom {
public:
    // Any seed works, zero included, because the state is stepped before it is mixed.
    explicit SynthRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// Uniform in [-1, 1).
    double Bipolar() { return static_cast<double>(Next() >> 11) * (2.0 / 9007199254740992.0) - 1.0; }

private:
    std::uint64_t state_;
};

// An independent stream for each (layer, purpose), so adding a layer leaves the others' noise alone.
std::uint64_t StreamSeed(std::uint64_t seed, std::size_t layer, std::uint64_t purpose) {
    // The added ones keep layer 0 and purpose 0 from multiplying to zero, which would leave the
    // seed unchanged by them. Since the layer's index goes in, reordering layers changes their
    // noise.
    SynthRandom r(seed ^ (0xA24BAED4963EE407ull * (static_cast<std::uint64_t>(layer) + 1)) ^
                  (0x9FB21C651E98DF25ull * (purpose + 1)));
    return r.Next();
}

// --- helpers ---------------------------------------------------------------------------------------

double Finite(float v, double fallback) {
    // Parameters pass through here so that a NaN or infinity becomes a usable default before it
    // can spread through filter state.
    return std::isfinite(v) ? static_cast<double>(v) : fallback;
}

// An end value of zero or less means no glide. Halfway from 400 to 100, the exponential curve
// gives 200 (equal ratios) and the linear one 250. An exponential glide from zero has no ratio to
// follow and falls back to linear.
double Glide(double from, double to, double u, GlideCurve curve) {
    if (to <= 0 || u <= 0) return from;
    if (curve == GlideCurve::Exponential && from > 0) return from * std::pow(to / from, u);
    return from + (to - from) * u;
}

// Value of a wobble in [-1, 1] at time t (seconds from the layer's start).
class Wobble {
public:
    Wobble(const SynthWobble& w, std::uint64_t seed)
        : rate_(std::max(0.0, Finite(w.rate, 0))),
          depth_(Finite(w.depth, 0)),
          shape_(w.shape),
          random_(seed) {
        // Random needs two targets from the outset: the one it leaves and the one it heads for
        // during cycle 0.
        if (shape_ == WobbleShape::Random) {
            from_ = random_.Bipolar();
            to_ = random_.Bipolar();
        }
    }
    // Callers test this first and skip the modulation, so an idle wobble draws no further random
    // numbers.
    bool Active() const { return rate_ > 0 && depth_ != 0; }
    double Depth() const { return depth_; }
    double At(double t) {
        const double cycles = t * rate_;
        switch (shape_) {
            case WobbleShape::Sine:
                return std::sin(kTwoPi * cycles);
            case WobbleShape::Triangle: {
                const double p = cycles - std::floor(cycles);
                // Phases 0, 0.25, 0.5 and 0.75 give 0, 1, 0 and -1.
                return 1.0 - 4.0 * std::fabs(std::fmod(p + 0.25, 1.0) - 0.5);  // 0 at t = 0, rising
            }
            case WobbleShape::Random: {
                const auto index = static_cast<long long>(std::floor(cycles));
                // One target is drawn for each whole cycle passed, even when a fast rate skips
                // several between two calls. The sequence therefore depends on the cycles elapsed,
                // not on how often this is called.
                while (index_ < index) {  // time only moves forward
                    from_ = to_;
                    to_ = random_.Bipolar();
                    ++index_;
                }
                const double u = cycles - std::floor(cycles);
                const double s = 0.5 - 0.5 * std::cos(u * kTwoPi * 0.5);  // smooth step between targets
                return from_ + (to_ - from_) * s;
            }
        }
        return 0;
    }

private:
    double rate_;
    double depth_;
    WobbleShape shape_;
    SynthRandom random_;
    double from_ = 0, to_ = 0;
    long long index_ = 0;
};

// Corrects the jump of a naive saw or square edge (two-sample polynomial band-limited step).
double PolyBlep(double phase, double inc) {
    // Phase is in cycles from 0 to 1 and inc is the step per sample. The result is zero except
    // within one step of the wrap, where it runs from 0 up to 1 just before and from -1 back to 0
    // just after. Added to a jump from -1 to 1, it makes both sides meet at 0. A falling jump
    // needs it subtracted.
    if (inc <= 0) return 0;
    if (phase < inc) {
        const double t = phase / inc;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - inc) {
        const double t = (phase - 1.0) / inc;
        return t * t + t + t + 1.0;
    }
    return 0;
}

// Produces one raw sample per call. Noise waveforms ignore the frequency and leave the phase
// alone; the pitched ones share a phase that accumulates, so a changing frequency bends the pitch
// without a click.
class Oscillator {
public:
    // The width limits keep both parts of a square's cycle present; at 0 or 1 it would be a
    // constant level.
    Oscillator(const SynthLayer& layer, std::uint64_t seed)
        : wave_(layer.waveform),
          width_(std::clamp(Finite(layer.pulseWidth, 0.5), 0.05, 0.95)),
          random_(seed) {}

    double Next(double frequency, double sampleRate) {
        switch (wave_) {
            case Waveform::WhiteNoise:
                return random_.Bipolar();
            case Waveform::PinkNoise:
                return Pink();
            case Waveform::BrownNoise:
                return Brown();
            default:
                break;
        }
        // A step below half a cycle keeps the pitch under the Nyquist limit: 30000 Hz at a rate of
        // 44100 would be 0.68 and is held at 0.49. It also keeps the two correction zones of
        // PolyBlep from overlapping.
        const double inc = std::clamp(frequency / sampleRate, 0.0, 0.49);
        // The sample uses the phase from before the step, so the first one is at phase 0.
        const double p = phase_;
        phase_ += inc;
        if (phase_ >= 1.0) phase_ -= std::floor(phase_);
        switch (wave_) {
            case Waveform::Sine:
                return std::sin(kTwoPi * p);
            case Waveform::Saw: {
                // The half-cycle shift puts the jump at phase 0.5. That jump falls from 1 to -1,
                // hence the minus sign on the correction.
                const double q = std::fmod(p + 0.5, 1.0);  // starts at 0, like the sine
                return 2.0 * q - 1.0 - PolyBlep(q, inc);
            }
            case Waveform::Square: {
                double v = p < width_ ? 1.0 : -1.0;
                v += PolyBlep(p, inc);
                // Shifts the phase so that the falling edge lands on 0. With width 0.25 and phase
                // 0.25, the shifted phase is 0, the correction is -1, and the naive -1 becomes 0.
                v -= PolyBlep(std::fmod(p + 1.0 - width_, 1.0), inc);
                return v;
            }
            case Waveform::Triangle:
                return 1.0 - 4.0 * std::fabs(std::fmod(p + 0.25, 1.0) - 0.5);
            default:
                return 0;
        }
    }

private:
    // Pink: white noise through a bank of leaky integrators whose sum falls 3 dB per octave.
    double Pink() {
        const double w = random_.Bipolar();
        static constexpr double kPole[6] = {0.99886, 0.99332, 0.96900, 0.86650, 0.55000, -0.7616};
        static constexpr double kGain[6] = {0.0555179, 0.0750759, 0.1538520,
                                            0.3104856, 0.5329522, -0.0168980};
        // One white sample feeds all the integrators, plus a direct share and a share held over
        // from the previous call.
        double sum = w * 0.5362 + pinkLast_;
        for (int i = 0; i < 6; ++i) {
            pink_[i] = kPole[i] * pink_[i] + w * kGain[i];
            sum += pink_[i];
        }
        pinkLast_ = w * 0.115926;
        return sum * 0.2;
    }
    // Brown: leaky integral of white noise (6 dB per octave down), kept centred on zero.
    double Brown() {
        // Dividing by 1.02 is the leak that stops the sum from wandering off. With input within 1,
        // the state also stays within 1, since (1 + 0.02) / 1.02 = 1, so the output is bounded by
        // 3.5.
        brown_ = (brown_ + 0.02 * random_.Bipolar()) / 1.02;
        return brown_ * 3.5;
    }

    Waveform wave_;
    double width_;
    SynthRandom random_;
    double phase_ = 0;
    double pink_[6] = {0, 0, 0, 0, 0, 0};
    double pinkLast_ = 0;
    double brown_ = 0;
};

// One filter of a chain: one-pole (6 dB per octave) low/high-pass, or a state-variable band-pass (stable
// while its cutoff moves, with unit gain at the centre so resonance changes width, not loudness).
class Filter {
public:
    // A non-finite end cutoff becomes 0, which Glide reads as no glide. Resonance affects the
    // band-pass alone.
    Filter(const SynthFilter& f, std::uint64_t seed)
        : type_(f.type),
          cutoff_(std::max(1.0, Finite(f.cutoff, 1000))),
          cutoffEnd_(Finite(f.cutoffEnd, 0)),
          q_(std::clamp(Finite(f.resonance, 0.707), 0.1, 50.0)),
          wobble_(f.wobble, seed) {}

    double Process(double x, double t, double u, double sampleRate) {
        double fc = Glide(cutoff_, cutoffEnd_, u, GlideCurve::Exponential);
        // Depth is in octaves: a depth of 1 doubles the cutoff at the wobble's top and halves it
        // at the bottom.
        if (wobble_.Active()) fc *= std::exp2(wobble_.Depth() * wobble_.At(t));
        // The tangent below has its pole at half the sample rate, so the cutoff must stay short of
        // it even after glide and wobble. This also bounds the cutoff from below at 1 Hz.
        fc = std::clamp(fc, 1.0, 0.45 * sampleRate);
        switch (type_) {
            case FilterType::LowPass:
            case FilterType::HighPass: {
                // Trapezoidal one-pole: the analogue response, so the high-pass passes highs at full level.
                const double g = std::tan(kTwoPi * 0.5 * fc / sampleRate);
                // For a constant input the state settles on that input, so this term goes to zero:
                // the low-pass returns the input and the high-pass returns zero.
                const double v = (x - state_) * (g / (1.0 + g));
                const double low = v + state_;
                state_ = low + v;
                return type_ == FilterType::LowPass ? low : x - low;
            }
            case FilterType::BandPass: {
                const double g = std::tan(kTwoPi * 0.5 * fc / sampleRate);
                const double k = 1.0 / q_;
                // Coefficients are worked out again for each sample because the cutoff may have
                // moved. The two integrator memories carry over, so the band-pass follows without
                // restarting.
                const double a1 = 1.0 / (1.0 + g * (g + k));
                const double a2 = g * a1;
                const double a3 = g * a2;
                const double v3 = x - ic2_;
                const double v1 = a1 * ic1_ + a2 * v3;
                const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
                ic1_ = 2.0 * v1 - ic1_;
                ic2_ = 2.0 * v2 - ic2_;
                return k * v1;
            }
        }
        return x;
    }

private:
    FilterType type_;
    double cutoff_, cutoffEnd_, q_;
    Wobble wobble_;
    double state_ = 0;
    double ic1_ = 0, ic2_ = 0;
};

// Envelope level at t seconds into a layer lasting `duration` seconds.
double EnvelopeAt(const SynthEnvelope& e, double t, double duration) {
    // Zero attack or decay skips its branch below, so neither is ever used as a divisor.
    const double attack = std::max(0.0, Finite(e.attack, 0));
    const double decay = std::max(0.0, Finite(e.decay, 0));
    const double sustain = std::clamp(Finite(e.sustain, 1), 0.0, 1.0);
    const double release = std::max(0.0, Finite(e.release, 0));
    // A curve of 0 gives straight lines. A curve of 1 squares the fall: halfway through a decay to
    // sustain 0.5, the level is 0.5 + 0.5 * 0.25 = 0.625. The attack stays straight in either
    // case.
    const double power = 1.0 + std::max(0.0, Finite(e.curve, 0));
    double level;
    if (t < attack) {
        level = t / attack;
    } else if (t < attack + decay) {
        const double u = (t - attack) / decay;
        level = sustain + (1.0 - sustain) * std::pow(1.0 - u, power);
    } else {
        level = sustain;
    }
    // The release scales whatever level the sound has reached, so it always ends in silence.
    const double releaseStart = duration - release;
    // A release longer than the layer starts before time 0 and scales the first sample too: with
    // duration 0.2 and release 0.3, it begins at about 0.67 of the envelope's level.
    if (release > 0 && t > releaseStart)
        level *= std::pow(std::clamp((duration - t) / release, 0.0, 1.0), power);
    return level;
}

// Adds `layer` into `out[first, first + count)`; `loop` renders it without an envelope.
void RenderLayer(const SynthLayer& layer, std::size_t index, const SynthParams& params, double rate,
                 bool loop, std::size_t first, std::size_t count, std::vector<double>& out) {
    // Purposes 0, 1 and 2 are the oscillator, tremolo and vibrato, and filters count up from 3. A
    // new use of randomness needs a number that none of these can reach, or two streams would be
    // identical.
    Oscillator osc(layer, StreamSeed(params.seed, index, 0));
    Wobble tremolo(layer.tremolo, StreamSeed(params.seed, index, 1));
    Wobble vibrato(layer.vibrato, StreamSeed(params.seed, index, 2));
    std::vector<Filter> filters;
    filters.reserve(layer.filters.size());
    for (std::size_t i = 0; i < layer.filters.size(); ++i)
        filters.emplace_back(layer.filters[i], StreamSeed(params.seed, index, 3 + i));

    const double volume = Finite(layer.volume, 0);
    const double f0 = std::max(0.0, Finite(layer.frequency, 0));
    const double f1 = Finite(layer.frequencyEnd, 0);
    const double duration = static_cast<double>(count) / rate;
    // A single-sample layer would otherwise divide by zero; it stays at the start of its glides.
    const double span = count > 1 ? static_cast<double>(count - 1) : 1.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double u = static_cast<double>(i) / span;  // 0 at the first sample, 1 at the last
        double freq = Glide(f0, f1, u, layer.glide);
        // Vibrato depth is in semitones, twelve to the octave, so a depth of 12 doubles the
        // frequency at the peak.
        if (vibrato.Active()) freq *= std::exp2(vibrato.Depth() * vibrato.At(t) / 12.0);
        double v = osc.Next(freq, rate);
        for (Filter& f : filters) v = f.Process(v, t, u, rate);
        // Tremolo can lower the level but not raise it: with depth 0.5 the factor swings between 1
        // and 0.5.
        if (tremolo.Active()) v *= 1.0 - std::clamp(tremolo.Depth(), 0.0, 1.0) * 0.5 * (1.0 - tremolo.At(t));
        if (!loop) v *= EnvelopeAt(layer.envelope, t, duration);
        // Adding lets layers overlap. The caller must ensure that first + count fits in the mix.
        out[first + i] += v * volume;
    }
}

}  // namespace

std::vector<float> SynthesizeSamples(const SynthParams& params) {
    const int rate = std::clamp(params.sampleRate, 1000, 192000);
    const double seconds = std::clamp(Finite(params.length, 0), 0.0, 60.0);
    // Half a second at 44100 gives 22050 frames. A length that is zero, negative or not finite
    // yields an empty result.
    const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    if (frames == 0) return {};
    const double r = rate;

    // A loop is rendered past its end by the cross-fade; that tail is then faded into the head, so
    // the last sample runs on into the first as it would have run on into the tail.
    std::size_t fade = 0;
    if (params.loop) {
        fade = static_cast<std::size_t>(std::llround(std::max(0.0, Finite(params.loopCrossfade, 0)) * r));
        // At most half the loop is cross-faded, so the rest of it plays as rendered.
        fade = std::min(fade, frames / 2);
    }
    std::vector<double> mix(frames + fade, 0.0);

    for (std::size_t li = 0; li < params.layers.size(); ++li) {
        const SynthLayer& layer = params.layers[li];
        if (params.loop) {
            // Looped layers ignore their start and duration and fill the whole mix, tail included;
            // a layer that stopped partway would leave nothing to blend at the seam.
            RenderLayer(layer, li, params, r, true, 0, mix.size(), mix);
            continue;
        }
        const double start = std::max(0.0, Finite(layer.start, 0));
        const auto first = static_cast<std::size_t>(std::llround(start * r));
        if (first >= frames) continue;
        std::size_t count = frames - first;
        const double duration = Finite(layer.duration, 0);
        // A duration of zero or less means until the end. In a sound of 1000 frames, a layer
        // starting at 750 and asking for 500 gets 250.
        if (duration > 0) count = std::min(count, static_cast<std::size_t>(std::llround(duration * r)));
        if (count > 0) RenderLayer(layer, li, params, r, false, first, count, mix);
    }

    if (fade > 0) {
        for (std::size_t i = 0; i < fade; ++i) {
            // The angle is taken at the middle of each step. For a fade of 2 the head's weights
            // are about 0.38 and 0.92 and the tail's are the reverse, with squares adding up to 1
            // at both steps.
            const double a = (static_cast<double>(i) + 0.5) / static_cast<double>(fade) * (kTwoPi / 4.0);
            mix[i] =
                mix[i] * std::sin(a) + mix[frames + i] * std::cos(a);  // equal power: noise keeps its level
        }
    }
    // The tail has been blended into the head by now and must not be played again.
    mix.resize(frames);

    if (!params.loop) {
        // Whatever the envelopes say, the very end is silent: a few milliseconds of fade, last sample 0.
        const std::size_t tail =
            std::min(frames, std::max<std::size_t>(1, static_cast<std::size_t>(rate / 200)));
        // At 44100 Hz the tail is 220 samples, with gains from 219/220 down to 0. A sound of one
        // frame becomes silent.
        for (std::size_t i = 0; i < tail; ++i) {
            const double g = static_cast<double>(tail - 1 - i) / static_cast<double>(tail);
            mix[frames - tail + i] *= g;
        }
    }

    // Must come before the peak search: a single infinity there would bring the gain to 0 and
    // silence the whole sound.
    for (double& v : mix)
        if (!std::isfinite(v)) v = 0;
    double gain = Finite(params.volume, 1);
    const double peakWanted = Finite(params.peak, 0);
    // A positive peak replaces the volume. If the loudest sample is 0.5 and 0.9 is wanted, the
    // gain is 1.8; a silent mix gets 0 instead of a division by zero.
    if (peakWanted > 0) {
        double peak = 0;
        for (double v : mix) peak = std::max(peak, std::fabs(v));
        gain = peak > 0 ? peakWanted / peak : 0;
    }
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = static_cast<float>(std::clamp(mix[i] * gain, -1.0, 1.0));
    return out;
}

std::shared_ptr<AudioClip> Synthesize(const SynthParams& params) {
    // The rate needs the same limits as in SynthesizeSamples, or the clip would play at a
    // different speed from the one it was rendered for.
    return AudioClip::Create(params.name, SynthesizeSamples(params),
                             std::clamp(params.sampleRate, 1000, 192000), 1);
}

// --- names ---------------------------------------------------------------------------------------

namespace {
// The position in the table is the enum's value. Matching is exact, including case, and an unknown
// name leaves the output untouched.
template <class E, std::size_t N>
bool ParseName(std::string_view name, const char* const (&names)[N], E& out) {
    for (std::size_t i = 0; i < N; ++i)
        if (name == names[i]) {
            out = static_cast<E>(i);
            return true;
        }
    return false;
}
template <class E, std::size_t N>
const char* NameOf(E value, const char* const (&names)[N]) {
    // A negative value turns into a huge index here, so one bounds check covers both directions.
    const auto i = static_cast<std::size_t>(value);
    return i < N ? names[i] : "?";
}
// The order in these tables must follow the enum declarations, as both directions convert by
// position; a value inserted in one place alone would shift the names after it.
constexpr const char* kWaveformNames[] = {"sine",        "square",     "saw",        "triangle",
                                          "white_noise", "pink_noise", "brown_noise"};
constexpr const char* kGlideNames[] = {"linear", "exponential"};
constexpr const char* kFilterNames[] = {"low_pass", "high_pass", "band_pass"};
constexpr const char* kWobbleNames[] = {"sine", "triangle", "random"};
}  // namespace

// The returned text is a string literal, so callers may keep the pointer.
const char* WaveformName(Waveform waveform) {
    return NameOf(waveform, kWaveformNames);
}
const char* GlideCurveName(GlideCurve curve) {
    return NameOf(curve, kGlideNames);
}
const char* FilterTypeName(FilterType type) {
    return NameOf(type, kFilterNames);
}
const char* WobbleShapeName(WobbleShape shape) {
    return NameOf(shape, kWobbleNames);
}
bool ParseWaveform(std::string_view name, Waveform& out) {
    return ParseName(name, kWaveformNames, out);
}
bool ParseGlideCurve(std::string_view name, GlideCurve& out) {
    return ParseName(name, kGlideNames, out);
}
bool ParseFilterType(std::string_view name, FilterType& out) {
    return ParseName(name, kFilterNames, out);
}
bool ParseWobbleShape(std::string_view name, WobbleShape& out) {
    return ParseName(name, kWobbleNames, out);
}

}  // namespace engine
