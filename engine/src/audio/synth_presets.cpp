// The game's stock sounds, as synthesiser parameters. Levels are set with `peak` so that the
// sounds sit together: loops lower than the short cues that answer a tap.
#include "engine/audio/synth.h"

namespace engine {
namespace {

SynthLayer Noise(Waveform kind, float volume) {
    SynthLayer l;
    l.waveform = kind;
    l.volume = volume;
    return l;
}

SynthLayer Tone(Waveform kind, float frequency, float volume) {
    SynthLayer l;
    l.waveform = kind;
    l.frequency = frequency;
    l.volume = volume;
    return l;
}

SynthFilter Pass(FilterType type, float cutoff, float resonance = 0.707f) {
    SynthFilter f;
    f.type = type;
    f.cutoff = cutoff;
    f.resonance = resonance;
    return f;
}

SynthWobble Wander(float rate, float depth) {
    return SynthWobble{rate, depth, WobbleShape::Random};
}

// A struck or plucked shape: instant rise, a fall to nothing over `decay`.
SynthEnvelope Strike(float decay, float curve, float attack = 0.001f) {
    SynthEnvelope e;
    e.attack = attack;
    e.decay = decay;
    e.sustain = 0;
    e.release = 0.02f;
    e.curve = curve;
    return e;
}

SynthParams Base(const char* name, float length, bool loop, float peak) {
    SynthParams p;
    p.name = name;
    p.length = length;
    p.loop = loop;
    p.peak = peak;
    return p;
}

// Mud scraped off a hoof: gritty mid-band noise with a wet, muddy body, both rough in level.
SynthParams Scrape() {
    SynthParams p = Base("scrape", 1.6f, true, 0.6f);
    p.loopCrossfade = 0.15f;
    SynthLayer grit = Noise(Waveform::WhiteNoise, 1.2f);
    SynthFilter band = Pass(FilterType::BandPass, 1400, 0.8f);
    band.wobble = Wander(7, 0.6f);
    grit.filters = {band};
    grit.tremolo = Wander(22, 0.7f);
    SynthLayer mud = Noise(Waveform::PinkNoise, 0.4f);
    mud.filters = {Pass(FilterType::LowPass, 600)};
    mud.tremolo = Wander(9, 0.5f);
    SynthLayer crackle = Noise(Waveform::WhiteNoise, 0.3f);
    crackle.filters = {Pass(FilterType::HighPass, 4000)};
    crackle.tremolo = Wander(40, 0.9f);
    p.layers = {grit, mud, crackle};
    return p;
}

// The last push of the scraper as it leaves the surface: a short scrape falling in pitch.
SynthParams ScrapeStop() {
    SynthParams p = Base("scrape_stop", 0.35f, false, 0.55f);
    SynthLayer grit = Noise(Waveform::WhiteNoise, 1.0f);
    SynthFilter band = Pass(FilterType::BandPass, 1400, 1.0f);
    band.cutoffEnd = 500;
    grit.filters = {band};
    grit.tremolo = Wander(25, 0.6f);
    grit.envelope = Strike(0.3f, 2, 0.005f);
    SynthLayer thump = Noise(Waveform::PinkNoise, 0.5f);
    thump.filters = {Pass(FilterType::LowPass, 500)};
    thump.envelope = Strike(0.12f, 3, 0.002f);
    p.layers = {grit, thump};
    return p;
}

// An electric grinder at speed: motor hum and whine over the hiss of the disc on the hoof.
SynthParams GrinderRun() {
    SynthParams p = Base("grinder_run", 2.0f, true, 0.7f);
    SynthLayer hum = Tone(Waveform::Saw, 120, 0.5f);
    hum.filters = {Pass(FilterType::LowPass, 700)};
    hum.vibrato = Wander(3, 0.08f);
    SynthLayer buzz = Tone(Waveform::Square, 240, 0.2f);
    buzz.pulseWidth = 0.3f;
    buzz.filters = {Pass(FilterType::LowPass, 1200)};
    SynthLayer whine = Tone(Waveform::Sine, 1440, 0.08f);
    whine.tremolo = SynthWobble{30, 0.3f, WobbleShape::Sine};
    SynthLayer grind = Noise(Waveform::WhiteNoise, 0.45f);
    SynthFilter band = Pass(FilterType::BandPass, 3200, 1.5f);
    band.wobble = Wander(4, 0.3f);
    grind.filters = {band};
    grind.tremolo = Wander(35, 0.6f);
    SynthLayer rumble = Noise(Waveform::BrownNoise, 0.3f);
    rumble.filters = {Pass(FilterType::LowPass, 300)};
    p.layers = {hum, buzz, whine, grind, rumble};
    return p;
}

// The grinder let go: the motor spins down in pitch as the grinding dies away.
SynthParams GrinderStop() {
    SynthParams p = Base("grinder_stop", 1.3f, false, 0.7f);
    SynthLayer hum = Tone(Waveform::Saw, 120, 0.6f);
    hum.frequencyEnd = 25;
    SynthFilter low = Pass(FilterType::LowPass, 700);
    low.cutoffEnd = 150;
    hum.filters = {low};
    hum.envelope.release = 1.0f;
    hum.envelope.curve = 1;
    SynthLayer whine = Tone(Waveform::Sine, 1440, 0.1f);
    whine.frequencyEnd = 300;
    whine.envelope.release = 0.8f;
    whine.envelope.curve = 2;
    SynthLayer grind = Noise(Waveform::WhiteNoise, 0.4f);
    SynthFilter band = Pass(FilterType::BandPass, 3200, 1.5f);
    band.cutoffEnd = 800;
    grind.filters = {band};
    grind.envelope = Strike(0.4f, 3, 0.002f);
    p.layers = {hum, whine, grind};
    return p;
}

// A hammer on a horseshoe: a sharp click, a dull thud, and the shoe ringing with a metal bar's
// out-of-tune overtones, the higher ones dying first.
SynthParams HammerBlow() {
    SynthParams p = Base("hammer_blow", 1.2f, false, 0.9f);
    const float base = 620;
    struct Partial {
        float ratio, volume, decay;
    };
    const Partial partials[] = {{1.0f, 1.0f, 1.1f},
                                {1.011f, 0.5f, 1.0f},
                                {2.756f, 0.6f, 0.7f},
                                {5.404f, 0.4f, 0.45f},
                                {8.933f, 0.25f, 0.3f}};
    for (const Partial& q : partials) {
        SynthLayer ring = Tone(Waveform::Sine, base * q.ratio, q.volume);
        ring.envelope = Strike(q.decay, 4);
        p.layers.push_back(ring);
    }
    SynthLayer click = Noise(Waveform::WhiteNoise, 0.9f);
    click.filters = {Pass(FilterType::HighPass, 2000), Pass(FilterType::BandPass, 4500, 0.7f)};
    click.envelope = Strike(0.03f, 2, 0.0005f);
    p.layers.push_back(click);
    SynthLayer thud = Tone(Waveform::Sine, 140, 0.6f);
    thud.frequencyEnd = 70;
    thud.duration = 0.2f;
    thud.envelope = Strike(0.12f, 2);
    p.layers.push_back(thud);
    return p;
}

// Praise for a good stroke: three bell notes rising (C, E, G), each with soft overtones.
SynthParams PraiseChime() {
    SynthParams p = Base("praise_chime", 1.4f, false, 0.7f);
    const float notes[] = {1046.5f, 1318.5f, 1568.0f};
    for (int i = 0; i < 3; ++i) {
        const float start = 0.09f * static_cast<float>(i);
        SynthLayer fundamental = Tone(Waveform::Sine, notes[i], 0.5f);
        fundamental.envelope = Strike(1.1f, 3, 0.003f);
        fundamental.tremolo = SynthWobble{5, 0.1f, WobbleShape::Sine};
        SynthLayer octave = Tone(Waveform::Sine, notes[i] * 2.0f, 0.18f);
        octave.envelope = Strike(0.5f, 3, 0.003f);
        SynthLayer shimmer = Tone(Waveform::Sine, notes[i] * 3.01f, 0.07f);
        shimmer.envelope = Strike(0.25f, 3, 0.003f);
        for (SynthLayer* l : {&fundamental, &octave, &shimmer}) {
            l->start = start;
            p.layers.push_back(*l);
        }
    }
    return p;
}

// A short, dry tick for buttons.
SynthParams ButtonClick() {
    SynthParams p = Base("button_click", 0.06f, false, 0.6f);
    SynthLayer tick = Tone(Waveform::Sine, 2200, 0.8f);
    tick.frequencyEnd = 1100;
    tick.envelope = Strike(0.025f, 2, 0.0005f);
    SynthLayer snap = Noise(Waveform::WhiteNoise, 0.5f);
    snap.filters = {Pass(FilterType::HighPass, 3000)};
    snap.envelope = Strike(0.006f, 1, 0.0002f);
    SynthLayer body = Tone(Waveform::Sine, 600, 0.3f);
    body.envelope = Strike(0.02f, 2, 0.0005f);
    p.layers = {tick, snap, body};
    return p;
}

// A soapy sponge rubbed on a coat: squelching bands of noise that open and close, with fizz.
SynthParams SpongeScrub() {
    SynthParams p = Base("sponge_scrub", 1.5f, true, 0.55f);
    p.loopCrossfade = 0.15f;
    SynthLayer squish = Noise(Waveform::PinkNoise, 0.8f);
    SynthFilter band = Pass(FilterType::BandPass, 900, 2.5f);
    band.wobble = Wander(6, 0.8f);
    squish.filters = {band};
    squish.tremolo = Wander(8, 0.85f);
    SynthLayer squelch = Noise(Waveform::BrownNoise, 0.6f);
    SynthFilter low = Pass(FilterType::BandPass, 350, 3.0f);
    low.wobble = Wander(5, 0.6f);
    squelch.filters = {low};
    squelch.tremolo = Wander(6, 0.9f);
    SynthLayer fizz = Noise(Waveform::WhiteNoise, 0.12f);
    fizz.filters = {Pass(FilterType::HighPass, 5000)};
    fizz.tremolo = Wander(30, 0.95f);
    p.layers = {squish, squelch, fizz};
    return p;
}

SynthLayer WaterHiss(float volume) {
    SynthLayer hiss = Noise(Waveform::WhiteNoise, volume);
    hiss.filters = {Pass(FilterType::HighPass, 1200), Pass(FilterType::LowPass, 7000)};
    hiss.tremolo = Wander(3, 0.2f);
    return hiss;
}

SynthLayer WaterGurgle(float volume) {
    SynthLayer gurgle = Noise(Waveform::WhiteNoise, volume);
    SynthFilter band = Pass(FilterType::BandPass, 700, 6.0f);
    band.wobble = Wander(11, 0.9f);
    gurgle.filters = {band};
    return gurgle;
}

// Water from a hose: a steady hiss with a bubbling gurgle under it.
SynthParams WaterRun() {
    SynthParams p = Base("water_run", 2.0f, true, 0.5f);
    SynthLayer body = Noise(Waveform::PinkNoise, 0.35f);
    body.filters = {Pass(FilterType::LowPass, 900)};
    p.layers = {WaterHiss(0.6f), WaterGurgle(1.6f), body};
    return p;
}

// The hose shut off: the hiss dies away and darkens, and two drips fall.
SynthParams WaterStop() {
    SynthParams p = Base("water_stop", 0.6f, false, 0.5f);
    SynthLayer hiss = WaterHiss(0.6f);
    hiss.filters[1].cutoffEnd = 1500;
    hiss.envelope = Strike(0.35f, 2, 0.003f);
    SynthLayer gurgle = WaterGurgle(1.6f);
    gurgle.envelope = Strike(0.25f, 2, 0.003f);
    p.layers = {hiss, gurgle};
    const float drips[][4] = {{0.18f, 700, 1500, 0.35f}, {0.36f, 900, 1800, 0.25f}};
    for (const auto& d : drips) {
        SynthLayer drip = Tone(Waveform::Sine, d[1], d[3]);
        drip.frequencyEnd = d[2];
        drip.start = d[0];
        drip.duration = 0.05f;
        drip.envelope = Strike(0.045f, 1.5f, 0.002f);
        p.layers.push_back(drip);
    }
    return p;
}

struct Preset {
    const char* name;
    SynthParams (*make)();
};
constexpr Preset kPresets[] = {
    {"scrape", Scrape},
    {"scrape_stop", ScrapeStop},
    {"grinder_run", GrinderRun},
    {"grinder_stop", GrinderStop},
    {"hammer_blow", HammerBlow},
    {"praise_chime", PraiseChime},
    {"button_click", ButtonClick},
    {"sponge_scrub", SpongeScrub},
    {"water_run", WaterRun},
    {"water_stop", WaterStop},
};

}  // namespace

std::optional<SynthParams> SynthPreset(std::string_view name) {
    for (const Preset& p : kPresets)
        if (name == p.name) return p.make();
    return std::nullopt;
}

const std::vector<std::string>& SynthPresetNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Preset& p : kPresets) out.emplace_back(p.name);
        return out;
    }();
    return names;
}

}  // namespace engine
