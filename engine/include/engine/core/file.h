// engine/core/file.h — reading a whole file from outside (content, scripts, saved state).
//
// ReadFile opens without blocking and checks that the path is a regular file before it reads a
// byte, so a folder, a FIFO, a socket or a device given where a file is expected is refused with a
// plain reason ("it is a folder", "it is not a regular file") instead of being read as empty or
// blocking the program until a writer appears. A size limit guards against a file that is far too
// large for what it claims to be. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace engine {

enum class ReadFileResult {
    Read,     // `out` holds the whole file
    Missing,  // nothing at the path (or a folder on the way is missing)
    Refused,  // something is there but was not read; `error` says why
};

/// Reads the whole regular file at `path` into `out` (replaced). Refuses files larger than
/// `maxBytes` ("it is larger than N bytes"). `error` is set for Missing ("cannot open the file")
/// and Refused.
ReadFileResult ReadFile(const std::string& path, std::string& out, std::string& error,
                        std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

}  // namespace engine
