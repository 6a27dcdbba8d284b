// Sound output through OpenAL Soft: a pool of sources playing the world's voices.
#include "engine/audio/openal_device.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "engine/audio/null_audio_device.h"
#include "engine/core/log.h"

#include <AL/al.h>
#include <AL/alc.h>
// The extension header (loopback mixing, direct channels) is OpenAL Soft's; the browser's OpenAL
// over Web Audio has neither the header nor the extensions.
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#define STABLEHAND_OPENAL_EXTENSIONS 1
#else
#define STABLEHAND_OPENAL_EXTENSIONS 0
#endif

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace engine {
namespace {

// Voices may be louder than their clip (a one-shot's volume scale); OpenAL caps a source's gain
// at 1 unless told otherwise. An implementation that refuses a maximum above 1 (the browser's)
// keeps its own, which it does not enforce.
constexpr float kMaxSourceGain = 16.0f;

// Opening the default output on a machine without a sound card makes the sound library below
// OpenAL print a screenful of errors before OpenAL gives up. The failure is reported once, in
// our own log, so those lines are held back while the device is opened.
class QuietSoundLibrary {
public:
    QuietSoundLibrary() {
#if defined(__linux__)
        library_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!library_) return;
        setHandler_ = reinterpret_cast<SetHandlerFn>(dlsym(library_, "snd_lib_error_set_handler"));
        if (setHandler_) setHandler_(&Ignore);
#endif
    }
    ~QuietSoundLibrary() {
#if defined(__linux__)
        if (setHandler_) setHandler_(nullptr);  // back to the library's default
        if (library_) dlclose(library_);
#endif
    }
    QuietSoundLibrary(const QuietSoundLibrary&) = delete;
    QuietSoundLibrary& operator=(const QuietSoundLibrary&) = delete;

private:
#if defined(__linux__)
    using HandlerFn = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandlerFn = int (*)(HandlerFn);
    static void Ignore(const char*, int, const char*, int, const char*, ...) {}
    void* library_ = nullptr;
    SetHandlerFn setHandler_ = nullptr;
#endif
};

std::string AlcErrorText(ALCdevice* device) {
    const ALCenum code = alcGetError(device);
    const ALCchar* text = alcGetString(device, code);
    return text ? text : "unknown error";
}

// The clip's samples as 16-bit PCM in one or two channels (more are mixed down to one).
std::vector<std::int16_t> ToPcm16(const AudioClip& clip, int& channels) {
    const std::vector<float>& in = clip.Samples();
    const int clipChannels = clip.Channels();
    const std::size_t frames = clip.FrameCount();
    channels = clipChannels <= 2 ? clipChannels : 1;
    auto quantise = [](float v) {
        if (!(v == v)) v = 0;  // NaN
        v = std::clamp(v, -1.0f, 1.0f);
        return static_cast<std::int16_t>(std::lround(v * 32767.0f));
    };
    std::vector<std::int16_t> out;
    out.reserve(frames * static_cast<std::size_t>(channels));
    if (channels == clipChannels) {
        for (float v : in) out.push_back(quantise(v));
        return out;
    }
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < clipChannels; ++c)
            sum += in[f * static_cast<std::size_t>(clipChannels) + static_cast<std::size_t>(c)];
        out.push_back(quantise(sum / static_cast<float>(clipChannels)));
    }
    return out;
}

}  // namespace

struct OpenAlAudioDevice::Impl {
    struct Voice {
        VoiceId id = kNoVoice;
        std::shared_ptr<const AudioClip> clip;
        ALuint source = 0;  // 0: a clip without samples, which ends at the next Advance
        VoiceParams params;
        double reported = 0;  // seconds into the clip as of the last Advance
        bool oneShot = false;
        bool held = false;  // pitch 0: paused (or not yet begun) until the pitch rises again
    };
    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer = 0;
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
#if STABLEHAND_OPENAL_EXTENSIONS
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
#endif
    int sampleRate = 0;
    int channels = 2;
    std::string name;
    std::vector<ALuint> sources;                        // the whole pool
    std::vector<ALuint> freeSources;                    // the idle part of it
    std::vector<Voice> voices;                          // sounding, oldest first
    std::unordered_map<std::uint64_t, Buffer> buffers;  // by AudioClip::Id()
    bool warnedFull = false;
    bool warnedDisconnected = false;
    bool directChannels = false;  // AL_SOFT_direct_channels

    ~Impl() {
        if (context) {
            MakeCurrent();
            for (ALuint s : sources) alSourceStop(s);
            if (!sources.empty()) alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
            for (auto& [id, b] : buffers) alDeleteBuffers(1, &b.buffer);
            if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    // Several devices may live at once (tests); OpenAL's calls act on the current context.
    void MakeCurrent() const {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    // Creates the context and the pool on an opened device; false (and `error`) on failure.
    bool Start(const ALCint* attributes, int voiceCount, std::string* error) {
        context = alcCreateContext(device, attributes);
        if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
            if (error) *error = "cannot create an OpenAL context: " + AlcErrorText(device);
            return false;
        }
        alcGetIntegerv(device, ALC_FREQUENCY, 1, &sampleRate);
        if (const ALCchar* n = alcGetString(device, ALC_DEVICE_SPECIFIER)) name = n;
        alDistanceModel(AL_NONE);
#if STABLEHAND_OPENAL_EXTENSIONS
        directChannels = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
#endif
        alGetError();
        for (int i = 0; i < voiceCount; ++i) {
            ALuint s = 0;
            alGenSources(1, &s);
            if (alGetError() != AL_NO_ERROR) break;  // the device's limit: a smaller pool
            // Game sounds are not placed in space: every source sits on the listener.
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(s, AL_POSITION, 0, 0, 0);
            alSourcef(s, AL_ROLLOFF_FACTOR, 0);
            alSourcef(s, AL_MAX_GAIN, kMaxSourceGain);
            // Read at once: a refused maximum must not be taken, at the next source, for the end of
            // the device's sources.
            alGetError();
            sources.push_back(s);
        }
        if (sources.empty()) {
            if (error) *error = "OpenAL gave no sources";
            return false;
        }
        freeSources.assign(sources.rbegin(), sources.rend());
        return true;
    }

    Voice* Find(VoiceId id) {
        for (auto& v : voices)
            if (v.id == id) return &v;
        return nullptr;
    }
    const Voice* Find(VoiceId id) const {
        for (auto& v : voices)
            if (v.id == id) return &v;
        return nullptr;
    }

    ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
        auto it = buffers.find(clip->Id());
        if (it != buffers.end()) return it->second.buffer;
        int pcmChannels = 1;
        const std::vector<std::int16_t> pcm = ToPcm16(*clip, pcmChannels);
        ALuint buffer = 0;
        alGetError();
        alGenBuffers(1, &buffer);
        alBufferData(buffer, pcmChannels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip->SampleRate());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            Log::Warning("audio: OpenAL refused the samples of clip '" + clip->Name() + "'");
            return 0;
        }
        buffers.emplace(clip->Id(), Buffer{clip, buffer});
        return buffer;
    }

    // Detaches and returns `voice`'s source to the pool (the voice itself is removed by the caller).
    void Release(Voice& voice) {
        if (voice.source == 0) return;
        // Rewinding leaves the source in its initial state, so that a voice held before it begins
        // (pitch 0) is not taken for one that ended.
        alSourceRewind(voice.source);
        alSourcei(voice.source, AL_BUFFER, 0);
        freeSources.push_back(voice.source);
        voice.source = 0;
    }

    // A source for a new voice: a free one, else the one of the oldest one-shot (or oldest voice).
    ALuint TakeSource() {
        if (!freeSources.empty()) {
            const ALuint s = freeSources.back();
            freeSources.pop_back();
            return s;
        }
        auto victim =
            std::find_if(voices.begin(), voices.end(), [](const Voice& v) { return v.oneShot && v.source; });
        if (victim == voices.end())
            victim = std::find_if(voices.begin(), voices.end(), [](const Voice& v) { return v.source != 0; });
        if (victim == voices.end()) return 0;
        if (!warnedFull) {
            warnedFull = true;
            Log::Warning("audio: all " + std::to_string(sources.size()) +
                         " voices busy; the oldest sound was cut to play a new one");
        }
        Release(*victim);
        voices.erase(victim);
        const ALuint s = freeSources.back();
        freeSources.pop_back();
        return s;
    }

    static bool Holds(const VoiceParams& p) {
        return !(p.pitch > 0);
    }

    void Apply(Voice& v, const VoiceParams& p) {
        v.params = p;
        if (v.source == 0) return;
        alSourcef(v.source, AL_GAIN, std::clamp(p.gain, 0.0f, kMaxSourceGain));
        if (!Holds(p)) alSourcef(v.source, AL_PITCH, p.pitch);
        alSourcei(v.source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    }

    void Advance() {
#if STABLEHAND_OPENAL_EXTENSIONS
        if (!warnedDisconnected && alcIsExtensionPresent(device, "ALC_EXT_disconnect")) {
            ALCint connected = 1;
            alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
            if (!connected) {
                warnedDisconnected = true;
                Log::Warning("audio: the output device '" + name + "' was disconnected; sounds end at once");
            }
        }
#endif
        for (auto& v : voices) {
            if (v.source == 0) continue;
            ALint state = AL_STOPPED;
            alGetSourcei(v.source, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED) {
                Release(v);
                continue;
            }
            ALint offset = 0;
            alGetSourcei(v.source, AL_SAMPLE_OFFSET, &offset);
            v.reported = static_cast<double>(offset) / v.clip->SampleRate();
        }
        std::erase_if(voices, [](const Voice& v) { return v.source == 0; });
        // Buffers of clips nobody holds any more; none of them is attached to a source.
        for (auto it = buffers.begin(); it != buffers.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.buffer);
                it = buffers.erase(it);
            } else {
                ++it;
            }
        }
    }
};

OpenAlAudioDevice::OpenAlAudioDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

OpenAlAudioDevice::~OpenAlAudioDevice() = default;

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::OpenOutput(const std::string& deviceName, int voices,
                                                                 std::string* error) {
    auto impl = std::make_unique<Impl>();
    {
        QuietSoundLibrary quiet;
        impl->device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    }
    if (!impl->device) {
        if (error)
            *error =
                deviceName.empty() ? "no default output device" : "no output device '" + deviceName + "'";
        return nullptr;
    }
    alcGetIntegerv(impl->device, ALC_FREQUENCY, 1, &impl->sampleRate);
    ALCint mono = 0;
    alcGetIntegerv(impl->device, ALC_MONO_SOURCES, 1, &mono);
    const ALCint attributes[] = {ALC_MONO_SOURCES, std::max(mono, voices), 0};
    if (!impl->Start(attributes, std::max(1, voices), error)) return nullptr;
    // Output format is the device's own; a stereo mix is what OpenAL makes for speakers.
    impl->channels = 2;
    return std::unique_ptr<OpenAlAudioDevice>(new OpenAlAudioDevice(std::move(impl)));
}

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::OpenLoopback(int sampleRate, int channels, int voices,
                                                                   std::string* error) {
#if !STABLEHAND_OPENAL_EXTENSIONS
    (void)sampleRate;
    (void)channels;
    (void)voices;
    if (error) *error = "OpenAL has no loopback extension";
    return nullptr;
#else
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        if (error) *error = "OpenAL has no loopback extension";
        return nullptr;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !render) {
        if (error) *error = "OpenAL's loopback functions are missing";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->device = open(nullptr);
    if (!impl->device) {
        if (error) *error = "cannot open an OpenAL loopback device";
        return nullptr;
    }
    impl->loopback = true;
    impl->renderSamples = render;
    impl->channels = channels == 2 ? 2 : 1;
    const ALCenum layout = impl->channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT;
    if (supported(impl->device, sampleRate, layout, ALC_FLOAT_SOFT) != ALC_TRUE) {
        if (error) *error = "OpenAL cannot mix " + std::to_string(sampleRate) + " Hz float samples";
        return nullptr;
    }
    // No head-related filtering: a captured mix must be the plain sum of its voices.
    const bool hrtf = alcIsExtensionPresent(impl->device, "ALC_SOFT_HRTF") == ALC_TRUE;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 layout,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 ALC_MONO_SOURCES,
                                 std::max(1, voices),
                                 hrtf ? ALC_HRTF_SOFT : 0,
                                 ALC_FALSE,
                                 0};
    if (!impl->Start(attributes, std::max(1, voices), error)) return nullptr;
    return std::unique_ptr<OpenAlAudioDevice>(new OpenAlAudioDevice(std::move(impl)));
#endif
}

void OpenAlAudioDevice::StartVoice(const VoiceStart& start, const AudioClock&) {
    Impl& d = *impl_;
    if (start.id == kNoVoice || !start.clip || d.Find(start.id)) return;
    d.MakeCurrent();
    Impl::Voice v;
    v.id = start.id;
    v.clip = start.clip;
    v.oneShot = start.oneShot;
    v.held = Impl::Holds(start.params);
    if (start.clip->FrameCount() > 0) {
        const ALuint buffer = d.BufferFor(start.clip);
        if (buffer != 0) {
            v.source = d.TakeSource();
            if (v.source != 0) {
                alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
                // Two-channel clips go to the left and right outputs as they are, not through
                // OpenAL's virtual speaker placement (which mixes the sides into each other).
#if STABLEHAND_OPENAL_EXTENSIONS
                if (d.directChannels)
                    alSourcei(v.source, AL_DIRECT_CHANNELS_SOFT,
                              start.clip->Channels() == 2 ? AL_TRUE : AL_FALSE);
#endif
            }
        }
    }
    d.Apply(v, start.params);
    if (v.source != 0 && !v.held) alSourcePlay(v.source);
    d.voices.push_back(std::move(v));
}

void OpenAlAudioDevice::UpdateVoice(VoiceId voice, const VoiceParams& params, const AudioClock&) {
    Impl& d = *impl_;
    Impl::Voice* v = d.Find(voice);
    if (!v) return;
    d.MakeCurrent();
    d.Apply(*v, params);
    if (v->source == 0) return;
    const bool hold = Impl::Holds(params);
    if (hold && !v->held) alSourcePause(v->source);
    if (!hold && v->held) alSourcePlay(v->source);  // resumes a paused source, begins one not yet played
    v->held = hold;
}

void OpenAlAudioDevice::StopVoice(VoiceId voice, const AudioClock&) {
    Impl& d = *impl_;
    auto it =
        std::find_if(d.voices.begin(), d.voices.end(), [&](const Impl::Voice& v) { return v.id == voice; });
    if (it == d.voices.end()) return;
    d.MakeCurrent();
    d.Release(*it);
    d.voices.erase(it);
}

void OpenAlAudioDevice::Advance(const AudioClock&) {
    impl_->MakeCurrent();
    impl_->Advance();
}

bool OpenAlAudioDevice::IsVoicePlaying(VoiceId voice) const {
    return impl_->Find(voice) != nullptr;
}

double OpenAlAudioDevice::VoicePosition(VoiceId voice) const {
    const Impl::Voice* v = impl_->Find(voice);
    return v ? v->reported : 0.0;
}

bool OpenAlAudioDevice::RenderSamples(float* out, int frames) {
#if STABLEHAND_OPENAL_EXTENSIONS
    if (!impl_->loopback || frames < 0) return false;
    impl_->MakeCurrent();
    impl_->renderSamples(impl_->device, out, frames);
    return true;
#else
    (void)out;
    (void)frames;
    return false;
#endif
}

int OpenAlAudioDevice::SampleRate() const {
    return impl_->sampleRate;
}
int OpenAlAudioDevice::Channels() const {
    return impl_->channels;
}
int OpenAlAudioDevice::MaxVoices() const {
    return static_cast<int>(impl_->sources.size());
}
int OpenAlAudioDevice::VoiceCount() const {
    return static_cast<int>(impl_->voices.size());
}
int OpenAlAudioDevice::BufferCount() const {
    return static_cast<int>(impl_->buffers.size());
}

std::string OpenAlAudioDevice::Description() const {
    return (impl_->loopback ? "OpenAL loopback" : "OpenAL '" + impl_->name + "'") + ", " +
           std::to_string(impl_->sampleRate) + " Hz, " + std::to_string(impl_->sources.size()) + " voices";
}

std::unique_ptr<AudioDevice> CreateAudioOutputDevice(const std::string& deviceName) {
#if defined(__linux__)
    // OpenAL's own error lines repeat what the one line below says; a user's setting still wins.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
#endif
    std::string error;
    if (auto device = OpenAlAudioDevice::OpenOutput(deviceName, OpenAlAudioDevice::kDefaultVoices, &error)) {
        Log::Info("audio: " + device->Description());
        return device;
    }
    Log::Info("audio: sound is off (" + error + ")");
    return std::make_unique<NullAudioDevice>();
}

}  // namespace engine
