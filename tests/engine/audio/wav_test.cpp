/*
 * Checks that audio clips survive the trip to WAV bytes and back, in memory and through files on
 * disk. The encoder's output is compared with known header offsets and then decoded again. The
 * other sample layouts come from files assembled by hand, so the decoder also meets bytes that the
 * encoder did not write. A refusal is a null clip plus a reason in the caller's error string, and
 * the tests look for part of that reason.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/audio/wav.h"
#include "support/temp_folder.h"

using namespace engine;

namespace {

// A hand-built WAV file: a format chunk (plain or extensible), an optional chunk to skip, data.
std::vector<std::uint8_t> MakeWav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate,
                                  std::uint16_t bits, const std::vector<std::uint8_t>& data,
                                  bool extensible = false, bool extraChunk = false) {
    std::vector<std::uint8_t> out;
    // Shifting writes the low byte first whatever the byte order of the machine: 8000 (0x1F40)
    // becomes 40 1F.
    auto put16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    put32(0);  // patched below
    tag("WAVE");
    if (extraChunk) {  // an odd-sized chunk, padded, before the format
        tag("LIST");
        // The size says 3 although four bytes follow, because a RIFF size leaves out the pad byte.
        // A reader that does not round up to 4 looks for the next tag one byte early.
        put32(3);
        out.insert(out.end(), {'a', 'b', 'c', 0});
    }
    tag("fmt ");
    // 40 is the 16 basic bytes, the 2-byte extension size and the 22 bytes it announces: valid
    // bits (2), channel mask (4) and GUID (16).
    put32(extensible ? 40 : 16);
    put16(extensible ? 0xFFFE : format);
    put16(channels);
    put32(rate);
    put32(rate * channels * bits / 8);
    // Integer division: 16-bit stereo gives 4 bytes per frame, while the 4-bit mono case gives 0.
    put16(static_cast<std::uint32_t>(channels * bits / 8));
    put16(bits);
    if (extensible) {
        put16(22);
        put16(bits);
        put32(0);
        put16(format);  // the sub-format GUID starts with the format code
        out.insert(out.end(),
                   {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    }
    tag("data");
    put32(static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // The RIFF size leaves out its own tag and size field. One 16-bit sample in a plain file makes
    // 46 bytes, so 38 is stored.
    const auto riff = static_cast<std::uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(riff >> (8 * i));
    return out;
}

std::vector<std::uint8_t> FloatBytes(std::initializer_list<float> values) {
    std::vector<std::uint8_t> out;
    for (float v : values) {
        std::uint32_t raw;
        // Copying the bits avoids a numeric conversion: 0.25f is 0x3E800000 and is written as 00
        // 00 80 3E.
        std::memcpy(&raw, &v, 4);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(raw >> (8 * i)));
    }
    return out;
}

TEST(Wav, SixteenBitRoundTripKeepsRateChannelsAndSamples) {
    const std::vector<float> samples = {0.0f, 1.0f, -1.0f, 0.5f, -0.25f, 0.125f, 2.0f, -3.0f};
    const AudioClip clip("stereo", samples, 22050, 2);
    const auto bytes = EncodeWav16(clip);
    // 44 is the RIFF header (12), the format chunk (8 + 16) and the data chunk header (8). Eight
    // samples add 16 bytes.
    ASSERT_EQ(bytes.size(), 44u + samples.size() * 2);
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(bytes[22], 2);     // channels
    EXPECT_EQ(bytes[34], 16);    // bits
    EXPECT_EQ(bytes[44], 0x00);  // first sample 0
    EXPECT_EQ(bytes[46], 0xFF);  // second: 32767, little-endian
    EXPECT_EQ(bytes[47], 0x7F);

    std::string error;
    const auto back = DecodeWav(bytes.data(), bytes.size(), "back", &error);
    ASSERT_NE(back, nullptr) << error;
    EXPECT_EQ(back->Name(), "back");
    EXPECT_EQ(back->SampleRate(), 22050);
    EXPECT_EQ(back->Channels(), 2);
    EXPECT_EQ(back->FrameCount(), 4u);
    const float expected[] = {0.0f, 1.0f, -1.0f, 0.5f, -0.25f, 0.125f, 1.0f, -1.0f};  // out-of-range clamped
    // The tolerance is just over one 16-bit step: 1.0 is stored as 32767 and reads back as 32767 /
    // 32768, about 0.00003 short.
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_NEAR(back->Samples()[i], expected[i], 1.0f / 32000) << i;
}

struct DecodeCase {
    const char* name;
    std::vector<std::uint8_t> file;
    int channels;
    std::vector<float> samples;
};

class WavDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(WavDecode, ReadsEverySupportedSampleFormat) {
    const DecodeCase& c = GetParam();
    std::string error;
    const auto clip = DecodeWav(c.file.data(), c.file.size(), "x", &error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->SampleRate(), 8000);
    EXPECT_EQ(clip->Channels(), c.channels);
    ASSERT_EQ(clip->Samples().size(), c.samples.size());
    for (std::size_t i = 0; i < c.samples.size(); ++i)
        EXPECT_NEAR(clip->Samples()[i], c.samples[i], 1e-6f) << i;
}

// Each expected value is the stored integer over half its range. Eight-bit samples are unsigned
// around 0x80, so 0xC0 gives (192 - 128) / 128 = 0.5 and 0x00 gives -1. Signed ones are
// little-endian: 00 20 is 0x2000 / 32768 = 0.25. The names become test names, so they must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavDecode,
    ::testing::Values(
        DecodeCase{"Unsigned8", MakeWav(1, 1, 8000, 8, {0x80, 0xC0, 0x00}), 1, {0.0f, 0.5f, -1.0f}},
        DecodeCase{"Signed16Stereo", MakeWav(1, 2, 8000, 16, {0x00, 0x40, 0x00, 0xC0}), 2, {0.5f, -0.5f}},
        DecodeCase{
            "Signed24", MakeWav(1, 1, 8000, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0x80}), 1, {0.5f, -1.0f}},
        DecodeCase{"Signed32", MakeWav(1, 1, 8000, 32, {0x00, 0x00, 0x00, 0xC0}), 1, {-0.5f}},
        DecodeCase{"Float32", MakeWav(3, 1, 8000, 32, FloatBytes({0.25f, -0.75f})), 1, {0.25f, -0.75f}},
        DecodeCase{"Extensible16", MakeWav(1, 1, 8000, 16, {0x00, 0x20}, true), 1, {0.25f}},
        DecodeCase{"SkipsOtherChunks", MakeWav(1, 1, 8000, 16, {0x00, 0x20}, false, true), 1, {0.25f}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(Wav, RefusesWhatItCannotReadAndSaysWhy) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        const char* why;
    };
    auto noData = MakeWav(1, 1, 8000, 16, {});
    noData.resize(noData.size() - 8);  // drop the data chunk header
    auto shortFormat = MakeWav(1, 1, 8000, 16, {0, 0});
    // Byte 16 is the low byte of the format chunk's size, after the 12-byte RIFF header and the
    // "fmt " tag.
    shortFormat[16] = 8;  // a format chunk too short to hold a format
    const Case cases[] = {
        {"NotRiff", {'J', 'U', 'N', 'K', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF WAVE"},
        {"Empty", {}, "not a RIFF WAVE"},
        {"Adpcm", MakeWav(2, 1, 8000, 4, {0, 0}), "unsupported sample format"},
        {"Float64", MakeWav(3, 1, 8000, 64, std::vector<std::uint8_t>(8, 0)), "unsupported sample format"},
        {"NoData", noData, "no data chunk"},
        {"ShortFormat", shortFormat, "format chunk too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh string for each case, so a reason left by an earlier one cannot satisfy the
        // check.
        std::string error;
        EXPECT_EQ(DecodeWav(c.file.data(), c.file.size(), "x", &error), nullptr);
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST(Wav, WritesAndLoadsFilesNamedAfterTheFile) {
    const engine::testing::TempFolder folder("wav");
    const std::filesystem::path dir = folder.path();
    const AudioClip clip("anything", {0.0f, 0.25f, -0.5f}, 16000, 1);
    const std::string path = (dir / "splash.wav").string();
    std::string error;
    ASSERT_TRUE(WriteWav16(path, clip, &error)) << error;
    const auto loaded = LoadWav(path, &error);
    ASSERT_NE(loaded, nullptr) << error;
    EXPECT_EQ(loaded->Name(), "splash");
    EXPECT_EQ(loaded->SampleRate(), 16000);
    EXPECT_NEAR(loaded->Samples()[2], -0.5f, 1e-4f);

    // The folder "missing" is never created, and the writer is expected to fail rather than create
    // it.
    EXPECT_FALSE(WriteWav16((dir / "missing" / "x.wav").string(), clip, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    EXPECT_EQ(LoadWav((dir / "nothing.wav").string(), &error), nullptr);
    // The string still held the writer's message before this load, so the file name shows that the
    // loader reported its own failure.
    EXPECT_NE(error.find("nothing.wav"), std::string::npos);
}

}  // namespace
