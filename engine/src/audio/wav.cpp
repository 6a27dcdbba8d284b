/*
 * Converts between audio clips, held as float samples, and WAV data in memory or on disk. Writing
 * produces 16-bit PCM behind a fixed 44-byte header, with WriteWav16 saving what EncodeWav16
 * builds. Reading accepts several integer widths and 32-bit float: LoadWav fetches the whole file,
 * and DecodeWav walks its chunks, checks the format and scales the samples to -1..1. Failures come
 * back as false or null, with a message if the caller passed a string for it.
 */
#include "engine/audio/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/file.h"

namespace engine {
namespace {

// Little-endian field writers and readers, byte by byte, so the host's byte order never matters.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
// The low half goes first, so 0x12345678 is stored as 78 56 34 12.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Copies exactly four characters and no terminator, so `tag` must have at least four.
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

// The readers do no bounds checks; the caller must already know that the bytes are there.
std::uint32_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
}
std::uint32_t Get32(const std::uint8_t* p) {
    return Get16(p) | (Get16(p + 2) << 16);
}
bool TagIs(const std::uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

constexpr std::uint32_t kFormatPcm = 1;
constexpr std::uint32_t kFormatFloat = 3;
constexpr std::uint32_t kFormatExtensible = 0xFFFE;

}  // namespace

std::vector<std::uint8_t> EncodeWav16(const AudioClip& clip) {
    const auto channels = static_cast<std::uint32_t>(clip.Channels());
    const auto rate = static_cast<std::uint32_t>(clip.SampleRate());
    const auto dataBytes = static_cast<std::uint32_t>(clip.Samples().size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 4 bytes for "WAVE", 24 for the format
    // chunk and 8 for the data chunk's header make 36. With 1000 samples it is 2036, in a file of
    // 2044 bytes.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, kFormatPcm);
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * channels * 2);  // bytes per second
    Put16(out, channels * 2);         // bytes per frame
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (float s : clip.Samples()) {
        // std::clamp would let NaN through, and lround has no defined result for it, so NaN
        // becomes silence.
        const float c = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
        // Scaling by 32767 keeps +1.0 within 16 bits. 0.5 gives 16383.5, rounded to 16384, and
        // -1.0 gives -32767, so -32768 is never written.
        const auto v = static_cast<std::int16_t>(std::lround(c * 32767.0f));
        Put16(out, static_cast<std::uint16_t>(v));
    }
    return out;
}

bool WriteWav16(const std::string& path, const AudioClip& clip, std::string* error) {
    const std::vector<std::uint8_t> bytes = EncodeWav16(clip);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        SetError(error, "cannot open '" + path + "' for writing");
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only at fclose, so its result counts as part of the write.
    // It runs even after a short write, to release the handle.
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
        SetError(error, "cannot write '" + path + "'");
        return false;
    }
    return true;
}

std::shared_ptr<AudioClip> DecodeWav(const std::uint8_t* data, std::size_t size, std::string name,
                                     std::string* error) {
    // The size test comes first because the tag checks read up to byte 12. The RIFF size field at
    // offset 4 is ignored; the walk below trusts only `size`.
    if (!data || size < 12 || !TagIs(data, "RIFF") || !TagIs(data + 8, "WAVE")) {
        SetError(error, "not a RIFF WAVE file");
        return nullptr;
    }
    std::uint32_t format = 0, channels = 0, rate = 0, bits = 0, blockAlign = 0;
    bool haveFormat = false;
    const std::uint8_t* samples = nullptr;
    std::size_t sampleBytes = 0;
    std::size_t at = 12;
    // A chunk header is read only when all 8 of its bytes are present, which also keeps `size -
    // body` from wrapping below zero.
    while (at + 8 <= size) {
        const std::uint8_t* chunk = data + at;
        const std::size_t length = Get32(chunk + 4);
        const std::size_t body = at + 8;
        const std::size_t available =
            std::min(length, size - body);  // a cut-short last chunk reads as far as it goes
        // Format and data chunks may come in either order, so samples are converted only after the
        // walk. Other chunks are skipped, and a repeated one replaces the earlier.
        if (TagIs(chunk, "fmt ")) {
            if (available < 16) {
                SetError(error, "format chunk too short");
                return nullptr;
            }
            const std::uint8_t* f = data + body;
            format = Get16(f);
            channels = Get16(f + 2);
            rate = Get32(f + 4);
            blockAlign = Get16(f + 12);
            bits = Get16(f + 14);
            if (format == kFormatExtensible) {
                // The sub-format starts at offset 24, so 26 bytes are needed to read its first
                // two.
                if (available < 26) {
                    SetError(error, "extensible format chunk too short");
                    return nullptr;
                }
                format = Get16(f + 24);  // the first two bytes of the sub-format GUID name the format
            }
            haveFormat = true;
        } else if (TagIs(chunk, "data")) {
            samples = data + body;
            sampleBytes = available;
        }
        // Stops at a chunk that reaches or overruns the end. Comparing before adding means a huge
        // length cannot overflow `at`.
        if (length >= size - body) break;
        // A 5-byte body, for example, moves on by 6.
        at = body + length + (length & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat) {
        SetError(error, "no format chunk");
        return nullptr;
    }
    if (!samples) {
        SetError(error, "no data chunk");
        return nullptr;
    }
    const bool pcm = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == kFormatFloat && bits == 32;
    if (!pcm && !flt) {
        SetError(error, "unsupported sample format " + std::to_string(format) + " with " +
                            std::to_string(bits) +
                            " bits (supported: 8/16/24/32-bit integer PCM, 32-bit float)");
        return nullptr;
    }
    // The rate is later passed on as an int, so values above its maximum are refused here.
    if (channels == 0 || rate == 0 || rate > 0x7FFFFFFFu) {
        SetError(error, "bad channel count or sample rate");
        return nullptr;
    }
    const std::uint32_t bytesPerSample = bits / 8;
    // The conversion loop steps by `bytesPerSample` and so needs tightly packed samples: 24-bit
    // stereo must declare 6 bytes per frame.
    if (blockAlign != bytesPerSample * channels) {
        SetError(error, "block alignment does not match the channels and sample size");
        return nullptr;
    }
    // A partial sample at the end is dropped: 7 bytes of 16-bit data give 3 samples.
    const std::size_t count = sampleBytes / bytesPerSample;
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = samples + i * bytesPerSample;
        float v = 0;
        if (flt) {
            const std::uint32_t raw = Get32(p);
            std::memcpy(&v, &raw, 4);
            // The clamp below would keep NaN and turn infinity into full scale, so both become
            // silence.
            if (!std::isfinite(v)) v = 0;
        } else if (bits == 8) {
            v = (static_cast<float>(p[0]) - 128.0f) / 128.0f;  // 8-bit WAV is unsigned
        } else if (bits == 16) {
            // The signed cast restores the sign: 0x8000 becomes -32768, which reads as -1.0.
            v = static_cast<float>(static_cast<std::int16_t>(Get16(p))) / 32768.0f;
        } else if (bits == 24) {
            std::uint32_t raw = Get16(p) | (static_cast<std::uint32_t>(p[2]) << 16);
            // Copies the 24-bit sign into the top byte, so 0xFFFFFF becomes -1 and not 16777215.
            if (raw & 0x800000u) raw |= 0xFF000000u;
            v = static_cast<float>(static_cast<std::int32_t>(raw)) / 8388608.0f;
        } else {
            v = static_cast<float>(static_cast<double>(static_cast<std::int32_t>(Get32(p))) / 2147483648.0);
        }
        // Integer input is already in range; this catches float files that go beyond full scale.
        out[i] = std::clamp(v, -1.0f, 1.0f);
    }
    return AudioClip::Create(std::move(name), std::move(out), static_cast<int>(rate),
                             static_cast<int>(channels));
}

std::shared_ptr<AudioClip> LoadWav(const std::string& path, std::string* error) {
    std::string bytes, reason;
    if (ReadFile(path, bytes, reason) != ReadFileResult::Read) {
        SetError(error, "'" + path + "': " + reason);
        return nullptr;
    }
    // The clip is named after the file without folder or last extension: "sounds/tap.soft.wav"
    // gives "tap.soft". A dot in first place is kept, so ".wav" does not become an empty name.
    std::string name = path;
    if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    std::string why;
    auto clip =
        DecodeWav(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), std::move(name), &why);
    if (!clip) SetError(error, "'" + path + "': " + why);
    return clip;
}

}  // namespace engine
