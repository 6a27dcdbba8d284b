// Field descriptions of AudioSource and the synthesiser's parameters, and the Sound loaders.
//
// The synthesiser's enums are read by their content names only ("pink_noise", "band_pass"), not
// as numbers: a number would let a file pick a waveform that does not exist.
#include "engine/audio/content_types.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/asset_database.h"
#include "engine/assets/fields.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/audio/wav.h"

namespace engine {

namespace detail {
/// Reads an enum of the synthesiser by name through its Parse function.
template <class E, std::size_t N>
void ReadSynthEnum(const Json& j, E& out, ReadContext& ctx, bool (*parse)(std::string_view, E&),
                   const char* (*name)(E), const E (&all)[N]) {
    // Anything that is not a string, or that the parser does not know, falls through to the error.
    // The names listed there come from `all`, so an enumerator left out of `all` would still parse
    // but be missing from the message.
    if (j.IsString() && parse(j.AsString(), out)) return;
    std::string known;
    for (E e : all) known += (known.empty() ? "" : ", ") + std::string(name(e));
    ctx.FailExpected("one of " + known, j);
}
}  // namespace detail

// C++ wants an explicit specialisation declared before the first use that would instantiate it, so
// keep these codecs above the Describe functions whose fields have these types.
template <>
struct Codec<Waveform> {
    static void Read(const Json& j, Waveform& out, ReadContext& ctx) {
        static constexpr Waveform all[] = {Waveform::Sine,      Waveform::Square,     Waveform::Saw,
                                           Waveform::Triangle,  Waveform::WhiteNoise, Waveform::PinkNoise,
                                           Waveform::BrownNoise};
        detail::ReadSynthEnum(j, out, ctx, &ParseWaveform, &WaveformName, all);
    }
};
template <>
struct Codec<GlideCurve> {
    static void Read(const Json& j, GlideCurve& out, ReadContext& ctx) {
        static constexpr GlideCurve all[] = {GlideCurve::Linear, GlideCurve::Exponential};
        detail::ReadSynthEnum(j, out, ctx, &ParseGlideCurve, &GlideCurveName, all);
    }
};
template <>
struct Codec<FilterType> {
    static void Read(const Json& j, FilterType& out, ReadContext& ctx) {
        static constexpr FilterType all[] = {FilterType::LowPass, FilterType::HighPass, FilterType::BandPass};
        detail::ReadSynthEnum(j, out, ctx, &ParseFilterType, &FilterTypeName, all);
    }
};
template <>
struct Codec<WobbleShape> {
    static void Read(const Json& j, WobbleShape& out, ReadContext& ctx) {
        static constexpr WobbleShape all[] = {WobbleShape::Sine, WobbleShape::Triangle, WobbleShape::Random};
        detail::ReadSynthEnum(j, out, ctx, &ParseWobbleShape, &WobbleShapeName, all);
    }
};

// ---------------------------------------------------------------------------------------------
// Descriptions
// ---------------------------------------------------------------------------------------------

void AudioSource::Describe(TypeInfo<AudioSource>& t) {
    // Through the setters, which clamp volume and pitch.
    t.Property("clip", &AudioSource::SetClip);
    t.Property("volume", &AudioSource::SetVolume);
    t.Property("pitch", &AudioSource::SetPitch);
    t.Property("loop", &AudioSource::SetLoop);
    t.Property("playOnAwake", &AudioSource::SetPlayOnAwake);
    t.Property("mute", &AudioSource::SetMute);
}

// The synthesiser's structs bind their members directly, with no clamping setter as in
// AudioSource. A new field that needs limits has to be checked after reading, as LoadSound does
// for length and sampleRate.
void SynthWobble::Describe(TypeInfo<SynthWobble>& t) {
    t.Field("rate", &SynthWobble::rate);
    t.Field("depth", &SynthWobble::depth);
    t.Field("shape", &SynthWobble::shape);
}

void SynthEnvelope::Describe(TypeInfo<SynthEnvelope>& t) {
    t.Field("attack", &SynthEnvelope::attack);
    t.Field("decay", &SynthEnvelope::decay);
    t.Field("sustain", &SynthEnvelope::sustain);
    t.Field("release", &SynthEnvelope::release);
    t.Field("curve", &SynthEnvelope::curve);
}

void SynthFilter::Describe(TypeInfo<SynthFilter>& t) {
    t.Field("type", &SynthFilter::type);
    t.Field("cutoff", &SynthFilter::cutoff);
    t.Field("cutoffEnd", &SynthFilter::cutoffEnd);
    t.Field("resonance", &SynthFilter::resonance);
    t.Field("wobble", &SynthFilter::wobble);
}

void SynthLayer::Describe(TypeInfo<SynthLayer>& t) {
    t.Field("waveform", &SynthLayer::waveform);
    t.Field("volume", &SynthLayer::volume);
    t.Field("frequency", &SynthLayer::frequency);
    t.Field("frequencyEnd", &SynthLayer::frequencyEnd);
    t.Field("glide", &SynthLayer::glide);
    t.Field("pulseWidth", &SynthLayer::pulseWidth);
    t.Field("start", &SynthLayer::start);
    t.Field("duration", &SynthLayer::duration);
    t.Field("envelope", &SynthLayer::envelope);
    t.Field("tremolo", &SynthLayer::tremolo);
    t.Field("vibrato", &SynthLayer::vibrato);
    t.Field("filters", &SynthLayer::filters);
}

// These keys are the ones LoadSound compiles from a Sound document. "type" and "preset" belong to
// the document and not to the parameters, so LoadSound names them to Compile separately.
void SynthParams::Describe(TypeInfo<SynthParams>& t) {
    t.Field("name", &SynthParams::name);
    t.Field("length", &SynthParams::length);
    t.Field("sampleRate", &SynthParams::sampleRate);
    t.Field("seed", &SynthParams::seed);
    t.Field("volume", &SynthParams::volume);
    t.Field("peak", &SynthParams::peak);
    t.Field("loop", &SynthParams::loop);
    t.Field("loopCrossfade", &SynthParams::loopCrossfade);
    t.Field("layers", &SynthParams::layers);
}

// ---------------------------------------------------------------------------------------------
// Loaders
// ---------------------------------------------------------------------------------------------

namespace {

/// A number as content would write it ("3", not "3.0").
std::string NumberText(double v) {
    // The bound keeps the cast within the range of long long and leaves very large values and
    // infinity to Json. NaN differs from itself, so it goes there too. 60.0 gives "60", while 0.5
    // is written by Json.
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    return Json(v).Dump();
}

/// Fails unless `value` (already read from member `key`) is within [lo, hi].
void CheckRange(ReadContext& ctx, const char* key, double value, double lo, double hi) {
    // Both ends are allowed. The test asks for a value inside the range, not outside it, so that
    // NaN, which fails every comparison, ends in the error.
    if (value >= lo && value <= hi) return;
    // The scope has to be open when Fail is called, so that the error is tied to this member and
    // not to the whole document.
    ReadContext::Scope scope(ctx, key);
    ctx.Fail("expected a value from " + NumberText(lo) + " to " + NumberText(hi) + ", got " +
             NumberText(value));
}

// Takes the part after the last '/' and drops its last extension: "sounds/hit.soft.json" gives
// "hit.soft". A leading dot does not count as an extension, so ".json" stays whole.
std::string FileStem(const std::string& path) {
    std::string name =
        path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// Builds the clip in layers: default parameters, then the preset if one is named, then the
// document's own fields. Checks and the fallback name come after that, since they must see the
// final values, and the samples are synthesised last.
std::shared_ptr<AudioClip> LoadSound(const Json& doc, ReadContext& ctx) {
    SynthParams p;
    if (const Json* preset = doc.Find("preset")) {
        ReadContext::Scope scope(ctx, "preset");
        // This failure and the one for an unknown preset must not return here: the lines after
        // them read the string and dereference `stock`.
        if (!preset->IsString()) ctx.FailExpected("a stock sound's name", *preset);
        std::optional<SynthParams> stock = SynthPreset(preset->AsString());
        if (!stock) {
            std::string known;
            for (const std::string& n : SynthPresetNames()) known += (known.empty() ? "" : ", ") + n;
            ctx.Fail("unknown preset \"" + preset->AsString() + "\" (known: " + known + ")");
        }
        // Replaces every parameter, so it has to happen before the document's fields are applied,
        // or the preset would wipe them out.
        p = std::move(*stock);
    }
    // Fields after a preset override its values ("layers" replaces its layers as a whole).
    for (const ErasedSetter& set :
         DescriptionOf<SynthParams>().Compile(doc, ctx, {"type", "preset"}, "Sound"))
        set(&p, BuildContext{});
    // Runs on the merged parameters, so a value from the preset is checked like one from the
    // document, and before Synthesize gets to work with them. A length of exactly 0 or 60 passes.
    CheckRange(ctx, "length", static_cast<double>(p.length), 0.0, 60.0);
    CheckRange(ctx, "sampleRate", p.sampleRate, 1000, 192000);
    // The file's name is used only if neither the preset nor the document gave one, so a sound
    // built on a named preset keeps the preset's name unless it sets its own.
    if (p.name.empty()) p.name = FileStem(ctx.File());
    return Synthesize(p);
}

}  // namespace

// Makes AudioSource available as a component and gives clips two origins under the one asset type
// "Sound": a JSON document that is synthesised, and a wav file that is read as it is.
void RegisterAudioContentTypes(AssetDatabase& db) {
    db.Components().Register<AudioSource>("AudioSource");
    db.RegisterLoader<AudioClip>("Sound", &LoadSound);
    db.RegisterFileLoader<AudioClip>("wav", "Sound", [](const std::string& path, ReadContext& ctx) {
        std::string error;
        // LoadWav reports failure by a null clip and a text; Fail passes that text on through the
        // read context.
        std::shared_ptr<AudioClip> clip = LoadWav(path, &error);
        if (!clip) ctx.Fail(error);
        return clip;
    });
}

}  // namespace engine
