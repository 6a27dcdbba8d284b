// engine/audio/wav.h — reading and writing WAV files (RIFF wave), for authored sounds and listening.
//
// Writing produces 16-bit PCM at the clip's rate and channel count. Reading accepts 8-, 16-, 24-
// and 32-bit integer PCM and 32-bit float, plain or in the extensible format, any channel count.
// Used while content loads and by tools; never per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

/// The bytes of a 16-bit PCM WAV file of `clip` (samples clamped to [-1, 1]).
std::vector<std::uint8_t> EncodeWav16(const AudioClip& clip);
/// Writes EncodeWav16(clip) to `path`; false (and `error` set, if given) on failure.
bool WriteWav16(const std::string& path, const AudioClip& clip, std::string* error = nullptr);

/// A clip named `name` decoded from WAV bytes; nullptr (and `error` set, if given) if they are
/// not a WAV file this reader understands.
std::shared_ptr<AudioClip> DecodeWav(const std::uint8_t* data, std::size_t size, std::string name,
                                     std::string* error = nullptr);
/// Reads and decodes the file at `path`; the clip is named after the file, without folder and
/// extension.
std::shared_ptr<AudioClip> LoadWav(const std::string& path, std::string* error = nullptr);

}  // namespace engine
