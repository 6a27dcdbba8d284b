// engine/audio/synth.h — makes sound clips from parameters, so that sounds are content, not files.
//
// A sound is a mix of layers. Each layer is an oscillator (sine, square, saw, triangle) or a noise
// (white, pink, brown) with an optional pitch glide, a volume envelope (attack, decay, sustain,
// release), tremolo (volume wobble), vibrato (pitch wobble) and a chain of filters (low-pass,
// high-pass, resonant band-pass, each with an optional cutoff glide and wobble). The layers are
// summed, levelled (fixed volume or normalised to a peak) and kept within [-1, 1].
//
// Output is mono, deterministic for a given parameter set and seed on every platform (the
// synthesiser has its own random generator and uses no standard distributions). A non-looping
// sound ends in silence; a looping one ("loop") has no envelope and its end is cross-faded into
// its beginning so that it repeats without a click.
//
// The parameter structs are plain data with designer-facing names, filled by code or by the
// content loader; the named presets below are the game's stock sounds. Synthesis runs when it is
// asked for (typically while content loads), never per frame.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

template <class T>
class TypeInfo;

enum class Waveform { Sine, Square, Saw, Triangle, WhiteNoise, PinkNoise, BrownNoise };
/// How a glide moves between its two values: evenly, or evenly in octaves (sounds natural).
enum class GlideCurve { Linear, Exponential };
enum class FilterType { LowPass, HighPass, BandPass };
/// The shape of a wobble: smooth sine, straight-line triangle, or a smooth random wander.
enum class WobbleShape { Sine, Triangle, Random };

/// A repeating movement of some value (volume, pitch or a filter's cutoff).
struct SynthWobble {
    float rate = 0;   // wobbles per second (for Random: new random targets per second); 0 = off
    float depth = 0;  // tremolo: 0..1 of the volume taken away at the dip; vibrato: semitones either
                      // way; filter wobble: octaves either way
    WobbleShape shape = WobbleShape::Sine;
    static void Describe(TypeInfo<SynthWobble>& t);
};

/// The volume shape of a layer over its duration. All times in seconds.
struct SynthEnvelope {
    float attack = 0.005f;  // rise from silence to full volume
    float decay = 0.0f;     // fall from full volume to the sustain level
    float sustain = 1.0f;   // level held after the decay, 0..1
    float release = 0.05f;  // fade to silence, ending exactly at the layer's end
    float curve = 0.0f;     // 0: straight-line falls; higher: decay and release drop away faster at
                            // first, like a struck object ringing out (try 2..6)
    static void Describe(TypeInfo<SynthEnvelope>& t);
};

struct SynthFilter {
    FilterType type = FilterType::LowPass;
    float cutoff = 1000;       // Hz: the corner (low/high-pass) or the centre (band-pass)
    float cutoffEnd = 0;       // Hz; above 0: the cutoff glides (in octaves) to this by the layer's end
    float resonance = 0.707f;  // band-pass only: sharpness (Q); higher is narrower and more ringing
    SynthWobble wobble;        // cutoff movement, depth in octaves
    static void Describe(TypeInfo<SynthFilter>& t);
};

struct SynthLayer {
    Waveform waveform = Waveform::Sine;
    float volume = 1;        // this layer's level in the mix
    float frequency = 440;   // Hz at the layer's start (oscillators only)
    float frequencyEnd = 0;  // Hz; above 0: the pitch glides to this by the layer's end
    GlideCurve glide = GlideCurve::Exponential;
    float pulseWidth = 0.5f;  // square only: fraction of each cycle spent high (0.05..0.95)
    float start = 0;          // seconds into the sound where this layer begins (not in loops)
    float duration = 0;       // seconds; 0 or less: until the sound's end (not in loops)
    SynthEnvelope envelope;   // not in loops
    SynthWobble tremolo;
    SynthWobble vibrato;
    std::vector<SynthFilter> filters;  // applied in order
    static void Describe(TypeInfo<SynthLayer>& t);
};

struct SynthParams {
    std::string name;            // the clip's name
    float length = 1;            // seconds (0..60)
    int sampleRate = 44100;      // Hz (1000..192000)
    std::uint64_t seed = 1;      // feeds every noise and random wobble; same seed, same sound
    float volume = 1;            // gain of the mix (when peak is 0)
    float peak = 0;              // above 0: scale the mix so its loudest sample reaches this instead
    bool loop = false;           // made to repeat seamlessly: no envelopes, end cross-faded into start
    float loopCrossfade = 0.1f;  // seconds of that cross-fade (at most half the length)
    std::vector<SynthLayer> layers;
    /// Content fields: the members above by name; enums by their content names (below)
    /// (audio/content_types.cpp).
    static void Describe(TypeInfo<SynthParams>& t);
};

/// The samples of `params` (mono, round(length x sampleRate) of them, each within [-1, 1]).
std::vector<float> SynthesizeSamples(const SynthParams& params);
/// The same as a clip named params.name.
std::shared_ptr<AudioClip> Synthesize(const SynthParams& params);

/// The stock sound `name` (see SynthPresetNames), or nothing.
std::optional<SynthParams> SynthPreset(std::string_view name);
/// Every stock sound's name, in a fixed order: scrape, scrape_stop, grinder_run, grinder_stop,
/// hammer_blow, praise_chime, button_click, sponge_scrub, water_run, water_stop.
const std::vector<std::string>& SynthPresetNames();

/// Names as content files spell them ("sine", "pink_noise", "low_pass", "exponential", "random").
const char* WaveformName(Waveform waveform);
const char* GlideCurveName(GlideCurve curve);
const char* FilterTypeName(FilterType type);
const char* WobbleShapeName(WobbleShape shape);
/// The value named `name`; false (and `out` unchanged) for an unknown name.
bool ParseWaveform(std::string_view name, Waveform& out);
bool ParseGlideCurve(std::string_view name, GlideCurve& out);
bool ParseFilterType(std::string_view name, FilterType& out);
bool ParseWobbleShape(std::string_view name, WobbleShape& out);

}  // namespace engine
